/*
 * Builds the overview window, a report preview above a row with a CSV export button and a close
 * button, sized to its design and centred on the owner's main window. ShowOverviewReport drives
 * it. With the header grid's updates suspended and the wait cursor up, it builds the overview
 * report from the job database's three queries and the stored report options, gives it to the
 * form's preview, and hands the form a table of the same queries for export. Once the cursor is
 * back it shows any logo notice, then runs the form modally.
 */
#include "reports/ui/HeadersReportForm.h"

#include "browser/ui/HeadersDBGridEh.h"
#include "browser/ui/TChildForm.h"
#include "common/Prompts.h"
#include "common/ui/OverrideCursorGuard.h"
#include "common/ui/SuspendUpdates.h"
#include "help/HelpTopics.h"
#include "help/ui/ContextHelp.h"
#include "jobdb/OutputFile.h"
#include "reports/OverviewReport.h"
#include "reports/ReportEngine/ReportVariables.h"
#include "reports/ReportLogo.h"
#include "reports/ReportOptions.h"
#include "reports/ui/ReportPreview.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// Used both to size the window and to offset it for centring, so the two stay in step.
constexpr int kWidth = 618;
constexpr int kHeight = 428;
} // namespace

THeadersReportForm::THeadersReportForm(Prompts& prompts, QWidget* owner) : QDialog(owner), prompts_(prompts) {
    setObjectName(QStringLiteral("HeadersReportForm"));
    setWindowTitle(QStringLiteral("Összes jegyzokönyv áttekintése"));
    SetHelpTopic(this, HelpTopic::Overview);
    setMinimumSize(600, 400);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    preview_ = new TReportPreview(prompts, this);
    layout->addWidget(preview_, 1);
    auto* row = new QHBoxLayout;
    auto* exportCsv = new QPushButton(QStringLiteral("Exportálás CSV-be..."), this);
    exportCsv->setObjectName(QStringLiteral("ExportCsvButton"));
    exportCsv->setAutoDefault(false);
    connect(exportCsv, &QPushButton::clicked, this, &THeadersReportForm::ExportCsv);
    row->addWidget(exportCsv);
    row->addStretch(1);
    auto* close = new QPushButton(QStringLiteral("&Bezárás"), this);
    close->setObjectName(QStringLiteral("CloseButton"));
    close->setAutoDefault(false);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    row->addWidget(close);
    layout->addLayout(row);
    // Sized before centring, because the centring offset is half of this size.
    resize(kWidth, kHeight);
    // Centred on the main window.
    if (QWidget* main = owner ? owner->window() : nullptr)
        move(main->frameGeometry().center() - QPoint(kWidth / 2, kHeight / 2));
    // The preview passes its focus to its page area, so its page and zoom keys work at once.
    preview_->setFocus();
}

// A cancelled file prompt writes nothing. The table given by SetTable is written whole, with the
// separator of CsvFormat. An EAppError from the file is shown and the window stays open.
void THeadersReportForm::ExportCsv() {
    const std::optional<QString> path = prompts_.AskSaveFileName(
        QStringLiteral("attekintes.csv"), QStringLiteral("CSV (*.csv)|*.csv"), QStringLiteral("csv"));
    if (!path)
        return;
    try {
        TOutputFile out(*path);
        out.Write(CsvBytes(table_, CsvFormat.separator));
    } catch (const EAppError& e) {
        prompts_.ShowMessage(e.message(), Prompts::Icon::Error);
    }
}

void ShowOverviewReport(TChildForm& child, Prompts& prompts) {
    // The grid shows nothing of the build's walk over the query until the overview has closed.
    SuspendUpdates frozen(child.Grid());
    // Made before the build, because the export table needs the form's CsvFormat. Declared after
    // `frozen`, so the form is destroyed first and the grid stays frozen until the window is gone.
    THeadersReportForm form(prompts, &child);
    QString notice;
    {
        // Scoped so the cursor is restored before the warning and the modal window appear.
        OverrideCursorGuard cursor;
        TJobDatabase& db = child.Database();
        TPreparedReport report = BuildOverviewReport(db.HeadersQuery, db.ResultsQuery, db.PrufParamsQuery,
                                                     LoadReportOptions(), TReportVariables::Instance());
        // The notice is kept only the first time FirstTimeInRun allows it, and is shown after the
        // cursor is restored.
        if (ReportLogo::FirstTimeInRun(report.notice))
            notice = report.notice;
        form.Preview()->SetReport(std::move(report));
        form.SetTable(OverviewTable(db.HeadersQuery, db.ResultsQuery, db.PrufParamsQuery, form.CsvFormat));
    }
    if (!notice.isEmpty())
        prompts.ShowMessage(notice, Prompts::Icon::Warning);
    // The result is ignored; accept and closing both just end the overview.
    form.exec();
}
