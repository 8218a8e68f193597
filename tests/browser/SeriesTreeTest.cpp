// The series tree without widgets: node building, siblings' order, the target rules, the node
// filters applied to the header query, regrouping and node paths.
#include "SeriesDb.h"

#include "browser/HeaderGrid.h"
#include "browser/SeriesTree.h"
#include "jobdb/JobDatabase.h"

#include <gtest/gtest.h>

namespace {
// Each test gets a fresh database, tree and header query. db is declared first, so its connection
// exists before SetUp and is destroyed after the queries that use it.
class SeriesTreeTest : public ::testing::Test {
protected:
    SeriesDb db;
    TSeriesTree tree;
    // Built without a connection; SetUp attaches one.
    DbQuery headers{nullptr, HeaderQueryLines()};

    void SetUp() override {
        // Rebuild reads through TreeQuery, so it needs the connection before any test calls it.
        tree.TreeQuery.SetConnection(db.connection.get());
        headers.SetConnection(db.connection.get());
        // ApplyFilter returns false and changes nothing on a closed query, so the query is opened
        // here.
        headers.Open();
    }

    // The tree as lines "  text" indented by level.
    QStringList Lines() const {
        QStringList lines;
        // A lambda cannot name itself, so the recursion goes through a std::function it captures
        // by reference.
        std::function<void(const std::vector<std::unique_ptr<TSeriesNode>>&, int)> walk =
            [&](const std::vector<std::unique_ptr<TSeriesNode>>& nodes, int level) {
                for (const auto& n : nodes) {
                    // Two spaces per level: a project node at level 3 gets six spaces.
                    lines << QString(level * 2, QLatin1Char(' ')) + n->Text;
                    walk(n->Children, level + 1);
                }
            };
        walk(tree.TopLevel(), 0);
        return lines;
    }

    // header_ids the header query lists after selecting the node at `path`.
    QList<qint64> Listed(const QString& path) {
        const TSeriesNode* node = tree.FindNode(path);
        // EXPECT rather than ASSERT, because ASSERT macros only work in functions returning void.
        EXPECT_NE(node, nullptr) << path.toStdString();
        if (!node)
            return {};
        EXPECT_TRUE(ApplyFilter(node, headers));
        QList<qint64> ids;
        // Ids come in the header query's row order, which is by head_date, then name, street, PLZ.
        for (int r = 0; r < headers.RecordCount(); ++r)
            ids << headers.Value(r, headers.FieldIndex("header_id")).toLongLong();
        return ids;
    }
};

// Siblings stand in descending Hungarian order of their keys: Z, Ö, O, B, Á, A.
TEST_F(SeriesTreeTest, ProjectNumbersOrderAsHungarian) {
    const QString anna = db.AddCustomer(1, "Anna");
    for (const char* project : {"Ö-1", "A-1", "Z-1", "O-2", "Á-1", "B-1", "Cz-1", "Cs-1"})
        db.AddSeries(anna, At(2011, 5, 2), QString::fromUtf8(project));
    tree.Rebuild(QString());
    // Descending, with "Cs" as a letter after "C": "Cs-1" stands above "Cz-1", and "Ö" above "O".
    EXPECT_EQ(Lines(), QStringList({"Összes", "  Anna", "    02.05.2011", "      Z-1", "      Ö-1", "      O-2",
                                    "      Cs-1", "      Cz-1", "      B-1", "      Á-1", "      A-1", "Új adatok"}));
}

TEST_F(SeriesTreeTest, EmptyDatabaseHasTheTwoTopLevelNodesWithAllFirstAndSelected) {
    const TSeriesNode* chosen = tree.Rebuild(QString());
    EXPECT_EQ(Lines(), QStringList({"Összes", "Új adatok"}));
    // With no series to target, Rebuild returns the all node.
    EXPECT_EQ(chosen, tree.AllNode());
    EXPECT_TRUE(chosen->Children.empty());
    EXPECT_EQ(tree.AllNode()->Picture, tpAll);
    EXPECT_EQ(tree.NewDataNode()->Picture, tpNewData);
    EXPECT_TRUE(Listed("Összes").isEmpty());
}

TEST_F(SeriesTreeTest, UnassignedSeriesIsUnderNewDataAndUnderTheUnknownCustomer) {
    const QString anna = db.AddCustomer(1, "Anna");
    const qint64 unassigned = db.AddSeries(kUnknownId, At(2009, 3, 5, 14, 5), "P1");
    const qint64 assigned = db.AddSeries(anna, At(2009, 3, 6), "P2");
    tree.Rebuild(QString());
    // The day node shows only the date: the 14:05 start becomes "05.03.2009".
    EXPECT_EQ(Lines(), QStringList({"Összes", "  Anna", "    06.03.2009", "      P2", "  Ismeretlen", "    05.03.2009",
                                    "      P1", "Új adatok"}));
    EXPECT_EQ(Listed("Új adatok"), QList<qint64>{unassigned});
    EXPECT_EQ(Listed("Összes/Ismeretlen/05.03.2009/P1"), QList<qint64>{unassigned});
    EXPECT_EQ(Listed("Összes/Anna"), QList<qint64>{assigned});
    // The all node lists the unassigned series as well as the assigned one.
    EXPECT_EQ(Listed("Összes").size(), 2);
}

TEST_F(SeriesTreeTest, CustomersOfOneNameFormTwoGroups) {
    const QString first = db.AddCustomer(1, "Kovács");
    const QString second = db.AddCustomer(2, "Kovács");
    const qint64 a = db.AddSeries(first, At(2010, 1, 1), "1");
    const qint64 b = db.AddSeries(second, At(2010, 1, 1), "1");
    tree.Rebuild(QString());
    const TSeriesNode* all = tree.AllNode();
    // "Ismeretlen" has no series and is no group.
    ASSERT_EQ(all->Children.size(), 2u);
    // Customers stand in descending order of their id, not of their name.
    EXPECT_EQ(all->Children[0]->Filter.ParamValue.toString(), second);
    // The second id, ending in 2, sorts above the first, ending in 1, so Children[0] is the second
    // customer.
    EXPECT_EQ(all->Children[1]->Filter.ParamValue.toString(), first);
    for (int i : {0, 1}) {
        EXPECT_EQ(all->Children[i]->Text, "Kovács");
        EXPECT_TRUE(ApplyFilter(all->Children[i].get(), headers));
        ASSERT_EQ(headers.RecordCount(), 1);
        // The first group belongs to the second customer, so it lists b.
        EXPECT_EQ(headers.Value(0, headers.FieldIndex("header_id")).toLongLong(), i == 0 ? b : a);
    }
}

TEST_F(SeriesTreeTest, SeriesOfOneCustomerDayAndProjectShareOneNodeAndSiblingsDescend) {
    const QString anna = db.AddCustomer(1, "Anna");
    const qint64 morning = db.AddSeries(anna, At(2011, 5, 2, 8, 0), "A-7");
    const qint64 evening = db.AddSeries(anna, At(2011, 5, 2, 18, 30), "A-7");
    db.AddSeries(anna, At(2011, 5, 2, 9, 0), "B-1");
    db.AddSeries(anna, At(2011, 4, 30, 9, 0), "A-7");
    db.AddSeries(anna, At(2012, 1, 3, 9, 0), "A-7");
    tree.Rebuild(QString());
    // The morning and evening "A-7" series share one node; the days run 2012, then May, then April
    // 2011; "B-1" stands above "A-7".
    EXPECT_EQ(Lines(), QStringList({"Összes", "  Anna", "    03.01.2012", "      A-7", "    02.05.2011", "      B-1",
                                    "      A-7", "    30.04.2011", "      A-7", "Új adatok"}));
    // Both series of the shared node, morning first by head_date.
    EXPECT_EQ(Listed("Összes/Anna/02.05.2011/A-7"), (QList<qint64>{morning, evening}));
    const TSeriesNode* day = tree.FindNode("Összes/Anna/02.05.2011");
    ASSERT_NE(day, nullptr);
    EXPECT_EQ(day->Picture, tpDay);
    EXPECT_EQ(day->Children[0]->Picture, tpProject);
    EXPECT_EQ(day->Parent->Picture, tpCustomer);
}

TEST_F(SeriesTreeTest, FilterLinesFollowThePathFromTheTopLevel) {
    const QString anna = db.AddCustomer(1, "Anna");
    db.AddSeries(anna, At(2011, 5, 2), "A-7");
    tree.Rebuild(QString());
    struct Case {
        const char* path;
        const char* line;
    };
    // Each deeper level adds one condition. The all node's line is a single space, so it adds no
    // condition.
    const Case cases[] = {
        {"Összes", " "},
        {"Új adatok", " and headers.user_id=:user_id"},
        {"Összes/Anna/02.05.2011/A-7",
         "  and headers.user_id=:user_id and datevalue(head_date)=:head_date and project_number=:project_number"},
    };
    for (const Case& c : cases) {
        const TSeriesNode* node = tree.FindNode(QString::fromUtf8(c.path));
        ASSERT_NE(node, nullptr) << c.path;
        EXPECT_EQ(FilterText(node), QString::fromUtf8(c.line)) << c.path;
        EXPECT_TRUE(ApplyFilter(node, headers));
        // ApplyFilter writes the node's filter text into the filter line and leaves the order line
        // as it was.
        EXPECT_EQ(headers.Lines()[HeaderQueryFilterLine], QString::fromUtf8(c.line));
        EXPECT_EQ(headers.Lines()[HeaderQueryOrderLine], "order by head_date, name, street, PLZ");
    }
    EXPECT_EQ(tree.NewDataNode()->Filter.ParamValue.toString(), kUnknownId);
}

TEST_F(SeriesTreeTest, SelectingWhileTheHeaderQueryIsClosedChangesNothing) {
    tree.Rebuild(QString());
    headers.Close();
    const QStringList before = headers.Lines();
    // On a closed query, ApplyFilter returns false and leaves both its state and its lines
    // unchanged.
    EXPECT_FALSE(ApplyFilter(tree.NewDataNode(), headers));
    EXPECT_FALSE(headers.Active());
    EXPECT_EQ(headers.Lines(), before);
}

TEST_F(SeriesTreeTest, TargetSelectsTheDeepestGroupOfTheSeries) {
    const QString anna = db.AddCustomer(1, "Anna");
    const QString bela = db.AddCustomer(2, "Béla");
    db.AddSeries(anna, At(2011, 5, 2), "A-7");
    const qint64 target = db.AddSeries(bela, At(2011, 5, 3, 7, 15), "X");
    db.AddSeries(bela, At(2011, 5, 3, 9, 0), "Y");
    struct Case {
        QString id;
        QString path;
    };
    // The id is a header_id as text. An empty id, an id that matches no series and a non-numeric
    // id all fall back to the all node.
    const Case cases[] = {
        {QString::number(target), "Összes/Béla/03.05.2011/X"},
        {QString(), "Összes"},
        {"99999", "Összes"},
        {"not a number", "Összes"},
    };
    for (const Case& c : cases) {
        const TSeriesNode* chosen = tree.Rebuild(c.id);
        EXPECT_EQ(TSeriesTree::NodePath(chosen), c.path) << c.id.toStdString();
        EXPECT_TRUE(chosen->Expanded);
        // Every ancestor of the chosen node, up to the top level, is expanded.
        for (const TSeriesNode* p = chosen; p; p = p->Parent)
            EXPECT_TRUE(p->Expanded);
        // Groups off the target's path stay collapsed.
        EXPECT_FALSE(tree.FindNode("Összes/Anna")->Expanded);
    }
    ApplyFilter(tree.Rebuild(QString::number(target)), headers);
    // The "X" node holds only the target series; "Y" of the same day is a sibling.
    EXPECT_EQ(headers.RecordCount(), 1);
}

TEST_F(SeriesTreeTest, DraggingTheDayBeforeTheCustomerMakesDaysTheFirstLevel) {
    const QString anna = db.AddCustomer(1, "Anna");
    const QString bela = db.AddCustomer(2, "Béla");
    db.AddSeries(anna, At(2011, 5, 2), "A-7");
    const qint64 current = db.AddSeries(bela, At(2011, 5, 2, 12), "X");
    db.AddSeries(bela, At(2011, 6, 1), "X");
    tree.SetOrder({tpDay, tpCustomer, tpProject});
    // SetOrder rewrites the select and group-by lines of the tree query in the new key order.
    EXPECT_EQ(tree.TreeQuery.Lines()[0],
              "select  datevalue(head_date) as head_date, users.user_id , project_number, users.name ");
    EXPECT_EQ(tree.TreeQuery.Lines()[4], "group by  datevalue(head_date), users.user_id , project_number, users.name ");
    const TSeriesNode* chosen = tree.Rebuild(QString::number(current));
    EXPECT_EQ(Lines(), QStringList({"Összes", "  01.06.2011", "    Béla", "      X", "  02.05.2011", "    Béla",
                                    "      X", "    Anna", "      A-7", "Új adatok"}));
    EXPECT_EQ(TSeriesTree::NodePath(chosen), "Összes/02.05.2011/Béla/X");
    EXPECT_EQ(tree.FindNode("Összes/02.05.2011")->Picture, tpDay);
    ApplyFilter(chosen, headers);
    ASSERT_EQ(headers.RecordCount(), 1);
    // Column 0 is read as the header_id here.
    EXPECT_EQ(headers.Value(0, 0).toLongLong(), current);
}

TEST_F(SeriesTreeTest, GroupOrdersAreReadFromTheirWords) {
    EXPECT_EQ(ParseGroupOrder("date,name,project"), (TGroupOrder{tpDay, tpCustomer, tpProject}));
    // Words are read regardless of case and surrounding spaces.
    EXPECT_EQ(ParseGroupOrder(" Project , date,NAME"), (TGroupOrder{tpProject, tpDay, tpCustomer}));
    // Refused: an empty text, two words, a repeated word, four words and the unknown word "day".
    for (const char* bad : {"", "name,date", "name,date,date", "name,date,project,name", "name,day,project"})
        EXPECT_THROW(ParseGroupOrder(bad), EAppError) << bad;
}

TEST_F(SeriesTreeTest, NodePathsFindNodesWhoseTextsHoldSlashes) {
    const QString slash = db.AddCustomer(1, "Kft/Bt");
    const QString plain = db.AddCustomer(2, "Kft");
    db.AddSeries(slash, At(2011, 5, 2), "1/2");
    db.AddSeries(plain, At(2011, 5, 2), "Bt");
    tree.Rebuild(QString());
    // The slashes inside "Kft/Bt" and "1/2" do not stop the path from resolving to the project
    // node.
    const TSeriesNode* a = tree.FindNode("Összes/Kft/Bt/02.05.2011/1/2");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->Text, "1/2");
    EXPECT_EQ(TSeriesTree::NodePath(a), "Összes/Kft/Bt/02.05.2011/1/2");
    EXPECT_EQ(tree.FindNode("Összes/Kft/Bt")->Text, "Kft/Bt");
    // "Összes/Kft" reaches the customer named "Kft", not the one named "Kft/Bt".
    EXPECT_EQ(tree.FindNode("Összes/Kft")->Filter.ParamValue.toString(), plain);
    EXPECT_EQ(tree.FindNode("Összes/Nobody"), nullptr);
    EXPECT_EQ(tree.FindNode("Új adatok"), tree.NewDataNode());
}

TEST_F(SeriesTreeTest, GroupsWithoutKeyValueStillListTheirSeries) {
    const QString anna = db.AddCustomer(1, "Anna");
    const qint64 id = db.AddSeries(anna, At(2011, 5, 2), "P");
    // Clears the project key after insertion, so the project group has a null key.
    db.connection->Execute("update headers set project_number = null where header_id = :h", {{"h", id}});
    const TSeriesNode* chosen = tree.Rebuild(QString::number(id));
    EXPECT_EQ(chosen->Text, QString());
    // A null key gives an "is null" condition instead of a bound parameter, so the series is still
    // listed.
    EXPECT_EQ(chosen->Filter.Condition, "and project_number is null");
    ApplyFilter(chosen, headers);
    EXPECT_EQ(headers.RecordCount(), 1);
}
} // namespace
