// The header grid's logic: order lines from sort markers, the click rules, the written sort
// orders, the cell texts of the grid model, deleting series with their samples, and the listing
// that tamvik-cli list and the overview share.
#include "SeriesDb.h"

#include "browser/HeaderGrid.h"
#include "browser/SeriesTree.h"
#include "jobdb/JobDatabase.h"
#include "support/ChildProcess.h"

#include <QProcess>

#include <gtest/gtest.h>

#include <algorithm>

namespace {
// Maps a field name to its grid column through HeaderColumnIndex, so the cases below can name
// columns by field instead of by position.
int Col(const char* field) { return HeaderColumnIndex(QLatin1String(field)); }

// Each case pairs a list of sort markers (column, descending flag) with the clause OrderText must
// build: markers are written in list order, DESC is added only where the flag is true, and only
// the first four markers are written.
TEST(SortOrderTest, OrderTextOfMarkers) {
    struct Case {
        TSortMarkers markers;
        const char* text;
    };
    // Worked case four: five markers give "head_date, name DESC, street, PLZ" because ORT, in
    // fifth place, is dropped even though it is descending.
    const Case cases[] = {
        {InitialSortMarkers(), "order by head_date, name, street, PLZ"},
        {{{Col("head_date"), true}}, "order by head_date DESC"},
        {{{Col("name"), false}, {Col("project_number"), true}}, "order by name, project_number DESC"},
        // A fifth position does not take part.
        {{{Col("head_date"), false},
          {Col("name"), true},
          {Col("street"), false},
          {Col("PLZ"), false},
          {Col("ORT"), true}},
         "order by head_date, name DESC, street, PLZ"},
        // No marker at all keeps the initial order instead of an empty clause.
        {{}, "order by head_date, name, street, PLZ"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(OrderText(c.markers), c.text);
}

// ClickSortMarker takes the markers before a title click, the clicked column and whether Control
// was held, and returns the new markers. In the cases, a plain click makes the column the only
// marker, turning it if it was already sorted. A Control click appends a new column ascending,
// turns an ascending marker descending and removes a descending one.
TEST(SortOrderTest, ClicksOnTitles) {
    const int date = Col("head_date"), name = Col("name"), project = Col("project_number");
    struct Case {
        TSortMarkers before;
        int column;
        bool control;
        TSortMarkers after;
    };
    const TSortMarkers initial = InitialSortMarkers();
    // The four initial markers plus project_number as a fifth, used as the expected result of a
    // Control click and in the closing OrderText check.
    TSortMarkers withProject = initial;
    withProject.push_back({project, false});
    // The fourth case: head_date was ascending among four markers, so a plain click leaves it
    // alone and descending.
    const Case cases[] = {
        {initial, project, false, {{project, false}}},           // a new single sort column
        {{{project, false}}, project, false, {{project, true}}}, // a click again turns it
        {{{project, true}}, project, false, {{project, false}}},
        {initial, date, false, {{date, true}}}, // sorted before among others: turned, alone
        {initial, project, true, withProject},  // control adds a position
        {{{date, false}, {name, false}}, name, true, {{date, false}, {name, true}}},
        {{{date, false}, {name, true}}, name, true, {{date, false}}},
        {{{date, true}}, date, true, {}},
        // "Eredmény", "Mérés jellege" and "Vezeték/Vizsgálat jellege" do not sort.
        {initial, Col("result"), false, initial},
        {initial, Col("MASTP"), true, initial},
        {initial, Col("GASTP"), false, initial},
    };
    // The case index is streamed so that a failing case can be told apart in the output.
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(ClickSortMarker(cases[i].before, cases[i].column, cases[i].control), cases[i].after) << i;
    // A control-click adding a sixth marker leaves the order text alone.
    EXPECT_EQ(OrderText(withProject), OrderText(initial));
}

// ParseSortOrder reads a comma-separated written order. The good cases show that an empty string
// gives the initial markers, field names match without regard to case ("plz" gives PLZ), ASC and
// DESC may be in any case, and spaces around items are ignored. Each bad one throws EAppError: a
// column that does not sort, a repeated field, an unknown field, an unknown direction word, a word
// after the direction, and a trailing empty item.
TEST(SortOrderTest, WrittenOrders) {
    EXPECT_EQ(ParseSortOrder(""), InitialSortMarkers());
    EXPECT_EQ(ParseSortOrder("head_date,name DESC"), (TSortMarkers{{Col("head_date"), false}, {Col("name"), true}}));
    EXPECT_EQ(ParseSortOrder(" plz asc , ORT desc"), (TSortMarkers{{Col("PLZ"), false}, {Col("ORT"), true}}));
    for (const char* bad : {"result", "MASTP", "name,name", "comment", "name DOWN", "name DESC x", "head_date,"})
        EXPECT_THROW(ParseSortOrder(bad), EAppError) << bad;
}

// ResultPicture turns a result id into a picture index: 1 gives 0, 0 gives 1, 2 gives 2, and any
// other number or a null QVariant gives -1.
TEST(ResultPictureTest, ResultsAndTheirPictures) {
    EXPECT_EQ(ResultPicture(1), 0);
    EXPECT_EQ(ResultPicture(0), 1);
    EXPECT_EQ(ResultPicture(2), 2);
    EXPECT_EQ(ResultPicture(3), -1);
    EXPECT_EQ(ResultPicture(-1), -1);
    EXPECT_EQ(ResultPicture(QVariant()), -1);
}

// The queries are built without a connection; SetUp attaches all three to the test database and
// opens results and PrufParams, which the grid model reads for its texts, while headers is left
// for each test to open.
class HeaderGridModelTest : public ::testing::Test {
protected:
    SeriesDb db;
    DbQuery results{nullptr, {"select * from results"}};
    DbQuery prufParams{nullptr, {"select * from PrufParams"}};
    // Built from HeaderQueryLines(), so a test can replace a single line, such as the order line,
    // before opening it.
    DbQuery headers{nullptr, HeaderQueryLines()};

    void SetUp() override {
        for (DbQuery* q : {&results, &prufParams, &headers})
            q->SetConnection(db.connection.get());
        results.Open();
        prufParams.Open();
    }
};

TEST_F(HeaderGridModelTest, CellsShowTheGridTexts) {
    const QString anna = db.AddCustomer(1, "Anna", "Fő utca 1", "1011", "Budapest");
    const qint64 ok = db.AddSeries(anna, At(2009, 3, 5, 14, 5), "P-1", 1, 2);
    const qint64 odd = db.AddSeries(anna, At(2009, 3, 6, 9, 30), "P-2", 0, 17);
    const qint64 zero = db.AddSeries(anna, At(2009, 3, 7), "P-3", 2, 8);
    // P-3's date becomes zero so that its date cell can be checked for emptiness.
    db.connection->Execute("update headers set head_date = 0 where header_id = :h", {{"h", zero}});
    // A result with id 7 is added and given to P-2; results is reopened so the model sees it. P-2
    // then shows the text "Más", but since 7 is not 0, 1 or 2 it gets no picture.
    db.connection->Execute("insert into results (result_id, result) values (7, 'Más')");
    db.connection->Execute("update headers set result_id = 7 where header_id = :h", {{"h", odd}});
    results.Open();
    headers.SetLine(HeaderQueryOrderLine, "order by project_number");
    THeaderGridModel model(headers, results, prufParams);
    // Reopen is handed the function that reopens the query, so the model can reset itself around
    // it.
    model.Reopen([&] { headers.Open(); });
    ASSERT_EQ(model.rowCount(), 3);
    QStringList titles;
    for (int c = 0; c < model.columnCount(); ++c)
        titles << model.headerData(c, Qt::Horizontal).toString();
    EXPECT_EQ(titles, QStringList({"Projekt szám", "Eredmény", "Dátum", "Név", "Utca", "Irányítószám", "Helység",
                                   "Mérés jellege", "Vezeték/Vizsgálat jellege"}));
    auto row = [&](int r) {
        QStringList texts;
        for (int c = 0; c < model.columnCount(); ++c)
            texts << model.Text(r, c);
        return texts;
    };
    EXPECT_EQ(row(0), QStringList({"P-1", "OK", "05.03.2009 - 14:05", "Anna", "Fő utca 1", "1011", "Budapest",
                                   "Fovizsgálat földgáz", "Gázvezeték"}));
    EXPECT_EQ(row(1)[1], "Más");
    EXPECT_EQ(row(1)[7], "Vákuum vizsgálat");
    EXPECT_EQ(row(2)[2], QString()); // a zero date shows an empty cell
    const int result = Col("result");
    // The picture role follows ResultPicture of each row's result id: P-1 has 1 and gives 0, P-2
    // has 7 and gives -1, P-3 has 2 and gives 2. On a column other than result it gives -1.
    EXPECT_EQ(model.data(model.index(0, result), THeaderGridModel::ResultPictureRole).toInt(), 0);
    EXPECT_EQ(model.data(model.index(1, result), THeaderGridModel::ResultPictureRole).toInt(), -1);
    EXPECT_EQ(model.data(model.index(2, result), THeaderGridModel::ResultPictureRole).toInt(), 2);
    EXPECT_EQ(model.data(model.index(0, Col("name")), THeaderGridModel::ResultPictureRole).toInt(), -1);
    EXPECT_EQ(model.data(model.index(1, 0), Qt::ToolTipRole).toString(), "P-2");
    // HeaderId reads a row's header id; RowOfHeaderId finds the row of an id and gives -1 for an
    // id that is not listed.
    EXPECT_EQ(model.HeaderId(0).toLongLong(), ok);
    EXPECT_EQ(model.RowOfHeaderId(odd), 1);
    EXPECT_EQ(model.RowOfHeaderId(12345), -1);
    EXPECT_FALSE(model.flags(model.index(0, 0)) & Qt::ItemIsEditable);
}

// The model must be reset even when the reopen function throws. The exception still reaches the
// caller, modelReset fires exactly once, and the model then reports no rows instead of the one it
// listed before.
TEST_F(HeaderGridModelTest, ReopenResetsEvenWhenTheQueryFails) {
    db.AddSeries(kUnknownId, At(2009, 3, 5), "1");
    THeaderGridModel model(headers, results, prufParams);
    model.Reopen([&] { headers.Open(); });
    EXPECT_EQ(model.rowCount(), 1);
    // An unknown column in the order line makes headers.Open fail.
    headers.SetLine(HeaderQueryOrderLine, "order by nonsense_column");
    int resets = 0;
    QObject::connect(&model, &QAbstractItemModel::modelReset, [&] { ++resets; });
    EXPECT_THROW(model.Reopen([&] { headers.Open(); }), EAppError);
    EXPECT_EQ(resets, 1);
    EXPECT_EQ(model.rowCount(), 0);
}

// DeleteHeaders takes the command object, the header ids as strings and a callback that gets each
// id's position. Deleting a and c reports positions 0 and 1, leaves only b, and drops the data
// count to 2, so the samples of the deleted series go with them.
TEST_F(HeaderGridModelTest, DeletingSeriesTakesTheirSamplesAndStopsAtAFailure) {
    const qint64 a = db.AddSeries(kUnknownId, At(2009, 3, 5), "1");
    const qint64 b = db.AddSeries(kUnknownId, At(2009, 3, 6), "2");
    const qint64 c = db.AddSeries(kUnknownId, At(2009, 3, 7), "3");
    QList<int> progress;
    DeleteHeaders(*db.command, {QString::number(a), QString::number(c)}, [&](int i) { progress << i; });
    EXPECT_EQ(progress, (QList<int>{0, 1}));
    EXPECT_EQ(db.Count("headers"), 1);
    EXPECT_EQ(db.Count("data"), 2);
    EXPECT_EQ(db.connection->SelectValue("select header_id from headers").toLongLong(), b);

    // A failing delete propagates; what was deleted before it stays deleted.
    db.connection->Execute("create trigger refuse before delete on headers when old.project_number = '2' "
                           "begin select raise(abort, 'refused'); end");
    const qint64 d = db.AddSeries(kUnknownId, At(2009, 3, 8), "4");
    progress.clear();
    // d is deleted first and reports position 0; the delete of b then raises. The header count
    // falls back to 1, only b, so d stays deleted.
    EXPECT_THROW(DeleteHeaders(*db.command, {QString::number(d), QString::number(b)}, [&](int i) { progress << i; }),
                 EAppError);
    EXPECT_EQ(progress, QList<int>{0});
    EXPECT_EQ(db.Count("headers"), 1);
}

// OpenListedHeaders opens headers for a tree node path, an optional written sort order and an
// optional grouping order, the way the list command and the overview choose their rows.
TEST_F(HeaderGridModelTest, ListedHeadersFollowNodeAndOrder) {
    const QString anna = db.AddCustomer(1, "Anna");
    const QString bela = db.AddCustomer(2, "Béla");
    const qint64 a1 = db.AddSeries(anna, At(2011, 5, 2, 8), "A");
    const qint64 a2 = db.AddSeries(anna, At(2011, 5, 2, 9), "A");
    const qint64 b1 = db.AddSeries(bela, At(2011, 5, 1), "B");
    auto ids = [&] {
        QList<qint64> list;
        for (int r = 0; r < headers.RecordCount(); ++r)
            list << headers.Value(r, 0).toLongLong();
        return list;
    };
    OpenListedHeaders(*db.connection, headers, QString());
    // With no node and no sort order all series are listed in the initial order: b1 on 1 May
    // before a1 and a2 on 2 May at 8:00 and 9:00.
    EXPECT_EQ(ids(), (QList<qint64>{b1, a1, a2}));
    // The node path keeps Anna's two series of project A; head_date DESC puts the later one first,
    // and the written order is stored as the query's order line.
    OpenListedHeaders(*db.connection, headers, "Összes/Anna/02.05.2011/A", "head_date DESC");
    EXPECT_EQ(ids(), (QList<qint64>{a2, a1}));
    EXPECT_EQ(headers.Lines()[HeaderQueryOrderLine], "order by head_date DESC");
    // With the grouping order date,name,project the second level of the path is a day, so
    // "Összes/01.05.2011" lists only b1.
    OpenListedHeaders(*db.connection, headers, "Összes/01.05.2011", {}, "date,name,project");
    EXPECT_EQ(ids(), QList<qint64>{b1});
    // An unknown node and a column that does not sort both throw.
    EXPECT_THROW(OpenListedHeaders(*db.connection, headers, "Összes/Nobody"), EAppError);
    EXPECT_THROW(OpenListedHeaders(*db.connection, headers, {}, "result"), EAppError);
}

// The grid sorts names, streets and places as Hungarian, in both directions.
TEST_F(HeaderGridModelTest, NamesSortAsHungarian) {
    // In Hungarian order an accented vowel comes after its plain one (Abel before Ábel, Oszkár
    // before Ödön) and "Cs" sorts after every other C word, so Cukor comes before Csaba.
    const QStringList names = {"Ábel", "Zoltán", "Csaba", "Ödön", "Abel", "Cukor", "Oszkár", "Bea"};
    int n = 0;
    for (const QString& name : names)
        db.AddSeries(db.AddCustomer(++n, name, "Utca " + name, {}, name), At(2011, 5, 2, 8), "A");
    auto listed = [&](const char* column) {
        QStringList list;
        for (int r = 0; r < headers.RecordCount(); ++r)
            list << headers.Value(r, headers.FieldIndex(QLatin1String(column))).toString();
        return list;
    };
    const QStringList sorted = {"Abel", "Ábel", "Bea", "Cukor", "Csaba", "Oszkár", "Ödön", "Zoltán"};
    OpenListedHeaders(*db.connection, headers, QString(), "name");
    EXPECT_EQ(listed("name"), sorted);
    // Descending order must be the exact reverse of the ascending one.
    OpenListedHeaders(*db.connection, headers, QString(), "ORT DESC");
    QStringList descending = sorted;
    std::reverse(descending.begin(), descending.end());
    EXPECT_EQ(listed("ORT"), descending);
    OpenListedHeaders(*db.connection, headers, QString(), "street");
    EXPECT_EQ(listed("name"), sorted);
}

// tamvik-cli tree and list on a job database file.
TEST_F(HeaderGridModelTest, CliTreeAndList) {
    // The CLI reads the file itself, so the test database is closed before it is run.
    const QString anna = db.AddCustomer(1, "Anna", "Fő utca 1", "1011", "Budapest");
    db.AddSeries(anna, At(2011, 5, 2, 8, 15), "A", 1, 2);
    db.AddSeries(kUnknownId, At(2011, 5, 1, 9), "B", 0, 17);
    db.Close();
    // Runs the CLI as a child process, waits up to 30 seconds, stores its exit code in status and
    // returns its standard output decoded as UTF-8.
    auto run = [&](const QStringList& args, int& status) {
        TChildProcess p;
        p.start(TAMVIK_CLI_PATH, args);
        EXPECT_TRUE(p.waitForFinished(30000));
        status = p.exitCode();
        return QString::fromUtf8(p.readAllStandardOutput());
    };
    int status = -1;
    // The tree is printed with two spaces of indent per level: "Összes", then customer, day and
    // project, with "Új adatok" last. The series without a customer is under "Ismeretlen".
    EXPECT_EQ(run({"tree", db.path}, status),
              "Összes\n  Anna\n    02.05.2011\n      A\n  Ismeretlen\n    01.05.2011\n      B\nÚj adatok\n");
    EXPECT_EQ(status, 0);
    // --order project,name,date regroups the levels as project, customer, day.
    EXPECT_EQ(run({"tree", db.path, "--order", "project,name,date"}, status),
              "Összes\n  B\n    Ismeretlen\n      01.05.2011\n  A\n    Anna\n      02.05.2011\nÚj adatok\n");
    // list prints a tab-separated title line and then one line per listed series; "Összes/Anna"
    // keeps only series A.
    EXPECT_EQ(run({"list", db.path, "--node", "Összes/Anna", "--sort", "name DESC"}, status),
              "Projekt szám\tEredmény\tDátum\tNév\tUtca\tIrányítószám\tHelység\tMérés jellege\t"
              "Vezeték/Vizsgálat jellege\n"
              "A\tOK\t02.05.2011 - 08:15\tAnna\tFő utca 1\t1011\tBudapest\tFovizsgálat földgáz\tGázvezeték\n");
    EXPECT_EQ(status, 0);
    const QString all = run({"list", db.path}, status);
    // A title line plus one line for each of the two series.
    EXPECT_EQ(all.count('\n'), 3);
    // The second line is series B, whose result 0 is shown as "ROSSZ" and which has no customer.
    EXPECT_TRUE(all.section('\n', 1, 1).startsWith("B\tROSSZ\t01.05.2011 - 09:00\tIsmeretlen"));
    // An unknown node ends with exit code 1 and a missing file argument with 2.
    run({"list", db.path, "--node", "Összes/Senki"}, status);
    EXPECT_EQ(status, 1);
    run({"tree"}, status);
    EXPECT_EQ(status, 2);
}
} // namespace
