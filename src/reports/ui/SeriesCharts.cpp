/*
 * Builds the charts of a series report off screen so that the report build can paste their
 * pictures into the layout. The constructor picks a chart by the evaluation's report kind and
 * loads it from the report's header and data queries. PrintedPicture draws whichever chart exists
 * at the size asked for. BuildReportWithCharts hands Build a callback that pastes the charts into
 * the layout for each band it is called with.
 */
#include "reports/ui/SeriesCharts.h"

#include "reports/ReportOptions.h"
#include "reports/SeriesReport.h"
#include "reports/TrackSeries.h"
#include "reports/ui/TrackChart.h"
#include "reports/ui/UsabilityChart.h"
#include "reports/ui/ZoomPlot.h"

namespace {
// The size the off-screen charts have between printings (the analysis page's chart).
constexpr QSize kScreenSize(620, 560);

// Shown, but not on the screen: the widget lays out and sizes its parts as on screen.
void ShowOffScreen(QWidget& chart) {
    // The size is set before showing, so the first layout already gives the chart its final
    // geometry.
    chart.resize(kScreenSize);
    chart.setAttribute(Qt::WA_DontShowOnScreen);
    chart.show();
}
} // namespace

void LoadTrackChart(TDBTrackChart& chart, TTrackSeries series, const QString& punit, const QString& tunit) {
    // The track must exist before the samples load, because SetTrackPosition at the end does
    // nothing on a chart without a track.
    chart.AddTrack();
    // Names and titles first, so that loading the samples draws the chart once, complete.
    chart.SetSeriesNames(QStringLiteral("Homerseklet"), QStringLiteral("Nyomas"));
    chart.SetAxisTitles(QStringLiteral("Homérséklet [%1]").arg(tunit), QStringLiteral("Nyomás [%1]").arg(punit),
                        QStringLiteral("Ido [hh:mm:ss]"));
    chart.LoadSeries(std::move(series));
    chart.SetTrackPosition(0);
}

TSeriesCharts::TSeriesCharts(const TSeriesReport& report) {
    const TSeriesEvaluation& e = report.Evaluation();
    const DbQuery& header = report.HeaderQuery();
    switch (e.ReportKind) {
    case rkStandard:
    case rkDrainAir:
    case rkTightnessG600:
        track_ = std::make_unique<TDBTrackChart>();
        ShowOffScreen(*track_);
        // The samples come from the data query; both units are read from row 0 of the header
        // query.
        LoadTrackChart(*track_, TrackSeriesFromQuery(report.DataQuery()),
                       header.Value(0, header.FieldIndex(QStringLiteral("punit"))).toString(),
                       header.Value(0, header.FieldIndex(QStringLiteral("tunit"))).toString());
        break;
    case rkLossQuantity:
    case rkUsabilityCheck:
        usability_ = std::make_unique<TUsabilityChart>();
        ShowOffScreen(*usability_);
        // The bar chart is loaded from the header's lost quantity together with the report kind
        // and whether evaluation is enabled.
        usability_->LoadSeries(header.Value(0, header.FieldIndex(QStringLiteral("lost_quant"))).toDouble(),
                               e.ReportKind, e.EvaluationEnabled);
        break;
    case rkDeviceTest:
    // These kinds leave both charts empty, so HasChart is false and PrintedPicture returns
    // nullptr.
    case rkDrainWater: break;
    }
}

TSeriesCharts::~TSeriesCharts() = default;

std::shared_ptr<const QPicture> TSeriesCharts::PrintedPicture(QSize size) const {
    if (track_)
        return PrintedTrackChartPicture(*track_, size);
    if (usability_)
        return ChartPicture(*usability_, size);
    return nullptr;
}

TPreparedReport BuildReportWithCharts(TSeriesReport& report, const TReportCharts& charts, const TReportOptions& options,
                                      TReportVariables& store, std::function<void(int)> onPageCompleted,
                                      std::function<QDateTime()> clock) {
    TReportLayout& layout = report.Layout();
    // The callback holds references to layout and charts, so it may only run while this Build call
    // runs.
    return report.Build(
        options, store, [&](const QString& band) { PasteChartPicture(layout, band, charts); },
        std::move(onPageCompleted), std::move(clock));
}
