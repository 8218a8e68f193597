/*
 * Checks the job-database schema code: how SqlScriptStatements cuts a script into statements, what
 * CreateSchema puts into a fresh file, and how CheckVersion treats files stamped with older,
 * current, unknown or half-upgraded versions. The Schema fixture gives each test its own database
 * file in a temporary folder, with a DbConnection and a DbCommand on it. ScriptedPrompts records
 * every message and question and hands out queued answers. CreateOldSchema rebuilds an older file
 * from the current creation script, so the upgrade tests start from that layout. Failures inside
 * an upgrade are forced through an SQLite authorizer set on the connection handle.
 */
#include "jobdb/SchemaScripts.h"
#include "jobdb/DbConnection.h"
#include "jobdb/DbQuery.h"
#include "jobdb/SqlScriptRunner.h"
#include "support/ScriptedPrompts.h"

#include <QTemporaryDir>

#include "support/QtPrinters.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {
// Prefix that RunSqlScript puts in front of the text of each failing statement, as the
// expectations below show; the statement text follows the CR LF.
const QString kCreateError = QStringLiteral("Adatbank hiba (CREATE) a következo sorban \r\n");
// The question CheckVersion asks before it converts a file; recorded questions are compared with
// it.
const QString kUpgradeQuestion =
    QStringLiteral("Ezek az adatok nem a Tamvik 2.2- vel lettek létrehozva. Akarja az adatokat átalakítani?");

// One cutting case: name only labels a failure, script is the raw input, and statements is the
// exact list SqlScriptStatements must return, in order and with the blank that each line end
// contributes.
struct CutCase {
    const char* name;
    const char* script;
    std::vector<const char*> statements;
};

class ScriptCutting : public ::testing::TestWithParam<CutCase> {};

// The expected list is rebuilt as QStrings so that whole lists are compared: an extra, missing or
// reordered statement fails as well as a wrong text.
TEST_P(ScriptCutting, FollowsTheLineRules) {
    const QStringList got = SqlScriptStatements(QString::fromUtf8(GetParam().script));
    QStringList expected;
    for (const char* s : GetParam().statements)
        expected << QString::fromUtf8(s);
    EXPECT_EQ(got, expected) << GetParam().name;
}

// Each case pins one line rule. For example, in the first case each of the three lines is followed
// by a blank, giving "create table a ( x long ); ". In the end; case a line holding end; ends the
// script, so neither that line nor z; is returned. Tests are named by index because gtest names
// may hold only letters, digits and underscores, and the case names contain blanks.
INSTANTIATE_TEST_SUITE_P(
    Cases, ScriptCutting,
    ::testing::Values(
        CutCase{"lines joined by blanks", "create table a (\r\nx long\r\n);\r\n", {"create table a ( x long ); "}},
        CutCase{"lone CR and LF break lines too", "a\rb;\nc;", {"a b; ", "c; "}},
        CutCase{"end; stops even inside a literal", "x;\r\ninsert 'the end;' y;\r\nz;", {"x; "}},
        CutCase{"a line with // is dropped whole", "select 1 // note;\r\nselect 2;", {"select 2; "}},
        CutCase{"; inside a literal executes the part so far", "insert 'a;\r\nb';", {"insert 'a; ", "b'; "}},
        CutCase{"the remainder without ; is discarded", "a;\r\nb\r\nc", {"a; "}},
        CutCase{"blank lines add a blank each", "a\r\n\r\n\r\nb;", {"a   b; "}},
        CutCase{"tabs stay in the text", "a\tb;", {"a\tb; "}},
        CutCase{"several ; on a line make one statement", "a; b;", {"a; b; "}}, CutCase{"empty script", "", {}}),
    [](const auto& info) { return std::to_string(info.index); });

// Gives each test a fresh job database. Members are destroyed in reverse order, so cmd goes before
// the db it was built on, and both go before dir deletes the file.
class Schema : public ::testing::Test {
protected:
    // The file must exist before the connection opens it; the command is then bound to that
    // connection for running scripts.
    void SetUp() override {
        db = std::make_unique<DbConnection>(Create());
        cmd = std::make_unique<DbCommand>(*db);
    }
    // Makes the empty database file inside dir and returns its path for SetUp to open.
    QString Create() {
        const QString path = dir.filePath("job.tvd");
        DbConnection::CreateDatabase(path);
        return path;
    }
    // table is pasted after from, so callers may pass a where clause or a parenthesised subquery,
    // e.g. "PrufParams where param_id = 48".
    int Count(const QString& table) { return db->SelectValue("select count(*) from " + table).toInt(); }
    QString Text(const QString& sql) { return db->SelectValue(sql).toString(); }

    // A job database as an older version made it: the creation script without what came later.
    void CreateOldSchema(const QString& version, bool withProjectNumber) {
        // The script is filtered line by line on its CR LF split. Everything from a line starting
        // with // NEU up to the next line starting with constraint is dropped; that constraint
        // line itself is kept, because inNew is cleared before the skip test. Also dropped are the
        // line holding the '2.200' stamp, every insert into PrufParams, and the project_number
        // column when withProjectNumber is false.
        QString script = SchemaScripts::LoadScript(SchemaScripts::CreationScript);
        QStringList kept;
        bool inNew = false;
        for (const QString& line : script.split("\r\n")) {
            if (line.startsWith("// NEU"))
                inNew = true;
            if (inNew && line.startsWith("constraint"))
                inNew = false;
            if (inNew || line.contains("'2.200'") || line.startsWith("insert into PrufParams") ||
                (!withProjectNumber && line.startsWith("project_number")))
                continue;
            kept << line;
        }
        // The trimmed script runs first. The old test kinds inserted next take m_param_id from
        // their id in base 36, upper case (9 gives "9", 22 gives "M"), so each pair with
        // g_param_id '0' is distinct.
        RunSqlScript(*cmd, prompts, kept.join("\r\n"));
        // The test kinds the old versions knew, with their old texts.
        for (int id : {1, 2, 8, 9, 16, 17, 21, 22, 23})
            db->Execute("insert into PrufParams (param_id, m_param_id, g_param_id, prufung, leitung) "
                        "values (:id, :m, '0', 'régi', 'régi vezeték')",
                        {{"id", id}, {"m", QString::number(id, 36).toUpper()}});
        // Stamps the file with the version under test; this is the row with info_id 1 that the
        // checks read.
        db->Execute("insert into SysInfo (info_id, info) values (1, :v)", {{"v", version}});
        // Three series with param_id 1, which may be inserted only because the old test kinds
        // exist already; the upgrade tests then check that all three got the new columns' values.
        for (int i = 0; i < 3; ++i)
            db->Execute("insert into headers (head_date, param_id, press_soll) values (38419.5, 1, 2.5)");
        // Any message means a statement of the reduced script or of the inserts failed, so the
        // file would not have the intended old layout.
        ASSERT_TRUE(prompts.messages.isEmpty()) << prompts.messages.join("\n").toStdString();
    }

    QTemporaryDir dir;
    ScriptedPrompts prompts;
    std::unique_ptr<DbConnection> db;
    std::unique_ptr<DbCommand> cmd;
};

// A fresh file holds only lookup rows: one version row, one user, three results, 28 test kinds,
// ten pressure units and two temperature units, and no series.
TEST_F(Schema, NewDatabaseHoldsExactlyTheLookupRows) {
    SchemaScripts::CreateSchema(*cmd, prompts);
    EXPECT_TRUE(prompts.messages.isEmpty()) << prompts.messages.join("\n").toStdString();
    EXPECT_EQ(Count("SysInfo"), 1);
    EXPECT_EQ(Text("select info from SysInfo where info_id = 1"), "2.200");
    EXPECT_EQ(Count("users"), 1);
    EXPECT_EQ(Text("select name from users where user_id = '{00000000-0000-0000-0000-000000000000}'"), "Ismeretlen");
    // isNull is needed here because Text turns NULL into an empty QString and so could not tell
    // fax from the empty street.
    EXPECT_TRUE(db->SelectValue("select fax from users").isNull());
    EXPECT_EQ(Text("select street from users"), "");
    EXPECT_EQ(Count("results"), 3);
    // group_concat over an ordered subquery yields the results in result_id order as one string.
    EXPECT_EQ(Text("select group_concat(result, '|') from (select result from results order by result_id)"),
              "ROSSZ|OK|Ismeretlen");
    // The table of test kinds lists 28 rows (1 to 23, 30, 31, 32, 40 and 48).
    EXPECT_EQ(Count("PrufParams"), 28);
    // The number of distinct (m_param_id, g_param_id) pairs equals the row count, which proves
    // that each pair names one test kind only.
    EXPECT_EQ(Count("(select distinct m_param_id, g_param_id from PrufParams)"), 28);
    struct Kind {
        int id;
        const char* m;
        const char* g;
        const char* prufung;
        const char* leitung;
    };
    // A sample of the kinds, covering the first kind, the g_param_id 1 group, and 48, whose pair
    // is ("8", "6").
    for (const Kind& k :
         {Kind{1, "1", "0", "Elovizsgálat", "Gázvezeték"}, Kind{8, "6", "0", "Készülék teszt alacsony nyomásnál", ""},
          Kind{17, "A", "0", "Vákuum vizsgálat", "Hutovezeték/Hutotartály"},
          Kind{21, "E", "0", "Hosszú idejo vizsgálat túlnyomás", "Hutovezeték/Hutotartály"},
          Kind{30, "C", "1", "Lefolyóvezeték betoncso száraz", "Levego / DIN EN 1610"},
          Kind{40, "D", "1", "Lefolyóvezeték", "Víz"}, Kind{48, "8", "6", "Veszteség mérés földgáz 4", "Gázvezeték"}}) {
        // A fresh parameterised query per kind; RecordCount 1 also proves that param_id is unique.
        DbQuery q(db.get(), {"select * from PrufParams where param_id = :id"});
        q.SetParam("id", k.id);
        q.Open();
        ASSERT_EQ(q.RecordCount(), 1) << k.id;
        EXPECT_EQ(q.FieldByName("m_param_id").toString(), QString::fromUtf8(k.m));
        EXPECT_EQ(q.FieldByName("g_param_id").toString(), QString::fromUtf8(k.g));
        EXPECT_EQ(q.FieldByName("prufung").toString(), QString::fromUtf8(k.prufung));
        EXPECT_EQ(q.FieldByName("leitung").toString(), QString::fromUtf8(k.leitung));
    }
    EXPECT_EQ(Count("PUnits"), 10);
    // All ten units go into one string in punit_id order, each as id:unit:hlimit:mask, so a change
    // in any unit row shows in the diff.
    EXPECT_EQ(Text("select group_concat(punit_id || ':' || punit || ':' || hlimit || ':' || mask, '|') "
                   "from (select * from PUnits order by punit_id)"),
              "0:In.HG:200:0.0|1:bar:20:0.00|2:mbar:200:0.0|3:kPa:200:0.0|4:hPa:200:0.0|5:PSI:200:0.0|"
              "6:PSI:200:0.0|7:mm HG:200:0.0|8:mm HG:200:0.0|9:In.HG:200:0.0");
    EXPECT_EQ(Count("TUnits"), 2);
    EXPECT_EQ(Text("select tunit from TUnits where tunit_id = 1"), QString::fromUtf8("ºC"));
    EXPECT_EQ(Text("select tunit from TUnits where tunit_id = 2"), QString::fromUtf8("ºF"));
    EXPECT_EQ(Count("headers"), 0);
    EXPECT_EQ(Count("data"), 0);
    // Defaults and the identity counter of a received series.
    db->Execute("insert into headers (head_date, param_id, tunit_id, punit_id) values (1, 2, '1', '1')");
    // select @@identity must answer with the id of the series just inserted, 1 here, which the
    // delete below relies on.
    EXPECT_EQ(db->SelectValue("select @@identity").toInt(), 1);
    DbQuery h(db.get(), {"select * from headers"});
    h.Open();
    EXPECT_EQ(h.FieldByName("user_id").toString(), "{00000000-0000-0000-0000-000000000000}");
    EXPECT_EQ(h.FieldByName("result_id").toInt(), 2);
    EXPECT_EQ(h.FieldByName("project_number").toString(), "0");
    // The text '1' comes back as the integer 1, so the column's type affinity stored it as a
    // number.
    EXPECT_EQ(h.FieldByName("tunit_id"), QVariant(qint64(1)));
    EXPECT_EQ(h.FieldByName("PKritSOLL").toDouble(), 0.0);
    // Deleting a series deletes its samples; an unknown test kind is refused.
    db->Execute("insert into data (header_id, time_value, press_value, temp_value) values (1, 0, 1, 2)");
    db->Execute("delete from headers where header_id = 1");
    EXPECT_EQ(Count("data"), 0);
    EXPECT_THROW(db->Execute("insert into headers (param_id) values (99)"), EDbError);
}

// Traces the rules on a failing script. The second line fails on an unknown table, and lines three
// and four join into one working insert. The ; ending the fourth line inside the literal executes
// "insert into a values ('x; ", which fails, and the rest, "'); ", fails too. The run goes on
// after each failure, leaving three messages and one row in a.
TEST_F(Schema, FailingStatementIsShownAndTheRunGoesOn) {
    RunSqlScript(*cmd, prompts,
                 "create table a (x long);\r\ninsert into nope values (1);\r\ninsert into a\r\n"
                 "values (1);\r\ninsert into a values ('x;\r\n');\r\n");
    ASSERT_EQ(prompts.messages.size(), 3);
    EXPECT_EQ(prompts.messages[0], kCreateError + "insert into nope values (1); ");
    EXPECT_EQ(prompts.messages[1], kCreateError + "insert into a values ('x; ");
    EXPECT_EQ(prompts.messages[2], kCreateError + "'); ");
    EXPECT_EQ(Count("a"), 1);
}

// One upgrade case: the version stamped into the old file, whether that file has project_number,
// whether a question is expected, the result CheckVersion must return, and the stamp it must
// leave.
struct UpgradeCase {
    const char* version;
    bool withProjectNumber;
    bool asked;
    bool converted;
    const char* finalVersion;
};

// Joins the Schema fixture with a parameter, so each case gets its own temporary file.
class Upgrade : public Schema, public ::testing::WithParamInterface<UpgradeCase> {};

TEST_P(Upgrade, WalksTheChainFromTheFoundVersion) {
    const UpgradeCase& c = GetParam();
    CreateOldSchema(QString::fromUtf8(c.version), c.withProjectNumber);
    // Queues the Yes that the expected question takes.
    if (c.asked)
        prompts.answers.push_back(Prompts::Answer::Yes);
    // CheckVersion returns true when it converted the file.
    EXPECT_EQ(SchemaScripts::CheckVersion(*db, *cmd, prompts), c.converted);
    EXPECT_EQ(prompts.questions.size(), c.asked ? 1 : 0);
    if (c.asked) {
        EXPECT_EQ(prompts.questions[0], kUpgradeQuestion);
    }
    EXPECT_TRUE(prompts.messages.isEmpty()) << prompts.messages.join("\n").toStdString();
    EXPECT_EQ(Text("select info from SysInfo where info_id = 1"), QString::fromUtf8(c.finalVersion));
    // The row checks below apply only to cases that end at 2.200.
    if (QString::fromUtf8(c.finalVersion) != "2.200")
        return;
    // Old rows got the new columns with their neutral values.
    DbQuery h(db.get(), {"select * from headers"});
    h.Open();
    ASSERT_EQ(h.RecordCount(), 3);
    for (; !h.Eof(); h.Next()) {
        EXPECT_EQ(h.FieldByName("project_number").toString(), "0");
        for (const char* col : {"RDM", "Rlaenge", "WRefill", "PKritIST", "PKritSOLL"}) {
            EXPECT_FALSE(h.FieldByName(col).isNull()) << col;
            EXPECT_EQ(h.FieldByName(col).toDouble(), 0.0) << col;
        }
    }
    // All four test kinds that the upgrade script inserts are present.
    EXPECT_EQ(Count("PrufParams where param_id in (30, 31, 32, 40)"), 4);
    // The test kind 48 that new job databases have is added after the script.
    EXPECT_EQ(Count("PrufParams where param_id = 48 and m_param_id = '8' and g_param_id = '6' and "
                    "prufung = 'Veszteség mérés földgáz 4' and leitung = 'Gázvezeték'"),
              1);
    // Of the old rows, 16 has its leitung emptied and 21 its prufung replaced by the current text,
    // while 17 keeps its old leitung: the upgrade rewrites only some existing rows.
    EXPECT_EQ(Text("select leitung from PrufParams where param_id = 16"), "");
    EXPECT_EQ(Text("select leitung from PrufParams where param_id = 17"), QString::fromUtf8("régi vezeték"));
    EXPECT_EQ(Text("select prufung from PrufParams where param_id = 21"),
              QString::fromUtf8("Hosszú idejo vizsgálat túlnyomás"));
}

// 2.000 without project_number and 2.100 with it both end at 2.200 after one question.
INSTANTIATE_TEST_SUITE_P(Cases, Upgrade,
                         ::testing::Values(UpgradeCase{"2.000", false, true, true, "2.200"},
                                           UpgradeCase{"2.100", true, true, true, "2.200"}));

// A complete file is not converted even though its stamp '2.25' differs from '2.200': nothing is
// asked or reported, and the stamp stays as it was.
TEST_F(Schema, CompleteDatabaseOfTheCurrentVersionIsNotAsked) {
    SchemaScripts::CreateSchema(*cmd, prompts);
    db->Execute("update SysInfo set info = '2.25' where info_id = 1");
    EXPECT_FALSE(SchemaScripts::CheckVersion(*db, *cmd, prompts));
    EXPECT_TRUE(prompts.questions.isEmpty());
    EXPECT_TRUE(prompts.messages.isEmpty());
    EXPECT_EQ(Text("select info from SysInfo"), "2.25");
}

// A version that is missing, empty or unknown is neither converted nor declared current: the
// message names the cause and nothing is changed.
struct RefusedVersionCase {
    const char* name;
    const char* setup;
    const char* message;
};

// Parameterised like Upgrade; each case damages the version row of a 2.100 file.
class RefusedVersion : public Schema, public ::testing::WithParamInterface<RefusedVersionCase> {};

// The headers column list is taken beforehand, so a column added by a partial conversion would
// show; no new test kind may appear either.
TEST_P(RefusedVersion, IsNamedAndChangesNothing) {
    CreateOldSchema("2.100", true);
    db->Execute(QString::fromUtf8(GetParam().setup));
    const QString before = Text("select group_concat(name, ',') from pragma_table_info('headers')");
    // CheckVersion must throw EAbort carrying the same text it shows once through prompts, and
    // must ask nothing.
    try {
        SchemaScripts::CheckVersion(*db, *cmd, prompts);
        ADD_FAILURE() << "no failure";
    } catch (const EAbort& e) {
        EXPECT_EQ(e.message(), QString::fromUtf8(GetParam().message));
    }
    EXPECT_TRUE(prompts.questions.isEmpty());
    EXPECT_EQ(prompts.messages, QStringList{QString::fromUtf8(GetParam().message)});
    EXPECT_EQ(Text("select group_concat(name, ',') from pragma_table_info('headers')"), before);
    EXPECT_EQ(Count("PrufParams where param_id in (30, 31, 32, 40, 48)"), 0);
}

// A missing row and NULL share one message, empty and blank-only share another, and anything else
// is quoted; in the Garbage case char(1) appears as ? in the quoted text. Test names come from the
// case names.
INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedVersion,
    ::testing::Values(
        RefusedVersionCase{"NoRow", "delete from SysInfo", "HIBA! Az adatbank verziószáma hiányzik (SysInfo)."},
        RefusedVersionCase{"Null", "update SysInfo set info = NULL",
                           "HIBA! Az adatbank verziószáma hiányzik (SysInfo)."},
        RefusedVersionCase{"Empty", "update SysInfo set info = ''", "HIBA! Az adatbank verziószáma üres (SysInfo)."},
        RefusedVersionCase{"Blanks", "update SysInfo set info = '   '",
                           "HIBA! Az adatbank verziószáma üres (SysInfo)."},
        RefusedVersionCase{"Garbage", "update SysInfo set info = 'x' || char(1) || 'Ü'",
                           "HIBA! Ismeretlen adatbank-verzió (SysInfo): \"x?Ü\"."},
        RefusedVersionCase{"Later", "update SysInfo set info = '3.000'",
                           "HIBA! Ismeretlen adatbank-verzió (SysInfo): \"3.000\"."}),
    [](const auto& info) { return std::string(info.param.name); });

// A file stamped with a version whose columns or rows are missing (an upgrade that was saved
// half done) is repaired after the question, without messages for what is there already.
struct RepairCase {
    const char* name;
    const char* version;
    bool withProjectNumber;
    std::vector<const char*> finished; // statements of the broken upgrade that did their work
};

// Each case builds a file, then runs the statements in finished to stand for a partly applied
// upgrade.
class Repair : public Schema, public ::testing::WithParamInterface<RepairCase> {};

TEST_P(Repair, CompletesTheDatabaseAfterTheQuestion) {
    const RepairCase& c = GetParam();
    // "new" means a current file from CreateSchema with one series, so the repair must also fill
    // existing rows there.
    if (QString::fromUtf8(c.version) == "new") {
        SchemaScripts::CreateSchema(*cmd, prompts);
        db->Execute("insert into headers (head_date, param_id) values (1, 1)");
    } else {
        CreateOldSchema(QString::fromUtf8(c.version), c.withProjectNumber);
    }
    for (const char* statement : c.finished)
        db->Execute(QString::fromUtf8(statement));
    // MissingContent against "2.2" lists what the file lacks. It must be non-empty here, so the
    // case really tests a repair, and empty afterwards.
    ASSERT_FALSE(SchemaScripts::MissingContent(*db, "2.2").isEmpty());
    prompts.answers.push_back(Prompts::Answer::Yes);
    EXPECT_TRUE(SchemaScripts::CheckVersion(*db, *cmd, prompts));
    // Exactly one question and no messages: the upgrade skips what is already present instead of
    // reporting it as failed.
    EXPECT_EQ(prompts.questions, QStringList{kUpgradeQuestion});
    EXPECT_TRUE(prompts.messages.isEmpty()) << prompts.messages.join("\n").toStdString();
    EXPECT_EQ(SchemaScripts::MissingContent(*db, "2.2"), QStringList());
    EXPECT_EQ(Text("select info from SysInfo"), "2.200");
    // Every series, old or added, ends with project_number '0' and PKritSOLL 0.
    EXPECT_EQ(Count("headers where project_number = '0' and PKritSOLL = 0"), Count("headers"));
    // Now it is current: no question on the next open.
    EXPECT_FALSE(SchemaScripts::CheckVersion(*db, *cmd, prompts));
    EXPECT_EQ(prompts.questions.size(), 1);
}

// StampedWithoutAnyNewContent carries the 2.200 stamp over the old layout. OneColumnMissing has
// kinds 30 and 31 and four columns, but lacks PKritSOLL and kinds 32, 40 and 48.
// UpgradedBeforeTestKind48 lacks kind 48 and has RDM set to NULL in its series.
INSTANTIATE_TEST_SUITE_P(
    Cases, Repair,
    ::testing::Values(RepairCase{"StampedWithoutAnyNewContent", "2.200", true, {}},
                      RepairCase{"StampedWithoutProjectNumber", "2.100", false, {}},
                      RepairCase{"OneColumnMissing",
                                 "2.200",
                                 true,
                                 {"insert into PrufParams (param_id, m_param_id, g_param_id, prufung, leitung) values "
                                  "(30, 'C', '1', 'Lefolyóvezeték betoncso száraz', 'Levego / DIN EN 1610')",
                                  "insert into PrufParams (param_id, m_param_id, g_param_id, prufung, leitung) values "
                                  "(31, 'C', '2', 'Lefolyóvezeték betoncso nedves', 'Levego / DIN EN 1610')",
                                  "alter table headers add RDM Single default '0'",
                                  "alter table headers add Rlaenge Single",
                                  "alter table headers add WRefill Single default '0'",
                                  "alter table headers add PKritIST Single default '0'"}},
                      RepairCase{"UpgradedBeforeTestKind48",
                                 "new",
                                 true,
                                 {"delete from PrufParams where param_id = 48", "update headers set RDM = NULL"}}),
    [](const auto& info) { return std::string(info.param.name); });

// Statements of an upgrade that fail for another reason than an existing test kind; the
// engine refuses them through its authorizer, as it would on a full disk or an I/O error.
struct InjectedFailureCase {
    const char* name;
    int action;          // SQLITE_ALTER_TABLE, SQLITE_INSERT or SQLITE_UPDATE
    const char* table;   // the table the refused statement writes
    const char* column;  // for an update: its column (null: any)
    int occurrence;      // the how-manieth such statement is refused
    const char* missing; // what the final message names; null: the result is complete
};

// Adds an SQLite authorizer that refuses one chosen statement of the upgrade.
class InjectedFailure : public Schema, public ::testing::WithParamInterface<InjectedFailureCase> {
protected:
    // State handed to the authorizer as its user data: the case, and how many matching requests
    // have been seen.
    struct Refusal {
        const InjectedFailureCase* c;
        int seen = 0;
    };
    // SQLite calls this for each action while it compiles a statement. ALTER TABLE passes the
    // table in the fourth argument, while INSERT and UPDATE pass it in the third, and UPDATE
    // passes the column in the fourth. Only requests that match action, table and, when set,
    // column are counted, ignoring case. The occurrence-th match gets SQLITE_DENY, which makes
    // that statement fail; every other request is allowed.
    static int Authorize(void* data, int action, const char* a, const char* b, const char*, const char*) {
        auto* r = static_cast<Refusal*>(data);
        if (action != r->c->action)
            return SQLITE_OK;
        const char* table = action == SQLITE_ALTER_TABLE ? b : a;
        if (!table || QString::fromUtf8(table).compare(QString::fromUtf8(r->c->table), Qt::CaseInsensitive) != 0)
            return SQLITE_OK;
        if (r->c->column &&
            (!b || QString::fromUtf8(b).compare(QString::fromUtf8(r->c->column), Qt::CaseInsensitive) != 0))
            return SQLITE_OK;
        return ++r->seen == r->c->occurrence ? SQLITE_DENY : SQLITE_OK;
    }
};

// With no missing item, the upgrade completes despite the refusal and reports only that statement.
// Otherwise CheckVersion must throw EAbort after that statement's message, with a final message
// that starts with the fixed conversion-failure text and names what is missing.
TEST_P(InjectedFailure, SavesOnlyACompleteDatabase) {
    const InjectedFailureCase& c = GetParam();
    CreateOldSchema("2.100", true);
    Refusal refusal{&c};
    // The engine keeps the address of refusal, a local of this test, so the authorizer is removed
    // again at the end of the test.
    sqlite3_set_authorizer(db->Handle(), &InjectedFailure::Authorize, &refusal);
    prompts.answers.push_back(Prompts::Answer::Yes);
    if (!c.missing) {
        EXPECT_TRUE(SchemaScripts::CheckVersion(*db, *cmd, prompts));
        ASSERT_EQ(prompts.messages.size(), 1); // the failed statement, reported as the design says
        EXPECT_TRUE(prompts.messages[0].startsWith(kCreateError));
    } else {
        try {
            SchemaScripts::CheckVersion(*db, *cmd, prompts);
            ADD_FAILURE() << "converted";
        } catch (const EAbort& e) {
            ASSERT_FALSE(prompts.messages.isEmpty());
            EXPECT_TRUE(prompts.messages[0].startsWith(kCreateError)) << prompts.messages[0].toStdString();
            // The last message shown is the exception text itself.
            EXPECT_EQ(prompts.messages.last(), e.message());
            EXPECT_TRUE(e.message().startsWith("HIBA! Az adatok átalakítása nem sikerült, a fájl változatlan maradt. "
                                               "Hiányzik: "))
                << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.missing))) << e.message().toStdString();
        }
    }
    sqlite3_set_authorizer(db->Handle(), nullptr, nullptr);
    // seen reaching occurrence shows that the refused statement was really reached, rather than
    // the upgrade failing somewhere else.
    EXPECT_EQ(refusal.seen >= c.occurrence, true);
}

// The expected names show the order of the upgrade from 2.100. The third headers alter adds
// WRefill, and the fourth and fifth PrufParams inserts are kinds 40 and 48, after 30, 31 and 32.
// VersionStamp refuses the update of SysInfo.info, so the stamp itself is what is missing.
INSTANTIATE_TEST_SUITE_P(
    Cases, InjectedFailure,
    ::testing::Values(InjectedFailureCase{"ThirdColumn", SQLITE_ALTER_TABLE, "headers", nullptr, 3, "headers.WRefill"},
                      InjectedFailureCase{"FourthTestKind", SQLITE_INSERT, "PrufParams", nullptr, 4, "PrufParams 40"},
                      InjectedFailureCase{"TestKind48", SQLITE_INSERT, "PrufParams", nullptr, 5, "PrufParams 48"},
                      InjectedFailureCase{"VersionStamp", SQLITE_UPDATE, "SysInfo", "info", 1, "SysInfo \"2.200\""},
                      // A column filled by its default already: the failing update leaves the result complete.
                      InjectedFailureCase{"FillingAColumn", SQLITE_UPDATE, "headers", "RDM", 1, nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

// A kind 30 inserted beforehand makes the upgrade's insert of 30 fail. It is reported once, the
// existing row keeps its text 'x', and the remaining kinds and the stamp are still written.
TEST_F(Schema, UpgradeMeetingAnExistingRowReportsItAndGoesOn) {
    CreateOldSchema("2.100", true);
    db->Execute("insert into PrufParams (param_id, m_param_id, g_param_id, prufung) values (30, 'X', '9', 'x')");
    prompts.answers.push_back(Prompts::Answer::Yes);
    EXPECT_TRUE(SchemaScripts::CheckVersion(*db, *cmd, prompts));
    ASSERT_EQ(prompts.messages.size(), 1);
    EXPECT_TRUE(prompts.messages[0].startsWith(kCreateError + "insert into PrufParams (param_id, m_param_id, "
                                                              "g_param_id, prufung, leitung) values (30, 'C', '1',"))
        << prompts.messages[0].toStdString();
    EXPECT_EQ(Text("select prufung from PrufParams where param_id = 30"), "x");
    EXPECT_EQ(Count("PrufParams where param_id in (31, 32, 40)"), 3);
    EXPECT_EQ(Text("select info from SysInfo"), "2.200");
}

// A No answer throws EAbort and leaves the old stamp. A file without the SysInfo table makes
// CheckVersion throw EDbError instead, whereas a missing row gives EAbort.
TEST_F(Schema, DeclinedUpgradeAbortsAndChangesNothing) {
    CreateOldSchema("2.000", false);
    prompts.answers.push_back(Prompts::Answer::No);
    EXPECT_THROW(SchemaScripts::CheckVersion(*db, *cmd, prompts), EAbort);
    EXPECT_EQ(Text("select info from SysInfo"), "2.000");
    // A database without the version table is no job database.
    db->Execute("drop table SysInfo");
    EXPECT_THROW(SchemaScripts::CheckVersion(*db, *cmd, prompts), EDbError);
}
} // namespace
