/*
 * Table tests of the strict text conversions IntegerOf, DecimalOf and RoundedDecimalTimes, where
 * any text outside the rules throws EConvertError. Leading blanks and one sign are accepted.
 * Trailing blanks, tabs, commas, hex forms, inf, nan, embedded zero bytes and values out of range
 * are rejected. A decimal point is required even when the C library and Qt locales use a comma.
 * RoundedDecimalTimes rounds exact decimal halves to even.
 */
#include "jobdb/TextConversions.h"

#include <QLocale>

#include <clocale>
#include <gtest/gtest.h>
#include <optional>

using namespace TextConversions;

namespace {
struct IntegerCase {
    const char* text;
    std::optional<int> value; // empty: a conversion failure
};

// The full 32-bit range is accepted. The minimum is written as -2147483647 - 1 because the literal
// 2147483648 does not fit an int. A leading blank passes, but a leading tab does not.
const IntegerCase kIntegers[] = {
    {"0", 0},
    {"09", 9},
    {"  50", 50},
    {"-7", -7},
    {"+12", 12},
    {" -0012", -12},
    {"2147483647", 2147483647},
    {"-2147483648", -2147483647 - 1},
    {"", {}},
    {"   ", {}},
    {"-", {}},
    {"50 ", {}},
    {"5 0", {}},
    {"1.0", {}},
    {"1e3", {}},
    {"0x10", {}},
    {"$10", {}},
    {"2147483648", {}},
    {"-2147483649", {}},
    {"99999999999999999999", {}},
    {"\t5", {}},
    {"--5", {}},
};

TEST(TextConversions, IntegerTextRules) {
    for (const IntegerCase& c : kIntegers) {
        SCOPED_TRACE(c.text);
        if (c.value) {
            EXPECT_EQ(IntegerOf(c.text), *c.value);
        } else {
            EXPECT_THROW(IntegerOf(c.text), EConvertError);
        }
    }
}

struct DecimalCase {
    const char* text;
    std::optional<double> value;
};

// Underflow to 0 is accepted while overflow such as "1e999" fails. "5." and ".5" are numbers, but
// a lone "." is not.
const DecimalCase kDecimals[] = {
    {"12.3", 12.3},
    {" 12.5", 12.5},
    {"-0.10", -0.10},
    {"+1", 1.0},
    {"100.0", 100.0},
    {"0.025", 0.025},
    {"5.", 5.0},
    {".5", 0.5},
    {"1e3", 1000.0},
    {"2.5E-1", 0.25},
    {"  -1.5e+2", -150.0},
    {"5e-333333333", 0.0},
    {"", {}},
    {" ", {}},
    {"12.3 ", {}},
    {"12,3", {}},
    {".", {}},
    {"-", {}},
    {"1e", {}},
    {"1e+", {}},
    {"inf", {}},
    {"nan", {}},
    {"1.2.3", {}},
    {"0x1p3", {}},
    {"1e999", {}},
    {"- 1", {}},
};

TEST(TextConversions, DecimalTextRules) {
    for (const DecimalCase& c : kDecimals) {
        SCOPED_TRACE(c.text);
        if (c.value) {
            EXPECT_DOUBLE_EQ(DecimalOf(c.text), *c.value);
        } else {
            EXPECT_THROW(DecimalOf(c.text), EConvertError);
        }
    }
    // A text with an embedded zero byte is not a number either.
    EXPECT_THROW(DecimalOf(QByteArray("12.3\0", 5)), EConvertError);
    EXPECT_THROW(IntegerOf(QByteArray("12\0", 3)), EConvertError);
}

TEST(TextConversions, PointIsTheSeparatorWhateverTheLocale) {
    // The C library and Qt both told to use a comma for decimals, where the system has one.
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::Hungarian, QLocale::Hungary));
    // The previous locale name is copied, because the pointer setlocale returns may be overwritten
    // by the next setlocale call.
    const std::string oldC = std::setlocale(LC_NUMERIC, nullptr);
    std::setlocale(LC_NUMERIC, "hu_HU.UTF-8");
    EXPECT_DOUBLE_EQ(DecimalOf("12.3"), 12.3);
    EXPECT_THROW(DecimalOf("12,3"), EConvertError);
    std::setlocale(LC_NUMERIC, oldC.c_str());
    QLocale::setDefault(previous);
}

struct RoundingCase {
    const char* text;
    int factor;
    qint64 value;
};

const RoundingCase kRoundings[] = {
    {"0.50", 60, 30},   {"1.00", 60, 60},   {"0.025", 60, 2},  // 1.5 goes to the even 2
    {"0.0125", 60, 1},  {"0.0375", 60, 2},  {"1.025", 60, 62}, // 0.75, 2.25, 61.5
    {"2.075", 60, 124}, // 124.5 to the even 124, though its binary fraction lies above the half
    {"4.225", 60, 254}, // 253.5 to 254, though its binary fraction lies below the half
    {"   1", 60, 60},   {"-0.025", 60, -2}, {"0", 60, 0},      {"1e-40", 60, 0}, {"2.5e-2", 60, 2},
    {"15e1", 60, 9000}, {"0.5", 1, 0},      {"1.5", 1, 2},     {"2.5", 1, 2},    {"2.5000001", 1, 3},
};

// The product is rounded as an exact decimal. 2.075 * 60 is exactly 124.5 and goes to the even
// 124, whatever its binary approximation would round to.
TEST(TextConversions, DecimalTimesFactorRoundsHalvesToEven) {
    for (const RoundingCase& c : kRoundings) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(RoundedDecimalTimes(c.text, c.factor), c.value);
    }
    EXPECT_THROW(RoundedDecimalTimes("", 60), EConvertError);
    EXPECT_THROW(RoundedDecimalTimes("0.50 ", 60), EConvertError);
    // 1e30 * 60 lies beyond the qint64 range and is a conversion failure, like an empty text or a
    // trailing blank.
    EXPECT_THROW(RoundedDecimalTimes("1e30", 60), EConvertError);
}
} // namespace
