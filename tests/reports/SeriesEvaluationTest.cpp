/*
 * Checks EvaluateSeries against a job database built in a temporary directory: each test adds
 * headers and samples through the fixture, then reads back the report kind, begin and end values,
 * loss texts and formatted times. SetUp creates the file, opens one connection and runs the schema
 * script, so the helpers can be called in any order after it. Every header gets the same fixed
 * date and durations, so each test can expect the same formatted texts. The last test runs the
 * command-line tool on the same file as a separate process.
 */
#include "reports/SeriesEvaluation.h"

#include "jobdb/DbConnection.h"
#include "jobdb/DbError.h"
#include "jobdb/SchemaScripts.h"
#include "support/ChildProcess.h"
#include "support/ScriptedPrompts.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {
// A job database with the created schema, plus the test kinds and the adaptation column that
// only other databases carry.
class SeriesEvaluationTest : public ::testing::Test {
protected:
    // The database file lives in the fixture's temporary directory, which QTemporaryDir removes
    // when the fixture is destroyed.
    void SetUp() override {
        path = dir.path() + "/job.tvd";
        DbConnection::CreateDatabase(path);
        db = std::make_unique<DbConnection>(path);
        DbCommand command(*db);
        SchemaScripts::CreateSchema(command, prompts);
        // Any message the schema script raised through the scripted prompts fails the setup, and
        // the messages are printed one per line.
        ASSERT_TRUE(prompts.messages.isEmpty()) << prompts.messages.join('\n').toStdString();
    }

    void AddExtraKinds(bool withAdaptationColumn) {
        // Kinds 51 to 53 get g_param_id "1" to "3", computed as id minus 50; these are the ids the
        // tests below pass to AddHeader.
        for (int id : {51, 52, 53})
            db->Execute(QStringLiteral("insert into PrufParams (param_id, m_param_id, g_param_id, prufung, leitung) "
                                       "values (:id, 'G', :g, 'x', '')"),
                        {{"id", id}, {"g", QString::number(id - 50)}});
        // Only with this column can a header carry AnpasszeitSOLL; without it a tightness test
        // cannot be evaluated, as FailuresOfTheDataLayer checks.
        if (withAdaptationColumn)
            db->Execute(QStringLiteral("alter table headers add AnpasszeitSOLL short default 0;"));
    }

    // Dates and durations are day fractions. In head_date, 0.21875 × 24 = 5.25 hours, printed as
    // 05:15. time_soll is one day plus 2:03:04, printed as 26:03:04. time_ist is half an hour,
    // printed as 00:30:00.
    qint64 AddHeader(int param_id, double press_soll, const QVariant& lost_quant) {
        db->Execute(QStringLiteral("insert into headers (head_date, param_id, time_soll, time_ist, press_soll, "
                                   "lost_quant, tunit_id, punit_id) values (:d, :p, :ts, :ti, :ps, :lq, 1, 1)"),
                    {{"d", 38419.21875},
                     {"p", param_id},
                     {"ts", 1 + 2.0 / 24 + 3.0 / 1440 + 4.0 / 86400},
                     {"ti", 0.5 / 24},
                     {"ps", press_soll},
                     {"lq", lost_quant}});
        // Returns the new header_id, which the tests pass to EvaluateSeries and AddSample.
        return db->LastInsertId();
    }

    void AddSample(qint64 header, double t, double p, double temp) {
        db->Execute(QStringLiteral("insert into data (header_id, time_value, press_value, temp_value) "
                                   "values (:h, :t, :p, :tv)"),
                    {{"h", header}, {"t", t}, {"p", p}, {"tv", temp}});
    }

    QTemporaryDir dir;
    QString path;
    ScriptedPrompts prompts;
    std::unique_ptr<DbConnection> db;
};
} // namespace

TEST_F(SeriesEvaluationTest, StandardSeriesReadsSamplesInTimeOrder) {
    const qint64 id = AddHeader(2, 110.0, QVariant());
    // Inserted out of order: the first and last by time decide, not by insertion.
    AddSample(id, 0.02, 0.95, 21.0);
    AddSample(id, 0.00, 1.00, 20.0);
    AddSample(id, 0.01, 0.98, 20.5);
    const TSeriesEvaluation e = EvaluateSeries(*db, id);
    EXPECT_EQ(e.ReportKind, rkStandard);
    ASSERT_TRUE(e.BeginEnd.has_value());
    EXPECT_FLOAT_EQ(e.BeginEnd->pressbegin, 1.00f);
    EXPECT_FLOAT_EQ(e.BeginEnd->pressend, 0.95f);
    // pd is the end pressure minus the begin pressure: 0.95 − 1.00 = −0.05. td is the same for
    // temperature: 21.0 − 20.0 = 1.0.
    EXPECT_NEAR(e.BeginEnd->pd(), -0.05, 1e-6);
    EXPECT_NEAR(e.BeginEnd->td(), 1.0, 1e-6);
    EXPECT_EQ(e.head_date, QStringLiteral("08.03.2005 - 05:15"));
    EXPECT_EQ(e.time_soll, QStringLiteral("26:03:04"));
    EXPECT_EQ(e.time_ist, QStringLiteral("00:30:00"));
    EXPECT_TRUE(e.Show_pipelength);
    EXPECT_FALSE(e.lq.has_value());
}

TEST_F(SeriesEvaluationTest, KindsComputeTheirOwnValues) {
    // Kind 31 gives a drain-air evaluation whose begin and end values exist even without samples,
    // holding 0.
    const qint64 none = AddHeader(31, 49.6, 0.0);
    const TSeriesEvaluation drain = EvaluateSeries(*db, none);
    EXPECT_EQ(drain.ReportKind, rkDrainAir);
    ASSERT_TRUE(drain.BeginEnd.has_value());
    EXPECT_EQ(drain.BeginEnd->pressbegin, 0.0); // no samples
    EXPECT_EQ(drain.vac_typeoftest, QStringLiteral("LB"));
    EXPECT_FALSE(drain.Show_pipelength);

    // Kind 10 has no begin and end values at all; its loss text comes from the loss quantity
    // alone.
    const TSeriesEvaluation loss = EvaluateSeries(*db, AddHeader(10, 0, QVariant()));
    EXPECT_EQ(loss.ReportKind, rkLossQuantity);
    EXPECT_FALSE(loss.BeginEnd.has_value());
    EXPECT_EQ(loss.LQText, QStringLiteral("A vezeték használható")); // a null loss counts as 0
    EXPECT_EQ(loss.lq, QStringLiteral("0.0"));

    EXPECT_EQ(EvaluateSeries(*db, AddHeader(8, 0, 0.0)).ReportKind, rkDeviceTest);
}

TEST_F(SeriesEvaluationTest, UsabilityAndTightnessKinds) {
    AddExtraKinds(true);
    // Kind 53 with a loss of 2.0 turns evaluation off and makes the memo visible.
    const TSeriesEvaluation off = EvaluateSeries(*db, AddHeader(53, 0, 2.0));
    EXPECT_EQ(off.ReportKind, rkUsabilityCheck);
    EXPECT_FALSE(off.EvaluationEnabled);
    EXPECT_EQ(off.Norm, QStringLiteral(" (Pb > 30 mbar)"));
    EXPECT_EQ(off.Memo_Bewertung_visible, true);

    // The flag a window carried over stays for kinds that do not set it.
    EXPECT_FALSE(EvaluateSeries(*db, AddHeader(2, 0, 0.0), false).EvaluationEnabled);

    const qint64 g600 = AddHeader(51, 0, 0.0);
    // An AnpasszeitSOLL of 1 is expected to print as 00:30:00 among the adaptation values.
    db->Execute(QStringLiteral("update headers set AnpasszeitSOLL = 1 where header_id = :h"), {{"h", g600}});
    const TSeriesEvaluation tight = EvaluateSeries(*db, g600);
    EXPECT_EQ(tight.ReportKind, rkTightnessG600);
    ASSERT_TRUE(tight.Adaptation.has_value());
    EXPECT_EQ(tight.Adaptation->frV_AnpassZeit_SOLL, QStringLiteral("00:30:00"));
}

TEST_F(SeriesEvaluationTest, FailuresOfTheDataLayer) {
    AddExtraKinds(false);
    // A tightness test needs the adaptation column; without it the engine's error ends the build.
    const qint64 g600 = AddHeader(51, 0, 0.0);
    // The same call throws EDbError both for the missing column and for a header_id that has no
    // row.
    EXPECT_THROW(EvaluateSeries(*db, g600), EDbError);
    EXPECT_THROW(EvaluateSeries(*db, 9999), EDbError);
}

TEST_F(SeriesEvaluationTest, CommandLinePrintsTheEvaluation) {
    const qint64 id = AddHeader(10, 0, 7.5);
    // Drops the fixture's connection before the child process opens the same file.
    db.reset();
    TChildProcess cli;
    // TAMVIK_CLI_PATH comes from the build; the tool gets the subcommand, the database path and
    // the header_id.
    cli.start(QStringLiteral(TAMVIK_CLI_PATH), {QStringLiteral("evaluate"), path, QString::number(id)});
    // Waits thirty seconds at most, so a hang fails the test instead of blocking it.
    ASSERT_TRUE(cli.waitForFinished(30000));
    EXPECT_EQ(cli.exitCode(), 0) << cli.readAllStandardError().toStdString();
    const QString out = QString::fromUtf8(cli.readAllStandardOutput()).trimmed();
    // The tool prints the evaluation as one JSON object with its keys in a fixed order. Values the
    // kind does not compute print as null, and a loss of 7.5 prints as "> 7.0" together with the
    // shut-down text.
    EXPECT_EQ(out,
              QStringLiteral(
                  "{\"ReportKind\": 1, \"EvaluationEnabled\": true, \"pressbegin\": null, \"tempbegin\": null, "
                  "\"pressend\": null, \"tempend\": null, \"pd\": null, \"td\": null, "
                  "\"LQText\": \"A vezetéket azonnal üzemen kívl helyezni\", \"lq\": \"> 7.0\", "
                  "\"OBText\": null, \"Norm\": null, \"Memo_Bewertung_visible\": null, \"vac_typeoftest\": \"\", "
                  "\"Show_pipelength\": true, \"LeitungsVolumen\": null, \"frV_AnpassZeit_SOLL\": null, "
                  "\"head_date\": \"08.03.2005 - 05:15\", \"time_soll\": \"26:03:04\", \"time_ist\": \"00:30:00\"}"));

    // A header_id with no row must end the tool with a nonzero exit code and an error text on
    // standard error.
    cli.start(QStringLiteral(TAMVIK_CLI_PATH), {QStringLiteral("evaluate"), path, QStringLiteral("424242")});
    ASSERT_TRUE(cli.waitForFinished(30000));
    EXPECT_NE(cli.exitCode(), 0);
    EXPECT_FALSE(cli.readAllStandardError().isEmpty());
}
