/*
 * Maps a series' test kind and measuring mode to its report kind, and derives what its report
 * prints: loss-class verdicts from two fixed tables, the printed loss quantity, begin and end
 * values, drain-line method codes, adaptation times and usability texts. Each function stands
 * alone; the two class tables are built once on first use and returned by reference.
 */
#include "reports/Evaluation.h"

#include <cfenv>
#include <cmath>

// The numeric test kind is checked first, so kinds 30 to 33, 40, 51, 52 and 53 decide the report
// whatever the mode; only then does the mode's first character choose, e.g. kind 12 with mode "8x"
// gives rkLossQuantity.
TReportClassification ClassifyReportKind(int param_id, const QString& m_param_id) {
    if (param_id >= 30 && param_id <= 33)
        return {rkDrainAir, std::nullopt};
    if (param_id == 40)
        return {rkDrainWater, std::nullopt};
    if (param_id == 51)
        return {rkTightnessG600, std::nullopt};
    if (param_id == 52 || param_id == 53)
        return {rkUsabilityCheck, param_id == 52};
    // An empty mode yields a null QChar, which matches none of the modes and falls through to
    // rkStandard.
    const QChar mode = m_param_id.isEmpty() ? QChar() : m_param_id.at(0);
    if (mode == '6' || mode == '7' || mode == 'C')
        return {rkDeviceTest, std::nullopt};
    if (mode == '8')
        return {rkLossQuantity, std::nullopt};
    return {rkStandard, std::nullopt};
}

const TLossClassTable& LossQuantityClasses() {
    static const TLossClassTable table = {{
        {0.0, QString()},
        {1.0, QStringLiteral("A vezeték használható")},
        {5.0, QStringLiteral("A vezetéket tömíteni kell")},
        {7.0, QStringLiteral("A vezetéket azonnal üzemen kívl helyezni")},
    }};
    return table;
}

const TLossClassTable& UsabilityClasses() {
    static const TLossClassTable table = {{
        {0.0, QString()},
        {1.0, QStringLiteral("Vezeték korlátozás nélkül használható")},
        {5.0, QStringLiteral("Vezeték erosen korlátozottan használható")},
        {7.0, QStringLiteral("Vezeték nem használható")},
    }};
    return table;
}

QString SelectLossClassText(const TLossClassTable& table, double lost_quant) {
    // Checked before the loop, so anything above row 3's limit (7 in both tables) gets row 3's
    // text.
    if (lost_quant > table[3].Limit)
        return table[3].Text;
    // Both ends are inclusive and the lower interval is tried first, so 5.0 matches at i = 1 (1 <=
    // 5 <= 5) and gets row 2's text; a NaN fails every comparison and also gives empty.
    for (std::size_t i = 0; i < 3; ++i) {
        if (table[i].Limit <= lost_quant && lost_quant <= table[i + 1].Limit)
            return table[i + 1].Text;
    }
    return QString();
}

QString PrintedLossQuantity(double lost_quant) {
    // Only values above 7 are capped; exactly 7 prints as "7.0".
    if (lost_quant > 7)
        return QStringLiteral("> 7.0");
    return QString::number(lost_quant, 'f', 1);
}

TBeginEnd SeriesBeginEnd(const std::vector<TSample>& orderedSamples) {
    TBeginEnd r;
    if (orderedSamples.empty())
        return r;
    r.pressbegin = orderedSamples.front().press_value;
    r.tempbegin = orderedSamples.front().temp_value;
    r.pressend = orderedSamples.back().press_value;
    r.tempend = orderedSamples.back().temp_value;
    return r;
}

QString TestMethodCode(int param_id, double press_soll) {
    if (param_id < 30 || param_id > 33)
        return QString();
    // Halves go to the even neighbour, as the instrument's set pressures are rounded there.
    const int saved = std::fegetround();
    // nearbyint follows the current rounding mode, so it is set here and the caller's mode
    // restored afterwards; e.g. 50.5 becomes 50 and gives "LB".
    std::fesetround(FE_TONEAREST);
    const double rounded = std::nearbyint(press_soll);
    std::fesetround(saved);
    if (rounded == 10)
        return QStringLiteral("LA");
    if (rounded == 50)
        return QStringLiteral("LB");
    if (rounded == 100)
        return QStringLiteral("LC");
    // Every set pressure that rounds to neither 10, 50 nor 100 gets "LD", e.g. 75.
    return QStringLiteral("LD");
}

bool Show_pipelength(int param_id) { return !(param_id >= 30 && param_id <= 33); }

TAdaptationTime AdaptationTimeClass(int AnpasszeitSOLL) {
    // Values 0 and 1 choose the two smaller volume classes; every other value, negative ones
    // included, falls to the largest.
    switch (AnpasszeitSOLL) {
    case 0: return {QStringLiteral("V < 100 l"), QStringLiteral("00:10:00")};
    case 1: return {QStringLiteral("V >= 100 l, V < 200 l"), QStringLiteral("00:30:00")};
    default: return {QStringLiteral("V >= 200 l"), QStringLiteral("01:00:00")};
    }
}

// With evaluation the verdict comes from the usability table and the memo stays hidden; without it
// a fixed text, a note and a visible memo are returned, and the norm names the other pressure
// range.
TUsabilityTexts UsabilityCheckTexts(bool EvaluationEnabled, double lost_quant) {
    if (EvaluationEnabled)
        return {SelectLossClassText(UsabilityClasses(), lost_quant), QString(), QStringLiteral(" (Pb < 30 mbar)"),
                false};
    return {QStringLiteral("Nincs értékelés - lásd a megjegyzést"),
            QStringLiteral("Megjegyzés: A mért szivárgás mennyiség kiértékeléséhez kérdezze meg a "
                           "Gázszolgáltatóját"),
            QStringLiteral(" (Pb > 30 mbar)"), true};
}
