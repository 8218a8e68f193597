/*
 * A dialog that shows one series on tabbed pages: a sample grid with the track chart, the
 * usability bar chart, and report previews. The constructor reads only the header row, to get the
 * kind, units, loss quantity and evaluation flag. The samples load once, after the window is first
 * shown, and loaded_ keeps page switches from building reports before that. Selecting a grid row
 * moves the track and moving the track selects a row. The flags gridNotify_ and trackNotify_,
 * switched off by Detached, keep each side from echoing back into the other. Each switch to a
 * preview page builds that page's report anew from the database.
 */
#include "reports/ui/GraphicReportForm.h"

#include "common/Prompts.h"
#include "common/ui/OverrideCursorGuard.h"
#include "help/HelpTopics.h"
#include "help/ui/ContextHelp.h"
#include "jobdb/DbQuery.h"
#include "jobdb/OutputFile.h"
#include "reports/ReportEngine/ReportVariables.h"
#include "reports/ReportLogo.h"
#include "reports/ReportPages.h"
#include "reports/SeriesCsv.h"
#include "reports/SeriesReport.h"
#include "reports/TrackSeries.h"
#include "reports/ui/ReportPreview.h"
#include "reports/ui/SampleGridModel.h"
#include "reports/ui/SeriesCharts.h"
#include "reports/ui/TrackChart.h"
#include "reports/ui/UsabilityChart.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include <optional>

namespace {
// Detaches a notification for its lifetime and attaches it again, whatever happens.
class Detached {
public:
    // The previous value is restored, not true, so nested Detached objects on one flag leave it
    // off until the outermost one ends.
    explicit Detached(bool& flag) : flag_(flag), was_(flag) { flag_ = false; }
    ~Detached() { flag_ = was_; }
    Detached(const Detached&) = delete;
    Detached& operator=(const Detached&) = delete;

private:
    bool& flag_;
    bool was_;
};

// One caption per page, indexed by the page number that is also the tab index.
const char* const kCaptions[kReportPageCount] = {"Grafikus-Elemzés",
                                                 "Grafikus-Jegyzokönyv",
                                                 "Grafikus-Elemzés",
                                                 "Grafikus-Jegyzokönyv",
                                                 "Jegyzokönyv",
                                                 "Szennyvízvezeték vizsgálat",
                                                 "Szennyvízvezeték vizsgálat (Méroközeg: VÍZ)"};
} // namespace

TGraphicReportForm::TGraphicReportForm(DbConnection& connection, qint64 header_id, int pageRequest, Prompts& prompts,
                                       QWidget* parent)
    : QDialog(parent), connection_(connection), header_id_(header_id), prompts_(prompts) {
    setObjectName(QStringLiteral("GraphicReportForm"));
    setWindowTitle(QStringLiteral("Jegyzokönyv"));
    resize(869, 654);
    setMinimumSize(600, 400);

    // The series' header row: its kind, units and loss quantity.
    DbQuery header(&connection_, SeriesHeaderQueryLines());
    // The header is read here only to set up the window; the report builds read it again.
    header.SetParam(QStringLiteral("header_id"), header_id_);
    header.Open();
    // An unknown header_id fails here, before any widget is built, and the exception leaves the
    // constructor.
    if (header.Eof())
        throw EDbError(QStringLiteral("Nincs ilyen mérési sor (%1).").arg(header_id_));
    punit_ = header.FieldByName(QStringLiteral("punit")).toString();
    tunit_ = header.FieldByName(QStringLiteral("tunit")).toString();
    lost_quant_ = header.FieldByName(QStringLiteral("lost_quant")).toDouble();
    const TReportClassification c = ClassifyReportKind(header.FieldByName(QStringLiteral("param_id")).toInt(),
                                                       header.FieldByName(QStringLiteral("m_param_id")).toString());
    kind_ = c.ReportKind;
    // Where the classification leaves the flag empty, the series counts as evaluated, as it does
    // for a new window.
    evaluationEnabled_ = c.EvaluationEnabled.value_or(true);

    pages_ = new QTabWidget(this);
    auto* analysis = new QWidget;
    auto* analysisLayout = new QHBoxLayout(analysis);
    analysisLayout->setContentsMargins(0, 0, 0, 0);
    grid_ = new QTableView;
    samples_ = new TSampleGridModel(grid_);
    samples_->SetUnits(tunit_, punit_);
    grid_->setModel(samples_);
    grid_->setFixedWidth(240);
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    grid_->verticalHeader()->hide();
    grid_->verticalHeader()->setDefaultSectionSize(grid_->fontMetrics().height() + 4);
    grid_->setColumnWidth(0, 60);
    grid_->setColumnWidth(1, 67);
    grid_->setColumnWidth(2, 56);
    track_ = new TDBTrackChart;
    // The samples go out as a spreadsheet table from under their grid.
    auto* gridColumn = new QVBoxLayout;
    gridColumn->setContentsMargins(0, 0, 0, 0);
    gridColumn->addWidget(grid_, 1);
    auto* exportCsv = new QPushButton(QStringLiteral("Exportálás CSV-be..."));
    exportCsv->setObjectName(QStringLiteral("ExportCsvButton"));
    exportCsv->setFixedWidth(240);
    connect(exportCsv, &QPushButton::clicked, this, &TGraphicReportForm::ExportCsv);
    gridColumn->addWidget(exportCsv);
    analysisLayout->addLayout(gridColumn);
    analysisLayout->addWidget(track_, 1);
    usability_ = new TUsabilityChart;
    // Tabs are added in page order, so tab index, page number and the previews_ index all agree.
    // Only pages other than the two chart pages get a preview.
    for (int page = 0; page < kReportPageCount; ++page) {
        QWidget* content = nullptr;
        if (page == rpTrackAnalysis)
            content = analysis;
        else if (page == rpUsabilityChart)
            content = usability_;
        else
            content = previews_[page] = new TReportPreview(prompts_);
        pages_->addTab(content, QString::fromUtf8(kCaptions[page]));
    }
    const TReportPageSelection selection = SelectReportPages(kind_, pageRequest);
    // All tabs exist for every kind; the selection only hides the ones this kind and request do
    // not show.
    for (int page = 0; page < kReportPageCount; ++page)
        pages_->setTabVisible(page, std::find(selection.visiblePages.begin(), selection.visiblePages.end(), page) !=
                                        selection.visiblePages.end());
    pages_->setCurrentIndex(selection.firstPage);

    progress_ = new QProgressBar;
    progress_->setRange(0, 100);
    progress_->hide();
    auto* buttons = new QDialogButtonBox;
    QPushButton* ok = buttons->addButton(QStringLiteral("&OK"), QDialogButtonBox::AcceptRole);
    ok->setDefault(true);
    QPushButton* help = buttons->addButton(QStringLiteral("&Segítség"), QDialogButtonBox::HelpRole);
    help->setObjectName(QStringLiteral("HelpButton"));
    connect(help, &QPushButton::clicked, this, [] { ShowHelpTopic(HelpTopic::ReportFunctions); });
    SetHelpTopic(this, HelpTopic::ReportFunctions);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(progress_, 1);
    bottom->addWidget(buttons);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pages_, 1);
    layout->addLayout(bottom);

    // The grid's current row drives the track, and the track's moves drive the grid; both handlers
    // check the notification flags.
    connect(grid_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) { GridRowChanged(current.row()); });
    track_->OnTrackMove = [this](double t) { TrackMoved(t); };
    // Before the samples are loaded, a tab switch does nothing; LoadSeries shows the current page
    // itself when it is done.
    connect(pages_, &QTabWidget::currentChanged, this, [this] {
        if (loaded_)
            ShowPageReport();
    });
}

TGraphicReportForm::~TGraphicReportForm() = default;

TReportPreview* TGraphicReportForm::Preview(int page) const {
    return page >= 0 && page < kReportPageCount ? previews_[page] : nullptr;
}

void TGraphicReportForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The empty window is on screen first; the samples load when this message arrives.
    if (!loadPosted_) {
        loadPosted_ = true;
        // A zero-time single shot runs LoadSeries once the event loop takes over, after the window
        // is painted. loadPosted_ keeps a second show from loading again.
        QTimer::singleShot(0, this, [this] { LoadSeries(); });
    }
}

void TGraphicReportForm::ExportCsv() {
    const std::optional<QString> path = prompts_.AskSaveFileName(
        QStringLiteral("sorozat_%1.csv").arg(header_id_), QStringLiteral("CSV (*.csv)|*.csv"), QStringLiteral("csv"));
    if (!path)
        return;
    try {
        TOutputFile out(*path);
        // Exports the series the grid holds, in the locale's CSV format. Failures to open or write
        // are shown as a message and the window stays open.
        out.Write(SeriesCsv(samples_->Series(), tunit_, punit_, TCsvFormat::ForLocale()));
    } catch (const EAppError& e) {
        prompts_.ShowMessage(e.message(), Prompts::Icon::Error);
    }
}

void TGraphicReportForm::LoadSeries() {
    std::optional<QString> error;
    {
        OverrideCursorGuard hourglass;
        try {
            // The bar-chart kinds load only the chart. The single-value kinds fill only the grid.
            // The track kinds fill the grid and then draw the track chart from the grid's series.
            switch (kind_) {
            case rkLossQuantity:
            case rkUsabilityCheck: usability_->LoadSeries(lost_quant_, kind_, evaluationEnabled_); break;
            case rkDeviceTest:
            case rkDrainWater: {
                // While the model takes the new series, the selection changes this causes do not
                // move the track.
                const Detached off(gridNotify_);
                samples_->SetSeries(ReadTrackSeries(connection_, header_id_));
                break;
            }
            case rkStandard:
            case rkDrainAir:
            case rkTightnessG600: {
                {
                    const Detached off(gridNotify_);
                    samples_->SetSeries(ReadTrackSeries(connection_, header_id_));
                }
                // Drawn after the inner scope has ended, so the grid's notifications are on again
                // by the time the chart sets up its track.
                LoadTrackChart(*track_, samples_->Series(), punit_, tunit_);
                break;
            }
            }
            // The columns are at least as wide as their values.
            const QFontMetrics fm(grid_->font());
            // The minimum widths are the constructor's. Each sample text stands for the widest
            // value of its column, plus 10 pixels.
            const int widths[] = {60, 67, 56};
            const char* samples[] = {"00:00:00", "-000.00", "0000.00"};
            for (int column = 0; column < 3; ++column)
                grid_->setColumnWidth(column, std::max(widths[column], fm.horizontalAdvance(samples[column]) + 10));
        } catch (const EAppError& e) {
            error = e.message();
        }
        // Set even after an error, so later tab switches still build reports.
        loaded_ = true;
    }
    // Runs after the cursor guard's scope, so the first report builds with its own hourglass, and
    // any error message is shown without the busy cursor.
    ShowPageReport();
    if (error)
        prompts_.ShowMessage(*error, Prompts::Icon::Error);
}

void TGraphicReportForm::ShowPageReport() {
    const int page = pages_->currentIndex();
    // Pages without a layout file show no report and are left as they are.
    if (ReportPageLayoutFile(page, kind_).isEmpty())
        return;
    TReportPreview* preview = previews_[page];
    progress_->setValue(0);
    progress_->show();
    preview->hide();
    std::optional<QString> error;
    QString notice;
    {
        OverrideCursorGuard hourglass;
        try {
            // Reads and evaluates the series anew for every build, with the window's evaluation
            // flag.
            TSeriesReport report(connection_, header_id_, evaluationEnabled_);
            TPreparedReport built;
            {
                // The grid stays still while the begin and end values are read.
                const Detached off(gridNotify_);
                grid_->setUpdatesEnabled(false);
                // Thaw turns the grid's updates back on when the scope ends, also when the build
                // throws.
                struct Thaw {
                    QWidget* grid;
                    ~Thaw() { grid->setUpdatesEnabled(true); }
                } thaw{grid_};
                built =
                    BuildReportWithCharts(report, {track_, usability_}, ReportOptions(), TReportVariables::Instance(),
                                          [this](int n) { progress_->setValue(ReportBuildProgress(n)); });
            }
            // A logo notice is shown only the first time it occurs in the run, not on every page
            // switch.
            if (ReportLogo::FirstTimeInRun(built.notice))
                notice = built.notice;
            preview->SetReport(std::move(built));
            progress_->setValue(100);
        } catch (const EAppError& e) {
            error = e.message();
        }
    }
    // Runs after the try block, so the preview comes back and the progress bar goes away after a
    // failed build too.
    preview->show();
    progress_->hide();
    // Messages wait until the hourglass scope has ended.
    if (!notice.isEmpty())
        prompts_.ShowMessage(notice, Prompts::Icon::Warning);
    if (error)
        prompts_.ShowMessage(*error, Prompts::Icon::Error);
}

void TGraphicReportForm::GridRowChanged(int row) {
    // Ignores rows made while notifications are off, rows outside the series, and a chart without
    // a track.
    if (!gridNotify_ || row < 0 || row >= static_cast<int>(samples_->Series().size()) || !track_->Track())
        return;
    // A track move that this call causes is not sent back to the grid as a new selection.
    const Detached off(trackNotify_);
    track_->SetTrackPosition(samples_->Series().time[static_cast<size_t>(row)]);
}

void TGraphicReportForm::TrackMoved(double sampleTime) {
    // A repeated report of the time last synchronised selects nothing again.
    if (!trackNotify_ || sampleTime == lastSyncTime_)
        return;
    const Detached off(gridNotify_);
    // When no row has the time, RowOfTime is negative and the selection stays as it is.
    const int row = samples_->RowOfTime(sampleTime);
    if (row >= 0)
        grid_->selectRow(row);
    lastSyncTime_ = sampleTime;
}

void OpenGraphicReport(DbConnection& connection, qint64 header_id, int pageRequest, Prompts& prompts, QWidget* parent) {
    std::unique_ptr<TGraphicReportForm> form;
    {
        OverrideCursorGuard hourglass;
        // Only the construction runs under the hourglass. An EDbError for an unknown series leaves
        // this function before any dialog is shown.
        form = std::make_unique<TGraphicReportForm>(connection, header_id, pageRequest, prompts, parent);
    }
    // Modal; the form is destroyed when exec returns and the unique_ptr goes out of scope.
    form->exec();
}
