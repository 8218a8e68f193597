#pragma once
#include "browser/SeriesTree.h"

#include <QAbstractItemModel>
#include <QHeaderView>
#include <QTreeView>
#include <QWidget>

#include <functional>

class QStandardItemModel;

// The series tree as an item model: the nodes of a TSeriesTree, with their pictures.
class TSeriesTreeModel : public QAbstractItemModel {
    Q_OBJECT
public:
    explicit TSeriesTreeModel(TSeriesTree& tree, QObject* parent = nullptr);

    // Runs `rebuild` (which rebuilds the tree's nodes) with the model reset around it, also
    // when it fails.
    void Rebuild(const std::function<void()>& rebuild);

    QModelIndex IndexOf(const TSeriesNode* node) const;
    static TSeriesNode* NodeOf(const QModelIndex& index);

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    TSeriesTree& tree_;
};

// The grouping bar above the tree: three sections "Név", "Dátum" and "Projekt-szám" that the
// user reorders by dragging; each is known by its picture. The "Projekt-szám" section is 30 to
// 100 pixels wide.
class TSeqHeaderControl : public QHeaderView {
    Q_OBJECT
public:
    explicit TSeqHeaderControl(QWidget* parent = nullptr);
    // Pictures of the sections in their current order, left to right.
    TGroupOrder Order() const;

signals:
    // A section was dropped at a new place.
    void SectionEndDrag(const TGroupOrder& order);

protected:
    // Captions that do not fit end in an ellipsis.
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;

private:
    QStandardItemModel* sections_;
};

// The left pane of a job database window: the grouping bar and the series tree.
class TSeriesTreePane : public QWidget {
    Q_OBJECT
public:
    explicit TSeriesTreePane(TSeriesTree& tree, QWidget* parent = nullptr);

    TSeqHeaderControl* SeqHeaderControl() const { return bar_; }
    QTreeView* TreeView() const { return view_; }
    TSeriesTreeModel* Model() const { return model_; }

    // Expands the nodes marked expanded and makes `node` the current node without telling
    // anyone (the caller applies its filter).
    void ShowChosen(const TSeriesNode* node);
    TSeriesNode* SelectedNode() const;

signals:
    // The user selected another node.
    void NodeSelected(TSeriesNode* node);

private:
    void ExpandMarked(const QModelIndex& parent);

    TSeriesTreeModel* model_;
    TSeqHeaderControl* bar_;
    QTreeView* view_;
    bool quiet_ = false;
};
