/*
 * Tests the job database layer over SQLite. SqlDialect::Translate rewrites statements in the older
 * engine's dialect (@@identity, + between values, its column types and identity keys, ORDER BY
 * terms) into SQLite. DbConnection, DbQuery, DbCommand and DbTransaction then run such statements
 * against a fresh database file for each fixture test. The tests start with the rewriting alone
 * and move on to the engine's own functions (tv_plus, datevalue), key handling and parameters. The
 * Hungarian text collation is compared with QCollator on fixed and random texts. Errors,
 * transactions, copying, cursors and binding by name come last.
 */
#include "jobdb/DbConnection.h"
#include "jobdb/DbQuery.h"
#include "jobdb/SqlDialect.h"

#include <QCollator>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include "support/QtPrinters.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <thread>

namespace {
// One SQL text in the old dialect, paired with its exact translation.
struct TranslateCase {
    const char* sql;
    const char* expected;
};

class DialectTranslate : public ::testing::TestWithParam<TranslateCase> {};

TEST_P(DialectTranslate, RewritesOnlyWhatSqliteLacks) {
    // The whole text must match, spacing included, so the rewriting may not touch any character
    // beyond what it replaces.
    EXPECT_EQ(SqlDialect::Translate(QString::fromUtf8(GetParam().sql)).toStdString(), GetParam().expected);
}

// Each + between operands becomes a nested tv_plus call, left to right, and "a-b" is wrapped as
// "(a - b)". Unary signs, text inside quotes and broken statements stay unchanged. Old column
// types map to INTEGER, REAL or TEXT COLLATE NOCASE. An identity column named in a primary key
// constraint becomes INTEGER PRIMARY KEY AUTOINCREMENT, and the separate constraint goes away. An
// ORDER BY term without its own collate gets COLLATE hungarian, placed before ASC or DESC.
INSTANTIATE_TEST_SUITE_P(
    Cases, DialectTranslate,
    ::testing::Values(
        TranslateCase{"select @@identity", "select last_insert_rowid()"},
        TranslateCase{"select name+street+plz from users where user_id=:user_id",
                      "select tv_plus(tv_plus(name, street), plz) from users where user_id=:user_id"},
        TranslateCase{"select a*2+b from t", "select tv_plus(a*2, b) from t"},
        TranslateCase{"select a-b+c, d from t", "select tv_plus((a - b), c), d from t"},
        TranslateCase{"select f(a + b, c) from t", "select f(tv_plus(a, b), c) from t"},
        TranslateCase{"select (a)+users.name as x from t", "select tv_plus((a), users.name) as x from t"},
        TranslateCase{"select x from t where y = +5 and z = -1", "select x from t where y = +5 and z = -1"},
        TranslateCase{"select 'a+b', \"c+d\" from t", "select 'a+b', \"c+d\" from t"},
        TranslateCase{"select a+(b from t", "select a+(b from t"}, // unbalanced: the engine reports it
        TranslateCase{"select 'open string", "select 'open string"},
        TranslateCase{"update headers set RDM=0 where RDM is null;", "update headers set RDM=0 where RDM is null;"},
        TranslateCase{
            "create table t ( id long identity(1,1), g GUID default '{0}', c char(16) default '0', "
            "s Single default 0, d datetime, tm TIME, n short, constraint t_pk primary key (id) );",
            "create table t ( id INTEGER CONSTRAINT t_pk PRIMARY KEY AUTOINCREMENT, g TEXT COLLATE NOCASE "
            "default '{0}', c TEXT COLLATE NOCASE default '0', s REAL default 0, d REAL, tm REAL, n INTEGER );"},
        TranslateCase{"create table t (x long, id long identity(1,1), primary key (id))",
                      "create table t (x INTEGER, id INTEGER PRIMARY KEY AUTOINCREMENT)"},
        TranslateCase{"create table t (id long identity(1,1), y short)",
                      "create table t (id INTEGER PRIMARY KEY AUTOINCREMENT, y INTEGER)"},
        TranslateCase{"alter table headers add RDM Single default '0';",
                      "alter table headers add RDM REAL default '0';"},
        TranslateCase{"insert into t (time, long) values (1, 2)", "insert into t (time, long) values (1, 2)"},
        TranslateCase{"select * from t\norder by head_date, name DESC, street collate nocase, PLZ asc nulls last",
                      "select * from t\norder by head_date COLLATE hungarian, name COLLATE hungarian DESC, "
                      "street collate nocase, PLZ COLLATE hungarian asc nulls last"},
        TranslateCase{"select x from (select a from t order by f(a, b)) order by 1 limit 3",
                      "select x from (select a from t order by f(a, b) COLLATE hungarian) order by 1 COLLATE "
                      "hungarian limit 3"},
        TranslateCase{"select name+street from t order by name+street",
                      "select tv_plus(name, street) from t order by tv_plus(name, street) COLLATE hungarian"}));

// Each test gets a new database file. p has a plain key; c has an identity key and a foreign key
// to p that cascades deletes.
class Engine : public ::testing::Test {
protected:
    void SetUp() override {
        path = dir.filePath("engine.tvd");
        // The file is created first and then opened; creating it a second time throws, as
        // ConnectionRefusesWhatIsNoDatabase shows.
        DbConnection::CreateDatabase(path);
        db = std::make_unique<DbConnection>(path);
        db->Execute("create table p (id long, name varchar, constraint p_pk primary key (id))");
        db->Execute("create table c (id long identity(1,1), p_id long, txt varchar, v single, d datetime, "
                    "constraint c_pk primary key (id), "
                    "constraint c_fk foreign key (p_id) references p (id) on delete cascade)");
    }
    QTemporaryDir dir;
    QString path;
    std::unique_ptr<DbConnection> db;
};

TEST_F(Engine, PlusConcatenatesTextsAddsNumbersAndPropagatesNull) {
    struct Case {
        const char* expr;
        QVariant expected;
    };
    // + joins texts, adds numbers and gives NULL if either side is NULL. A numeric text counts as
    // a number ('1'+2 gives 3), while 'x'+1 throws.
    const Case cases[] = {
        {"'ab'+'cd'+'ef'", QVariant(QStringLiteral("abcdef"))},
        {"'ab'+NULL", QVariant()},
        {"NULL+'ab'", QVariant()},
        {"1+2", QVariant(qint64(3))},
        {"'1'+2", QVariant(qint64(3))},
        {"1.5+1", QVariant(2.5)},
        {"2*3+1", QVariant(qint64(7))},
    };
    for (const Case& c : cases) {
        const QVariant v = db->SelectValue(QStringLiteral("select %1").arg(QLatin1String(c.expr)));
        EXPECT_EQ(v, c.expected) << c.expr;
        // Whether the result is NULL is checked on its own, next to the value comparison.
        EXPECT_EQ(v.isNull(), c.expected.isNull()) << c.expr;
    }
    EXPECT_THROW(db->SelectValue("select 'x'+1"), EDbError);
    // Columns: a NULL column makes the whole chain NULL.
    db->Execute("insert into p (id, name) values (1, 'Kovács')");
    db->Execute("insert into p (id) values (2)");
    // The query's lines are joined into one statement. FieldByName matches "FULL" and "full"
    // alike, and row 2 has a NULL name, so its whole sum is NULL.
    DbQuery q(db.get(), {"select id, name+' Bt.' as full from p", "order by id"});
    q.Open();
    EXPECT_EQ(q.FieldByName("FULL").toString(), QStringLiteral("Kovács Bt."));
    q.Next();
    EXPECT_TRUE(q.FieldByName("full").isNull());
}

TEST_F(Engine, IdentityDateValueParametersAndCaseInsensitiveNames) {
    db->Execute("insert into p (id, name) values (1, 'a')");
    const QDateTime when(QDate(2005, 3, 8), QTime(5, 14));
    // The parameters are bound by name without regard to case (":P_ID" gets "p_id"); the row with
    // i == 1 stores NULL as its text.
    for (int i = 0; i < 3; ++i)
        db->Execute("insert into c (p_id, txt, v, d) values (:P_ID, :txt, :v, :d)",
                    {{"p_id", 1},
                     {"txt", i == 1 ? QVariant() : QVariant(QStringLiteral("ő%1").arg(i))},
                     {"v", 1.25 * i},
                     {"d", when}});
    // The three inserts got keys 1 to 3, so @@identity and LastInsertId both give 3.
    EXPECT_EQ(db->SelectValue("select @@identity").toLongLong(), 3);
    EXPECT_EQ(db->LastInsertId(), 3);
    // datevalue drops the time of day (5:14): the same day matches both as the number 38419 and as
    // a QDate, and the value is exactly 38419.0.
    EXPECT_EQ(db->SelectValue("select count(*) from c where datevalue(d) = :day", {{"day", 38419}}).toInt(), 3);
    EXPECT_DOUBLE_EQ(db->SelectValue("select datevalue(d) from c").toDouble(), 38419.0);
    EXPECT_EQ(db->SelectValue("select count(*) from c where datevalue(d) = :day", {{"day", QDate(2005, 3, 8)}}).toInt(),
              3);
    EXPECT_TRUE(db->SelectValue("select txt from c where id = 2").isNull());
    EXPECT_EQ(db->SelectValue("select TXT from C where ID = 3").toString(), QStringLiteral("ő2"));
    // Texts compare without regard to case, as the old engine compared them.
    EXPECT_EQ(db->SelectValue("select count(*) from p where name = 'A'").toInt(), 1);
    // A parameter without value is refused, not taken as NULL.
    EXPECT_THROW(db->Execute("update c set v = :v where id = :id", {{"v", 1}}), EDbError);
}

// The counter never hands out a key again, also not after the newest row was deleted; a table
// made before (a key that reuses numbers) keeps working.
TEST_F(Engine, CounterKeysAreNeverReused) {
    db->Execute("insert into p (id, name) values (1, 'a')");
    for (int i = 0; i < 3; ++i)
        db->Execute("insert into c (p_id) values (1)");
    // Key 3 is deleted, yet the next row gets 4, and after every row is deleted the next one gets
    // 5.
    db->Execute("delete from c where id = 3");
    db->Execute("insert into c (p_id) values (1)");
    EXPECT_EQ(db->SelectValue("select @@identity").toLongLong(), 4);
    db->Execute("delete from c");
    db->Execute("insert into c (p_id) values (1)");
    EXPECT_EQ(db->SelectValue("select @@identity").toLongLong(), 5);
    // Statements and the key read-back work alike on a table of the earlier kind.
    ASSERT_EQ(sqlite3_exec(db->Handle(), "create table old (id INTEGER, v REAL, constraint old_pk primary key (id))",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    // The table was made through the raw handle, so it skipped Translate and its INTEGER key
    // reuses numbers. Rows still get keys 1 and 2, and @@identity reads back 2.
    db->Execute("insert into old (v) values (1)");
    db->Execute("insert into old (v) values (2)");
    EXPECT_EQ(db->SelectValue("select @@identity").toLongLong(), 2);
    EXPECT_EQ(db->SelectValue("select sum(v) from old where id in (1, 2)").toInt(), 3);
}

// Texts sort as Hungarian: accented vowels beside their base letters, Ö after O, Cs after C,
// without regard to case; equality still compares as before (only ASCII case is ignored), and
// numbers sort as numbers.
TEST_F(Engine, TextsSortAsHungarian) {
    const QStringList sorted = {"Abel", "Ábel",   "Bea",    "Cukor", "Cz",    "csaba", "Csizma", "Éva",
                                "Ezra", "Oszkár", "Ozsvár", "ödön",  "Ötvös", "Ugor",  "Ürge",   "Zoltán"};
    // Reversing and then rotating by 5 gives an insertion order that is neither ascending nor
    // descending, so the order by has to do the sorting.
    QStringList shuffled = sorted;
    std::reverse(shuffled.begin(), shuffled.end());
    std::rotate(shuffled.begin(), shuffled.begin() + 5, shuffled.end());
    int id = 0;
    for (const QString& name : shuffled)
        db->Execute("insert into p (id, name) values (:id, :name)", {{"id", ++id}, {"name", name}});
    auto names = [&](const QString& sql) {
        DbQuery q(db.get(), {sql});
        q.Open();
        QStringList list;
        for (; !q.Eof(); q.Next())
            list << q.Field(0).toString();
        return list;
    };
    EXPECT_EQ(names("select name from p order by name"), sorted);
    QStringList descending = sorted;
    std::reverse(descending.begin(), descending.end());
    EXPECT_EQ(names("select name from p order by name DESC"), descending);
    // Equality ignores ASCII case only: 'ABEL' and 'ezra' match, but 'ÖDÖN' does not match 'ödön'.
    // With no order by, the rows come back in insertion order.
    EXPECT_EQ(names("select name from p where name = 'ABEL' or name = 'ÖDÖN' or name = 'ezra'"),
              (QStringList{"Ezra", "Abel"}));
    // All 16 names stay distinct, so letters that sort side by side, like A and Á, do not compare
    // as equal.
    EXPECT_EQ(db->SelectValue("select count(distinct name) from p").toInt(), sorted.size());
    // id is an integer, so the rows come in numeric order (2, 9, 10) even after the cast to text.
    EXPECT_EQ(names("select cast(id as text) from p where id in (2, 10, 9) order by id"),
              (QStringList{"2", "9", "10"}));
}

// The collation's shortcut for plain ASCII texts agrees with the Hungarian collator: random
// texts of letters that form double letters, digits, blanks and punctuation sort as the
// collator sorts them with their ASCII letters lowered ("nY" is the letter ny as "ny" is),
// texts it finds equal by their bytes.
TEST_F(Engine, AsciiTextsSortAsTheCollatorSortsThem) {
    QCollator collator(QLocale(QLocale::Hungarian, QLocale::Hungary));
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // The last two characters are non-ASCII and are left out of two texts in three (bounded(size -
    // 2)), so most texts take the ASCII shortcut and every third one may not.
    const QString alphabet = QStringLiteral("acCdgGlnsStyYzZ09 -.,bÖő");
    // The fixed seed gives the same 600 texts, each 1 to 6 characters long, on every run.
    QRandomGenerator random(1848);
    QStringList texts;
    for (int i = 0; i < 600; ++i) {
        QString text;
        const int length = 1 + static_cast<int>(random.bounded(6));
        for (int k = 0; k < length; ++k)
            text += alphabet[static_cast<int>(random.bounded(alphabet.size() - (i % 3 == 0 ? 0 : 2)))];
        texts << text;
    }
    db->Execute("create table s (t varchar)");
    DbCommand insert(*db);
    insert.SetText("insert into s (t) values (:t)");
    for (const QString& t : texts) {
        insert.SetParam("t", t);
        insert.Execute();
    }
    // QByteArray::toLower lowers only ASCII bytes, so "Ö" and "ö" stay different here, just as in
    // the engine's equality.
    auto noCase = [](const QString& a, const QString& b) {
        const QByteArray ua = a.toUtf8().toLower(), ub = b.toUtf8().toLower();
        return ua == ub ? 0 : (ua < ub ? -1 : 1);
    };
    // Expected order: texts equal under noCase are not less than one another, so stable_sort keeps
    // their input order. Other pairs go by the collator on lowered texts, with collator ties
    // broken by bytes.
    std::stable_sort(texts.begin(), texts.end(), [&](const QString& a, const QString& b) {
        if (noCase(a, b) == 0)
            return false;
        const int c =
            collator.compare(QString::fromUtf8(a.toUtf8().toLower()), QString::fromUtf8(b.toUtf8().toLower()));
        return c != 0 ? c < 0 : noCase(a, b) < 0;
    });
    DbQuery q(db.get(), {"select t from s order by t"});
    q.Open();
    ASSERT_EQ(q.RecordCount(), texts.size());
    for (int r = 0; r < q.RecordCount(); ++r) {
        const QString got = q.Value(r, 0).toString();
        // Rows that are equal under noCase may come in either spelling, so each row is compared
        // with noCase rather than exactly.
        ASSERT_EQ(noCase(got, texts[r]), 0) << r << ": " << got.toStdString() << " / " << texts[r].toStdString();
    }
}

// The order the collation must give, by the Hungarian collator alone: texts NOCASE finds equal
// are equal, the collator compares the texts with their ASCII letters lowered ("nY" is the letter
// ny as "ny" is), and texts it finds equal come in the order of their bytes.
int NoCaseOrder(const QString& a, const QString& b) {
    // Example: "Ab" and "aB" give 0, and "a" before "b" gives -1.
    const QByteArray ua = a.toUtf8().toLower(), ub = b.toUtf8().toLower();
    return ua == ub ? 0 : (ua < ub ? -1 : 1);
}
// A strict ordering for stable_sort: equal texts return false both ways, and collator ties fall
// back to byte order so that no two unequal texts are left unordered.
bool CollatorOrder(const QCollator& collator, const QString& a, const QString& b) {
    if (NoCaseOrder(a, b) == 0)
        return false;
    const int c = collator.compare(QString::fromUtf8(a.toUtf8().toLower()), QString::fromUtf8(b.toUtf8().toLower()));
    return c != 0 ? c < 0 : NoCaseOrder(a, b) < 0;
}

// Sorts `texts` with the collation (through a table and "order by") and with the collator
// alone, and expects the same order.
void ExpectCollationSortsAsTheCollator(DbConnection& db, QStringList texts) {
    QCollator collator(QLocale(QLocale::Hungarian, QLocale::Hungary));
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // The table is dropped first, so the helper can run more than once on the same connection.
    db.Execute("drop table if exists s");
    db.Execute("create table s (t varchar)");
    DbCommand insert(db);
    insert.SetText("insert into s (t) values (:t)");
    for (const QString& t : texts) {
        insert.SetParam("t", t);
        insert.Execute();
    }
    std::stable_sort(texts.begin(), texts.end(),
                     [&](const QString& a, const QString& b) { return CollatorOrder(collator, a, b); });
    DbQuery q(&db, {"select t from s order by t"});
    q.Open();
    ASSERT_EQ(q.RecordCount(), texts.size());
    for (int r = 0; r < q.RecordCount(); ++r) {
        const QString got = q.Value(r, 0).toString();
        ASSERT_EQ(NoCaseOrder(got, texts[r]), 0) << r << ": " << got.toStdString() << " / " << texts[r].toStdString();
    }
}

// Names whose common beginnings hold accented letters, double letters, marks written after their
// letter, case differences, digits and nothing at all.
TEST_F(Engine, TrickyNamesSortAsTheCollatorSortsThem) {
    const QStringList names =
        QString::fromUtf8("Ügyfél 17 Kft.|Ügyfél 18 Kft.|Ügyfél 1 Kft.|ügyfél 2 kft.|Ügyfélcs|Ügyfélcz|Ügyfélc|"
                          "Ügyfeld|Ügyfélccs|Ügyféld|Őrs|Őrsz|Őrszem|Őrsy|Örs|ödön|Ödönke|Ödöny|Ödönz|Ödönzs|"
                          "Ödönzz|Ödönzzs|ÖDÖNZS|Ádám|ádám|Ádámné|Ádámcsa|Ádámdz|Ádámdzs|Ádámd|Ádámdza|"
                          "|1|10|9|0|Fő utca 2|Fő utca 10|Fő utcza|Fő utcs|Fő utcA|őrgy|őrg|őrh|őrly|őrl|őrm|"
                          "Kovács|Kovacs|Kovácsné|Kovácz|Kovácsy|Hunyadi|Hunyady|Hunnyadi|HUNYADI|Szőlő|Szölö|"
                          "Szőlőssy|Szőllősy|Tyúk|Tüzép|Tűz|Tűzy|Tűzz|Tűzzs|Éva|E\u0301va|E\u0301vb|Évb|"
                          "o\u0308rs|o\u0308rsz|Ödön9|Ödön10|Ödön a|Ödön-b|ÉvaNy|Évany|ÉvanY|Évanz|Évaly|Évalz")
            .split(QLatin1Char('|'));
    ExpectCollationSortsAsTheCollator(*db, names);
}

TEST_F(Engine, RejectedStatementCarriesTheEngineMessage) {
    try {
        db->Execute("insert into nope (a) values (1)");
        FAIL() << "no exception";
    } catch (const EDbError& e) {
        // The exception carries SQLite's own message together with the statement that failed.
        EXPECT_EQ(e.message(), QStringLiteral("no such table: nope"));
        EXPECT_EQ(e.statement(), QStringLiteral("insert into nope (a) values (1)"));
    }
    // Foreign keys are enforced; deleting a parent deletes its children.
    EXPECT_THROW(db->Execute("insert into c (p_id) values (9)"), EDbError);
    db->Execute("insert into p (id, name) values (1, 'a')");
    db->Execute("insert into c (p_id) values (1)");
    // Deleting the parent also removes its child row through the cascading foreign key.
    db->Execute("delete from p where id = 1");
    EXPECT_EQ(db->SelectValue("select count(*) from c").toInt(), 0);
    // Execute takes a single statement; text holding two is refused.
    EXPECT_THROW(db->Execute("select 1; select 2"), EDbError);
}

TEST_F(Engine, TransactionRollsBackUnlessCommittedAndCopyWaitsForIt) {
    {
        // Leaving this scope without Commit rolls the insert back, as the count of 0 below shows.
        DbTransaction t(*db);
        db->Execute("insert into p (id, name) values (1, 'a')");
        EXPECT_TRUE(db->InTransaction());
        // A copy of the file now would not hold a consistent database.
        QFile out(dir.filePath("copy.tvd"));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        // CopyFileTo refuses while a transaction is open.
        EXPECT_THROW(db->CopyFileTo(out.handle()), EDbError);
    }
    EXPECT_FALSE(db->InTransaction());
    EXPECT_EQ(db->SelectValue("select count(*) from p").toInt(), 0);
    {
        DbTransaction t(*db);
        db->Execute("insert into p (id, name) values (2, 'b')");
        t.Commit();
    }
    EXPECT_EQ(db->SelectValue("select count(*) from p").toInt(), 1);
    QFile out(dir.filePath("copy.tvd"));
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    // After the commit the copy works, and opening it as its own connection shows the committed
    // row.
    db->CopyFileTo(out.handle());
    out.close();
    DbConnection copy(dir.filePath("copy.tvd"));
    EXPECT_EQ(copy.SelectValue("select name from p").toString(), QStringLiteral("b"));
}

TEST_F(Engine, QueryLinesParametersRequeryAndCursor) {
    // The middle line starts empty and is filled by SetLine(1); "MIN" binds to ":min" regardless
    // of case.
    DbQuery q(db.get(), {"select id, name from p", "", "order by id"});
    q.SetLine(1, "where id >= :min");
    q.SetParam("MIN", 2);
    q.Open();
    // An empty result is at Eof at once, and reading a field there throws.
    EXPECT_EQ(q.RecordCount(), 0);
    EXPECT_TRUE(q.Eof());
    EXPECT_THROW(q.FieldByName("id"), EDbError);
    for (int i = 1; i <= 3; ++i)
        db->Execute("insert into p (id, name) values (:id, :n)", {{"id", i}, {"n", QString::number(i)}});
    // Requery runs again with the same parameter, so it now finds ids 2 and 3.
    q.Requery();
    ASSERT_EQ(q.RecordCount(), 2);
    EXPECT_EQ(q.FieldByName("Name").toString(), "2");
    q.Next();
    EXPECT_EQ(q.FieldByName("id").toInt(), 3);
    q.Next();
    EXPECT_TRUE(q.Eof());
    q.Last();
    // Value reads by row number regardless of the cursor, so row 0 gives 2 even after Last().
    EXPECT_EQ(q.Value(0, q.FieldIndex("ID")).toInt(), 2);
    EXPECT_EQ(q.FieldIndex("nothing"), -1);
    // Every kind of value comes back as it was stored.
    DbQuery kinds(db.get(), {"select x'00ff41' as b, 2.5 as r, null as n, 'ő' as t, '' as e, 7 as i"});
    kinds.Open();
    EXPECT_EQ(kinds.FieldByName("b"), QVariant(QByteArray("\x00\xff\x41", 3)));
    EXPECT_EQ(kinds.FieldByName("r"), QVariant(2.5));
    EXPECT_TRUE(kinds.FieldByName("n").isNull());
    EXPECT_EQ(kinds.FieldByName("t"), QVariant(QStringLiteral("ő")));
    EXPECT_EQ(kinds.FieldByName("e"), QVariant(QString()));
    EXPECT_FALSE(kinds.FieldByName("e").isNull());
    EXPECT_EQ(kinds.FieldByName("i"), QVariant(qint64(7)));
    EXPECT_THROW(q.FieldByName("nothing"), EDbError);
    // A cell read without a QVariant gives what the QVariant gives.
    DbQuery typed(db.get(), {"select x'00ff41', x'c591', 2.5, 1e20, -0.1, null, 'ő', '', ' 12,5 ', '3.75', 7, "
                             "-9007199254740993"});
    typed.Open();
    for (int c = 0; c < typed.FieldCount(); ++c) {
        SCOPED_TRACE(c);
        const QVariant v = typed.Value(0, c);
        EXPECT_EQ(typed.IsNull(0, c), v.isNull());
        EXPECT_EQ(typed.Text(0, c), v.toString());
        EXPECT_EQ(typed.Text(0, c).isNull(), v.toString().isNull());
        EXPECT_EQ(typed.Number(0, c), v.toDouble());
    }
}

TEST_F(Engine, ConnectionRefusesWhatIsNoDatabase) {
    QFile junk(dir.filePath("junk.tvd"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    // 4096 'x' bytes do not form a SQLite database. A missing file is refused instead of being
    // created, and the existing path cannot be created again.
    junk.write(QByteArray(4096, 'x'));
    junk.close();
    EXPECT_THROW(DbConnection(dir.filePath("junk.tvd")), EDbError);
    EXPECT_THROW(DbConnection(dir.filePath("missing.tvd")), EDbError);
    EXPECT_THROW(DbConnection::CreateDatabase(path), EDbError);
}

TEST_F(Engine, CommandReusesItsStatementAcrossThreads) {
    db->Execute("insert into p (id, name) values (1, 'a')");
    DbCommand cmd(*db);
    cmd.SetText("insert into c (p_id, v) values (:p, :v)");
    // The receive thread stores through the window's connection while the window waits.
    std::thread worker([&] {
        DbTransaction t(*db);
        for (int i = 0; i < 100; ++i) {
            cmd.SetParam("p", 1);
            cmd.SetParam("v", i);
            cmd.Execute();
        }
        t.Commit();
    });
    worker.join();
    EXPECT_EQ(db->SelectValue("select count(*) from c").toInt(), 100);
    EXPECT_EQ(db->SelectValue("select sum(v) from c").toInt(), 4950);
}

TEST_F(Engine, CommandBindsEachValueToItsNameWhateverBecomesOfItsValues) {
    db->Execute("create table t (a integer, b integer)");
    DbCommand cmd(*db);
    cmd.SetText("insert into t (a, b) values (:a, :b)");
    cmd.SetParam("a", 1);
    cmd.SetParam("b", 2);
    cmd.Execute();
    // The values are bound by name, not by position, so the other order still gives the row 3,4.
    cmd.Params() = DbParams{{"b", 4}, {"a", 3}}; // the same names in the other order
    cmd.Execute();
    cmd.Params().Clear();
    cmd.SetParam("B", 6);
    cmd.SetParam("A", 5);
    cmd.Execute();
    // Only a changes; b keeps 6 from before, so the row is 7,6.
    cmd.SetParam("a", 7); // a new value under a known name
    cmd.Execute();
    // The unused name c is ignored.
    cmd.Params() = DbParams{{"a", 9}, {"c", 0}, {"b", 10}}; // a name the statement does not use
    cmd.Execute();
    cmd.Params().Clear();
    cmd.SetParam("a", 8);
    // After Clear only a has a value, so Execute throws and no row is added; the table holds 1,2 /
    // 3,4 / 5,6 / 7,6 / 9,10.
    EXPECT_THROW(cmd.Execute(), EDbError); // :b has no value
    DbQuery rows(db.get(), {"select a, b from t order by rowid"});
    rows.Open();
    QStringList pairs;
    for (rows.First(); !rows.Eof(); rows.Next())
        pairs << rows.Field(0).toString() + "," + rows.Field(1).toString();
    EXPECT_EQ(pairs, (QStringList{"1,2", "3,4", "5,6", "7,6", "9,10"}));
}
} // namespace
