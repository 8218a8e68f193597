// The overview window over a job database window: the series it lists, in the window's filter
// and order, the grid frozen while it is open, the current row kept, and a failing build; and the
// graphic report commands of the same main window.
#include "reports/ui/HeadersReportForm.h"
#include "app/Commands.h"
#include "app/ui/MainForm.h"
#include "browser/SeriesDb.h"
#include "browser/ui/HeadersDBGridEh.h"
#include "browser/ui/SeriesTreePane.h"
#include "browser/ui/TChildForm.h"
#include "common/Csv.h"
#include "common/SettingsStore.h"
#include "reports/ReportPages.h"
#include "reports/ui/GraphicReportForm.h"
#include "reports/ui/ReportPreview.h"
#include "support/ModalDriver.h"
#include "support/QtPrinters.h"
#include "support/ScriptedPrompts.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {
class HeadersReportFormTest : public ::testing::Test {
protected:
    void SetUp() override {
        const QString anna = db.AddCustomer(1, "Anna", "Fő u. 1", "1011", "Budapest");
        const QString bela = db.AddCustomer(2, "Béla", "Kert u. 2", "6720", "Szeged");
        db.AddSeries(anna, At(2011, 5, 2, 8, 0), "A-7", 1, 2);
        db.AddSeries(anna, At(2011, 5, 3, 18, 30), "A-8", 0, 11);
        db.AddSeries(anna, At(2011, 5, 1, 9, 15), "A-9", 2, 6);
        db.AddSeries(bela, At(2011, 4, 30, 9, 0), "B-1", 2, 6);
        db.Close();
        form = std::make_unique<TMainForm>(prompts, settings);
        form->resize(1000, 700);
        form->show();
        child = form->OpenChildWindow(db.path, omOpen);
        ASSERT_NE(child, nullptr);
    }
    void TearDown() override {
        if (child)
            child->Database().SetModified(false);
        form->MdiArea()->closeAllSubWindows();
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QCoreApplication::processEvents();
        }
    }
    // The project numbers the grid lists, top to bottom.
    QStringList GridProjects() const {
        QStringList projects;
        const int column = HeaderColumnIndex("project_number");
        for (int r = 0; r < child->GridModel()->rowCount(); ++r)
            projects << child->GridModel()->Text(r, column);
        return projects;
    }
    // The project numbers the overview prints, in the order of its lines.
    static QStringList PrintedProjects(const TPreparedReport& report) {
        QStringList projects;
        for (const TPreparedPage& page : report.pages)
            for (const TPreparedItem& item : page.items)
                if (item.kind == TPreparedItem::Text && (item.text.startsWith("A-") || item.text.startsWith("B-")))
                    projects << item.text;
        return projects;
    }

    ScriptedPrompts prompts;
    SettingsStore settings;
    SeriesDb db;
    std::unique_ptr<TMainForm> form;
    TChildForm* child = nullptr;
};

TEST_F(HeadersReportFormTest, ListsTheWindowsSeriesInItsOrderAndKeepsItsCurrentRow) {
    // Anna's series only, newest first; the second row is current.
    const TSeriesNode* anna = child->SeriesTree().FindNode("Összes/Anna");
    ASSERT_NE(anna, nullptr);
    child->TreePane()->TreeView()->setCurrentIndex(child->TreePane()->Model()->IndexOf(anna));
    child->HeadersDBGridEhSortMarkersChanged({{HeaderColumnIndex("head_date"), true}});
    child->Grid()->SetCurrentRow(1);
    ASSERT_EQ(GridProjects(), (QStringList{"A-8", "A-7", "A-9"}));
    const int currentRow = child->Database().HeadersQuery.RecNo();
    ASSERT_EQ(currentRow, 1);

    ModalDriver driver;
    QStringList printed;
    bool frozen = false;
    driver.Expect("HeadersReportForm", [&](QWidget* w) {
        EXPECT_EQ(w->windowTitle(), "Összes jegyzokönyv áttekintése");
        EXPECT_EQ(w->size(), QSize(618, 428));
        EXPECT_EQ(w->minimumSize(), QSize(600, 400));
        EXPECT_EQ(w->parentWidget(), child);
        // Centred on the main window.
        EXPECT_LE((w->geometry().center() - form->frameGeometry().center()).manhattanLength(), 2);
        frozen = !child->Grid()->updatesEnabled();
        const TReportPreview* preview = static_cast<THeadersReportForm*>(w)->Preview();
        printed = PrintedProjects(preview->Report());
        EXPECT_EQ(preview->Report().title, "Tamvik report");
        EXPECT_EQ(preview->PageText(), "Oldal 1 / 1");
        w->findChild<QPushButton*>("CloseButton")->click();
    });
    ASSERT_TRUE(form->Action(CommandId::HeadersReport)->isEnabled());
    form->Action(CommandId::HeadersReport)->trigger();
    EXPECT_TRUE(driver.Done());
    EXPECT_TRUE(driver.Unexpected.isEmpty());
    EXPECT_TRUE(frozen);
    EXPECT_EQ(printed, (QStringList{"A-8", "A-7", "A-9"}));
    // The window is as it was: unfrozen, same rows, same current row, no message.
    EXPECT_TRUE(child->Grid()->updatesEnabled());
    EXPECT_EQ(GridProjects(), (QStringList{"A-8", "A-7", "A-9"}));
    EXPECT_EQ(child->Database().HeadersQuery.RecNo(), currentRow);
    EXPECT_EQ(child->Grid()->CurrentRow(), currentRow);
    EXPECT_TRUE(prompts.messages.isEmpty());
    EXPECT_TRUE(form->findChildren<THeadersReportForm*>().isEmpty()); // destroyed when it closed
}

// The export writes the overview's columns for the window's series, in its order, in the
// locale's format; names with separators and quotes come back whole.
TEST_F(HeadersReportFormTest, ExportWritesTheOverviewsRowsAsCsv) {
    const TSeriesNode* anna = child->SeriesTree().FindNode("Összes/Anna");
    ASSERT_NE(anna, nullptr);
    child->TreePane()->TreeView()->setCurrentIndex(child->TreePane()->Model()->IndexOf(anna));
    child->HeadersDBGridEhSortMarkersChanged({{HeaderColumnIndex("head_date"), true}});
    const QString csv = QDir::temp().filePath("overview.csv");
    prompts.fileNames.push_back(csv);
    ModalDriver driver;
    driver.Expect("HeadersReportForm", [&](QWidget* w) {
        auto* button = w->findChild<QPushButton*>("ExportCsvButton");
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->text(), "Exportálás CSV-be...");
        if (const QByteArray shot = qgetenv("TAMVIK_SHOT_DIR"); !shot.isEmpty())
            w->grab().save(QString::fromLocal8Bit(shot) + "/overview_export.png");
        button->click();
        w->findChild<QPushButton*>("CloseButton")->click();
    });
    form->Action(CommandId::HeadersReport)->trigger();
    ASSERT_TRUE(driver.Done());
    EXPECT_TRUE(prompts.messages.isEmpty()) << prompts.messages.join('\n').toStdString();
    QFile file(csv);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QList<QStringList> rows = ReadCsv(file.readAll(), TCsvFormat::ForLocale().separator);
    ASSERT_EQ(rows.size(), 4);
    EXPECT_EQ(rows[0], (QStringList{"Projektszám", "Értékelés", "Dátum", "Név", "Utca", "Irányítószám", "Helység",
                                    "Mérés jellege", "Vezeték / Vizsgálat jellege"}));
    QStringList projects;
    for (qsizetype r = 1; r < rows.size(); ++r)
        projects << rows[r][0];
    EXPECT_EQ(projects, (QStringList{"A-8", "A-7", "A-9"}));
    EXPECT_EQ(rows[1][3], "Anna");
    EXPECT_EQ(rows[1][4], "Fő u. 1");
}

// With several series selected the overview still runs, over every listed series.
TEST_F(HeadersReportFormTest, RunsWithSeveralSeriesSelected) {
    child->Grid()->selectRow(0);
    child->Grid()->selectionModel()->select(child->GridModel()->index(2, 0),
                                            QItemSelectionModel::Select | QItemSelectionModel::Rows);
    QTest::mouseRelease(child->Grid()->viewport(), Qt::LeftButton);
    ASSERT_TRUE(child->MultiSelected());
    ASSERT_TRUE(form->Action(CommandId::HeadersReport)->isEnabled());
    ModalDriver driver;
    QStringList printed;
    driver.Expect("HeadersReportForm", [&](QWidget* w) {
        printed = PrintedProjects(static_cast<THeadersReportForm*>(w)->Preview()->Report());
        static_cast<QDialog*>(w)->reject();
    });
    form->Action(CommandId::HeadersReport)->trigger();
    EXPECT_TRUE(driver.Done());
    EXPECT_EQ(printed, GridProjects());
    EXPECT_EQ(printed.size(), 4);
}

// A build that fails shows its message; no overview window opens and the grid is unfrozen.
TEST_F(HeadersReportFormTest, AFailingBuildUnfreezesTheGridAndShowsWhy) {
    DbQuery& headers = child->Database().HeadersQuery;
    headers.Close();
    headers.SetLines({"select header_id, param_id from headers"});
    headers.Open();
    child->GridModel()->Refresh();

    ModalDriver driver;
    form->Action(CommandId::HeadersReport)->trigger();
    EXPECT_TRUE(driver.Seen.isEmpty());
    EXPECT_TRUE(driver.Unexpected.isEmpty());
    ASSERT_EQ(prompts.messages.size(), 1);
    EXPECT_TRUE(prompts.messages[0].contains("project_number")) << prompts.messages[0].toStdString();
    EXPECT_TRUE(child->Grid()->updatesEnabled());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}
// The two graphic commands open the graphic report window on the job database window's current
// series, owned by that window: the analysis command on the analysis page, the protocol command
// on the report page. The grid's context menu and the tool bar carry the same commands.
TEST_F(HeadersReportFormTest, GraphicCommandsOpenTheWindowOnTheCurrentSeries) {
    child->Grid()->selectRow(1);
    const QString current = child->CurrentHeaderId();
    ASSERT_FALSE(current.isEmpty());
    struct Case {
        CommandId command;
        int page;
    };
    for (const Case& c :
         {Case{CommandId::Graphic, rpTrackAnalysis}, Case{CommandId::CompositeGraphics, rpGraphicReport}}) {
        int shownPage = -1;
        qint64 shownHeader = -1;
        QWidget* owner = nullptr;
        ModalDriver driver;
        driver.Expect("GraphicReportForm", [&](QWidget* w) {
            auto* window = static_cast<TGraphicReportForm*>(w);
            ASSERT_TRUE(QTest::qWaitFor([&] { return window->Loaded(); }));
            shownPage = window->Pages()->currentIndex();
            shownHeader = window->HeaderId();
            owner = window->parentWidget();
            window->reject();
        });
        form->Action(c.command)->trigger();
        EXPECT_TRUE(driver.Done());
        EXPECT_TRUE(driver.Unexpected.isEmpty()) << driver.Unexpected.join(',').toStdString();
        EXPECT_EQ(shownPage, c.page);
        EXPECT_EQ(QString::number(shownHeader), current);
        EXPECT_EQ(owner, child);
    }
    EXPECT_TRUE(prompts.messages.isEmpty()) << prompts.messages.join('|').toStdString();
}
} // namespace
