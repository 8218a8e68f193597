#pragma once
#include "reports/ReportEngine/PreparedReport.h"
#include "reports/ReportPreviewState.h"

#include <QWidget>
#include <functional>

class Prompts;
class QAction;
class QComboBox;
class QLabel;
class QPrinter;
class QScrollArea;

// The preview of a built report: one page at a time on a grey ground, fitted to the width, shown
// whole or zoomed in steps (Ctrl+plus, Ctrl+minus, Ctrl with the wheel), paged with PgUp and
// PgDn, Home and End or the wheel at the page's end, with the page number as "Oldal n / m".
// It prints the pages through the standard print dialog and saves them as a PDF file; a PDF
// never replaces a job database or a file that Tamvik holds.
class TReportPreview : public QWidget {
    Q_OBJECT
public:
    explicit TReportPreview(Prompts& prompts, QWidget* parent = nullptr);
    ~TReportPreview() override;

    // Shows a built report from its first page; the way the page fits stays.
    void SetReport(TPreparedReport report);
    void Clear() { SetReport({}); }
    const TPreparedReport& Report() const { return report_; }
    const TReportPreviewState& State() const { return state_; }

    void FirstPage();
    void PriorPage();
    void NextPage();
    void LastPage();
    void SetPage(int page);
    void FitToWidth();
    void WholePage();
    void ZoomIn();
    void ZoomOut();
    // Screen pixels per layout unit in effect.
    double Scale() const { return scale_; }
    // "Oldal n / m", as the tool bar shows it.
    QString PageText() const { return state_.PageText(); }

    // Prints the pages that the user chooses in the print dialog; a failure is shown.
    void Print();
    // Asks for a file name and writes every page into it as a PDF; a failure is shown.
    void SavePdf();
    // Shows the print dialog for `printer` and says whether to print; the standard dialog unless
    // replaced (tests).
    std::function<bool(QPrinter& printer)> ChoosePrinter;

    // The part that shows the page; it takes the keys and the wheel.
    QWidget* PageView() const;

signals:
    // Another page or another scale shows.
    void ViewChanged();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    class PageArea;
    class PageWidget;
    friend class PageArea;

    // Computes the scale for the view's size and sizes the page widget.
    void Relayout();
    void UpdateControls();
    bool ChooseWithDialog(QPrinter& printer);
    QSizeF PageSize() const;
    double ScrollBarExtent() const;

    Prompts& prompts_;
    TPreparedReport report_;
    TReportPreviewState state_;
    double scale_ = 1.0;
    PageArea* area_ = nullptr;
    PageWidget* page_ = nullptr;
    QLabel* pageLabel_ = nullptr;
    QComboBox* zoomBox_ = nullptr;
    QAction* first_ = nullptr;
    QAction* prior_ = nullptr;
    QAction* next_ = nullptr;
    QAction* last_ = nullptr;
    QAction* zoomIn_ = nullptr;
    QAction* zoomOut_ = nullptr;
    QAction* print_ = nullptr;
    QAction* pdf_ = nullptr;
};
