// The graphic report window: its pages per report kind and command, the report built on each
// showing of a report page with the chart pictures in it, the progress, the synchronisation of
// grid and track, and the error rule.
#include "ReportTestSupport.h"

#include "common/Csv.h"
#include "help/ui/HelpWindow.h"
#include "jobdb/OutputFile.h"
#include "reports/ReportPages.h"
#include "reports/ui/GraphicReportForm.h"
#include "reports/ui/ReportPreview.h"
#include "reports/ui/TrackChart.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>
#include <memory>

namespace {
// Each test gets its own database. The scripted prompts record every message the window shows and
// hand out queued file names in place of a file dialog.
class GraphicReportFormTest : public ::testing::Test {
protected:
    qint64 Add(int param_id, int samples = 30, double lost_quant = 0.5) {
        ReportDatabase::Series s;
        s.param_id = param_id;
        s.lost_quant = lost_quant;
        const qint64 id = data.AddSeries(s);
        data.AddSamples(id, samples);
        return id;
    }
    // The window shown and loaded.
    std::unique_ptr<TGraphicReportForm> Open(qint64 id, int request) {
        // request 0 opens the kind's analysis or chart page, and 1 opens its report page. EXPECT
        // rather than ASSERT is used for the wait because gtest's ASSERT macros only work in
        // functions returning void.
        auto form = std::make_unique<TGraphicReportForm>(*data.db, id, request, prompts);
        form->ReportOptions = [] { return TReportOptions{"a", "b", "c"}; };
        form->setAttribute(Qt::WA_DontShowOnScreen);
        form->show();
        EXPECT_TRUE(QTest::qWaitFor([&] { return form->Loaded(); }));
        return form;
    }
    // Tab indices of the visible pages, in tab order.
    static std::vector<int> VisiblePages(const TGraphicReportForm& form) {
        std::vector<int> pages;
        for (int i = 0; i < form.Pages()->count(); ++i)
            if (form.Pages()->isTabVisible(i))
                pages.push_back(i);
        return pages;
    }
    // The chart picture of the report shown on `page`.
    static std::shared_ptr<const QPicture> PrintedChart(const TGraphicReportForm& form, int page) {
        // The first picture item over all prepared pages, or nullptr when the preview holds none,
        // e.g. when its report was never built.
        for (const auto& p : form.Preview(page)->Report().pages)
            for (const auto& item : p.items)
                if (item.kind == TPreparedItem::Picture && item.picture)
                    return item.picture;
        return nullptr;
    }

    ReportDatabase data;
    ScriptedPrompts prompts;
};

// Each assignment to form destroys the previous window before the next checks. The analysis page
// builds no report, while a report page builds one as it is shown.
TEST_F(GraphicReportFormTest, PagesOfTheKindAndTheCommand) {
    const qint64 standard = Add(2);
    const qint64 loss = Add(12);
    const qint64 device = Add(8);
    const qint64 drainAir = Add(30);

    auto form = Open(standard, 0);
    EXPECT_EQ(form->Pages()->currentIndex(), rpTrackAnalysis);
    EXPECT_EQ(VisiblePages(*form), (std::vector<int>{0, 1}));
    EXPECT_EQ(form->TrackChart()->Series().size(), 30u);
    EXPECT_TRUE(form->Preview(rpGraphicReport)->Report().pages.empty()); // nothing built on the analysis page

    form = Open(standard, 1);
    EXPECT_EQ(form->Pages()->currentIndex(), rpGraphicReport);
    EXPECT_TRUE(PrintedChart(*form, rpGraphicReport));
    EXPECT_TRUE(form->TrackChart()->InfoVisible()); // shown again after printing

    form = Open(loss, 0);
    EXPECT_EQ(form->Pages()->currentIndex(), rpUsabilityChart);
    EXPECT_EQ(VisiblePages(*form), (std::vector<int>{2, 3}));
    form->Pages()->setCurrentIndex(rpLossReport);
    EXPECT_TRUE(PrintedChart(*form, rpLossReport));

    form = Open(device, 1);
    EXPECT_EQ(form->Pages()->currentIndex(), rpSingleValue);
    EXPECT_EQ(VisiblePages(*form), (std::vector<int>{4}));
    EXPECT_FALSE(form->Preview(rpSingleValue)->Report().pages.empty());

    form = Open(drainAir, 0);
    EXPECT_EQ(form->Pages()->currentIndex(), rpDrainAir);
    EXPECT_EQ(VisiblePages(*form), (std::vector<int>{0, 5}));
    EXPECT_TRUE(PrintedChart(*form, rpDrainAir));
    EXPECT_TRUE(prompts.messages.isEmpty()) << prompts.messages.join('\n').toStdString();
}

TEST_F(GraphicReportFormTest, EachShowingOfAReportPageBuildsItAgainWithItsProgress) {
    const qint64 id = Add(2, 500); // a chart page and table pages
    auto form = Open(id, 1);
    const auto first = PrintedChart(*form, rpGraphicReport);
    ASSERT_TRUE(first);
    std::vector<int> progress;
    // Connected after the first build, so only the rebuild's progress is recorded.
    QObject::connect(form->Progress(), &QProgressBar::valueChanged, [&](int v) { progress.push_back(v); });
    form->Pages()->setCurrentIndex(rpTrackAnalysis);
    form->Pages()->setCurrentIndex(rpGraphicReport);
    const auto again = PrintedChart(*form, rpGraphicReport);
    ASSERT_TRUE(again);
    // A new build yields a new picture object, not the one from the first showing.
    EXPECT_NE(again, first);
    // 0, then n × 100 / (n + 1) after each page (the two passes count their pages), then 100.
    ASSERT_GE(progress.size(), 3u);
    EXPECT_EQ(progress.front(), 0);
    // With n × 100 / (n + 1), the first page gives 1 × 100 / 2 = 50, then 66 and 75. After the
    // build the bar is hidden again and no override cursor is left.
    EXPECT_EQ(progress[1], 50);
    EXPECT_EQ(progress.back(), 100);
    EXPECT_FALSE(form->Progress()->isVisible());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(GraphicReportFormTest, GridAndTrackFollowEachOtherWithoutEcho) {
    auto form = Open(Add(2, 30), 0);
    QTableView* grid = form->SampleGrid();
    // Selecting row 7 moves the track to sample 7 (70 s). The row stays 7, so the track's own
    // report does not echo back into the grid.
    grid->selectRow(7);
    EXPECT_DOUBLE_EQ(form->TrackChart()->Track()->Position(), 70.0 / 86400);
    EXPECT_EQ(grid->currentIndex().row(), 7);
    // Dragging the track selects the row of the sample nearest to it; the end of the series
    // is the last row.
    form->TrackChart()->TrackMouseDown(5);
    form->TrackChart()->TrackMouseMove(3000);
    form->TrackChart()->TrackMouseUp();
    EXPECT_EQ(grid->currentIndex().row(), 29);
    EXPECT_DOUBLE_EQ(form->TrackChart()->Track()->Position(), 290.0 / 86400);
}

TEST_F(GraphicReportFormTest, AnErrorWhileBuildingKeepsTheWindowOpen) {
    // Dropping the column makes the build fail. The window shows exactly one message naming the
    // column, stays open, hides the progress and clears the cursor.
    const qint64 id = Add(51); // a tightness test needs the column AnpasszeitSOLL
    data.db->Execute("alter table headers drop column AnpasszeitSOLL");
    auto form = Open(id, 1);
    EXPECT_TRUE(form->isVisible());
    ASSERT_EQ(prompts.messages.size(), 1);
    EXPECT_TRUE(prompts.messages[0].contains("AnpasszeitSOLL")) << prompts.messages[0].toStdString();
    EXPECT_FALSE(form->Progress()->isVisible());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    // The analysis still works.
    form->Pages()->setCurrentIndex(rpTrackAnalysis);
    EXPECT_EQ(form->TrackChart()->Series().size(), 30u);
}
} // namespace

TEST_F(GraphicReportFormTest, HelpButtonOpensTheTopicOfTheReportFunctions) {
    auto form = Open(Add(2), 0);
    auto* help = form->findChild<QPushButton*>(QStringLiteral("HelpButton"));
    ASSERT_TRUE(help);
    QTest::mouseClick(help, Qt::LeftButton);
    // The help window is deleted at the end so no later test finds it open.
    ASSERT_TRUE(THelpWindow::Existing());
    EXPECT_EQ(THelpWindow::Existing()->CurrentPage().fileName(), "jelentes.html");
    delete THelpWindow::Existing();
}

namespace {
TEST_F(GraphicReportFormTest, ExportButtonWritesTheGridsSamplesAsCsv) {
    auto form = Open(Add(2, 30), 0);
    // 30 samples give 31 rows: a header, then one row per sample, so row 8 is grid row 7. Column 3
    // is expected as 110 − 0.07 = 109.93 in the locale's two-decimal form.
    auto* button = form->findChild<QPushButton*>("ExportCsvButton");
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->text(), "Exportálás CSV-be...");
    // A screenshot is saved only when TAMVIK_SHOT_DIR is set.
    if (const QByteArray shot = qgetenv("TAMVIK_SHOT_DIR"); !shot.isEmpty())
        form->grab().save(QString::fromLocal8Bit(shot) + "/graphic_report_export.png");

    const QString csv = data.dir.path() + "/grid.csv";
    // Each click takes the next queued file name instead of asking.
    prompts.fileNames.push_back(csv);
    button->click();
    QFile file(csv);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << prompts.messages.join('\n').toStdString();
    const TCsvFormat format = TCsvFormat::ForLocale();
    const QList<QStringList> rows = ReadCsv(file.readAll(), format.separator);
    ASSERT_EQ(rows.size(), 31);
    EXPECT_EQ(rows[8][0], form->SampleGrid()->model()->index(7, 0).data().toString());
    EXPECT_EQ(rows[8][3], format.Number(110.0 - 7 * 0.01, 2));

    // A refused path (the job database itself) is said, and the database stays as it was.
    prompts.fileNames.push_back(data.path);
    // The job database's own path is refused with one message.
    button->click();
    ASSERT_EQ(prompts.messages.size(), 1);
    EXPECT_TRUE(TOutputFile::IsJobDatabase(data.path));
}
} // namespace

namespace {
// A logo that cannot be printed: the report prints the program's logo, and the window says why
// once in the run, not at each report it builds.
TEST_F(GraphicReportFormTest, ALogoThatCannotBePrintedIsToldOnce) {
    // The missing logo is said once at the first build. A rebuild in the same window and a second
    // window in the same run add no message.
    const qint64 id = Add(2);
    const QString missing = data.dir.path() + "/nincs/logo.png";
    auto options = [missing] { return TReportOptions{"a", "b", "c", missing}; };
    auto form = std::make_unique<TGraphicReportForm>(*data.db, id, 1, prompts);
    form->ReportOptions = options;
    form->setAttribute(Qt::WA_DontShowOnScreen);
    form->show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->Loaded(); }));
    ASSERT_EQ(prompts.messages.size(), 1);
    EXPECT_TRUE(prompts.messages[0].startsWith("A kép nem olvasható: " + missing));
    form->Pages()->setCurrentIndex(rpTrackAnalysis);
    form->Pages()->setCurrentIndex(rpGraphicReport); // built again
    // The same prompts object is reused, so the message count spans both windows.
    form = std::make_unique<TGraphicReportForm>(*data.db, id, 1, prompts);
    form->ReportOptions = options;
    form->setAttribute(Qt::WA_DontShowOnScreen);
    form->show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->Loaded(); }));
    EXPECT_EQ(prompts.messages.size(), 1);
    // Every image item printed carries the program's built-in logo resource instead of the missing
    // file.
    for (const auto& page : form->Preview(rpGraphicReport)->Report().pages)
        for (const auto& item : page.items)
            if (item.kind == TPreparedItem::Picture && item.image) {
                EXPECT_EQ(item.text, ":/pictures/reportlogo.svg");
            }
}
} // namespace
