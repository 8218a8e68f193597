/*
 * Provides the report preview: a toolbar (zoom choice, zoom and page buttons, page label, print
 * and PDF) above a scroll area that holds one page widget. TReportPreviewState keeps the current
 * page, the page count and the zoom mode. Every change to them ends in Relayout, which derives
 * scale_ from the state, the page size and the viewport, resizes the page widget, drops its cached
 * picture, refreshes the controls and emits ViewChanged. PageWidget paints the current page of
 * report_ at scale_. PageArea turns keys and the wheel into page turns and zoom steps on its
 * preview. Print and SavePdf show EAppError failures as messages.
 */
#include "reports/ui/ReportPreview.h"

#include "common/AppError.h"
#include "common/Prompts.h"
#include "common/ui/OverrideCursorGuard.h"

#include <QAction>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPrintDialog>
#include <QPrinter>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {
// A page drawn once into a picture of at most this many pixels is kept for repainting; a larger
// one (a high zoom) is drawn afresh for every exposed part.
constexpr double kMaxCachedPixels = 24e6;
// One notch of a mouse wheel.
constexpr int kWheelNotch = 120;

const QString kPdfFilter = QStringLiteral("PDF fájl (*.pdf)|*.pdf");

// The pages of `report` that the print dialog chose: all, a range (from 1) or the page shown.
TPreparedReport ChosenPages(const TPreparedReport& report, const QPrinter& printer, int currentPage) {
    // Indices here count from 0; the dialog's from and to pages count from 1.
    int first = 0;
    int last = static_cast<int>(report.pages.size()) - 1;
    // A fromPage of 0 means no range was given, because Print starts the printer at 0–0; then
    // every page is printed. For a 5-page report and a range of 2–9, first is 1 and last is min(4,
    // 8) = 4, so pages 2–5 print. For a reversed range of 3–1, only page 3 prints.
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        first = std::max(first, printer.fromPage() - 1);
        last = std::min(last, std::max(printer.toPage(), printer.fromPage()) - 1);
    } else if (printer.printRange() == QPrinter::CurrentPage && currentPage >= 0) {
        first = last = currentPage;
    }
    TPreparedReport chosen;
    chosen.title = report.title;
    for (int i = first; i <= last; ++i)
        chosen.pages.push_back(report.pages[static_cast<size_t>(i)]);
    return chosen;
}
} // namespace

// Draws the page shown, white on the area's grey ground, at the preview's scale.
class TReportPreview::PageWidget : public QWidget {
public:
    explicit PageWidget(TReportPreview& preview, QWidget* parent) : QWidget(parent), preview_(preview) {}

    // Relayout calls this after any change of page or scale, because the cache holds the page
    // drawn at the old scale.
    void Invalidate() {
        cache_ = QPixmap();
        update();
    }

protected:
    void paintEvent(QPaintEvent* event) override {
        const TPreparedReport& report = preview_.report_;
        const int index = preview_.state_.CurrentPage();
        // With no page (−1), not even the blank sheet is drawn.
        if (index < 0)
            return;
        const TPreparedPage& page = report.pages[static_cast<size_t>(index)];
        const double scale = preview_.scale_;
        const double m = TReportPreviewState::Margin;
        const QRectF sheet(m, m, page.width * scale, page.height * scale);
        QPainter painter(this);
        // The shadow sits 3 pixels down and right, inside the margin that Relayout adds around the
        // sheet.
        painter.fillRect(sheet.translated(3, 3), palette().color(QPalette::Shadow));
        painter.fillRect(sheet, Qt::white);
        const double ratio = devicePixelRatioF();
        const QSize pixels(static_cast<int>(std::ceil(sheet.width() * ratio)),
                           static_cast<int>(std::ceil(sheet.height() * ratio)));
        // Example: a sheet of 1000 × 1400 logical pixels at ratio 2 is 2000 × 2800 = 5.6e6 pixels,
        // under the limit, so it is drawn once and then reused.
        if (double(pixels.width()) * pixels.height() <= kMaxCachedPixels) {
            if (cache_.isNull()) {
                cache_ = QPixmap(pixels);
                cache_.setDevicePixelRatio(ratio);
                cache_.fill(Qt::white);
                QPainter p(&cache_);
                p.setRenderHint(QPainter::Antialiasing);
                p.setRenderHint(QPainter::TextAntialiasing);
                // The painter works in logical coordinates because the cache carries the device
                // pixel ratio.
                DrawPreparedPage(p, page, scale);
            }
            painter.drawPixmap(sheet.topLeft(), cache_);
        } else {
            // Uncached pages draw only the exposed part of the sheet, shifted to the sheet's
            // corner.
            painter.setClipRect(event->rect().intersected(sheet.toAlignedRect()));
            painter.translate(sheet.topLeft());
            painter.setRenderHint(QPainter::Antialiasing);
            DrawPreparedPage(painter, page, scale);
        }
    }

private:
    TReportPreview& preview_;
    QPixmap cache_;
};

// The scrolling view of the page; it takes the preview's keys and the wheel.
class TReportPreview::PageArea : public QScrollArea {
public:
    // Strong focus lets the area receive the preview's keys. The page widget is not resizable, so
    // it keeps the size Relayout gives it, and a page smaller than the view is centred.
    explicit PageArea(TReportPreview& preview) : QScrollArea(&preview), preview_(preview) {
        setFocusPolicy(Qt::StrongFocus);
        setAlignment(Qt::AlignCenter);
        setBackgroundRole(QPalette::Dark);
        setWidgetResizable(false);
    }

protected:
    // Page keys are always consumed. Ctrl with Plus, Equal or Minus zooms, where Equal is the
    // unshifted plus key on many layouts. Every other key, such as the arrows, goes to the scroll
    // area.
    void keyPressEvent(QKeyEvent* event) override {
        const bool control = event->modifiers() & Qt::ControlModifier;
        switch (event->key()) {
        case Qt::Key_PageDown: preview_.NextPage(); return;
        case Qt::Key_PageUp: preview_.PriorPage(); return;
        case Qt::Key_Home: preview_.FirstPage(); return;
        case Qt::Key_End: preview_.LastPage(); return;
        case Qt::Key_Plus:
        case Qt::Key_Equal:
            if (control) {
                preview_.ZoomIn();
                return;
            }
            break;
        case Qt::Key_Minus:
            if (control) {
                preview_.ZoomOut();
                return;
            }
            break;
        default: break;
        }
        QScrollArea::keyPressEvent(event);
    }

    void wheelEvent(QWheelEvent* event) override {
        const int delta = event->angleDelta().y();
        // Only the vertical delta is used; a purely horizontal wheel scrolls as usual.
        if (delta == 0) {
            QScrollArea::wheelEvent(event);
            return;
        }
        if (event->modifiers() & Qt::ControlModifier) {
            // Zoom one step per notch; a touchpad's small deltas add up to notches.
            wheel_ += delta;
            for (; wheel_ >= kWheelNotch; wheel_ -= kWheelNotch)
                preview_.ZoomIn();
            for (; wheel_ <= -kWheelNotch; wheel_ += kWheelNotch)
                preview_.ZoomOut();
            event->accept();
            return;
        }
        // At the page's end the wheel turns the page; elsewhere it scrolls.
        QScrollBar* bar = verticalScrollBar();
        // Scrolling down (a negative delta) is at the end only at the bottom of the bar; scrolling
        // up only at the top.
        const bool atEnd = delta < 0 ? bar->value() >= bar->maximum() : bar->value() <= bar->minimum();
        if (!atEnd) {
            // Discards any partial turn gathered at an end, so a later turn starts from zero.
            wheel_ = 0;
            QScrollArea::wheelEvent(event);
            return;
        }
        wheel_ += delta;
        // Example: at the bottom, two deltas of −60 reach −120 and turn to the next page.
        if (std::abs(wheel_) >= kWheelNotch) {
            const int page = preview_.state_.CurrentPage();
            if (wheel_ < 0)
                preview_.NextPage();
            else
                preview_.PriorPage();
            // The bar moves only if the page really changed: the next page opens at its top, the
            // prior one at its bottom. On the first or last page nothing moves.
            if (preview_.state_.CurrentPage() != page)
                bar->setValue(wheel_ < 0 ? bar->minimum() : bar->maximum());
            wheel_ = 0;
        }
        event->accept();
    }

private:
    TReportPreview& preview_;
    int wheel_ = 0;
};

TReportPreview::TReportPreview(Prompts& prompts, QWidget* parent) : QWidget(parent), prompts_(prompts) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("PreviewToolBar"));
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // Each button shows its text as given and calls the given member when triggered.
    auto add = [&](const char* name, const QString& text, const QString& tip, void (TReportPreview::*slot)()) {
        QAction* action = bar->addAction(text);
        action->setIconText(text); // the button shows the text as it stands, dots included
        action->setObjectName(QLatin1String(name));
        action->setToolTip(tip);
        connect(action, &QAction::triggered, this, slot);
        return action;
    };
    // The way the page fits: to the width, whole, or one of the zoom steps.
    zoomBox_ = new QComboBox(bar);
    zoomBox_->setObjectName(QStringLiteral("ZoomBox"));
    zoomBox_->setToolTip(QStringLiteral("Nagyítás"));
    // The box never takes focus, and a choice hands the focus back to the page area, so the keys
    // keep working.
    zoomBox_->setFocusPolicy(Qt::NoFocus);
    zoomBox_->addItem(QStringLiteral("Oldalszélesség"));
    zoomBox_->addItem(QStringLiteral("Teljes oldal"));
    for (double step : TReportPreviewState::ZoomSteps())
        zoomBox_->addItem(QStringLiteral("%1 %").arg(std::lround(step * 100)));
    // activated fires only on the user's choice, not on UpdateControls' setCurrentIndex, so the
    // two cannot loop. Item 0 fits the width, item 1 fits the whole page, and item i from 2 on is
    // zoom step i − 2.
    connect(zoomBox_, &QComboBox::activated, this, [this](int index) {
        if (index == 0)
            state_.FitToWidth();
        else if (index == 1)
            state_.WholePage();
        else
            state_.SetFactor(TReportPreviewState::ZoomSteps()[static_cast<size_t>(index - 2)]);
        Relayout();
        area_->setFocus();
    });
    bar->addWidget(zoomBox_);
    zoomOut_ = add("ZoomOutAction", QStringLiteral("−"), QStringLiteral("Kicsinyítés (Ctrl+mínusz)"),
                   &TReportPreview::ZoomOut);
    zoomIn_ =
        add("ZoomInAction", QStringLiteral("+"), QStringLiteral("Nagyítás (Ctrl+plusz)"), &TReportPreview::ZoomIn);
    bar->addSeparator();
    first_ =
        add("FirstPageAction", QStringLiteral("|◀"), QStringLiteral("Első oldal (Home)"), &TReportPreview::FirstPage);
    prior_ =
        add("PriorPageAction", QStringLiteral("◀"), QStringLiteral("Előző oldal (PgUp)"), &TReportPreview::PriorPage);
    pageLabel_ = new QLabel(bar);
    pageLabel_->setObjectName(QStringLiteral("PageLabel"));
    pageLabel_->setContentsMargins(6, 0, 6, 0);
    bar->addWidget(pageLabel_);
    next_ =
        add("NextPageAction", QStringLiteral("▶"), QStringLiteral("Következő oldal (PgDn)"), &TReportPreview::NextPage);
    last_ =
        add("LastPageAction", QStringLiteral("▶|"), QStringLiteral("Utolsó oldal (End)"), &TReportPreview::LastPage);
    bar->addSeparator();
    print_ = add("PrintAction", QStringLiteral("Nyomtatás..."), QStringLiteral("A jelentés nyomtatása"),
                 &TReportPreview::Print);
    pdf_ = add("SavePdfAction", QStringLiteral("PDF mentése..."), QStringLiteral("A jelentés mentése PDF fájlba"),
               &TReportPreview::SavePdf);
    layout->addWidget(bar);

    area_ = new PageArea(*this);
    area_->setObjectName(QStringLiteral("PreviewPageArea"));
    page_ = new PageWidget(*this, area_);
    area_->setWidget(page_);
    layout->addWidget(area_, 1);
    // Focus given to the preview goes to the page area, where the keys are handled.
    setFocusProxy(area_);
    // With no report the count is 0, so the navigation, zoom, print and PDF actions start
    // disabled.
    UpdateControls();
}

TReportPreview::~TReportPreview() = default;

QWidget* TReportPreview::PageView() const { return area_; }

void TReportPreview::SetReport(TPreparedReport report) {
    report_ = std::move(report);
    state_.SetPageCount(static_cast<int>(report_.pages.size()));
    // A new report starts at the top of its page.
    area_->verticalScrollBar()->setValue(0);
    Relayout();
}

QSizeF TReportPreview::PageSize() const {
    const int index = state_.CurrentPage();
    // Returns an empty size when there is no page, which Relayout turns into a 0 × 0 page widget.
    if (index < 0)
        return {};
    const TPreparedPage& page = report_.pages[static_cast<size_t>(index)];
    return {page.width, page.height};
}

double TReportPreview::ScrollBarExtent() const { return style()->pixelMetric(QStyle::PM_ScrollBarExtent); }

void TReportPreview::Relayout() {
    const QSizeF page = PageSize();
    scale_ = state_.Scale(page, area_->maximumViewportSize(), ScrollBarExtent());
    const double m = TReportPreviewState::Margin;
    // The page's shadow lies within the margin; a page fitted to the view must not bring a scroll
    // bar for a rounding error.
    auto pixels = [&](double units) { return static_cast<int>(std::ceil(units * scale_ + 2 * m - 0.01)); };
    const QSize size = page.isEmpty() ? QSize(0, 0) : QSize(pixels(page.width()), pixels(page.height()));
    page_->resize(size);
    page_->Invalidate();
    UpdateControls();
    emit ViewChanged();
}

void TReportPreview::UpdateControls() {
    const int page = state_.CurrentPage();
    const int count = state_.PageCount();
    pageLabel_->setText(state_.PageText());
    // The box names the way the page fits; its tool tip gives the scale in effect.
    const TPreviewZoomMode mode = state_.Mode();
    // FitWidth selects item 0 and WholePage item 1. In Factor mode, the nearest zoom step to
    // scale_ is selected: for a scale of 1.3 with steps of 1.25 and 1.5, the box shows 1.25 while
    // the tool tip shows 130 %.
    int index = mode == TPreviewZoomMode::FitWidth ? 0 : 1;
    if (mode == TPreviewZoomMode::Factor) {
        const auto& steps = TReportPreviewState::ZoomSteps();
        const auto it = std::min_element(steps.begin(), steps.end(), [this](double a, double b) {
            return std::abs(a - scale_) < std::abs(b - scale_);
        });
        index = 2 + static_cast<int>(it - steps.begin());
    }
    zoomBox_->setCurrentIndex(index);
    zoomBox_->setToolTip(QStringLiteral("Nagyítás: %1 %").arg(std::lround(scale_ * 100)));
    first_->setEnabled(page > 0);
    prior_->setEnabled(page > 0);
    // With no pages the page is −1 and the count 0, so both forward buttons are disabled as well.
    next_->setEnabled(page + 1 < count);
    last_->setEnabled(page + 1 < count);
    // The 1e-3 tolerance treats a scale that equals an end step up to rounding as that end step.
    zoomIn_->setEnabled(count > 0 && scale_ < TReportPreviewState::ZoomSteps().back() - 1e-3);
    zoomOut_->setEnabled(count > 0 && scale_ > TReportPreviewState::ZoomSteps().front() + 1e-3);
    print_->setEnabled(count > 0);
    pdf_->setEnabled(count > 0);
}

void TReportPreview::SetPage(int page) {
    // Relayout runs only when the state reports a change, so out-of-range or unchanged pages cost
    // nothing.
    if (state_.SetPage(page))
        Relayout();
}

void TReportPreview::FirstPage() { SetPage(0); }
void TReportPreview::PriorPage() { SetPage(state_.CurrentPage() - 1); }
void TReportPreview::NextPage() { SetPage(state_.CurrentPage() + 1); }
void TReportPreview::LastPage() { SetPage(state_.PageCount() - 1); }

void TReportPreview::FitToWidth() {
    state_.FitToWidth();
    Relayout();
}

void TReportPreview::WholePage() {
    state_.WholePage();
    Relayout();
}

void TReportPreview::ZoomIn() {
    // Zooming needs the page and viewport sizes, because a step is taken from the scale now in
    // effect.
    if (state_.ZoomIn(PageSize(), area_->maximumViewportSize(), ScrollBarExtent()))
        Relayout();
}

void TReportPreview::ZoomOut() {
    if (state_.ZoomOut(PageSize(), area_->maximumViewportSize(), ScrollBarExtent()))
        Relayout();
}

void TReportPreview::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // A fixed factor does not depend on the view's size; the width and whole-page modes do, so
    // they recompute.
    if (state_.Mode() != TPreviewZoomMode::Factor)
        Relayout();
}

void TReportPreview::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The viewport has its real size only once shown, so the fitted scale is recomputed here.
    Relayout();
}

bool TReportPreview::ChooseWithDialog(QPrinter& printer) {
    QPrintDialog dialog(&printer, this);
    // Limits the dialog to pages 1 to the count and offers all pages, a range or the current page,
    // but no selection.
    dialog.setMinMax(1, state_.PageCount());
    dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
    dialog.setOption(QAbstractPrintDialog::PrintCurrentPage, true);
    return dialog.exec() == QDialog::Accepted;
}

void TReportPreview::Print() {
    if (report_.pages.empty())
        return;
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(report_.title);
    // Starts with no range, so ChosenPages prints every page unless the user enters one.
    printer.setFromTo(0, 0);
    // A set ChoosePrinter takes the place of the print dialog.
    const bool chosen = ChoosePrinter ? ChoosePrinter(printer) : ChooseWithDialog(printer);
    if (!chosen)
        return;
    try {
        // Inside the try, so the cursor is restored before any error message is shown.
        OverrideCursorGuard cursor;
        PrintPreparedReport(ChosenPages(report_, printer, state_.CurrentPage()), printer);
    } catch (const EAppError& e) {
        prompts_.ShowMessage(e.message(), Prompts::Icon::Error);
    }
}

void TReportPreview::SavePdf() {
    if (report_.pages.empty())
        return;
    const std::optional<QString> path =
        prompts_.AskSaveFileName(report_.title + QStringLiteral(".pdf"), kPdfFilter, QStringLiteral("pdf"));
    // An empty path counts as cancelled. The PDF always holds the whole report.
    if (!path || path->isEmpty())
        return;
    try {
        OverrideCursorGuard cursor;
        // Checked as an output: a job database or a file that Tamvik holds is never replaced.
        WritePreparedReportPdf(report_, *path);
    } catch (const EAppError& e) {
        prompts_.ShowMessage(e.message(), Prompts::Icon::Error);
    }
}
