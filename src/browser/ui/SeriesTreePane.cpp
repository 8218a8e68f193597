/*
 * Presents a TSeriesTree in a Qt tree view, with a three-section header bar above it whose
 * sections the user can reorder by dragging. TSeriesTreeModel maps each model index straight to a
 * TSeriesNode through the index's internal pointer, and uses the node's Row and Parent to go back
 * up. It holds only a reference to the tree, so any change to the nodes must run inside Rebuild.
 * TSeqHeaderControl reports the pictures of its sections in visual order whenever one is moved.
 * TSeriesTreePane stacks the bar over the view, forwards the user's changes of the current node as
 * NodeSelected, and through ShowChosen sets the current node without emitting that signal.
 */
#include "browser/ui/SeriesTreePane.h"

#include "browser/ui/BrowserPictures.h"

#include <QPainter>
#include <QScopeGuard>
#include <QStandardItemModel>
#include <QStyleOptionHeader>
#include <QVBoxLayout>

namespace {
// Bounds in pixels for the third section's width, enforced after each resize in the bar's
// constructor; the minimum is also the minimum size of every section.
constexpr int kProjectMinWidth = 30;
constexpr int kProjectMaxWidth = 100;
} // namespace

TSeriesTreeModel::TSeriesTreeModel(TSeriesTree& tree, QObject* parent) : QAbstractItemModel(parent), tree_(tree) {}

// endResetModel must follow beginResetModel on every path, or attached views keep a half-reset
// model; on an exception the reset is closed first and then rethrown, so views read whatever state
// the tree was left in.
void TSeriesTreeModel::Rebuild(const std::function<void()>& rebuild) {
    beginResetModel();
    try {
        rebuild();
    } catch (...) {
        endResetModel();
        throw;
    }
    endResetModel();
}

TSeriesNode* TSeriesTreeModel::NodeOf(const QModelIndex& index) {
    // Indexes made by this model carry their node as the internal pointer; an invalid index stands
    // for the hidden root and yields null.
    return index.isValid() ? static_cast<TSeriesNode*>(index.internalPointer()) : nullptr;
}

QModelIndex TSeriesTreeModel::IndexOf(const TSeriesNode* node) const {
    // Relies on the node's stored Row, so Row must match the node's position among its siblings; a
    // null node (the Parent of a top-level node) gives the root index.
    return node ? createIndex(node->Row, 0, const_cast<TSeriesNode*>(node)) : QModelIndex();
}

// Only column 0 exists, and rows outside the siblings' range give an invalid index, e.g. row 3
// under a parent with 3 children.
QModelIndex TSeriesTreeModel::index(int row, int column, const QModelIndex& parent) const {
    if (column != 0 || row < 0)
        return {};
    const auto& siblings = parent.isValid() ? NodeOf(parent)->Children : tree_.TopLevel();
    if (row >= static_cast<int>(siblings.size()))
        return {};
    return createIndex(row, 0, siblings[static_cast<size_t>(row)].get());
}

QModelIndex TSeriesTreeModel::parent(const QModelIndex& child) const {
    const TSeriesNode* node = NodeOf(child);
    return node ? IndexOf(node->Parent) : QModelIndex();
}

int TSeriesTreeModel::rowCount(const QModelIndex& parent) const {
    // Following the Qt convention, only items in column 0 have children.
    if (parent.column() > 0)
        return 0;
    return static_cast<int>(parent.isValid() ? NodeOf(parent)->Children.size() : tree_.TopLevel().size());
}

int TSeriesTreeModel::columnCount(const QModelIndex&) const { return 1; }

// The display text doubles as the tooltip, so a name cut off by the pane's width can still be read
// in full.
QVariant TSeriesTreeModel::data(const QModelIndex& index, int role) const {
    const TSeriesNode* node = NodeOf(index);
    if (!node)
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole: return node->Text;
    case Qt::DecorationRole: return TreePicture(node->Picture);
    default: return {};
    }
}

// The sections come from a private 0-row, 3-column item model; each header item keeps its picture
// number in Qt::UserRole, which Order reads back.
TSeqHeaderControl::TSeqHeaderControl(QWidget* parent)
    : QHeaderView(Qt::Horizontal, parent), sections_(new QStandardItemModel(0, 3, this)) {
    setObjectName(QStringLiteral("SeqHeaderControl"));
    int column = 0;
    for (int picture : InitialGroupOrder) {
        auto* item = new QStandardItem(TreePicture(picture), GroupCaption(picture));
        item->setData(picture, Qt::UserRole);
        item->setToolTip(GroupCaption(picture));
        sections_->setHorizontalHeaderItem(column++, item);
    }
    setModel(sections_);
    setSectionsMovable(true);
    setSectionsClickable(false);
    setHighlightSections(false);
    setMinimumSectionSize(kProjectMinWidth);
    // The first two sections share the spare width, while the third keeps a user-set width held
    // within the bounds by the handler below; 45 lies inside 30 to 100.
    setSectionResizeMode(0, QHeaderView::Stretch);
    setSectionResizeMode(1, QHeaderView::Stretch);
    setSectionResizeMode(2, QHeaderView::Interactive);
    setStretchLastSection(false);
    resizeSection(2, 45);
    setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Clamps the third section after a drag: a drag to 120 is reset to 100, and the resulting
    // signal, now carrying 100, passes the check.
    connect(this, &QHeaderView::sectionResized, this, [this](int logical, int, int size) {
        if (logical == 2 && (size < kProjectMinWidth || size > kProjectMaxWidth))
            resizeSection(2, qBound(kProjectMinWidth, size, kProjectMaxWidth));
    });
    // A move reports the complete new order, not just the section that was moved.
    connect(this, &QHeaderView::sectionMoved, this, [this] { emit SectionEndDrag(Order()); });
}

void TSeqHeaderControl::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const {
    QStyleOptionHeader opt;
    initStyleOption(&opt);
    initStyleOptionForIndex(&opt, logicalIndex);
    opt.rect = rect;
    // Reserves 6 pixels of padding, plus 18 when there is an icon, before eliding; a 45-pixel
    // section with an icon leaves 21 pixels for its text, and a negative room is clamped to 0.
    const int room = rect.width() - 6 - (opt.icon.isNull() ? 0 : 18);
    opt.text = fontMetrics().elidedText(opt.text, Qt::ElideRight, std::max(0, room));
    painter->save();
    style()->drawControl(QStyle::CE_Header, &opt, painter, this);
    painter->restore();
}

// Maps visual positions 0 to 2 onto logical sections and reads the picture stored in each one, so
// the result follows what the user sees after dragging.
TGroupOrder TSeqHeaderControl::Order() const {
    TGroupOrder order{};
    for (int visual = 0; visual < 3; ++visual)
        order[static_cast<size_t>(visual)] =
            sections_->horizontalHeaderItem(logicalIndex(visual))->data(Qt::UserRole).toInt();
    return order;
}

TSeriesTreePane::TSeriesTreePane(TSeriesTree& tree, QWidget* parent)
    : QWidget(parent), model_(new TSeriesTreeModel(tree, this)), bar_(new TSeqHeaderControl(this)),
      view_(new QTreeView(this)) {
    setObjectName(QStringLiteral("TreePane"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    bar_->setFixedHeight(bar_->sizeHint().height());
    layout->addWidget(bar_);
    layout->addWidget(view_);

    view_->setObjectName(QStringLiteral("TreeView"));
    view_->setModel(model_);
    view_->setHeaderHidden(true);
    view_->setRootIsDecorated(false);
    view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view_->setSelectionMode(QAbstractItemView::SingleSelection);
    view_->setUniformRowHeights(true);
    view_->setMouseTracking(true);
    view_->setAttribute(Qt::WA_Hover);
    view_->setIconSize(QSize(16, 16));
    // The selection stays as visible when the tree loses the focus.
    QPalette palette = view_->palette();
    for (QPalette::ColorRole role : {QPalette::Highlight, QPalette::HighlightedText})
        palette.setColor(QPalette::Inactive, role, palette.color(QPalette::Active, role));
    view_->setPalette(palette);

    // Only changes made by the user are forwarded: quiet_ is set while ShowChosen moves the
    // current index, and invalid indexes are skipped.
    connect(view_->selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex& current) {
        if (!quiet_ && current.isValid())
            emit NodeSelected(TSeriesTreeModel::NodeOf(current));
    });
}

// Recursion only enters nodes marked Expanded, so marked descendants of a collapsed node stay
// collapsed.
void TSeriesTreePane::ExpandMarked(const QModelIndex& parent) {
    for (int row = 0; row < model_->rowCount(parent); ++row) {
        const QModelIndex index = model_->index(row, 0, parent);
        if (TSeriesTreeModel::NodeOf(index)->Expanded) {
            view_->expand(index);
            ExpandMarked(index);
        }
    }
}

void TSeriesTreePane::ShowChosen(const TSeriesNode* node) {
    // The scope guard clears quiet_ even when a step throws, so later selections by the user are
    // still reported.
    quiet_ = true;
    auto loud = qScopeGuard([this] { quiet_ = false; });
    // Expansion runs before the selection, so the marked nodes are open when the view scrolls to
    // the chosen one.
    ExpandMarked({});
    const QModelIndex index = model_->IndexOf(node);
    // A null node gives an invalid index, which leaves no current node.
    view_->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    view_->scrollTo(index);
}

TSeriesNode* TSeriesTreePane::SelectedNode() const { return TSeriesTreeModel::NodeOf(view_->currentIndex()); }
