/*
 * Builds prepared reports from series in a test job database and checks the pages they produce:
 * layout names, page counts, printed texts, sample table columns, landscape and portrait pages,
 * the overview list, drawing at two zooms and printing to a PDF. The fixture owns the database, a
 * variable store shared by every build, and the name of the layout the last Build picked. Build
 * constructs a TSeriesReport for one header, records its layout, then builds with the given
 * options and a fixed clock, so the print time in the footer never changes. Most checks read the
 * text and geometry of TPreparedItem values; only the zoom test looks at drawn pixels.
 */
#include "ReportTestSupport.h"

#include "browser/HeaderGrid.h"
#include "jobdb/JobDatabase.h"
#include "reports/OverviewReport.h"
#include "reports/ReportEngine/ReportVariables.h"
#include "reports/SeriesReport.h"
#include "reports/ui/ReportPrinter.h"
#include "support/QtPrinters.h"

#include <QFileInfo>
#include <QPainter>
#include <QPrinter>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {
// A fixed moment for the footer's print time, so the expected texts do not depend on when the test
// runs.
QDateTime FixedClock() { return QDateTime(QDate(2026, 12, 12), QTime(9, 30)); }

class SeriesReportTest : public ::testing::Test {
protected:
    // The first option prints on page 1, and the third is the tester's name, printed in
    // parentheses, as StandardHeaderTextsAndFooter checks.
    TPreparedReport Build(qint64 id, const TReportOptions& options = {"Zusatztext 1", "Zusatztext 2", "Sampelo"}) {
        TSeriesReport report(*data.db, id);
        // Recorded for the tests that check which layout a series kind picks.
        layoutName = report.Layout().name;
        return report.Build(options, store, {}, {}, FixedClock);
    }

    ReportDatabase data;
    TReportVariables store;
    QString layoutName;
};

// Index of the page item that is the time cell "hh:mm:ss" of a sample.
bool IsTimeCell(const TPreparedItem& item) {
    // The pattern is static, so it is compiled once. It is anchored, so texts such as "00:10:00
    // [hh:mm:ss]" do not count, and font size 8 limits the matches to the sample table.
    static const QRegularExpression time("^\\d\\d:\\d\\d:\\d\\d$");
    return item.kind == TPreparedItem::Text && item.fontSize == 8 && time.match(item.text).hasMatch();
}

TEST_F(SeriesReportTest, StandardSeriesOf500SamplesPrintsEverySampleOnceInFourColumns) {
    const qint64 id = data.AddSeries({});
    data.AddSamples(id, 500);
    const TPreparedReport r = Build(id);
    EXPECT_EQ(layoutName, "frReport");
    // 500 samples need at least two table pages after the chart page.
    ASSERT_GE(r.pages.size(), 3u);

    // Page 1 is the chart page: no sample table.
    EXPECT_EQ(std::count_if(r.pages[0].items.begin(), r.pages[0].items.end(), IsTimeCell), 0);
    QStringList times;
    for (size_t p = 1; p < r.pages.size(); ++p) {
        // Cells are grouped by their exact x position; std::map keeps the columns ordered from
        // left to right.
        std::map<double, std::vector<const TPreparedItem*>> columns; // x of a time cell → its cells
        std::vector<QRectF> rules;
        for (const auto& item : r.pages[p].items) {
            if (IsTimeCell(item)) {
                times << item.text;
                columns[item.rect.x()].push_back(&item);
            }
            if (item.kind == TPreparedItem::Line && item.rect.width() == 168)
                rules.push_back(item.rect);
        }
        // The last page may hold fewer than four columns, so only the pages before it are checked
        // for four.
        const bool last = p + 1 == r.pages.size();
        if (!last) {
            EXPECT_EQ(columns.size(), 4u) << "page " << p + 1;
        }
        // Every column is closed by a rule right under its last row.
        for (const auto& [x, cells] : columns) {
            const double bottom = cells.back()->rect.bottom();
            // A rule closes a column when it lies within 0.01 of the bottom of the column's last
            // cell and spans the column's x.
            const bool closed = std::any_of(rules.begin(), rules.end(), [&](const QRectF& rule) {
                return std::abs(rule.y() - bottom) < 0.01 && rule.x() <= x && x < rule.right();
            });
            EXPECT_TRUE(closed) << "page " << p + 1 << " column at " << x;
        }
    }
    // Times are collected in item order across pages, so the loop below passes only if every
    // sample prints once and in time order.
    ASSERT_EQ(times.size(), 500);
    for (int i = 0; i < 500; ++i) {
        // Samples are 10 seconds apart: sample 400 is at 4000 s, printed as 01:06:40.
        const int s = i * 10;
        ASSERT_EQ(times[i], QString::asprintf("%02d:%02d:%02d", s / 3600, s / 60 % 60, s % 60));
    }
    // Temperature and pressure cells: one and two decimals.
    const QStringList texts = AllTexts(r);
    // Temperatures print with one decimal and pressures with two.
    EXPECT_TRUE(texts.contains("20.0"));
    EXPECT_TRUE(texts.contains("105.01"));
}

TEST_F(SeriesReportTest, StandardHeaderTextsAndFooter) {
    const qint64 id = data.AddSeries({});
    // Page 1 then shows a begin of 1.00, an end of 0.90 and their difference, −0.10 mbar.
    data.AddSamples(id, 11, 1.0);
    const TPreparedReport r = Build(id, {"Első szöveg", "", ""});
    const QStringList p1 = PageTexts(r.pages[0]);
    // The footer names the total page count, so that expected text is built from the result.
    const int pages = static_cast<int>(r.pages.size());
    for (const QString& expected :
         {QStringLiteral("Vizsgálat: Fovizsgálat földgáz, Gázvezeték"), QStringLiteral("05.03.2012 - 14:07 Uhr"),
          QStringLiteral("(Vizsgálatot végzo személy neve)"), QStringLiteral("Első szöveg"),
          QStringLiteral("Kovács és Társa Kft."), QStringLiteral("1051 Budapest"), QStringLiteral("2012-031"),
          QStringLiteral("110 mbar"), QStringLiteral("1.00 mbar"), QStringLiteral("0.90 mbar"),
          QStringLiteral("-0.10 mbar"), QStringLiteral("20.0 ºC"), QStringLiteral("0.0 ºC"),
          QStringLiteral("00:10:00 [hh:mm:ss]"), QStringLiteral("00:10:05 [hh:mm:ss]"), QStringLiteral("OK"),
          QStringLiteral("Oldal 1 /%1").arg(pages), QStringLiteral("Jegyzőkönyv nyomtatás: 12.12.2026 -09:30")}) {
        EXPECT_TRUE(p1.contains(expected)) << expected.toStdString();
    }
    // Exactly one line starts with the program line, whatever else follows on it.
    EXPECT_TRUE(p1.filter(QRegularExpression("^TAMVIK V\\. .* \\(HU\\), ")).size() == 1);
    // The tester's name prints in parentheses; header and footer both.
    const TPreparedReport named = Build(id, {"", "", "Kiss Péter"});
    EXPECT_EQ(PageTexts(named.pages[0]).count("(Kiss Péter)"), 2);
}

TEST_F(SeriesReportTest, EveryKindPrintsItsLayout) {
    // Each case names the layout its kind must pick, its page count, the texts that must print and
    // the texts that must not.
    struct Case {
        ReportDatabase::Series series;
        int samples;
        const char* layout;
        int pages;
        std::vector<const char*> present;
        std::vector<const char*> absent;
    };
    ReportDatabase::Series loss;
    loss.param_id = 10;
    loss.lost_quant = 12.3;
    ReportDatabase::Series device;
    device.param_id = 8;
    ReportDatabase::Series air;
    air.param_id = 31;
    air.press_soll = 100;
    air.RDM = 150;
    air.Rlaenge = 25.5;
    ReportDatabase::Series water;
    water.param_id = 40;
    water.RDM = 200;
    water.Rlaenge = 12;
    water.WRefill = 1.25;
    water.PKritSOLL = 0.15;
    water.PKritIST = 0.0625;
    ReportDatabase::Series usable;
    usable.param_id = 52;
    usable.lost_quant = 3.0;
    usable.press_soll = 22.5;
    ReportDatabase::Series noEval;
    noEval.param_id = 53;
    noEval.lost_quant = 3.0;
    ReportDatabase::Series tight;
    tight.param_id = 51;
    tight.AnpasszeitSOLL = 1;
    // A loss of 12.3 prints as "> 7.0", just as 7.5 does. The air case leaves out the pipe length
    // that the water case prints. Water prints 0.0625 with three decimals, as 0.063.
    const std::vector<Case> cases = {
        {loss,
         0,
         "frReport1",
         1,
         {"> 7.0 Liter/Stunde [l/h]", "A vezetéket azonnal üzemen kívl helyezni",
          "Veszteségmennyiség:", "Vizsgálat: Veszteség mérés földgáz 1, Medium Gázvezeték"},
         {"OK"}},
        {device,
         3,
         "frReport2",
         1,
         {"Hőmérséklet:", "20.0 ºC", "110.0 mbar", "Oldal 1", "Vizsgálat: Készülék teszt alacsony nyomásnál, "},
         {}},
        {air,
         40,
         "frReport3",
         2,
         {"Ellenőrzési mód:", "LC", "150 mm (DN150)", "Nyomáskülnbség VALÓS:", "-0.39 mbar",
          "Mérés időpontja: 05.03.2012 - 14:07", "05.03.2012 - 14:07 Uhr", "Projekt szám: 2012-031"},
         {"Cső hosszúság:", "25.5 m"}},
        {water,
         0,
         "frReport4",
         1,
         {"Utántöltött vízmennyiség:", "1.250 Liter", "0.150 l/m²", "0.063 l/m²", "Cső hosszúság:", "12.0 m",
          "Mérés időpontja:"},
         {}},
        {usable,
         0,
         "Report_Gebrauchsfaehigkeit",
         1,
         {"Vizsgálat: Gebrauchsfähigkeit  (Pb < 30 mbar), Medium Gázvezeték", "3.0 Liter/Stunde [l/h]",
          "Vezeték erosen korlátozottan használható", "22.5 mbar", "Verlustmenge:"},
         {"OK"}},
        {noEval,
         0,
         "Report_Gebrauchsfaehigkeit",
         1,
         {"Nincs értékelés - lásd a megjegyzést", "OK",
          "Megjegyzés: A mért szivárgás mennyiség kiértékeléséhez kérdezze meg a Gázszolgáltatóját"},
         {}},
        {tight,
         20,
         "frReport_DichtheitspruefungG600",
         2,
         {"V >= 100 l, V < 200 l", "00:30:00 [hh:mm:ss]", "00:18:00 [hh:mm:ss]", "Nyomás - Hőmérséklet Grafikus",
          "Nyomás - Hőmérséklet Táblázat", "Megrendelő adatai"},
         {}},
    };
    for (const Case& c : cases) {
        // Each case adds a new header to the shared database and builds only that one.
        const qint64 id = data.AddSeries(c.series);
        data.AddSamples(id, c.samples);
        const TPreparedReport r = Build(id);
        EXPECT_EQ(layoutName, c.layout);
        EXPECT_EQ(static_cast<int>(r.pages.size()), c.pages) << c.layout;
        const QStringList texts = AllTexts(r);
        for (const char* t : c.present)
            EXPECT_TRUE(texts.contains(QString::fromUtf8(t))) << c.layout << ": " << t;
        for (const char* t : c.absent)
            EXPECT_FALSE(texts.contains(QString::fromUtf8(t))) << c.layout << ": " << t;
    }
}

// "Valós kiegyenlítési idő:" of the tightness test prints its duration as the elapsed-time
// text, like the set and real test times beside it.
TEST_F(SeriesReportTest, TightnessRealAdaptationTimePrintsAsElapsedTime) {
    // stored is written as AnpasszeitIST and read as a day fraction unless it is already a
    // duration text. For example, 0.0125 × 1440 = 18 minutes, and 1.5 days plus 61 s prints as
    // 36:01:01.
    const struct {
        QVariant stored;
        const char* printed;
    } cases[] = {
        {0.0125, "00:18:00 [hh:mm:ss]"},
        {1.5 + 61.0 / 86400, "36:01:01 [hh:mm:ss]"},
        {QStringLiteral("0.0125"), "00:18:00 [hh:mm:ss]"},   // a number kept as text
        {QStringLiteral("00:12:30"), "00:12:30 [hh:mm:ss]"}, // a duration already written out
        {QVariant(), " [hh:mm:ss]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.printed);
        ReportDatabase::Series tight;
        tight.param_id = 51;
        tight.AnpasszeitSOLL = 1;
        tight.AnpasszeitIST = c.stored;
        const QStringList texts = AllTexts(Build(data.AddSeries(tight)));
        // The value is the text item right after the label, in the order the texts were collected.
        const qsizetype label = texts.indexOf(QString::fromUtf8("Valós kiegyenlítési idő:"));
        ASSERT_GE(label, 0);
        EXPECT_EQ(texts.value(label + 1).toStdString(), c.printed);
    }
}

TEST_F(SeriesReportTest, DrainAirPrintsLandscapeChartThenPortraitTable) {
    ReportDatabase::Series air;
    air.param_id = 30;
    air.press_soll = 10;
    const qint64 id = data.AddSeries(air);
    data.AddSamples(id, 200);
    QStringList bands;
    TSeriesReport report(*data.db, id);
    // The callback receives band names as the report is built; each name is kept only once.
    const TPreparedReport r = report.Build({}, store, [&](const QString& b) {
        if (!bands.contains(b))
            bands << b;
    });
    ASSERT_GE(r.pages.size(), 2u);
    // The chart page is landscape, and the table page after it is portrait.
    EXPECT_TRUE(r.pages[0].landscape);
    EXPECT_FALSE(r.pages[1].landscape);
    EXPECT_TRUE(bands.contains("Uberlagerung3"));
    EXPECT_TRUE(AllTexts(r).contains("LA"));
    int cells = 0;
    for (const auto& p : r.pages)
        cells += static_cast<int>(std::count_if(p.items.begin(), p.items.end(), IsTimeCell));
    // Across all pages, each of the 200 samples prints exactly one time cell.
    EXPECT_EQ(cells, 200);
}

TEST_F(SeriesReportTest, OverviewPrintsOneLinePerSeriesWithEverySecondOnSilver) {
    for (int i = 0; i < 7; ++i) {
        ReportDatabase::Series s;
        s.project_number = QStringLiteral("P-%1").arg(i + 1);
        // (i × 3) mod 7 runs 0, 3, 6, 2, 5, 1, 4, so every day differs and none follows project
        // order; the printed order can only come from the sort.
        s.head_date = 40973.5 + (i * 3) % 7; // dates in another order than the projects
        // result_id 0 occurs three times (i = 0, 3, 6), which matches the three ROSSZ texts
        // checked below.
        s.result_id = i % 3;
        data.AddSeries(s);
    }
    // The header query of the job database window, in the order of its sort text.
    DbQuery results(data.db.get(), {"select * from results"});
    DbQuery prufParams(data.db.get(), {"select * from PrufParams"});
    DbQuery headers(data.db.get(), HeaderQueryLines());
    results.Open();
    prufParams.Open();
    // Opens the headers with no filter, sorted by project_number.
    OpenListedHeaders(*data.db, headers, QString(), "project_number");
    // Row 3 is made current so the test can check that the report leaves the cursor where it was.
    headers.MoveTo(3);
    const TPreparedReport r =
        BuildOverviewReport(headers, results, prufParams, {"", "", "Nagy Anna"}, store, {}, FixedClock);
    EXPECT_EQ(headers.RecNo(), 3);    // the window's current row stays
    EXPECT_EQ(r.author, "Nagy Anna"); // the PDF's metadata
    EXPECT_EQ(r.subject, "Összes jegyzokönyv áttekintése");
    ASSERT_EQ(r.pages.size(), 1u);
    EXPECT_TRUE(r.pages[0].landscape);
    QStringList projects, silver;
    const auto& items = r.pages[0].items;
    for (size_t i = 0; i < items.size(); ++i) {
        if (items[i].kind == TPreparedItem::Text && items[i].text.startsWith("P-")) {
            projects << items[i].text;
            // A row counts as silver when the item right before its project text is a fill in RGB
            // 192, 192, 192.
            if (i > 0 && items[i - 1].kind == TPreparedItem::Fill && items[i - 1].color == QColor(192, 192, 192))
                silver << items[i].text;
        }
    }
    EXPECT_EQ(projects, QStringList({"P-1", "P-2", "P-3", "P-4", "P-5", "P-6", "P-7"}));
    EXPECT_EQ(silver, QStringList({"P-2", "P-4", "P-6"}));
    const QStringList texts = PageTexts(r.pages[0]);
    EXPECT_TRUE(texts.contains("Teljes áttekintés"));
    EXPECT_TRUE(texts.contains("Oldal 1 / 1"));
    // The .5 day fraction of the first date prints as 12:00.
    EXPECT_TRUE(texts.contains("05.03.2012 - 12:00"));
    EXPECT_TRUE(texts.contains("Fovizsgálat földgáz")); // MASTP and GASTP looked up by param_id
    EXPECT_TRUE(texts.contains("Gázvezeték"));
    EXPECT_EQ(texts.count("ROSSZ"), 3); // result looked up by result_id
    EXPECT_EQ(texts.count("Ismeretlen"), 2);
}
} // namespace

namespace {
// Bounding box of the dark pixels of an image.
QRect DarkArea(const QImage& image) {
    // Starts as a null rectangle that grows with each dark pixel; it stays empty on an all-white
    // image.
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 128)
                box |= QRect(x, y, 1, 1);
    return box;
}

TEST_F(SeriesReportTest, PagesDrawAtAnyZoomAndPrintOnAPrinter) {
    const qint64 id = data.AddSeries({});
    data.AddSamples(id, 50);
    const TPreparedReport r = Build(id);
    QRect areas[2];
    const double zooms[2] = {0.5, 1.0};
    for (int i = 0; i < 2; ++i) {
        // The image is the page size at the zoom, rounded up so no edge of the page is cut off.
        QImage image(QSize(qCeil(r.pages[1].width * zooms[i]), qCeil(r.pages[1].height * zooms[i])),
                     QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        DrawPreparedPage(painter, r.pages[1], zooms[i]);
        painter.end();
        areas[i] = DarkArea(image);
    }
    // The printed area lies inside the margins and scales with the zoom.
    EXPECT_GE(areas[1].left(), 17);
    EXPECT_LE(areas[1].right(), qCeil(r.pages[1].width) - 17);
    // Halving the zoom must halve the width and height of the dark area, within 10 pixels.
    EXPECT_NEAR(areas[0].width() * 2.0, areas[1].width(), 10); // glyphs hint differently per size
    EXPECT_NEAR(areas[0].height() * 2.0, areas[1].height(), 10);

    // High resolution with PDF output sends the printer's pages to a file instead of a device.
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    const QString file = data.dir.path() + "/printed.pdf";
    printer.setOutputFileName(file);
    PrintPreparedReportOnPrinter(r, printer);
    EXPECT_TRUE(printer.fullPage());
    EXPECT_EQ(printer.docName(), "Tamvik Report");
    // A file of more than 1000 bytes shows that pages were written, not just an empty document.
    EXPECT_GT(QFileInfo(file).size(), 1000);
    // The print dialog's "print to file" writes an archive PDF too.
    const QMap<QString, QString> xmp = XmpValues(PdfXmp(FileBytes(file)));
    // pdfaid:part 1 marks the file as a PDF/A-1 archive PDF.
    EXPECT_EQ(xmp.value("pdfaid:part"), "1");
    EXPECT_EQ(xmp.value("dc:title"), "Tamvik Report");
}
} // namespace
