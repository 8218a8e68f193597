// CSV files for spreadsheets: the exact bytes of a small table, round trips of awkward fields,
// the locale's separator and decimal sign with the user's overrides, and malformed files refused
// with their line.
#include "common/Csv.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

TEST(Csv, WritesBomQuotesOnlyWhereNeededAndCrLf) {
    const QByteArray bytes = CsvBytes({{"Név", "a;b", "say \"hi\""}, {" x", "1,5", ""}}, u';');
    EXPECT_EQ(bytes, QByteArray("\xEF\xBB\xBF"
                                "N\xC3\xA9v;\"a;b\";\"say \"\"hi\"\"\"\r\n"
                                "\" x\";1,5;\r\n"));
}

TEST(Csv, AwkwardFieldsComeBackAsTheyWent) {
    const QList<QStringList> rows = {
        {"Kovács; és Társa", "\"idézet\"", "két\r\nsor", "két\nsor"}, {"", " szóköz ", "a,b", "ő ű"}, {"egy"}};
    for (const QChar separator : {QChar(u';'), QChar(u','), QChar(u'\t')})
        EXPECT_EQ(ReadCsv(CsvBytes(rows, separator), separator), rows) << QString(separator).toStdString();
}

TEST(Csv, ReadsWhatSpreadsheetsWrite) {
    // No byte-order mark, LF line ends, no line break at the end, an empty quoted field.
    EXPECT_EQ(ReadCsv("a,\"\",c\n1,2,3", u','), (QList<QStringList>{{"a", "", "c"}, {"1", "2", "3"}}));
    EXPECT_TRUE(ReadCsv("", u',').isEmpty());
}

TEST(Csv, MalformedFilesNameTheirLine) {
    struct Case {
        QByteArray bytes;
        const char* message;
    };
    const Case cases[] = {
        {"a;b\r\nc;d\"e\r\n", "Line 2 of the CSV file: a quote inside a field that is not quoted."},
        {"a;b\r\n\"c\"x;d\r\n", "Line 2 of the CSV file: text after the closing quote of a field."},
        {"a;b\r\nc;d\r\n\"never\r\nclosed;x\r\n", "Line 3 of the CSV file: a quoted field is not closed."},
        {"\"two\nlines\";x\n\"y\"z\n", "Line 3 of the CSV file: text after the closing quote of a field."},
        {"a;\xFF\xFE\r\n", "The file is not UTF-8 text."},
    };
    for (const Case& c : cases) {
        try {
            ReadCsv(c.bytes, u';');
            ADD_FAILURE() << "accepted: " << c.bytes.toStdString();
        } catch (const ECsvError& e) {
            EXPECT_EQ(e.message(), QString::fromUtf8(c.message));
        }
    }
}

TEST(Csv, FormatFollowsTheLocaleUnlessTheUserNamesIt) {
    const QLocale hu(QLocale::Hungarian, QLocale::Hungary);
    const QLocale c = QLocale::c();
    EXPECT_EQ(TCsvFormat::ForLocale(hu).separator, u';');
    EXPECT_EQ(TCsvFormat::ForLocale(hu).decimal, u',');
    EXPECT_EQ(TCsvFormat::ForLocale(c).separator, u',');
    EXPECT_EQ(TCsvFormat::ForLocale(c).decimal, u'.');
    EXPECT_EQ(TCsvFormat::ForLocale(hu).Number(-1234.567, 2), "-1234,57");
    EXPECT_EQ(TCsvFormat::ForLocale(c).Number(0.5, 2), "0.50");

    EXPECT_EQ(TCsvFormat::WithOverrides("", ".", hu).separator, u','); // a point needs no semicolon
    EXPECT_EQ(TCsvFormat::WithOverrides("\\t", "", hu).separator, u'\t');
    EXPECT_EQ(TCsvFormat::WithOverrides("|", ",", c).decimal, u',');
    // One character each, no quote or digit, and the two differ (Hungarian "," decimal with a "," separator).
    for (const auto& [separator, decimal] :
         {std::pair<QString, QString>{";;", ""}, {"\"", ""}, {"", "5"}, {"", "ab"}, {",", ""}, {".", "."}})
        EXPECT_THROW(TCsvFormat::WithOverrides(separator, decimal, hu), EAppError) << separator.toStdString();
}
