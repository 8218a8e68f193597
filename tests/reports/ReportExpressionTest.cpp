/*
 * Tests the report layouts' expression language: a text template mixes plain text with bracketed
 * expressions, which are parsed once and then evaluated against a context that supplies variables
 * and table fields. TableContext serves both from hash tables filled by Context(), and the
 * parameterised cases pair template text with the exact string it must give. Further tests check
 * that a display format touches only number results, that malformed templates fail at Parse while
 * well-formed ones can still fail at Evaluate, and how FormatFloat rounds and pads for each
 * pattern.
 */
#include "reports/ReportEngine/ReportExpression.h"
#include "reports/ReportEngine/ReportError.h"

#include "common/DateTimeValue.h"
#include "support/QtPrinters.h"

#include <QHash>
#include <gtest/gtest.h>

namespace {
// Variables and fields from tables; an unknown name fails as the report does.
class TableContext : public TExpressionContext {
public:
    QHash<QString, TReportValue> variables;
    // Keyed by the source and field joined with a bar, so a dotted source such as
    // "ChildForm.HeadersADOQuery" stays one key part.
    QHash<QString, TReportValue> fields; // "source|field"

    // Throws for an unknown name rather than returning an empty value, so evaluation faults can be
    // tested.
    TReportValue Variable(const QString& name) override {
        if (!variables.contains(name))
            throw EReportError(QStringLiteral("Ismeretlen változó: \"%1\".").arg(name));
        return variables.value(name);
    }
    // The error names only the field, not the source it was looked up in.
    TReportValue Field(const QString& source, const QString& field) override {
        const QString key = source + '|' + field;
        if (!fields.contains(key))
            throw EReportError(QStringLiteral("Ismeretlen mező: \"%1\".").arg(field));
        return fields.value(key);
    }
};

TableContext Context() {
    TableContext c;
    c.variables["pruffer"] = TReportValue::FromText("(Kiss Péter)");
    c.variables["pressbegin"] = TReportValue::FromNumber(1.0);
    c.variables["pressend"] = TReportValue::FromNumber(0.95);
    // Computed rather than written as -0.05, so the templates must round the floating-point
    // difference; abs([pd])*100 must still print as "5".
    c.variables["pd"] = TReportValue::FromNumber(0.95 - 1.0);
    c.variables["line#"] = TReportValue::FromNumber(4);
    c.variables["TIME"] =
        TReportValue::FromNumber(DateTimeValue::FromDate(2026, 12, 12) + DateTimeValue::FromTime(9, 5, 7));
    c.variables["Show_pipelength"] = TReportValue::FromBool(false);
    c.fields["HeadersADOQuery|name"] = TReportValue::FromText("Kovács Kft.");
    c.fields["HeadersADOQuery|press_soll"] = TReportValue::FromNumber(110);
    c.fields["HeadersADOQuery|lost_quant"] = TReportValue::FromNumber(12.3);
    // A default value, which the template must print as an empty string.
    c.fields["HeadersADOQuery|comment"] = TReportValue();
    c.fields["ChildForm.HeadersADOQuery|result"] = TReportValue::FromText("OK");
    c.fields["DataADOQuery|temp_value"] = TReportValue::FromNumber(20.25);
    return c;
}

struct TextCase {
    const char* text;
    const char* expected;
};

// Lets gtest name a failing parameter by its template text instead of dumping the struct's bytes.
void PrintTo(const TextCase& c, std::ostream* os) { *os << c.text; }

class TextTemplateTest : public ::testing::TestWithParam<TextCase> {};

TEST_P(TextTemplateTest, Evaluates) {
    TableContext c = Context();
    EXPECT_EQ(TTextTemplate::Parse(QString::fromUtf8(GetParam().text)).Evaluate(c),
              QString::fromUtf8(GetParam().expected));
}

// In "[[line#]-1] mod 2" only the inner bracket is an expression, so 4 - 1 gives "3" and " mod 2"
// stays as text; with the outer brackets the whole is evaluated, giving 3 mod 2 = 1.
INSTANTIATE_TEST_SUITE_P(
    Layouts, TextTemplateTest,
    ::testing::Values(TextCase{"Vizsgáló személy:", "Vizsgáló személy:"}, TextCase{"[pruffer]", "(Kiss Péter)"},
                      TextCase{"Megrendelő: [HeadersADOQuery.\"name\"]!", "Megrendelő: Kovács Kft.!"},
                      TextCase{"[ChildForm.HeadersADOQuery.\"result\"]", "OK"},
                      TextCase{"[HeadersADOQuery.\"press_soll\"] mbar", "110 mbar"},
                      TextCase{"[FormatFloat('0.00',[pd])] bar", "-0.05 bar"},
                      TextCase{"[FORMATFLOAT('0.0', [DataADOQuery.\"temp_value\"])]", "20.3"},
                      TextCase{"[FormatFloat('0.00',([pressend]-[pressbegin]))]", "-0.05"},
                      TextCase{"[abs([pd])*100]", "5"}, TextCase{"[[line#]-1] mod 2", "3 mod 2"},
                      TextCase{"[([line#]-1) mod 2]", "1"}, TextCase{"[FORMATDATETIME('hh:mm', TIME)]", "09:05"},
                      TextCase{"[FORMATDATETIME('dd.mm.yyyy hh:nn:ss', TIME)]", "12.12.2026 09:05:07"},
                      TextCase{"[HeadersADOQuery.\"comment\"]", ""},
                      TextCase{"[IIF([HeadersADOQuery.\"lost_quant\"] > 7, '> 7.0', FormatFloat('0.0', "
                               "[HeadersADOQuery.\"lost_quant\"]))]",
                               "> 7.0"},
                      TextCase{"[Show_pipelength]", "False"}, TextCase{"[not [Show_pipelength]]", "True"},
                      TextCase{"['it''s' + ' ok']", "it's ok"}, TextCase{"[7 / 2]", "3.5"}, TextCase{"[7 div 2]", "3"},
                      TextCase{"[1 < 2] [2 <= 1] [3 <> 3] ['a' = 'a']", "True False False True"},
                      TextCase{"[1 = 1 and 2 > 3] [1 = 1 or 2 > 3]", "False True"}));

// Only the expression parts take a display format; texts inside stay.
TEST(TextTemplate, NumberFormatAppliesToNumberResults) {
    TableContext c = Context();
    // The format gives 20.25 as "20.3", while the text variable beside it is printed unchanged.
    EXPECT_EQ(TTextTemplate::Parse("[DataADOQuery.\"temp_value\"] [pruffer]").Evaluate(c, "0.0"), "20.3 (Kiss Péter)");
    EXPECT_EQ(TTextTemplate::Parse("[HeadersADOQuery.\"press_soll\"]").Evaluate(c, "0.00"), "110.00");
}

TEST(TextTemplate, FaultsAreReportedAtParseOrEvaluation) {
    // Each of these is rejected by Parse itself: unclosed brackets or strings, missing operands,
    // unknown functions or operators, wrong argument counts, a bare quoted field and an empty
    // expression.
    for (const char* bad : {"[pruffer", "[FormatFloat('0.0'", "[1 +]", "[HeadersADOQuery.]", "[Unknown(1)]",
                            "[FormatFloat('0.0')]", "['open]", "[\"field\"]", "[1 $ 2]", "[]"}) {
        EXPECT_THROW(TTextTemplate::Parse(bad), EReportError) << bad;
    }
    TableContext c = Context();
    // These parse cleanly and fail only when evaluated: an unknown name, division or mod by zero,
    // a number format applied to text, and a date value out of range.
    for (const char* bad : {"[missing]", "[HeadersADOQuery.\"nofield\"]", "[1 / 0]", "[5 mod 0]",
                            "[FormatFloat('0.0', [pruffer])]", "[FORMATDATETIME('hh', 99999999)]"}) {
        const TTextTemplate t = TTextTemplate::Parse(bad);
        EXPECT_THROW(t.Evaluate(c), EReportError) << bad;
    }
}

struct FloatCase {
    const char* pattern;
    double value;
    const char* expected;
};

TEST(FormatFloat, Patterns) {
    // Halves round away from zero (2.5 gives "3", -3.5 gives "-4"), a result that rounds to zero
    // loses its sign, "#" digits are dropped when zero, and "0" digits pad.
    const FloatCase cases[] = {
        {"0.00", 1.0, "1.00"},         {"0.00", -0.05, "-0.05"},   {"0.00", -0.001, "0.00"}, {"0.0", 20.25, "20.3"},
        {"0.0", 7.0, "7.0"},           {"0.000", 0.1234, "0.123"}, {"0", 2.5, "3"},          {"0", -3.5, "-4"},
        {"#0.0#", 1.5, "1.5"},         {"#0.0#", 1.25, "1.25"},    {"#.##", 0.5, ".5"},      {"00.0", 5, "05.0"},
        {"0.00", 1234.567, "1234.57"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatFloat(c.pattern, c.value), QString(c.expected)) << c.pattern << " " << c.value;
}
} // namespace
