// tamvik-cli addresses and assign, run as a separate process on this test's program home.
#include "../browser/SeriesDb.h"

#include "addressbook/AddressBook.h"
#include "jobdb/DbConnection.h"

#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

namespace {
struct CliResult {
    int status;
    QString out;
    QString err;
};

CliResult RunCli(const QStringList& args) {
    QProcess p;
    p.start(TAMVIK_CLI_PATH, args);
    EXPECT_TRUE(p.waitForFinished(120000));
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
}

class AddressCliTest : public ::testing::Test {
protected:
    void SetUp() override { QFile::remove(TAddressBook::DefaultPath()); }
};

TEST_F(AddressCliTest, AddListAndSort) {
    CliResult r = RunCli({"addresses", "list"});
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(r.out.isEmpty());
    r = RunCli({"addresses", "add", "Ödön Kft.", "--street", "Fő utca 1", "--plz", "1051", "--ort", "Budapest", "--tel",
                "06 1 234", "--fax", "06 1 235"});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    const QString odon = r.out.trimmed();
    r = RunCli({"addresses", "add", "Anna"});
    ASSERT_EQ(r.status, 0);
    const QString anna = r.out.trimmed();
    r = RunCli({"addresses", "list"});
    EXPECT_EQ(r.out,
              anna + "\tAnna\t\t\t\t\t\n" + odon + "\tÖdön Kft.\tFő utca 1\t1051\tBudapest\t06 1 234\t06 1 235\n");
    r = RunCli({"addresses", "list", "--sort", "name DESC"});
    EXPECT_TRUE(r.out.startsWith(odon));
    // Refusals: a bad order, a postal code with letters, a missing name.
    for (const QStringList& args :
         {QStringList{"addresses", "list", "--sort", "fax"}, QStringList{"addresses", "add", "X", "--plz", "12a"},
          QStringList{"addresses", "add"}, QStringList{"addresses", "remove"}}) {
        r = RunCli(args);
        EXPECT_NE(r.status, 0) << args.join(' ').toStdString();
        EXPECT_FALSE(r.err.isEmpty());
    }
}

TEST_F(AddressCliTest, ImportAndAssign) {
    SeriesDb job;
    const QString kovacs = job.AddCustomer(1, QStringLiteral("Kovács"));
    const QString szabo = job.AddCustomer(2, QStringLiteral("Szabó"));
    const qint64 series = job.AddSeries(kUnknownId, At(2024, 2, 3), QStringLiteral("P1"));
    job.Close();

    CliResult r = RunCli({"addresses", "import", job.path, "--id", szabo});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_EQ(r.out.trimmed(), QStringLiteral("{\"added\": 1, \"skipped\": 0}"));
    r = RunCli({"addresses", "import", job.path});
    EXPECT_EQ(r.out.trimmed(), QStringLiteral("{\"added\": 1, \"skipped\": 1}"));
    r = RunCli({"addresses", "import", job.path, "--id", kUnknownId});
    EXPECT_EQ(r.status, 1); // the unknown customer is never offered

    const QString nagy = RunCli({"addresses", "add", "Nagy"}).out.trimmed();
    const QString id = QString::number(series);
    r = RunCli({"assign", job.path, id, "{11111111-2222-3333-4444-555555555555}"});
    EXPECT_EQ(r.status, 1);
    EXPECT_FALSE(r.err.isEmpty());
    r = RunCli({"assign", job.path, id, nagy, "--comment", "rendben", "--result", "ok"});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    r = RunCli({"assign", job.path, id, kovacs, "--result", "maybe"});
    EXPECT_EQ(r.status, 1);

    DbConnection saved(job.path);
    EXPECT_EQ(saved.SelectValue(QStringLiteral("select user_id from headers")).toString(), nagy);
    EXPECT_EQ(saved.SelectValue(QStringLiteral("select result_id from headers")).toInt(), 1);
    EXPECT_EQ(saved.SelectValue(QStringLiteral("select name from users where user_id=:u"), {{"u", nagy}}).toString(),
              QStringLiteral("Nagy"));
}
} // namespace
