#pragma once
#include "reports/ReportEngine/PreparedReport.h"
#include "reports/ui/ChartPicture.h"

#include <QDateTime>
#include <QString>

#include <functional>
#include <memory>

struct TReportOptions;
struct TTrackSeries;
class TReportVariables;
class TSeriesReport;
class TDBTrackChart;
class TUsabilityChart;

// The track chart of a series as the analysis page shows it: the samples, the track at time 0,
// the legend names "Homerseklet" and "Nyomas", the axis titles with the series' units.
void LoadTrackChart(TDBTrackChart& chart, TTrackSeries series, const QString& punit, const QString& tunit);

// The charts of one series' printed report, made off screen (tamvik-cli, benchmarks): the track
// chart for kinds 0, 3 and 6, the usability bar chart for kinds 1 and 5, none for the others.
class TSeriesCharts {
public:
    explicit TSeriesCharts(const TSeriesReport& report);
    ~TSeriesCharts();
    TReportCharts Charts() const { return {track_.get(), usability_.get()}; }
    bool HasChart() const { return track_ || usability_; }
    // The chart as the report prints it, drawn at `size`; nullptr for kinds without a chart.
    std::shared_ptr<const QPicture> PrintedPicture(QSize size) const;

private:
    std::unique_ptr<TDBTrackChart> track_;
    std::unique_ptr<TUsabilityChart> usability_;
};

// Builds the series' report with its charts pasted into the layout where their bands start.
TPreparedReport BuildReportWithCharts(TSeriesReport& report, const TReportCharts& charts, const TReportOptions& options,
                                      TReportVariables& store, std::function<void(int)> onPageCompleted = {},
                                      std::function<QDateTime()> clock = {});
