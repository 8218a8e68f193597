/*
 * Checks the report evaluation rules by calling each rule function directly on tables of inputs
 * and expected outputs, with no database or window involved. The rules covered are how a test kind
 * is classified from its two parameter ids, which loss class and printed text a loss quantity
 * gets, the test method codes, the adaptation-time classes, the usability texts, and the begin and
 * end values of a sample series.
 */
#include "reports/Evaluation.h"

#include <gtest/gtest.h>

namespace {
// param_id and m_param_id are both inputs. evaluation stays empty except for the usability-check
// kinds.
struct KindCase {
    int param_id;
    const char* m_param_id;
    TReportKind kind;
    std::optional<bool> evaluation;
};

// Every test kind the job database scripts create, plus the kinds only other databases carry.
const KindCase kKindCases[] = {
    {1, "1", rkStandard, {}},          {2, "2", rkStandard, {}},           {3, "2", rkStandard, {}},
    {4, "2", rkStandard, {}},          {5, "3", rkStandard, {}},           {6, "4", rkStandard, {}},
    {7, "5", rkStandard, {}},          {8, "6", rkDeviceTest, {}},         {9, "7", rkDeviceTest, {}},
    {10, "8", rkLossQuantity, {}},     {11, "8", rkLossQuantity, {}},      {12, "8", rkLossQuantity, {}},
    {13, "8", rkLossQuantity, {}},     {14, "8", rkLossQuantity, {}},      {15, "8", rkLossQuantity, {}},
    {16, "9", rkStandard, {}},         {17, "A", rkStandard, {}},          {18, "B", rkStandard, {}},
    {19, "C", rkDeviceTest, {}},       {20, "D", rkStandard, {}},          {21, "E", rkStandard, {}},
    {22, "0", rkStandard, {}},         {23, "Z", rkStandard, {}},          {30, "C", rkDrainAir, {}},
    {31, "C", rkDrainAir, {}},         {32, "C", rkDrainAir, {}},          {33, "C", rkDrainAir, {}},
    {40, "D", rkDrainWater, {}},       {48, "8", rkLossQuantity, {}},      {51, "8", rkTightnessG600, {}},
    {52, "8", rkUsabilityCheck, true}, {53, "8", rkUsabilityCheck, false}, {99, "X", rkStandard, {}},
    {99, "", rkStandard, {}},
};
} // namespace

// Identical m_param_id values can map to different kinds, e.g. "C" is a device test for 19 and
// drain air for 30. Unknown ids such as 99, with "X" or an empty string, fall back to the standard
// kind.
TEST(Evaluation, ClassifiesEveryTestKind) {
    for (const KindCase& c : kKindCases) {
        const TReportClassification r = ClassifyReportKind(c.param_id, QString::fromLatin1(c.m_param_id));
        EXPECT_EQ(r.ReportKind, c.kind) << "param_id " << c.param_id;
        EXPECT_EQ(r.EvaluationEnabled, c.evaluation) << "param_id " << c.param_id;
    }
}

// The class limits are inclusive at their upper end: 1.0 stays in row 1 and 1.0001 moves to row 2.
// Above 7.0 stays in row 3 but prints as "> 7.0", and a negative loss has no class and an empty
// text. Both tables are expected to share these row limits.
TEST(Evaluation, LossClassesAtAndAroundTheLimits) {
    const struct {
        double loss;
        int row; // -1: no class
        const char* printed;
    } cases[] = {
        {0.0, 1, "0.0"}, {1.0, 1, "1.0"},   {1.0001, 2, "1.0"}, {5.0, 2, "5.0"},
        {7.0, 3, "7.0"}, {7.5, 3, "> 7.0"}, {-0.5, -1, "-0.5"},
    };
    for (const auto& c : cases) {
        for (const TLossClassTable* table : {&LossQuantityClasses(), &UsabilityClasses()}) {
            // An empty QString for "no class", so a miss is not confused with a row's text.
            const QString expected = c.row < 0 ? QString() : (*table)[c.row].Text;
            EXPECT_EQ(SelectLossClassText(*table, c.loss), expected) << c.loss;
        }
        EXPECT_EQ(PrintedLossQuantity(c.loss), QString::fromLatin1(c.printed)) << c.loss;
    }
    EXPECT_EQ(SelectLossClassText(LossQuantityClasses(), 0), QStringLiteral("A vezeték használható"));
    EXPECT_EQ(SelectLossClassText(UsabilityClasses(), 0), QStringLiteral("Vezeték korlátozás nélkül használható"));
}

// For 30 to 33 the code follows press_soll, not the param_id. Per these cases 10.5 still gives LA,
// 49.5 to 50.5 give LB, and 11.5 or 0 fall to LD. Any other param_id gives an empty code.
TEST(Evaluation, TestMethodCodes) {
    const struct {
        int param_id;
        double press_soll;
        const char* code;
    } cases[] = {
        {30, 10, "LA"},   {31, 50, "LB"},   {32, 100, "LC"},  {33, 200, "LD"},  {30, 0, "LD"},
        {30, 49.6, "LB"}, {30, 10.5, "LA"}, {30, 49.5, "LB"}, {30, 11.5, "LD"}, {30, 50.5, "LB"},
        {29, 10, ""},     {34, 10, ""},     {40, 50, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TestMethodCode(c.param_id, c.press_soll), QString::fromLatin1(c.code))
            << c.param_id << " " << c.press_soll;
    // Pipe length is hidden for the drain-air kinds (30, 33) and shown for drain water (40).
    EXPECT_FALSE(Show_pipelength(30));
    EXPECT_FALSE(Show_pipelength(33));
    EXPECT_TRUE(Show_pipelength(40));
}

// Codes 0, 1 and 2 pick the three volume classes. Any other code, here 5 or −1, gets the largest
// class and its one-hour time.
TEST(Evaluation, AdaptationTimeClasses) {
    const struct {
        int code;
        const char* volume;
        const char* time;
    } cases[] = {
        {0, "V < 100 l", "00:10:00"},  {1, "V >= 100 l, V < 200 l", "00:30:00"}, {2, "V >= 200 l", "01:00:00"},
        {5, "V >= 200 l", "01:00:00"}, {-1, "V >= 200 l", "01:00:00"},
    };
    for (const auto& c : cases) {
        const TAdaptationTime a = AdaptationTimeClass(c.code);
        EXPECT_EQ(a.LeitungsVolumen, QString::fromLatin1(c.volume));
        EXPECT_EQ(a.frV_AnpassZeit_SOLL, QString::fromLatin1(c.time));
    }
}

TEST(Evaluation, UsabilityCheckTexts) {
    const TUsabilityTexts enabled = UsabilityCheckTexts(true, 6.0);
    EXPECT_EQ(enabled.LQText, QStringLiteral("Vezeték nem használható"));
    EXPECT_EQ(enabled.OBText, QString());
    EXPECT_EQ(enabled.Norm, QStringLiteral(" (Pb < 30 mbar)"));
    EXPECT_FALSE(enabled.Memo_Bewertung_visible);

    // With evaluation disabled, the verdict is replaced by a no-evaluation text, a remark is
    // filled and shown, and the norm flips to Pb > 30 mbar.
    const TUsabilityTexts disabled = UsabilityCheckTexts(false, 0.5);
    EXPECT_EQ(disabled.LQText, QStringLiteral("Nincs értékelés - lásd a megjegyzést"));
    EXPECT_TRUE(disabled.OBText.startsWith(QStringLiteral("Megjegyzés: A mért szivárgás")));
    EXPECT_EQ(disabled.Norm, QStringLiteral(" (Pb > 30 mbar)"));
    EXPECT_TRUE(disabled.Memo_Bewertung_visible);

    // A negative loss gives no verdict rather than one left over from another series.
    EXPECT_EQ(UsabilityCheckTexts(true, -1.0).LQText, QString());
}

TEST(Evaluation, BeginEndAndDifferences) {
    // An empty series gives zeros rather than failing.
    const TBeginEnd none = SeriesBeginEnd({});
    EXPECT_EQ(none.pressbegin, 0);
    EXPECT_EQ(none.tempend, 0);
    const TBeginEnd r = SeriesBeginEnd({{0, 1.00, 20.0}, {0.01, 0.98, 20.5}, {0.02, 0.95, 21.0}});
    EXPECT_DOUBLE_EQ(r.pressbegin, 1.00);
    EXPECT_DOUBLE_EQ(r.pressend, 0.95);
    // pd is end minus begin pressure (0.95 − 1.00 = −0.05) and td the same for temperature (21.0 −
    // 20.0 = 1.0).
    EXPECT_NEAR(r.pd(), -0.05, 1e-12);
    EXPECT_NEAR(r.td(), 1.0, 1e-12);
}
