/*
 * Tracks the page shown and the zoom of a report preview without drawing anything. Scale turns the
 * zoom mode into pixels per layout unit for a given page and view. ZoomIn and ZoomOut start from
 * that scale, so from a fitted mode they move to the nearest step and switch to a fixed factor.
 */
#include "reports/ReportPreviewState.h"

#include <algorithm>

namespace {
// Two scales closer than this count as the same zoom step.
constexpr double kSameStep = 1e-3;
} // namespace

const std::vector<double>& TReportPreviewState::ZoomSteps() {
    static const std::vector<double> steps = {0.25, 0.33, 0.5, 0.67, 0.75, 1.0, 1.25, 1.5, 2.0, 3.0, 4.0};
    return steps;
}

void TReportPreviewState::SetPageCount(int count) {
    count_ = std::max(0, count);
    // With no pages the current page is -1, so PageText shows 0 as both numbers.
    current_ = count_ > 0 ? 0 : -1;
}

bool TReportPreviewState::SetPage(int page) {
    if (count_ == 0)
        return false;
    // Requests outside the report are clamped, so Next on the last page clamps to the same page
    // and returns false.
    page = std::clamp(page, 0, count_ - 1);
    if (page == current_)
        return false;
    current_ = page;
    return true;
}

QString TReportPreviewState::PageText() const { return QStringLiteral("Oldal %1 / %2").arg(current_ + 1).arg(count_); }

void TReportPreviewState::SetFactor(double factor) {
    mode_ = TPreviewZoomMode::Factor;
    factor_ = std::clamp(factor, ZoomSteps().front(), ZoomSteps().back());
}

double TReportPreviewState::Scale(QSizeF page, QSizeF view, double scrollBarExtent) const {
    // A page with no size uses the fixed factor in every mode.
    if (mode_ == TPreviewZoomMode::Factor || page.width() <= 0 || page.height() <= 0)
        return factor_;
    // Margin is taken off each side. The floor of 1 keeps the divisor positive in a view smaller
    // than its margins.
    const double width = std::max(1.0, view.width() - 2 * Margin);
    const double height = std::max(1.0, view.height() - 2 * Margin);
    if (mode_ == TPreviewZoomMode::WholePage)
        return std::min(width / page.width(), height / page.height());
    const double scale = width / page.width();
    // A page taller than the view brings the vertical scroll bar, which takes its width.
    if (page.height() * scale > height && scrollBarExtent > 0)
        return std::max(1.0, width - scrollBarExtent) / page.width();
    return scale;
}

bool TReportPreviewState::ZoomIn(QSizeF page, QSizeF view, double scrollBarExtent) {
    const double now = Scale(page, view, scrollBarExtent);
    for (double step : ZoomSteps()) {
        // A step must exceed the scale by more than kSameStep, so a scale of 0.9999 zooms in to
        // 1.25, not 1.0. From 0.986, ZoomIn gives 1.0 and ZoomOut gives 0.75.
        if (step > now + kSameStep) {
            SetFactor(step);
            return true;
        }
    }
    return false;
}

bool TReportPreviewState::ZoomOut(QSizeF page, QSizeF view, double scrollBarExtent) {
    const double now = Scale(page, view, scrollBarExtent);
    const auto& steps = ZoomSteps();
    for (auto it = steps.rbegin(); it != steps.rend(); ++it) {
        if (*it < now - kSameStep) {
            SetFactor(*it);
            return true;
        }
    }
    return false;
}
