/*
 * Implements a horizontal header that keeps a list of sort markers. It draws each sorted column's
 * title with a triangle and its 1-based position in the list, and turns left clicks into new
 * markers through a replaceable rule. A press records the column and the point, and the release
 * decides whether the two formed a click. ClickTitle then applies the rule and emits
 * MarkersChanged only when the list changes. A companion delegate tints the current row of its
 * view.
 */
#include "common/ui/SortHeaderView.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyleOptionHeader>

#include <algorithm>

namespace {
const QColor kCurrentRow(192, 220, 192);
constexpr int kMarkerWidth = 20;

// Returns the column's index in the marker list, which is also its sort position (0 is first); -1
// when the column is not sorted.
int FindPosition(const TSortMarkers& markers, int column) {
    for (size_t i = 0; i < markers.size(); ++i)
        if (markers[i].column == column)
            return static_cast<int>(i);
    return -1;
}
} // namespace

TSortHeaderView::TSortHeaderView(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {
    setSectionsClickable(true);
    setHighlightSections(false);
    // Qt's own sort indicator stays off because paintSection draws the markers itself.
    setSortIndicatorShown(false);
    setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setTextElideMode(Qt::ElideRight);
}

void TSortHeaderView::SetMarkers(const TSortMarkers& markers) {
    // Only repaints, so markers set from outside do not come back through MarkersChanged.
    markers_ = markers;
    viewport()->update();
}

void TSortHeaderView::ClickTitle(int column, bool control) {
    const TSortMarkers next = rule_(markers_, column, control);
    // An unchanged list, for example after a click on a title the rule does not sort, emits
    // nothing.
    if (next == markers_)
        return;
    SetMarkers(next);
    emit MarkersChanged(markers_);
}

void TSortHeaderView::mousePressEvent(QMouseEvent* event) {
    // Only a left press starts a possible click; other buttons store -1, so their release never
    // counts.
    pressed_ = event->button() == Qt::LeftButton ? logicalIndexAt(event->position().toPoint()) : -1;
    pressPos_ = event->position().toPoint();
    QHeaderView::mousePressEvent(event);
}

void TSortHeaderView::mouseReleaseEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    const int column = logicalIndexAt(pos);
    // A press and release on one title without a drag between them is a click; a resize of a
    // column is none.
    const bool click = event->button() == Qt::LeftButton && pressed_ >= 0 && column == pressed_ &&
                       (pos - pressPos_).manhattanLength() < QApplication::startDragDistance() &&
                       cursor().shape() != Qt::SplitHCursor;
    pressed_ = -1;
    // The base release runs before the markers change, so Qt first finishes its own handling of
    // the press.
    QHeaderView::mouseReleaseEvent(event);
    if (click)
        ClickTitle(column, event->modifiers() & Qt::ControlModifier);
}

void TSortHeaderView::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const {
    // Sections narrower than 28 pixels (marker width 20 plus 8) draw no marker and leave all the
    // room to the title.
    const int position = rect.width() < kMarkerWidth + 8 ? -1 : FindPosition(markers_, logicalIndex);
    QStyleOptionHeader opt;
    initStyleOption(&opt);
    initStyleOptionForIndex(&opt, logicalIndex);
    opt.rect = rect;
    painter->save();
    style()->drawControl(QStyle::CE_HeaderSection, &opt, painter, this);
    // The title, cut with an ellipsis where it does not fit beside the marker.
    QStyleOptionHeader label = opt;
    // The label keeps 2 pixels free at the left, and at the right either the marker's 20 pixels or
    // 2 when there is no marker.
    label.rect = rect.adjusted(2, 0, position >= 0 ? -kMarkerWidth : -2, 0);
    label.text = fontMetrics().elidedText(opt.text, Qt::ElideRight, label.rect.width() - 4);
    style()->drawControl(QStyle::CE_HeaderLabel, &label, painter, this);
    if (position < 0) {
        painter->restore();
        return;
    }

    // The marker: a triangle pointing up (ascending) or down (descending) and the position.
    const bool descending = markers_[static_cast<size_t>(position)].descending;
    // The box is 16 pixels wide and spans from 18 to 3 pixels left of the section's right edge.
    // The triangle is centred 4.5 pixels into it, and the number starts 9 pixels in.
    const QRect box(rect.right() - kMarkerWidth + 2, rect.top(), kMarkerWidth - 4, rect.height());
    const double cx = box.left() + 4.5, cy = box.center().y() + 0.5;
    QPainterPath triangle;
    if (descending) {
        triangle.moveTo(cx - 4, cy - 2.5);
        triangle.lineTo(cx + 4, cy - 2.5);
        triangle.lineTo(cx, cy + 2.5);
    } else {
        triangle.moveTo(cx - 4, cy + 2.5);
        triangle.lineTo(cx + 4, cy + 2.5);
        triangle.lineTo(cx, cy - 2.5);
    }
    triangle.closeSubpath();
    painter->setRenderHint(QPainter::Antialiasing);
    const bool counts = position < MaxSortPositions;
    // Markers at or beyond MaxSortPositions are still drawn, but in the palette's Mid colour
    // instead of the button text colour.
    const QColor colour = counts ? palette().color(QPalette::ButtonText) : palette().color(QPalette::Mid);
    painter->fillPath(triangle, colour);
    QFont small = font();
    // The number uses 70% of the font size and never less than 5 points; a 9 pt font gives 6.3 pt.
    small.setPointSizeF(std::max(5.0, small.pointSizeF() * 0.7));
    painter->setFont(small);
    painter->setPen(colour);
    painter->drawText(QRect(box.left() + 9, box.top(), box.width() - 9, box.height()), Qt::AlignLeft | Qt::AlignVCenter,
                      QString::number(position + 1));
    painter->restore();
}

void TCurrentRowDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const {
    QStyledItemDelegate::initStyleOption(option, index);
    const auto* view = qobject_cast<const QAbstractItemView*>(option->widget);
    // Selected cells keep the selection colour; only the unselected cells of the current row get
    // the tint.
    if (view && view->currentIndex().row() == index.row() && !(option->state & QStyle::State_Selected))
        option->backgroundBrush = kCurrentRow;
    // The focus state is cleared on every cell, so no single cell draws a focus frame.
    option->state &= ~QStyle::State_HasFocus;
}
