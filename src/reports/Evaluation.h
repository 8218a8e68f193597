#pragma once
#include <QString>

#include <array>
#include <optional>
#include <vector>

// Evaluation rules of a stored measurement series: which report a series gets, its begin and
// end values, the loss class verdicts, the drain-line test method, the adaptation time and the
// usability check texts. Pure logic over one header row and its samples.

// The kind of report a series gets; decides its analysis view and printed layout.
enum TReportKind : unsigned {
    rkStandard = 0,       // pressure/temperature track chart, standard report
    rkLossQuantity = 1,   // loss measurements (measuring mode '8')
    rkDeviceTest = 2,     // device tests (measuring modes '6', '7', 'C')
    rkDrainAir = 3,       // drain line, air (test kinds 30 to 33)
    rkDrainWater = 4,     // drain line, water (test kind 40)
    rkUsabilityCheck = 5, // usability check (test kinds 52 and 53)
    rkTightnessG600 = 6,  // tightness test (test kind 51)
};

struct TReportClassification {
    TReportKind ReportKind = rkStandard;
    // The new value of the evaluation flag for the usability checks 52 (true) and 53 (false);
    // empty for every other kind, which leaves the flag as it is.
    std::optional<bool> EvaluationEnabled;
};

TReportClassification ClassifyReportKind(int param_id, const QString& m_param_id);

// A loss-class table: row 0 has limit 0 and no text; rows 1 to 3 hold the upper limit of their
// class in litres per hour and the verdict.
struct TLossClass {
    double Limit;
    QString Text;
};
using TLossClassTable = std::array<TLossClass, 4>;

const TLossClassTable& LossQuantityClasses();
const TLossClassTable& UsabilityClasses();

// The verdict for a loss quantity: a limit belongs to the lower class; above the limit of row 3
// the text of row 3. A negative loss matches no class and gives an empty verdict.
QString SelectLossClassText(const TLossClassTable& table, double lost_quant);

// The loss quantity as the loss reports print it: "> 7.0" above 7, else one decimal.
QString PrintedLossQuantity(double lost_quant);

struct TSample {
    double time_value = 0;
    double press_value = 0;
    double temp_value = 0;
};

struct TBeginEnd {
    double pressbegin = 0;
    double tempbegin = 0;
    double pressend = 0;
    double tempend = 0;
    // Signed differences, end minus begin.
    double pd() const { return pressend - pressbegin; }
    double td() const { return tempend - tempbegin; }
};

// First and last sample of samples ordered by time_value; all 0 without samples.
TBeginEnd SeriesBeginEnd(const std::vector<TSample>& orderedSamples);

// Method of a drain-line air test: "LA", "LB", "LC" or "LD" for test kinds 30 to 33 after the
// set pressure rounded to a whole number (halves to even); empty for other kinds.
QString TestMethodCode(int param_id, double press_soll);

// The drain-line air tests print no pipe length.
bool Show_pipelength(int param_id);

struct TAdaptationTime {
    QString LeitungsVolumen;
    QString frV_AnpassZeit_SOLL;
};
TAdaptationTime AdaptationTimeClass(int AnpasszeitSOLL);

struct TUsabilityTexts {
    QString LQText;
    QString OBText;
    QString Norm;
    bool Memo_Bewertung_visible = false;
};
TUsabilityTexts UsabilityCheckTexts(bool EvaluationEnabled, double lost_quant);
