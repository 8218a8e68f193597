/*
 * Tests of the report builder that turn JSON layouts into prepared pages and check the items on
 * them. Each test loads a layout with TReportLayout::FromJson or Load, hands a TReportBuilder a
 * named data source and the fixture's variable store, and reads back the TPreparedReport.
 * RowsSource supplies numbered rows, ColumnLayout gives a multi-column page around them, and Stats
 * counts the cells, the closing rules and the column positions it finds. Other tests cover
 * highlighting, variables, notifications, pictures, error messages, and whether the program's own
 * layouts load and fit their pages.
 */
#include "ReportTestSupport.h"

#include "reports/ReportEngine/ReportBuilder.h"
#include "reports/ReportEngine/ReportDataSource.h"
#include "reports/ReportEngine/ReportError.h"
#include "reports/ReportEngine/ReportVariables.h"
#include "support/QtPrinters.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {
// Rows from a table: each row maps field names to values.
class RowsSource : public TReportDataSource {
public:
    // One hash per row, and the index of the current row; Eof holds once the index passes the last
    // row.
    std::vector<QHash<QString, TReportValue>> rows;
    size_t at = 0;
    void First() override { at = 0; }
    void Next() override { ++at; }
    bool Eof() const override { return at >= rows.size(); }
    // A name missing from the current row throws EReportError with that name, so a layout that
    // reads a wrong field fails with a message.
    TReportValue Field(const QString& name) override {
        if (!rows[at].contains(name))
            throw EReportError(QStringLiteral("Ismeretlen mező: \"%1\".").arg(name));
        return rows[at].value(name);
    }
};

// Each row has one field "n" counting from 1, so the layout's cells read "#1", "#2" and so on, and
// order or loss is easy to see.
RowsSource Numbered(int count) {
    RowsSource s;
    for (int i = 1; i <= count; ++i)
        s.rows.push_back({{"n", TReportValue::FromNumber(i)}});
    return s;
}

// A page of `columns` columns: page header 100 high, a column head, rows of 20 with a closing
// rule shown where the page runs out, a footer with the page numbers.
QByteArray ColumnLayout(int columns, bool withBreakRule = true) {
    // When present, the break rule is added to the data band: once less than 60 of free space
    // would be left, the line named "Close" is shown and the column ends. Without it, "Close" is
    // an ordinary line under every row.
    const QString breakRule =
        withBreakRule ? QStringLiteral(R"(, "columnBreak": {"freeSpace": 60, "show": "Close"})") : QString();
    // The page header shows "Fej [greeting] [twice]", which reads "Fej szia 2" because twice is
    // [base] * 2 with base 1. The footer needs the total page count, and doublePass provides it.
    return QStringLiteral(R"({
      "name": "Test", "title": "Teszt", "doublePass": true,
      "variables": {"greeting": "szia", "twice": {"expression": "[base] * 2"}, "base": 1},
      "pages": [{"orientation": "portrait", "margins": 18, "columns": %1, "columnWidth": 180, "bands": [
        {"kind": "pageHeader", "name": "Kopf", "height": 100, "objects": [
          {"type": "text", "rect": [0, 0, 300, 20], "text": "Fej [greeting] [twice]"}]},
        {"kind": "masterHeader", "name": "Spaltenkopf", "height": 20, "objects": [
          {"type": "text", "rect": [0, 0, 168, 20], "text": "Sor"}]},
        {"kind": "masterData", "name": "Daten", "height": 20, "dataSource": "Rows"%2, "objects": [
          {"type": "text", "name": "Cell", "rect": [0, 0, 168, 20], "text": "#[Rows.\"n\"]",
           "highlight": {"condition": "[[line#]-1] mod 2", "color": "#C0C0C0"}},
          {"type": "line", "name": "Close", "rect": [0, 20, 168, 0]}]},
        {"kind": "masterFooter", "name": "Fuss", "height": 4, "objects": [
          {"type": "line", "rect": [0, 0, 168, 0]}]},
        {"kind": "pageFooter", "name": "Footer", "height": 40, "objects": [
          {"type": "text", "rect": [0, 0, 300, 20], "text": "Oldal [Page#] / [TOTALPAGES]"}]}
      ]}]})")
        .arg(columns)
        .arg(breakRule)
        .toUtf8();
}

struct ColumnStats {
    QStringList cells;    // "#n" texts in order
    int closingRules = 0; // lines 168 wide in the data area, footer rule included
    std::vector<double> columnXs;
};

// Cell texts are collected in the order they appear, page by page. Lines exactly 168 wide are the
// data band's "Close" rule and the master footer's rule.
ColumnStats Stats(const TPreparedReport& r) {
    ColumnStats s;
    for (const auto& page : r.pages) {
        for (const auto& item : page.items) {
            if (item.kind == TPreparedItem::Text && item.text.startsWith('#')) {
                s.cells << item.text;
                // Column positions are kept by exact comparison, so every cell of one column must
                // share one x.
                if (std::find(s.columnXs.begin(), s.columnXs.end(), item.rect.x()) == s.columnXs.end())
                    s.columnXs.push_back(item.rect.x());
            }
            if (item.kind == TPreparedItem::Line && item.rect.width() == 168)
                ++s.closingRules;
        }
    }
    return s;
}

// All builders in a test share one store, so values set in it stay from build to build.
class ReportBuilderTest : public ::testing::Test {
protected:
    TReportVariables store;
};

TEST_F(ReportBuilderTest, RowsFlowThroughColumnsAndPagesWithoutLossOrRepeat) {
    // The same 500 rows are built on pages of 1, 3 and 4 columns.
    for (int columns : {1, 3, 4}) {
        TReportLayout layout = TReportLayout::FromJson(ColumnLayout(columns), "test");
        RowsSource rows = Numbered(500);
        TReportBuilder builder(layout, store);
        builder.SetDataSource("Rows", &rows);
        const TPreparedReport r = builder.Build();
        const ColumnStats s = Stats(r);
        ASSERT_EQ(s.cells.size(), 500) << columns;
        for (int i = 0; i < 500; ++i)
            ASSERT_EQ(s.cells[i], QStringLiteral("#%1").arg(i + 1)) << columns;
        // 500 rows fill 12 columns (see below), which is at least as many as any page holds, so
        // every column position appears.
        EXPECT_EQ(static_cast<int>(s.columnXs.size()), columns);
        // Content height 1086.5 - header 100 - footer 40 = 946.5; after the column head 926.5
        // for rows of 20: the rule closes a column once less than 60 would be left, after row 44.
        const int perColumn = 44;
        // (500 - 1) / 44 = 11 full columns hold 484 rows, and a twelfth column holds the last 16.
        const int fullColumns = (500 - 1) / perColumn;
        // 11 closing rules plus the footer's rule gives 12.
        EXPECT_EQ(s.closingRules, fullColumns + 1) << columns; // each full column and the footer
        // 11 full columns split into pages: 1 column per page gives 12 pages, 3 columns give 11 /
        // 3 + 1 = 4, and 4 columns give 11 / 4 + 1 = 3.
        const int pages = (fullColumns / columns) + 1;
        EXPECT_EQ(static_cast<int>(r.pages.size()), pages) << columns;
        // The page numbers know the total from the first pass.
        EXPECT_TRUE(PageTexts(r.pages.back()).contains(QStringLiteral("Oldal %1 / %1").arg(pages)));
        EXPECT_TRUE(PageTexts(r.pages.front()).contains(QStringLiteral("Oldal 1 / %1").arg(pages)));
        // Every page repeats the page header; every column its head.
        EXPECT_EQ(AllTexts(r).count(QStringLiteral("Fej szia 2")), pages);
        // Twelve columns are used, so the column head "Sor" appears 12 times.
        EXPECT_EQ(AllTexts(r).count(QStringLiteral("Sor")), fullColumns + 1);
    }
}

// With no break rule, rows are placed until the next one would not fit.
TEST_F(ReportBuilderTest, WithoutBreakRuleRowsFillTheColumnToTheBottom) {
    TReportLayout layout = TReportLayout::FromJson(ColumnLayout(1, false), "test");
    RowsSource rows = Numbered(100);
    TReportBuilder builder(layout, store);
    builder.SetDataSource("Rows", &rows);
    const TPreparedReport r = builder.Build();
    EXPECT_EQ(Stats(r).cells.size(), 100);
    // The 100 "Close" lines plus the master footer's 168-wide rule give 101.
    EXPECT_EQ(Stats(r).closingRules, 101); // without the break rule "Close" is a plain line of every row
    EXPECT_EQ(PageTexts(r.pages[0]).filter(QRegularExpression("^#")).size(), 46); // 926.5 / 20
    for (const auto& item : r.pages[0].items)
        if (item.text.startsWith('#')) {
            // The page height minus the bottom margin of 18 and the footer of 40 is the lowest a
            // row may reach, with 0.01 of slack.
            EXPECT_LE(item.rect.bottom(), 1122.52 - 18 - 40 + 0.01) << item.text.toStdString();
        }
}

TEST_F(ReportBuilderTest, HighlightMarksEverySecondLine) {
    TReportLayout layout = TReportLayout::FromJson(ColumnLayout(1), "test");
    RowsSource rows = Numbered(7);
    TReportBuilder builder(layout, store);
    builder.SetDataSource("Rows", &rows);
    const TPreparedReport r = builder.Build();
    QStringList silver;
    const auto& items = r.pages[0].items;
    // i + 1 < size keeps the read of the following item in range, since the text comes right after
    // its fill.
    for (size_t i = 0; i + 1 < items.size(); ++i)
        if (items[i].kind == TPreparedItem::Fill && items[i].color == QColor(192, 192, 192))
            silver << items[i + 1].text;
    EXPECT_EQ(silver, QStringList({"#2", "#4", "#6"}));
}

// The layout's defaults apply until the store holds a value of the same name.
TEST_F(ReportBuilderTest, StoreValuesWinOverLayoutDefinitionsAndStay) {
    TReportLayout layout = TReportLayout::FromJson(ColumnLayout(1), "test");
    RowsSource rows = Numbered(1);
    auto build = [&] {
        TReportBuilder builder(layout, store);
        builder.SetDataSource("Rows", &rows);
        return PageTexts(builder.Build().pages[0]).front();
    };
    EXPECT_EQ(build(), "Fej szia 2");
    store.SetText("GREETING", "helló"); // names ignore case
    // 21 * 2 = 42: the layout's expression for twice reads base from the store.
    store.SetNumber("base", 21);        // an expression of the layout reads the store
    EXPECT_EQ(build(), "Fej helló 42");
    EXPECT_EQ(build(), "Fej helló 42"); // values stay until set again
    // Storing a text under "twice" replaces the layout's expression itself.
    store.SetText("twice", "kétszer");
    EXPECT_EQ(build(), "Fej helló kétszer");
}

// 120 rows at 44 per column and 2 columns per page put 88 rows on page 1. The page footer
// therefore starts before the master footer, which comes only at the data's end; so "Footer" is
// listed before "Fuss".
TEST_F(ReportBuilderTest, NotificationsCarryBandNamesAndPageCounts) {
    TReportLayout layout = TReportLayout::FromJson(ColumnLayout(2), "test");
    RowsSource rows = Numbered(120);
    TReportBuilder builder(layout, store);
    builder.SetDataSource("Rows", &rows);
    QStringList bands;
    std::vector<int> pages;
    // Only the first start of each band is kept, so the list gives the order in which bands first
    // appear.
    builder.OnBandStart = [&](const QString& name) {
        if (!bands.contains(name))
            bands << name;
    };
    builder.OnPageCompleted = [&](int n) { pages.push_back(n); };
    const TPreparedReport r = builder.Build();
    EXPECT_EQ(bands, QStringList({"Kopf", "Spaltenkopf", "Daten", "Footer", "Fuss"}));
    ASSERT_EQ(pages.size(), r.pages.size()); // the counting pass does not notify
    for (size_t i = 0; i < pages.size(); ++i)
        EXPECT_EQ(pages[i], static_cast<int>(i + 1));
}

TEST_F(ReportBuilderTest, PictureSuppliedAtBandStartIsDrawn) {
    // An overlay band placed 10 below the top holds a framed picture object that has no picture in
    // the layout.
    TReportLayout layout = TReportLayout::FromJson(R"({"name": "P", "pages": [{"bands": [
        {"kind": "overlay", "name": "Uberlagerung1", "top": 10, "height": 120, "objects": [
          {"type": "picture", "name": "Chart", "rect": [0, 0, 200, 100], "frame": "LTRB"}]}]}]})",
                                                   "p");
    TReportBuilder builder(layout, store);
    auto picture = std::make_shared<QPicture>();
    // The picture is attached while the band starts, so the builder must read the object's picture
    // only after OnBandStart has run.
    builder.OnBandStart = [&](const QString& band) {
        if (band == "Uberlagerung1")
            layout.FindObject("Chart")->picture = picture;
    };
    const TPreparedReport r = builder.Build();
    ASSERT_EQ(r.pages.size(), 1u);
    const auto& items = r.pages[0].items;
    ASSERT_EQ(items.size(), 2u); // the picture and its frame
    EXPECT_EQ(items[0].picture, picture);
    // The picture's rect (0, 0) ends up at (18, 28): 18 added on each axis plus the band's top of
    // 10.
    EXPECT_EQ(items[0].rect, QRectF(18, 28, 200, 100));
    EXPECT_EQ(items[1].kind, TPreparedItem::Frame);
}

TEST_F(ReportBuilderTest, FaultsNameLayoutBandAndObject) {
    // At loading: a bad expression, an unknown property, a misplaced object.
    const struct {
        const char* json;
        const char* part;
    } loadFaults[] = {
        {R"({"name": "L1", "pages": [{"bands": [{"kind": "pageHeader", "name": "B1", "height": 20, "objects": [
            {"type": "text", "name": "O1", "rect": [0, 0, 10, 10], "text": "[FormatFloat('0.0',]"}]}]}]})",
         "\"L1\" jelentés, \"B1\" sáv, \"O1\" objektum"},
        {R"({"name": "L2", "pages": [{"bands": [{"kind": "pageHeader", "name": "B2", "height": 20, "objects": [
            {"type": "text", "name": "O2", "rect": [0, 0, 10, 10], "txt": "x"}]}]}]})",
         "ismeretlen tulajdonság \"txt\""},
        {R"({"name": "L3", "pages": [{"bands": [{"kind": "pageHeader", "name": "B3", "height": 20, "objects": [
            {"type": "text", "name": "O3", "rect": [0, 15, 10, 10], "text": "x"}]}]}]})",
         "kilóg"},
        {R"({"name": "L4", "pages": [{"bands": [{"kind": "sideBand", "name": "B4", "height": 20}]}]})", "sideBand"},
        {R"({"name": "L5", "pages": []})", "nincs oldala"},
        {R"({"name": "L6", "pages": [)", "\"L6\""},
    };
    // Every layout is passed the name "L6", and for the truncated JSON the check asks only that
    // "L6" appear in the message.
    for (const auto& f : loadFaults) {
        try {
            TReportLayout::FromJson(f.json, "L6");
            // Reached only if loading did not throw.
            ADD_FAILURE() << f.part;
        } catch (const EReportError& e) {
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(f.part))) << e.message().toStdString();
        }
    }
    // At building: an unknown variable, a data source the program did not set.
    TReportLayout layout = TReportLayout::FromJson(
        R"({"name": "L7", "pages": [{"bands": [{"kind": "reportTitle", "name": "B7", "height": 20, "objects": [
            {"type": "text", "name": "O7", "rect": [0, 0, 10, 10], "text": "[nowhere]"}]}]}]})",
        "l7");
    try {
        // [nowhere] is no variable, field or store value, so the build throws. Its message names
        // the layout, band and object, and the missing name.
        TReportBuilder(layout, store).Build();
        ADD_FAILURE();
    } catch (const EReportError& e) {
        EXPECT_TRUE(e.message().contains("\"L7\" jelentés, \"B7\" sáv, \"O7\" objektum")) << e.message().toStdString();
        EXPECT_TRUE(e.message().contains("nowhere"));
    }
    TReportLayout noSource = TReportLayout::FromJson(ColumnLayout(1), "test");
    // ColumnLayout reads the data source "Rows", and this builder was never given one.
    EXPECT_THROW(TReportBuilder(noSource, store).Build(), EReportError);
}

TEST_F(ReportBuilderTest, EveryLayoutOfTheProgramLoads) {
    for (const char* f :
         {"standard", "tightness", "lossquantity", "usability", "singlevalue", "drainair", "drainwater", "overview"}) {
        // The program's layouts are read from the Qt resource path :/reports/.
        EXPECT_NO_THROW(TReportLayout::Load(QStringLiteral(":/reports/%1.json").arg(f))) << f;
    }
}
} // namespace

namespace {
// The program's layouts: no two texts of a band overlap, and every object lies within the
// printable width of its page (within its column on multi-column pages).
TEST(ProgramLayouts, TextsDoNotOverlapAndStayOnThePage) {
    for (const char* f :
         {"standard", "tightness", "lossquantity", "usability", "singlevalue", "drainair", "drainwater", "overview"}) {
        const TReportLayout layout = TReportLayout::Load(QStringLiteral(":/reports/%1.json").arg(f));
        for (const auto& page : layout.pages) {
            const double printable = page.PaperWidth() - page.marginLeft - page.marginRight;
            for (const auto& band : page.bands) {
                // Master bands on multi-column pages are drawn once per column, so their objects
                // must fit the column width. Every other band must fit the printable width.
                const bool inColumn =
                    page.columns > 1 && (band.kind == TBandKind::MasterHeader || band.kind == TBandKind::MasterData ||
                                         band.kind == TBandKind::MasterFooter);
                const double width = inColumn ? page.columnWidth : printable;
                for (size_t i = 0; i < band.objects.size(); ++i) {
                    const TReportObject& a = band.objects[i];
                    // 0.5 of slack lets an object end exactly at the edge despite rounding.
                    EXPECT_LE(a.rect.right(), width + 0.5)
                        << f << " " << band.name.toStdString() << " " << a.textSource.toStdString();
                    if (a.kind != TReportObject::Text)
                        continue;
                    for (size_t j = i + 1; j < band.objects.size(); ++j) {
                        const TReportObject& b = band.objects[j];
                        if (b.kind != TReportObject::Text)
                            continue;
                        // Texts may touch: an overlap under 0.5 in either direction still passes,
                        // and rects that do not meet give an empty intersection.
                        const QRectF overlap = a.rect.intersected(b.rect);
                        EXPECT_TRUE(overlap.width() < 0.5 || overlap.height() < 0.5)
                            << f << " " << band.name.toStdString() << ": " << a.textSource.toStdString() << " / "
                            << b.textSource.toStdString();
                    }
                }
            }
        }
    }
}
} // namespace
