#include "reports/ReportOptions.h"
#include "common/AppError.h"
#include "common/IniFile.h"
#include "common/Win1250.h"
#include "support/QtPrinters.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
class ReportOptionsTest : public ::testing::Test {
protected:
    QByteArray Bytes() const {
        QFile f(ini);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return f.readAll();
    }
    void Write(const QByteArray& bytes) const {
        QFile f(ini);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    QTemporaryDir dir;
    QString ini = dir.path() + "/Tamvik.INI";
};

TEST_F(ReportOptionsTest, MissingFileIsCreatedWithTheDefaults) {
    const TReportOptions o = LoadReportOptions(ini);
    EXPECT_EQ(o.Text1, "Zusatztext 1");
    EXPECT_EQ(o.Text2, "Zusatztext 2");
    EXPECT_EQ(o.pruffer, "Sampelo");
    // UTF-8, the accented key as it is written.
    EXPECT_EQ(Bytes(), QByteArray("[Ident]\nText1=Zusatztext 1\nText2=Zusatztext 2\n") +
                           QString("Vizsgáló személy=Sampelo\n").toUtf8());
}

// A config folder that cannot take the file does not stop the program (which reads the options
// at its start) nor a report: the defaults are read.
TEST_F(ReportOptionsTest, FileThatCannotBeCreatedGivesTheDefaults) {
    const QString blocker = dir.path() + "/config";
    QFile(blocker).open(QIODevice::WriteOnly); // a file where the folder should be
    const QString unreachable = blocker + "/Tamvik.INI";
    TReportOptions o;
    EXPECT_NO_THROW(o = LoadReportOptions(unreachable));
    EXPECT_EQ(o.Text1, "Zusatztext 1");
    EXPECT_EQ(o.Text2, "Zusatztext 2");
    EXPECT_EQ(o.pruffer, "Sampelo");
    EXPECT_THROW(SaveReportOptions(o, unreachable), EAppError); // a save still says it failed
}

TEST_F(ReportOptionsTest, MissingKeyGivesItsDefaultWithoutWriting) {
    const QByteArray before = "[Ident]\r\nLine1=Szerelő Bt.\r\ntext1=Saját szöveg\r\n";
    Write(before);
    const TReportOptions o = LoadReportOptions(ini);
    EXPECT_EQ(o.Text1, "Saját szöveg"); // keys ignore case
    EXPECT_EQ(o.Text2, "Zusatztext 2");
    EXPECT_EQ(o.pruffer, "Sampelo");
    EXPECT_EQ(Bytes(), before);
}

TEST_F(ReportOptionsTest, ValuesAreCutTo24CharactersAndSavingKeepsOtherKeys) {
    Write(QString("; ident lines of the instrument\n[Ident]\nLine1=Szerelő Bt.\nLine4=Tel 123\n"
                  "Vizsgáló személy=Nagy Árpád Ödön Ügyvezető Igazgató\n\n[Other]\nText1=nem ez\n")
              .toUtf8());
    TReportOptions o = LoadReportOptions(ini);
    EXPECT_EQ(o.pruffer, "Nagy Árpád Ödön Ügyvezet");
    EXPECT_EQ(o.pruffer.size(), 24);
    EXPECT_EQ(o.Text1, "Zusatztext 1"); // [Other] is another section

    o.Text2 = QString(30, QChar(u'ő'));
    SaveReportOptions(o, ini);
    TIniFile file(ini);
    EXPECT_EQ(file.ReadString("Ident", "Line1", ""), "Szerelő Bt.");
    EXPECT_EQ(file.ReadString("Ident", "Line4", ""), "Tel 123");
    EXPECT_EQ(file.ReadString("Other", "Text1", ""), "nem ez");
    EXPECT_EQ(file.ReadString("Ident", "Vizsgáló személy", ""), "Nagy Árpád Ödön Ügyvezet");
    EXPECT_EQ(file.ReadString("Ident", "Text2", ""), QString(24, QChar(u'ő')));
    EXPECT_TRUE(Bytes().startsWith("; ident lines of the instrument\n[Ident]\nLine1="));
    // The new keys join their section, not the end of the file.
    EXPECT_LT(Bytes().indexOf("Text2="), Bytes().indexOf("[Other]"));

    // An empty tester name is stored as empty.
    o.pruffer.clear();
    SaveReportOptions(o, ini);
    EXPECT_EQ(LoadReportOptions(ini).pruffer, "");
}

TEST_F(ReportOptionsTest, OlderWindows1250FileIsRead) {
    Write(EncodeWin1250("[Ident]\r\nVizsgáló személy=Kőműves Péter\r\n"));
    EXPECT_EQ(LoadReportOptions(ini).pruffer, "Kőműves Péter");
}

TEST_F(ReportOptionsTest, LineBreaksInAValueCannotAddKeys) {
    SaveReportOptions({"a\nText2=b", "c", "d"}, ini);
    const TReportOptions o = LoadReportOptions(ini);
    EXPECT_EQ(o.Text1, "a Text2=b");
    EXPECT_EQ(o.Text2, "c");
}
} // namespace
