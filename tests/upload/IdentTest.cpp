// The ident lines: the INI file created with its defaults on the first opening, the 24-character
// limit, saving, and the block a send builds with the clock of the moment it is built plus 10
// seconds.
#include "common/DateTimeValue.h"
#include "common/IniFile.h"
#include "common/Paths.h"
#include "common/Win1250.h"
#include "device/XxStreams.h"
#include "upload/IdentLines.h"
#include "upload/ui/IdentBlock.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {
QString U(const char* s) { return QString::fromUtf8(s); }

// Each test gets its own temporary folder, so the INI file named there does not exist until a form
// creates it; the manual clock fixes what the time labels show.
class IdentTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    TIniFile ini{dir.filePath("Tamvik.INI")};
    TManualDialogClock clock;
};

TEST_F(IdentTest, FirstOpeningCreatesTheFileWithTheDefaults) {
    ASSERT_FALSE(ini.Exists());
    // With no send handler and no date and time action, only the INI file and the clock matter
    // here.
    TIdentBlockForm form(ini, {}, nullptr, nullptr, clock);
    ASSERT_TRUE(ini.Exists());
    const IdentLines::TLines defaults = IdentLines::Defaults();
    // Four ident lines; the "?" fallback makes a missing key fail the comparison instead of
    // matching an empty default.
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(ini.ReadString("Ident", QStringLiteral("Line%1").arg(i + 1), "?"), defaults[i]);
        EXPECT_EQ(form.Edit(i)->text(), defaults[i]);
        EXPECT_LE(defaults[i].size(), 24);
    }
    EXPECT_EQ(form.windowTitle(), U("Készülék-azonosítás, feldolgozás..."));
}

TEST_F(IdentTest, LinesAreCutTo24CharactersAndEmptyOnesStayEmpty) {
    // Line1 has 30 characters; Line3 has accented letters, to show that the cut counts characters,
    // not bytes.
    ini.WriteStrings(
        "Ident",
        {{"Line1", "123456789012345678901234567890"}, {"Line2", ""}, {"Line3", U("Árvíztűrő tükörfúrógép Kft.")}});
    // "Line4" is missing: its default shows.
    TIdentBlockForm form(ini, {}, nullptr, nullptr, clock);
    EXPECT_EQ(form.Edit(0)->text(), QStringLiteral("123456789012345678901234"));
    // An empty stored line stays empty and does not fall back to its default, unlike a missing
    // key.
    EXPECT_EQ(form.Edit(1)->text(), QString());
    // Counted: nine letters, a space, twelve letters, a space and "K" make 24 characters.
    EXPECT_EQ(form.Edit(2)->text(), U("Árvíztűrő tükörfúrógép K"));
    EXPECT_EQ(form.Edit(3)->text(), IdentLines::Defaults()[3]);
    // The edits take no more than 24 characters.
    form.Edit(1)->setText(QString(30, 'x'));
    EXPECT_EQ(form.Edit(1)->text().size(), 24);
}

TEST_F(IdentTest, SaveWritesTheLinesAndCloses) {
    TIdentBlockForm form(ini, {}, nullptr, nullptr, clock);
    form.open();
    form.Edit(0)->setText(U("Új Kft."));
    form.Edit(3)->setText(QString());
    form.SAVE_Btn()->click();
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(ini.ReadString("Ident", "Line1", "?"), U("Új Kft."));
    EXPECT_EQ(ini.ReadString("Ident", "Line4", "?"), QString());
    // A second form reads the saved file, so the check covers the INI file and not only the first
    // form's edits.
    TIdentBlockForm again(ini, {}, nullptr, nullptr, clock);
    EXPECT_EQ(again.Edit(0)->text(), U("Új Kft."));
}

TEST_F(IdentTest, SendPassesTheLinesAndNeitherSavesNorCloses) {
    IdentLines::TLines sentLines;
    int sends = 0;
    bool dateTimeOpened = false;
    QAction setDateTime;
    QObject::connect(&setDateTime, &QAction::triggered, [&] { dateTimeOpened = true; });
    TIdentBlockForm form(
        ini,
        [&](const IdentLines::TLines& lines) {
            sentLines = lines;
            ++sends;
        },
        &setDateTime, nullptr, clock);
    form.open();
    EXPECT_EQ(form.TimeLabel()->text(), QStringLiteral("14.03.2026 - 09:26"));
    // 61 s after opening, the label moves on one minute; the tick is called by hand rather than
    // waiting for the 2 s timer.
    clock.Advance(61'000);
    form.Timer_UhrTimer();
    EXPECT_EQ(form.TimeLabel()->text(), QStringLiteral("14.03.2026 - 09:27"));
    EXPECT_TRUE(form.Timer_Uhr()->isActive());
    EXPECT_EQ(form.Timer_Uhr()->interval(), 2000);

    // The stored value before the send, to show that the send leaves the file alone.
    const QString before = ini.ReadString("Ident", "Line2", "?");
    form.Edit(1)->setText(QStringLiteral("Not saved"));
    // The send handler gets the edits' current, unsaved text, and the form stays open.
    form.BitBtn_Senden()->click();
    EXPECT_EQ(sends, 1);
    EXPECT_EQ(sentLines[1], QStringLiteral("Not saved"));
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(ini.ReadString("Ident", "Line2", "?"), before);

    form.SetDateTimeBtn()->click();
    EXPECT_TRUE(dateTimeOpened);
    form.BitBtn3()->click();
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(ini.ReadString("Ident", "Line2", "?"), before);
}

TEST(IdentLinesTest, SendBlockCarriesTheClockOfItsBuildingPlusTenSeconds) {
    TManualDialogClock clock;
    // The clock starts at 23:59:15 on the last day of a year, so the 40 s wait and the 10 s added
    // cross into the next day and year: 23:59:55 plus 10 is 00:00:05.
    clock.SetNow(QDateTime(QDate(2026, 12, 31), QTime(23, 59, 15)));
    auto info = IdentLines::SendInformation({U("Fő utca 12."), QString(30, 'A'), QString(), QStringLiteral("Tel.")},
                                            [&clock] { return clock.Now(); });
    EXPECT_EQ(info->BlockCount, 1u);
    EXPECT_EQ(info->DeviceNumber, 0u);
    // Lines are stored as Windows-1250 bytes, which is how the accented letter gets encoded.
    EXPECT_EQ(info->Line1, EncodeWin1250(U("Fő utca 12.")));
    EXPECT_EQ(info->Line2, QByteArray(24, 'A'));
    EXPECT_TRUE(info->Line3.isEmpty());

    // The device list and the countdown before the send take 40 seconds: the clock sent is
    // that of the moment the block is built, not of the button press.
    clock.Advance(40'000);
    TXxStream stream;
    info->SaveToStream(stream);
    EXPECT_EQ(DateTimeValue::ToDateTime(info->DeviceTime), QDateTime(QDate(2027, 1, 1), QTime(0, 0, 5)));
    // In the stream, the time sits at byte offset 109 as 16 characters, with its second field
    // written without a leading zero and a two-digit year.
    EXPECT_EQ(stream.Data().mid(109, 16), QByteArray("00:00_5_01.01.27"));
}
} // namespace
