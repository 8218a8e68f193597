#pragma once
#include "reports/Evaluation.h"

#include <QString>

#include <optional>
#include <vector>

// The pages of the graphic report window: which a series of a report kind shows, which it opens
// on, and which printed layout each report page builds.

// Page indexes, in tab order.
enum TReportWindowPage : int {
    rpTrackAnalysis = 0,  // sample grid and track chart
    rpGraphicReport = 1,  // standard or tightness test layout
    rpUsabilityChart = 2, // usability bar chart
    rpLossReport = 3,     // loss quantity or usability check layout
    rpSingleValue = 4,
    rpDrainAir = 5,
    rpDrainWater = 6,
};
constexpr int kReportPageCount = 7;

struct TReportPageSelection {
    int firstPage = 0;
    std::vector<int> visiblePages; // ascending
};

// `pageRequest`: 0 from the graphic analysis command, 1 from the graphic report command.
TReportPageSelection SelectReportPages(TReportKind kind, int pageRequest);

// The layout file a page builds for a kind (":/reports/standard.json", ...); empty for the
// analysis pages, which build nothing.
QString ReportPageLayoutFile(int page, TReportKind kind);

// The progress bar while a report is built: n × 100 / (n + 1) after n pages, integer division.
int ReportBuildProgress(int pagesCompleted);
