/*
 * Maps a report kind to the page the report window opens on and the pages it shows, and maps each
 * report page to the layout file it builds.
 */
#include "reports/ReportPages.h"

#include "reports/SeriesReport.h"

TReportPageSelection SelectReportPages(TReportKind kind, int pageRequest) {
    switch (kind) {
    case rkStandard:
    // The request is used as the page: 0 opens the track analysis and 1 the graphic report.
    case rkTightnessG600: return {pageRequest, {rpTrackAnalysis, rpGraphicReport}};
    case rkLossQuantity:
    // Adding 2 moves the request onto the usability chart (2) or the loss report (3).
    case rkUsabilityCheck: return {pageRequest + 2, {rpUsabilityChart, rpLossReport}};
    // These kinds open on a fixed page whatever the request.
    case rkDeviceTest: return {rpSingleValue, {rpSingleValue}};
    case rkDrainAir: return {rpDrainAir, {rpTrackAnalysis, rpDrainAir}};
    case rkDrainWater: return {rpDrainWater, {rpDrainWater}};
    }
    return {pageRequest, {rpTrackAnalysis, rpGraphicReport}};
}

QString ReportPageLayoutFile(int page, TReportKind kind) {
    switch (page) {
    // Only the G600 kind builds its own layout; every other kind builds the standard one on this
    // page.
    case rpGraphicReport: return ReportLayoutFile(kind == rkTightnessG600 ? rkTightnessG600 : rkStandard);
    case rpLossReport: return ReportLayoutFile(kind == rkUsabilityCheck ? rkUsabilityCheck : rkLossQuantity);
    case rpSingleValue: return ReportLayoutFile(rkDeviceTest);
    case rpDrainAir: return ReportLayoutFile(rkDrainAir);
    case rpDrainWater: return ReportLayoutFile(rkDrainWater);
    default: return QString();
    }
}

// After 1 page this gives 50, after 3 pages 75, and after 0 pages 0; it stays below 100 for any
// count of pages that is not negative.
int ReportBuildProgress(int pagesCompleted) { return pagesCompleted * 100 / (pagesCompleted + 1); }
