// The pages of the graphic report window for each report kind and page request, the layout each
// page builds, and the progress while a report is built.
#include "reports/ReportPages.h"

#include <gtest/gtest.h>

namespace {
struct PageCase {
    TReportKind kind;
    int request;
    int first;
    std::vector<int> visible;
};

// Requests 0 and 1 choose the first or the second page of the two-page kinds; the device test and
// drain water kinds have one page, so both requests give it, and drain air keeps page 0 visible
// beside its own page 5, which shows first for both requests.
TEST(ReportPages, PageTableForEveryKindAndRequest) {
    const PageCase cases[] = {
        {rkStandard, 0, 0, {0, 1}},      {rkStandard, 1, 1, {0, 1}},       {rkLossQuantity, 0, 2, {2, 3}},
        {rkLossQuantity, 1, 3, {2, 3}},  {rkDeviceTest, 0, 4, {4}},        {rkDeviceTest, 1, 4, {4}},
        {rkDrainAir, 0, 5, {0, 5}},      {rkDrainAir, 1, 5, {0, 5}},       {rkDrainWater, 0, 6, {6}},
        {rkDrainWater, 1, 6, {6}},       {rkUsabilityCheck, 0, 2, {2, 3}}, {rkUsabilityCheck, 1, 3, {2, 3}},
        {rkTightnessG600, 0, 0, {0, 1}}, {rkTightnessG600, 1, 1, {0, 1}},
    };
    for (const PageCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << ", request " << c.request);
        const TReportPageSelection s = SelectReportPages(c.kind, c.request);
        EXPECT_EQ(s.firstPage, c.first);
        EXPECT_EQ(s.visiblePages, c.visible);
    }
}

TEST(ReportPages, LayoutOfEachPage) {
    // The track analysis and usability chart pages expect an empty name, so they load no layout
    // file; the other pages expect a resource whose file follows the report kind, as the graphic
    // report page does for the standard and G600 kinds.
    EXPECT_EQ(ReportPageLayoutFile(rpTrackAnalysis, rkStandard), QString());
    EXPECT_EQ(ReportPageLayoutFile(rpUsabilityChart, rkLossQuantity), QString());
    EXPECT_EQ(ReportPageLayoutFile(rpGraphicReport, rkStandard), QString(":/reports/standard.json"));
    EXPECT_EQ(ReportPageLayoutFile(rpGraphicReport, rkTightnessG600), QString(":/reports/tightness.json"));
    EXPECT_EQ(ReportPageLayoutFile(rpLossReport, rkLossQuantity), QString(":/reports/lossquantity.json"));
    EXPECT_EQ(ReportPageLayoutFile(rpLossReport, rkUsabilityCheck), QString(":/reports/usability.json"));
    EXPECT_EQ(ReportPageLayoutFile(rpSingleValue, rkDeviceTest), QString(":/reports/singlevalue.json"));
    EXPECT_EQ(ReportPageLayoutFile(rpDrainAir, rkDrainAir), QString(":/reports/drainair.json"));
    EXPECT_EQ(ReportPageLayoutFile(rpDrainWater, rkDrainWater), QString(":/reports/drainwater.json"));
}

TEST(ReportPages, ProgressAfterEachPage) {
    // The expected values fit 100 * pages / (pages + 1) cut to a whole number: 2 pages give 200 /
    // 3 = 66, 185 pages give 18500 / 186 = 99, and 0 pages give 0.
    const std::pair<int, int> steps[] = {{0, 0}, {1, 50}, {2, 66}, {3, 75}, {9, 90}, {185, 99}};
    for (const auto& [pages, percent] : steps)
        EXPECT_EQ(ReportBuildProgress(pages), percent) << pages;
}
} // namespace
