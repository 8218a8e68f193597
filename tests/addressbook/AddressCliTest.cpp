// tamvik-cli addresses and assign, run as a separate process on this test's program home.
#include "../browser/SeriesDb.h"

#include "addressbook/AddressBook.h"
#include "common/Csv.h"
#include "jobdb/DbConnection.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

namespace {
struct CliResult {
    int status;
    QString out;
    QString err;
};

// Starts the program at TAMVIK_CLI_PATH and waits up to 120 seconds; a timeout only records a
// failure, and the exit code and whatever output arrived are still returned, with both streams
// decoded as UTF-8.
CliResult RunCli(const QStringList& args) {
    QProcess p;
    p.start(TAMVIK_CLI_PATH, args);
    EXPECT_TRUE(p.waitForFinished(120000));
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
}

class AddressCliTest : public ::testing::Test {
protected:
    // Deletes the address book at its default path, so each test starts from an empty book that
    // both the child program and the in-process TAddressBook read.
    void SetUp() override { QFile::remove(TAddressBook::DefaultPath()); }
};

TEST_F(AddressCliTest, AddListAndSort) {
    // An empty book lists nothing at all, not even a header line.
    CliResult r = RunCli({"addresses", "list"});
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(r.out.isEmpty());
    // add prints the new address's id on standard output; trimming drops the line end so the id
    // can be matched in later output.
    r = RunCli({"addresses", "add", "Ödön Kft.", "--street", "Fő utca 1", "--plz", "1051", "--ort", "Budapest", "--tel",
                "06 1 234", "--fax", "06 1 235"});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    const QString odon = r.out.trimmed();
    r = RunCli({"addresses", "add", "Anna"});
    ASSERT_EQ(r.status, 0);
    const QString anna = r.out.trimmed();
    r = RunCli({"addresses", "list"});
    // Each line holds id, name, street, PLZ, ort, telephone and fax, separated by tabs, and empty
    // fields keep their tabs: Anna's line ends in five. Without --sort, Anna comes before Ödön.
    EXPECT_EQ(r.out,
              anna + "\tAnna\t\t\t\t\t\n" + odon + "\tÖdön Kft.\tFő utca 1\t1051\tBudapest\t06 1 234\t06 1 235\n");
    // "name DESC" reverses the default order, so Ödön's line comes first.
    r = RunCli({"addresses", "list", "--sort", "name DESC"});
    EXPECT_TRUE(r.out.startsWith(odon));
    // Refusals: a bad order, a postal code with letters, a missing name.
    for (const QStringList& args :
         {QStringList{"addresses", "list", "--sort", "fax"}, QStringList{"addresses", "add", "X", "--plz", "12a"},
          QStringList{"addresses", "add"}, QStringList{"addresses", "remove"}}) {
        // Every refusal must give a non-zero status and an explanation on standard error; the
        // joined arguments name the failing case.
        r = RunCli(args);
        EXPECT_NE(r.status, 0) << args.join(' ').toStdString();
        EXPECT_FALSE(r.err.isEmpty());
    }
}

TEST_F(AddressCliTest, ImportAndAssign) {
    // Builds a job database with two named customers and one series, then closes it before the
    // child program works on job.path.
    SeriesDb job;
    const QString kovacs = job.AddCustomer(1, QStringLiteral("Kovács"));
    const QString szabo = job.AddCustomer(2, QStringLiteral("Szabó"));
    const qint64 series = job.AddSeries(kUnknownId, At(2024, 2, 3), QStringLiteral("P1"));
    job.Close();

    // With --id, only that customer is imported; the result is a JSON count of added and skipped
    // addresses.
    CliResult r = RunCli({"addresses", "import", job.path, "--id", szabo});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_EQ(r.out.trimmed(), QStringLiteral("{\"added\": 1, \"skipped\": 0}"));
    // Without --id, every offered customer is tried: Szabó, already in the book, is skipped and
    // Kovács is added.
    r = RunCli({"addresses", "import", job.path});
    EXPECT_EQ(r.out.trimmed(), QStringLiteral("{\"added\": 1, \"skipped\": 1}"));
    r = RunCli({"addresses", "import", job.path, "--id", kUnknownId});
    EXPECT_EQ(r.status, 1); // the unknown customer is never offered

    // Nagy exists only in the address book, not yet in the job database.
    const QString nagy = RunCli({"addresses", "add", "Nagy"}).out.trimmed();
    const QString id = QString::number(series);
    // An id of the right form that no address has is refused with status 1 and a message.
    r = RunCli({"assign", job.path, id, "{11111111-2222-3333-4444-555555555555}"});
    EXPECT_EQ(r.status, 1);
    EXPECT_FALSE(r.err.isEmpty());
    r = RunCli({"assign", job.path, id, nagy, "--comment", "rendben", "--result", "ok"});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    // An unknown result word is refused, and the series keeps the assignment checked below.
    r = RunCli({"assign", job.path, id, kovacs, "--result", "maybe"});
    EXPECT_EQ(r.status, 1);

    // Reads the job database directly. With a single series, the headers table has one row, so no
    // where clause is needed.
    DbConnection saved(job.path);
    EXPECT_EQ(saved.SelectValue(QStringLiteral("select user_id from headers")).toString(), nagy);
    // The result "ok" is stored as 1.
    EXPECT_EQ(saved.SelectValue(QStringLiteral("select result_id from headers")).toInt(), 1);
    // assign copied the assigned address into the job database's users table under the same id.
    EXPECT_EQ(saved.SelectValue(QStringLiteral("select name from users where user_id=:u"), {{"u", nagy}}).toString(),
              QStringLiteral("Nagy"));
}
} // namespace

namespace {
// A file that cannot be opened reads as empty bytes.
QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// ASSERT_TRUE inside a void helper ends only this helper, not the test.
void WriteAll(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Export, then import the file with one new customer: the known ones are skipped, the new one,
// whose name holds the separator, quotes and a line break, arrives whole.
TEST_F(AddressCliTest, ExportAndImportCsvSkipKnownIds) {
    ASSERT_EQ(RunCli({"addresses", "add", "Ödön Kft.", "--plz", "1051"}).status, 0);
    ASSERT_EQ(RunCli({"addresses", "add", "Anna"}).status, 0);
    const QString csv = QDir::temp().filePath("addresses.csv");
    CliResult r = RunCli({"addresses", "export", csv, "--separator", ";"});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    // One header row plus the two added addresses.
    QList<QStringList> rows = ReadCsv(ReadAll(csv), u';');
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0], (QStringList{"user_id", "name", "street", "PLZ", "ort", "telephon", "fax"}));

    const QString newId = "{11111111-2222-3333-4444-555555555555}";
    // The appended name holds the separator, quotes and a line break, so CsvBytes must quote it
    // for the round trip to hold.
    rows << QStringList{newId, "Kovács; \"Társa\"\nBt.", "Fő u. 2", "6720", "Szeged", "", ""};
    WriteAll(csv, CsvBytes(rows, u';'));
    // A dry run prints one line per data row, either "skip" with a tab or "add" with a tab, the id
    // and the name; in that line the name's line break is shown as a space.
    r = RunCli({"addresses", "import-csv", csv, "--separator", ";", "--dry-run"});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_EQ(r.out.count("skip\t"), 2);
    EXPECT_TRUE(r.out.contains("add\t" + newId + "\tKovács; \"Társa\" Bt.\n")) << r.out.toStdString();
    EXPECT_EQ(TAddressBook().RowCount(), 2); // a dry run adds nothing

    r = RunCli({"addresses", "import-csv", csv, "--separator", ";"});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    // Per-row lines come first and the JSON summary is the last line.
    EXPECT_TRUE(r.out.endsWith("{\"added\": 1, \"skipped\": 2}\n")) << r.out.toStdString();
    TAddressBook book;
    ASSERT_EQ(book.RowCount(), 3);
    // The stored name keeps its line break; only the printed forms replace it.
    EXPECT_EQ(book.Address(book.RowOf(newId)).name, "Kovács; \"Társa\"\nBt.");
    // The listing keeps one address a line.
    r = RunCli({"addresses", "list"});
    EXPECT_EQ(r.out.count('\n'), 3) << r.out.toStdString();
    // Here too the name's line break is printed as a space.
    EXPECT_TRUE(r.out.contains(newId + "\tKovács; \"Társa\" Bt.\tFő u. 2\t6720\tSzeged\t\t\n")) << r.out.toStdString();
}

// A malformed line anywhere refuses the whole file with its line number; nothing is added.
TEST_F(AddressCliTest, MalformedCsvImportsNothingAndNamesTheLine) {
    const QString csv = QDir::temp().filePath("bad.csv");
    const QByteArray header = "user_id,name,street,PLZ,ort,telephon,fax\r\n";
    const QByteArray good = "{11111111-2222-3333-4444-555555555555},Anna,,,,,\r\n";
    struct Case {
        QByteArray bytes;
        const char* line;
    };
    for (const Case& c :
         {Case{header + good + "{21111111-2222-3333-4444-555555555555},Béla,,\r\n", "Line 3 "},
          Case{header + good + "not-an-id,Béla,,,,,\r\n", "Line 3 "},
          Case{header + good + "\"multi\nline\",x,,,,,\r\n{3},\"open,,,,,,\r\n", "Line 5 "},
          Case{"name,street\r\n" + good, "Line 1 "},
          Case{header + good + "{21111111-2222-3333-4444-555555555555},B,,1234567,,,\r\n", "Line 3 "}}) {
        WriteAll(csv, c.bytes);
        const CliResult r = RunCli({"addresses", "import-csv", csv, "--separator", ","});
        EXPECT_EQ(r.status, 1) << c.bytes.toStdString();
        EXPECT_TRUE(r.err.startsWith(c.line)) << r.err.toStdString();
        // The well-formed Anna row is not imported either.
        EXPECT_EQ(TAddressBook().RowCount(), 0) << c.bytes.toStdString();
    }
}
} // namespace
