#pragma once
#include <QSizeF>
#include <QString>

#include <vector>

// How a report preview fits its page into the view: the page's width fills the view, the whole
// page shows, or a fixed zoom factor (1.0 draws one layout unit, 1/96 inch, per screen pixel).
enum class TPreviewZoomMode { FitWidth, WholePage, Factor };

// The page and zoom of a report preview, apart from any drawing: which page shows, how it fits,
// and the scale that follows for a view of a given size.
class TReportPreviewState {
public:
    // Empty space around the page in the view, in pixels.
    static constexpr double Margin = 10;

    // The zoom factors that zooming in and out steps through.
    static const std::vector<double>& ZoomSteps();

    // A new report: its first page shows; the zoom stays as it was.
    void SetPageCount(int count);
    int PageCount() const { return count_; }
    // The page shown, from 0; -1 when there are no pages.
    int CurrentPage() const { return current_; }
    // Shows `page`, held within the report. False when the page shown stays the same.
    bool SetPage(int page);
    bool First() { return SetPage(0); }
    bool Prior() { return SetPage(current_ - 1); }
    bool Next() { return SetPage(current_ + 1); }
    bool Last() { return SetPage(count_ - 1); }
    // "Oldal n / m" (n counted from 1; "Oldal 0 / 0" without pages).
    QString PageText() const;

    TPreviewZoomMode Mode() const { return mode_; }
    void FitToWidth() { mode_ = TPreviewZoomMode::FitWidth; }
    void WholePage() { mode_ = TPreviewZoomMode::WholePage; }
    // A fixed factor, held within the smallest and largest zoom step.
    void SetFactor(double factor);

    // Screen pixels per layout unit for a page of `page` units in a view of `view` pixels.
    // `scrollBarExtent` is the width of the vertical scroll bar that a page taller than the view
    // needs, so that a page fitted to the width never gets a horizontal one.
    double Scale(QSizeF page, QSizeF view, double scrollBarExtent = 0) const;
    // The next zoom step above (below) the scale in effect; the mode becomes a fixed factor.
    // False when there is no further step.
    bool ZoomIn(QSizeF page, QSizeF view, double scrollBarExtent = 0);
    bool ZoomOut(QSizeF page, QSizeF view, double scrollBarExtent = 0);

private:
    int count_ = 0;
    int current_ = -1;
    TPreviewZoomMode mode_ = TPreviewZoomMode::FitWidth;
    double factor_ = 1.0;
};
