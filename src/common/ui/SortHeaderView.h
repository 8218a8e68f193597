#pragma once
#include "common/SortMarkers.h"

#include <QHeaderView>
#include <QStyledItemDelegate>

#include <functional>

// Title row of a grid with sortable titles: shows a numbered marker on every sorted column and
// turns clicks on titles into new markers (a click sets one column or turns its direction, a
// control-click adds one). Which titles sort is the grid's rule (every title by default).
class TSortHeaderView : public QHeaderView {
    Q_OBJECT
public:
    using ClickRule = std::function<TSortMarkers(const TSortMarkers& markers, int column, bool control)>;

    explicit TSortHeaderView(QWidget* parent = nullptr);

    const TSortMarkers& Markers() const { return markers_; }
    // Sets the markers without telling anyone.
    void SetMarkers(const TSortMarkers& markers);
    // The markers a click gives (ToggleSortMarker unless set).
    void SetClickRule(ClickRule rule) { rule_ = std::move(rule); }
    // A click on the title of `column`, as the mouse gives it.
    void ClickTitle(int column, bool control);

signals:
    void MarkersChanged(const TSortMarkers& markers);

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    TSortMarkers markers_;
    ClickRule rule_ = ToggleSortMarker;
    int pressed_ = -1;
    QPoint pressPos_;
};

// Draws the cells of the grid's current row that are not selected on a pale green background
// (RGB 192, 220, 192), and no focus frame around a cell: the whole row is current.
class TCurrentRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
};
