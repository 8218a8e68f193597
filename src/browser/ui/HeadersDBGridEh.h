#pragma once
#include "browser/HeaderGrid.h"
#include "common/ui/SortHeaderView.h"

#include <QStyledItemDelegate>
#include <QTableView>

#include <vector>

// Draws the cells of the header grid: the pale green current row and the result column with its
// picture; a cut text shows whole as a tool tip.
class THeaderCellDelegate : public TCurrentRowDelegate {
    Q_OBJECT
public:
    using TCurrentRowDelegate::TCurrentRowDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
};

// The header grid of a job database window: one read-only row per series of the header query,
// whole-row selection of several rows with control and shift, incremental search in the current
// column, columns scaled together to the grid's width.
class THeadersDBGridEh : public QTableView {
    Q_OBJECT
public:
    explicit THeadersDBGridEh(THeaderGridModel& model, QWidget* parent = nullptr);

    THeaderGridModel& GridModel() const { return model_; }
    TSortHeaderView* SortHeader() const { return header_; }
    // Rows selected, in the order of the selection.
    QList<int> SelectedRows() const;
    int CurrentRow() const;
    // Makes `row` the current row (selecting nothing); -1 clears it.
    void SetCurrentRow(int row);
    // Fits the columns to the grid's width, keeping their proportions and minimum widths.
    void FitColumns();
    // The widths of the columns, left to right, as they stand.
    QList<int> ColumnWidths() const;
    // Widths remembered from an earlier window: they become the columns' proportions, fitted to
    // the grid's width. A list of another length is ignored.
    void SetColumnWidths(const QList<int>& widths);

signals:
    // The current row moved.
    void CurrentRowChanged(int row);
    // A mouse button was released over the rows.
    void MouseReleased();
    // A row was double-clicked.
    void RowDoubleClicked(int row);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    THeaderGridModel& model_;
    TSortHeaderView* header_;
    std::vector<double> weights_;
    bool fitting_ = false;
};
