/*
 * Draws and sizes the header grid. THeaderCellDelegate paints the result column itself
 * (background, text moved right past the picture, and the picture from ResultPicturePixmap) and
 * shows a cell's text as a tool tip only when it does not fit. THeadersDBGridEh sets up a
 * read-only, row-selecting table over THeaderGridModel and keeps one weight per column in
 * weights_. FitColumns spreads the viewport width by those weights, the sectionResized handler
 * records user drags as new weights, and each resize of the grid runs the fit again.
 */
#include "browser/ui/HeadersDBGridEh.h"

#include "browser/ui/BrowserPictures.h"

#include <QApplication>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyleOptionHeader>
#include <QToolTip>

#include <algorithm>
#include <cmath>

namespace {
// Distance from the cell's left edge to the result text: room for the 16-pixel picture drawn at
// the top-left corner, plus a 2-pixel gap.
constexpr int kResultTextOffset = 18;

bool IsResultColumn(int column) {
    // The column is looked up in HeaderGridColumns by index; at() throws for an index past the
    // end.
    return column >= 0 && std::string_view(HeaderGridColumns().at(static_cast<size_t>(column)).field) == "result";
}
} // namespace

void THeaderCellDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const {
    TCurrentRowDelegate::initStyleOption(option, index);
    // With the decoration feature removed, the style draws no decoration in any cell; the only
    // picture is the one paint draws in the result column.
    option->features &= ~QStyleOptionViewItem::HasDecoration;
}

void THeaderCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    if (!IsResultColumn(index.column())) {
        TCurrentRowDelegate::paint(painter, option, index);
        return;
    }
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const QString text = opt.text;
    // The text is cleared so drawControl paints only the background and state; the text is then
    // drawn by hand at the offset, elided to fit, in HighlightedText when the row is selected and
    // Text otherwise.
    opt.text.clear();
    const QWidget* widget = opt.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    // Background (current, selected or plain), then the text 18 pixels in and the picture.
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
    const QRect textRect = opt.rect.adjusted(kResultTextOffset, 0, -2, 0);
    painter->save();
    painter->setPen(opt.palette.color(opt.state & QStyle::State_Selected ? QPalette::HighlightedText : QPalette::Text));
    painter->setFont(opt.font);
    painter->drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                      opt.fontMetrics.elidedText(text, Qt::ElideRight, textRect.width()));
    // The integer in ResultPictureRole picks tick, cross or unknown; any other value gives a null
    // pixmap and no picture.
    const QPixmap& picture = ResultPicturePixmap(index.data(THeaderGridModel::ResultPictureRole).toInt());
    if (!picture.isNull())
        painter->drawPixmap(opt.rect.topLeft(), picture);
    painter->restore();
}

bool THeaderCellDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                                    const QModelIndex& index) {
    if (event->type() != QEvent::ToolTip || !index.isValid())
        return TCurrentRowDelegate::helpEvent(event, view, option, index);
    const QString text = index.data(Qt::DisplayRole).toString();
    // For the result column the room matches textRect (the offset plus a 2-pixel right margin);
    // other columns allow 8 pixels of padding. Example: a 100-pixel result cell leaves 80 pixels,
    // so a 90-pixel text gets a tool tip.
    const int room = option.rect.width() - (IsResultColumn(index.column()) ? kResultTextOffset + 2 : 8);
    // The whole text as a tool tip only where the cell cuts it.
    if (text.isEmpty() || option.fontMetrics.horizontalAdvance(text) <= room) {
        // Hiding here also removes a tool tip left over from another cell.
        QToolTip::hideText();
        return true;
    }
    QToolTip::showText(event->globalPos(), text, view);
    return true;
}

THeadersDBGridEh::THeadersDBGridEh(THeaderGridModel& model, QWidget* parent)
    : QTableView(parent), model_(model), header_(new TSortHeaderView(this)) {
    setObjectName(QStringLiteral("HeadersDBGridEh"));
    setHorizontalHeader(header_);
    setModel(&model_);
    setItemDelegate(new THeaderCellDelegate(this));
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setTextElideMode(Qt::ElideRight);
    setWordWrap(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setTabKeyNavigation(false);
    verticalHeader()->setVisible(false);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Rows have a fixed height of the font height plus 4, but at least 18, so the 16-pixel result
    // picture fits.
    verticalHeader()->setDefaultSectionSize(std::max(18, fontMetrics().height() + 4));
    header_->setMinimumSectionSize(4);
    header_->setStretchLastSection(false);
    header_->SetMarkers(InitialSortMarkers());
    header_->SetClickRule(ClickSortMarker);
    // The selection stays as visible when the grid loses the focus.
    QPalette palette = this->palette();
    for (QPalette::ColorRole role : {QPalette::Highlight, QPalette::HighlightedText})
        palette.setColor(QPalette::Inactive, role, palette.color(QPalette::Active, role));
    setPalette(palette);

    // The starting weights are the columns' declared widths.
    for (const THeaderColumn& column : HeaderGridColumns())
        weights_.push_back(column.width);
    connect(header_, &QHeaderView::sectionResized, this, [this](int logical, int, int size) {
        // Resizes made by FitColumns are skipped through fitting_, so only user drags change the
        // weights. A drag below the minimum is snapped back, and that snap-back re-enters this
        // handler at exactly the minimum width, which then becomes the weight.
        if (fitting_)
            return;
        const THeaderColumn& column = HeaderGridColumns().at(static_cast<size_t>(logical));
        if (size < column.minWidth) {
            header_->resizeSection(logical, column.minWidth);
            return;
        }
        // A column the user widened keeps its share when the grid is resized.
        weights_[static_cast<size_t>(logical)] = size;
    });
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) { emit CurrentRowChanged(current.isValid() ? current.row() : -1); });
    FitColumns();
}

// selectedRows gives one index per fully selected row; the list is returned in ascending row
// order.
QList<int> THeadersDBGridEh::SelectedRows() const {
    QList<int> rows;
    for (const QModelIndex& index : selectionModel()->selectedRows())
        rows << index.row();
    std::sort(rows.begin(), rows.end());
    return rows;
}

int THeadersDBGridEh::CurrentRow() const {
    const QModelIndex current = currentIndex();
    return current.isValid() ? current.row() : -1;
}

// An out-of-range row clears the current index. Otherwise the current column is kept (0 when there
// is none), and NoUpdate leaves the selection untouched.
void THeadersDBGridEh::SetCurrentRow(int row) {
    if (row < 0 || row >= model_.rowCount()) {
        selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
        return;
    }
    const int column = std::max(0, currentIndex().column());
    selectionModel()->setCurrentIndex(model_.index(row, column), QItemSelectionModel::NoUpdate);
}

// Each column gets weight x available / total, rounded; the last column takes what is left, so the
// widths add up to the viewport. Each is then raised to its minimum (at least 4), which can push
// the total past the viewport. Example: weights 100 and 300 at 800 pixels give 200, then 800 - 200
// = 600. Nothing happens while the viewport has no width.
void THeadersDBGridEh::FitColumns() {
    const auto& columns = HeaderGridColumns();
    const int available = viewport()->width();
    if (available <= 0)
        return;
    double total = 0;
    for (double w : weights_)
        total += w;
    // fitting_ keeps the sectionResized handler from recording these widths as user weights.
    fitting_ = true;
    int used = 0;
    for (size_t c = 0; c < columns.size(); ++c) {
        int width = static_cast<int>(std::lround(weights_[c] * available / total));
        if (c + 1 == columns.size())
            width = available - used;
        width = std::max(width, std::max(columns[c].minWidth, 4));
        header_->resizeSection(static_cast<int>(c), width);
        used += width;
    }
    fitting_ = false;
}

QList<int> THeadersDBGridEh::ColumnWidths() const {
    QList<int> widths;
    for (int c = 0; c < header_->count(); ++c)
        widths << header_->sectionSize(c);
    return widths;
}

void THeadersDBGridEh::SetColumnWidths(const QList<int>& widths) {
    const auto& columns = HeaderGridColumns();
    if (widths.size() != static_cast<qsizetype>(columns.size()))
        return;
    for (size_t c = 0; c < columns.size(); ++c)
        weights_[c] = std::max(widths[static_cast<qsizetype>(c)], columns[c].minWidth);
    FitColumns();
}

void THeadersDBGridEh::resizeEvent(QResizeEvent* event) {
    QTableView::resizeEvent(event);
    FitColumns();
}

void THeadersDBGridEh::mouseReleaseEvent(QMouseEvent* event) {
    QTableView::mouseReleaseEvent(event);
    emit MouseReleased();
}

void THeadersDBGridEh::mouseDoubleClickEvent(QMouseEvent* event) {
    QTableView::mouseDoubleClickEvent(event);
    const QModelIndex index = indexAt(event->position().toPoint());
    // The signal is emitted only for the left button on a row, after the base handling.
    if (event->button() == Qt::LeftButton && index.isValid())
        emit RowDoubleClicked(index.row());
}
