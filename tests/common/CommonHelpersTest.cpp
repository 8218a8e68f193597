#include "common/DateTimeValue.h"
#include "common/SettingsStore.h"
#include "common/Win1250.h"
#include "common/WindowSettings.h"

#include <QScopeGuard>
#include <QTemporaryDir>

#include <cmath>
#include <ctime>

#include <gtest/gtest.h>

TEST(Win1250, HungarianLettersRoundTrip) {
    const QString text = QString::fromUtf8("őŐűŰáéíóöúüÁÉ €");
    const QByteArray bytes = EncodeWin1250(text);
    EXPECT_EQ(bytes, QByteArray("\xF5\xD5\xFB\xDB\xE1\xE9\xED\xF3\xF6\xFA\xFC\xC1\xC9\x20\x80"));
    EXPECT_EQ(DecodeWin1250(bytes), text);
}

TEST(Win1250, UndefinedAndUnencodable) {
    EXPECT_EQ(DecodeWin1250(QByteArray("\x81")), QString(QChar(QChar::ReplacementCharacter)));
    EXPECT_EQ(EncodeWin1250(QString::fromUtf8("ñ")), QByteArray("?"));
    EXPECT_EQ(DecodeWin1250(QByteArray("\xFF", 1)), QString::fromUtf8("˙"));
}

TEST(DateTimeValue, KnownValuesAndDayText) {
    EXPECT_EQ(DateTimeValue::FromDate(1899, 12, 30), 0.0);
    EXPECT_EQ(DateTimeValue::FromDate(2005, 3, 8), 38419.0);
    const double v = DateTimeValue::FromDate(2005, 3, 8) + DateTimeValue::FromTime(5, 14, 0);
    EXPECT_EQ(SeriesDateText(v), QStringLiteral("08.03.2005 - 05:14"));
    EXPECT_EQ(SeriesDateText(0.0), QString());
    EXPECT_EQ(DateTimeValue::DayNumber(v), 38419);
    // A value a hair below midnight rounds to the next day, not to 24:00 of the same day.
    EXPECT_EQ(DateTimeValue::ToDateTime(38419.9999999999).date(), QDate(2005, 3, 9));
}

// The text of a series' start shows the stored digits whatever the local time zone: also in the
// hour that summer time skips (a local date-time there is invalid and showed nothing), and for
// years of any number of digits as Qt writes them.
TEST(DateTimeValue, SeriesDateTextShowsTheStoredDigitsInEveryTimeZone) {
    const QByteArray oldZone = qgetenv("TZ");
    const bool hadZone = qEnvironmentVariableIsSet("TZ");
    auto restore = qScopeGuard([&] {
        if (hadZone)
            qputenv("TZ", oldZone);
        else
            qunsetenv("TZ");
        tzset();
    });
    using DateTimeValue::FromDate;
    using DateTimeValue::FromTime;
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {FromDate(2009, 3, 29) + FromTime(2, 30, 0), "29.03.2009 - 02:30"},  // skipped by summer time
        {FromDate(2009, 10, 25) + FromTime(2, 30, 0), "25.10.2009 - 02:30"}, // the hour that comes twice
        {FromDate(2005, 3, 8) + FromTime(23, 59, 59, 999), "08.03.2005 - 23:59"},
        {FromDate(2005, 3, 8) + FromTime(23, 59, 59, 999) + 0.9 / 86'400'000, "09.03.2005 - 00:00"},
        {FromDate(1899, 12, 29) + FromTime(6, 0, 0), "29.12.1899 - 06:00"}, // before the epoch
        {FromDate(999, 1, 2), "02.01.0999 - 00:00"},
        {FromDate(12345, 6, 7), "07.06.12345 - 00:00"},
        {FromDate(-5, 6, 7), "07.06.-0005 - 00:00"},
        {std::nan(""), ""},
        {HUGE_VAL, ""},
        {1e300, ""},
    };
    // A zone with summer time written as a rule, so that no zone files are needed.
    for (const char* zone : {"CET-1CEST,M3.5.0,M10.5.0/3", "UTC0"}) {
        qputenv("TZ", zone);
        tzset();
        for (const auto& c : cases)
            EXPECT_EQ(SeriesDateText(c.value), QString::fromLatin1(c.text)) << zone << " " << c.text;
    }
    EXPECT_EQ(DateTimeValue::ToDate(FromDate(2009, 3, 29) + 0.99999999999), QDate(2009, 3, 30));
    // The day alone, as the series tree shows it.
    EXPECT_EQ(DateText(FromDate(2009, 3, 29) + 0.99999999999), QStringLiteral("30.03.2009"));
    EXPECT_EQ(DateText(FromDate(2009, 3, 29) + FromTime(2, 30, 0)), QStringLiteral("29.03.2009"));
    EXPECT_EQ(DateText(FromDate(999, 1, 2)), QStringLiteral("02.01.0999"));
    EXPECT_EQ(DateText(FromDate(12345, 6, 7)), QStringLiteral("07.06.12345"));
    EXPECT_EQ(DateText(0), QStringLiteral("30.12.1899"));
    EXPECT_EQ(DateText(std::nan("")), QString());
}

TEST(DateTimeValue, ElapsedTimeTexts) {
    const struct {
        double hours, minutes, seconds;
        const char* text;
    } cases[] = {
        {0, 0, 0, "00:00:00"},    {26, 3, 4, "26:03:04"}, {100, 0, 1, "100:00:01"},
        {23, 59, 59, "23:59:59"}, {0, 10, 0, "00:10:00"},
    };
    for (const auto& c : cases) {
        const double value = ((c.hours * 60 + c.minutes) * 60 + c.seconds) / 86400.0;
        EXPECT_EQ(ElapsedTimeText(value), QString::fromLatin1(c.text));
    }
    // A hair below a full hour from floating-point arithmetic still reads the full hour.
    EXPECT_EQ(ElapsedTimeText(1.0 / 24 - 1e-12), QStringLiteral("01:00:00"));
}

TEST(SettingsStore, PathNamesSurviveIntact) {
    SettingsStore store;
    const QString name = QStringLiteral("/home/u/Munkák/a b%2F\\c.tvd");
    store.SetValue(SettingsKeys::OpenedFiles, name, QStringLiteral("/tmp/TV1.tmp"));
    EXPECT_EQ(store.ValueNames(SettingsKeys::OpenedFiles), QStringList{name});
    EXPECT_EQ(store.Value(SettingsKeys::OpenedFiles, name), QStringLiteral("/tmp/TV1.tmp"));
    store.DeleteValue(SettingsKeys::OpenedFiles, name);
    EXPECT_FALSE(store.HasValue(SettingsKeys::OpenedFiles, name));
}

// Remembered window sizes: a list that is not one of sizes reads as none, so a window falls
// back to its own layout.
TEST(WindowSettings, SizesAndStatesRoundTripAndDamagedValuesReadAsNone) {
    QTemporaryDir dir;
    SettingsStore store(dir.filePath("Tamvik.conf"));
    EXPECT_TRUE(WindowSettings::Sizes(store, WindowSettings::HeaderGridColumns).isEmpty());
    WindowSettings::SetSizes(store, WindowSettings::HeaderGridColumns, {120, 0, 64});
    EXPECT_EQ(WindowSettings::Sizes(store, WindowSettings::HeaderGridColumns), QList<int>({120, 0, 64}));
    const QByteArray state("\x00\x01geometry\xff", 11);
    WindowSettings::SetState(store, WindowSettings::MainFormGeometry, state);
    EXPECT_EQ(WindowSettings::State(store, WindowSettings::MainFormGeometry), state);

    for (const char* damaged : {"120;x;64", "-4", "12.5", "1e3"}) {
        store.SetValue(WindowSettings::Key, WindowSettings::SeriesTreeWidth, QString::fromLatin1(damaged));
        EXPECT_TRUE(WindowSettings::Sizes(store, WindowSettings::SeriesTreeWidth).isEmpty()) << damaged;
    }
}
