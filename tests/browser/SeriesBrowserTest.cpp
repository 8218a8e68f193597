// The series tree and the header grid in a job database window: opening, selecting nodes,
// regrouping by a drag, sorting by title clicks, multi-selection and the command states, the
// context menu and deleting series. The window stands alone in a fake frame.
#include "SeriesDb.h"

#include "browser/ui/HeadersDBGridEh.h"
#include "browser/ui/SeriesTreePane.h"
#include "browser/ui/TChildForm.h"
#include "common/AppError.h"
#include "common/SettingsStore.h"
#include "jobdb/JobDatabase.h"
#include "support/FakeChildFrame.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {
// The two delete questions, singular and plural; the tests compare them with the questions the
// scripted prompts recorded.
const QString kSingular = QString::fromUtf8("Törli a kiválasztott adatsorozatot?");
const QString kPlural = QString::fromUtf8("Törli a kiválasztott adatsorozatokat?");

// The fixture gives four series: two of Anna under project A-7 on one day, one of Béla, and one
// without a customer. The window is built only in Open, after the fixture's own connection is
// closed.
class SeriesBrowserTest : public ::testing::Test {
protected:
    SeriesDb db;
    ScriptedPrompts prompts;
    SettingsStore settings;
    FakeChildFrame frame;
    std::unique_ptr<TChildForm> window;
    TChildForm* child = nullptr;
    QString anna, bela;
    qint64 a1 = 0, a2 = 0, b1 = 0, u1 = 0;

    void SetUp() override {
        anna = db.AddCustomer(1, "Anna", "Fő utca 1", "1011", "Budapest");
        bela = db.AddCustomer(2, "Béla", "Kert u. 2", "6720", "Szeged");
        a1 = db.AddSeries(anna, At(2011, 5, 2, 8, 0), "A-7", 1, 2);
        a2 = db.AddSeries(anna, At(2011, 5, 2, 18, 30), "A-7", 0, 11);
        b1 = db.AddSeries(bela, At(2011, 4, 30, 9, 0), "B-1", 2, 6);
        u1 = db.AddSeries(kUnknownId, At(2011, 6, 1, 7, 45), "9", 2, 17);
    }
    // The modified flag is cleared first so that closing the window does not meet unsaved changes.
    void TearDown() override {
        if (child) {
            child->Database().SetModified(false);
            child->close();
        }
    }

    // Closes the test's connection, builds the window inside the fake frame and registers it as
    // the frame's child. It is shown at a fixed size so rows and titles have positions for clicks,
    // then the file is opened and pending events are processed.
    void Open() {
        db.Close();
        window = std::make_unique<TChildForm>(frame, prompts, settings);
        child = window.get();
        frame.child = child;
        child->resize(1000, 700);
        child->show();
        ASSERT_TRUE(child->OpenJobDatabase(db.path, omOpen));
        QCoreApplication::processEvents();
    }
    // The frame's delete command: a failure is shown with its message.
    void DeleteCommand() {
        try {
            child->DeleteSelectedHeaders();
        } catch (const EAppError& e) {
            prompts.ShowMessage(e.message(), Prompts::Icon::Error);
        }
    }

    // The header ids of the grid rows in displayed order.
    QList<qint64> GridIds() const {
        QList<qint64> ids;
        for (int r = 0; r < child->GridModel()->rowCount(); ++r)
            ids << child->GridModel()->HeaderId(r).toLongLong();
        return ids;
    }
    // The path of the selected tree node, such as "Összes/Anna".
    QString Selected() const { return TSeriesTree::NodePath(child->TreePane()->SelectedNode()); }
    // Finds the node by path and makes it current in the tree view; the tests expect this to
    // refilter the grid.
    void Select(const QString& path) {
        const TSeriesNode* node = child->SeriesTree().FindNode(path);
        ASSERT_NE(node, nullptr) << path.toStdString();
        child->TreePane()->TreeView()->setCurrentIndex(child->TreePane()->Model()->IndexOf(node));
    }
    bool Enabled(CommandId id) const { return frame.Enabled(id); }
    // A row's rectangle is taken from its name cell, which click helpers aim at the middle of.
    QRect RowRect(int row) const {
        THeadersDBGridEh* grid = child->Grid();
        return grid->visualRect(child->GridModel()->index(row, HeaderColumnIndex("name")));
    }
    void ClickRow(int row, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::mouseClick(child->Grid()->viewport(), Qt::LeftButton, modifiers, RowRect(row).center());
    }
    // Clicks the middle of the field's section in the grid's sort header, with the given
    // modifiers.
    void ClickTitle(const char* field, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        TSortHeaderView* header = child->Grid()->SortHeader();
        const int column = HeaderColumnIndex(QLatin1String(field));
        const QPoint pos(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                         header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, modifiers, pos);
    }
    QString OrderLine() const { return child->Database().HeadersQuery.Lines()[HeaderQueryOrderLine]; }
};

TEST_F(SeriesBrowserTest, EmptyJobDatabaseShowsTwoNodesAndADisabledGrid) {
    // With every header deleted the tree keeps only its two fixed nodes.
    db.connection->Execute("delete from headers");
    Open();
    const QTreeView* view = child->TreePane()->TreeView();
    ASSERT_EQ(view->model()->rowCount(), 2);
    EXPECT_EQ(view->model()->index(0, 0).data().toString(), "Összes");
    EXPECT_EQ(view->model()->index(1, 0).data().toString(), "Új adatok");
    EXPECT_EQ(Selected(), "Összes");
    EXPECT_FALSE(child->Grid()->isEnabled());
    EXPECT_FALSE(Enabled(CommandId::DeleteHeader));
    EXPECT_FALSE(Enabled(CommandId::EditHeader));
}

TEST_F(SeriesBrowserTest, OpenedWindowListsAllSeriesAndNodesFilterTheGrid) {
    Open();
    EXPECT_EQ(Selected(), "Összes");
    EXPECT_TRUE(child->Grid()->isEnabled());
    // The initial order: date, name, street, PLZ.
    EXPECT_EQ(GridIds(), (QList<qint64>{b1, a1, a2, u1}));
    EXPECT_TRUE(Enabled(CommandId::EditHeader));
    EXPECT_TRUE(Enabled(CommandId::DeleteHeader));

    // "Új adatok" filters by user_id and lists only u1.
    Select("Új adatok");
    EXPECT_EQ(GridIds(), QList<qint64>{u1});
    EXPECT_EQ(child->Database().HeadersQuery.Lines()[HeaderQueryFilterLine], " and headers.user_id=:user_id");
    Select("Összes/Anna/02.05.2011/A-7");
    EXPECT_EQ(GridIds(), (QList<qint64>{a1, a2}));
    Select("Összes/Béla");
    EXPECT_EQ(GridIds(), QList<qint64>{b1});
    // The current row gives the commands their mode and kind.
    EXPECT_EQ(child->CurrentKind(), 6);
    EXPECT_EQ(child->CurrentMode(), "4");

    // Hiding and showing the tree must be reported back by TreeVisible.
    child->SetTreeVisible(false);
    EXPECT_FALSE(child->TreeVisible());
    child->SetTreeVisible(true);
    EXPECT_TRUE(child->TreeVisible());
}

// The opening reads the headers once for "Összes"; a later rebuild of the tree reads them anew.
TEST_F(SeriesBrowserTest, RebuildAfterTheOpeningShowsSeriesAddedSince) {
    // The filter line is blank for "Összes" and headers stands at its first record.
    Open();
    EXPECT_EQ(child->Database().HeadersQuery.Lines()[HeaderQueryFilterLine], " ");
    EXPECT_EQ(child->Database().HeadersQuery.RecNo(), 0);
    // A series added straight through the window's connection is listed only after RebuildTree,
    // which with an empty id keeps "Összes" and shows five rows.
    child->Database().Connection()->Execute(
        "insert into headers (head_date, user_id, param_id, project_number) values (40000.5, :u, 2, 'N-1')",
        {{"u", bela}});
    child->RebuildTree(QString());
    EXPECT_EQ(Selected(), "Összes");
    EXPECT_EQ(GridIds().size(), 5);
}

TEST_F(SeriesBrowserTest, RebuildWithASeriesSelectsItsGroup) {
    // RebuildTree with a header id selects the project node that holds the series and expands each
    // node above it; the loop walks up the Parent links from it.
    Open();
    child->RebuildTree(QString::number(a2));
    EXPECT_EQ(Selected(), "Összes/Anna/02.05.2011/A-7");
    const QTreeView* view = child->TreePane()->TreeView();
    const auto* model = child->TreePane()->Model();
    for (const TSeriesNode* n = child->TreePane()->SelectedNode(); n; n = n->Parent)
        EXPECT_TRUE(n == child->TreePane()->SelectedNode() || view->isExpanded(model->IndexOf(n)));
    EXPECT_TRUE(GridIds().contains(a2));
    // An id with no series falls back to "Összes" with all four rows.
    child->RebuildTree("424242");
    EXPECT_EQ(Selected(), "Összes");
    EXPECT_EQ(GridIds().size(), 4);
}

TEST_F(SeriesBrowserTest, DraggingTheDayBeforeTheCustomerRegroupsAndKeepsTheCurrentSeries) {
    Open();
    Select("Összes/Anna/02.05.2011/A-7");
    child->Grid()->SetCurrentRow(1); // a2
    TSeqHeaderControl* bar = child->TreePane()->SeqHeaderControl();
    // Moving the day section before the customer regroups the tree as day, customer, project. The
    // selection follows the current series to its new path, and the tree query now selects the day
    // first.
    bar->moveSection(1, 0); // "Dátum" before "Név"
    EXPECT_EQ(bar->Order(), (TGroupOrder{tpDay, tpCustomer, tpProject}));
    EXPECT_EQ(Selected(), "Összes/02.05.2011/Anna/A-7");
    EXPECT_TRUE(GridIds().contains(a2));
    const QAbstractItemModel* model = child->TreePane()->TreeView()->model();
    const QModelIndex all = model->index(0, 0);
    EXPECT_EQ(model->index(0, 0, all).data().toString(), "01.06.2011");
    EXPECT_EQ(child->SeriesTree().TreeQuery.Lines()[0],
              "select  datevalue(head_date) as head_date, users.user_id , project_number, users.name ");
}

TEST_F(SeriesBrowserTest, TitleClicksSortKeepingFilterAndCurrentSeries) {
    Open();
    // The current series is a1 before the clicks and must still be a1 after the grid is re-sorted.
    child->Grid()->SetCurrentRow(GridIds().indexOf(a1));
    ClickTitle("project_number");
    EXPECT_EQ(OrderLine(), "order by project_number");
    // Project numbers sorted ascending put "9" before "A-7" and "B-1".
    EXPECT_EQ(GridIds(), (QList<qint64>{u1, a1, a2, b1}));
    EXPECT_EQ(child->CurrentHeaderId(), QString::number(a1));
    ClickTitle("project_number");
    EXPECT_EQ(OrderLine(), "order by project_number DESC");
    // A Control click appends head_date ascending after project_number DESC.
    ClickTitle("head_date", Qt::ControlModifier);
    EXPECT_EQ(OrderLine(), "order by project_number DESC, head_date");
    EXPECT_EQ(GridIds(), (QList<qint64>{b1, a1, a2, u1}));
    // Clicks on the result, MASTP and GASTP titles leave the order line unchanged.
    for (const char* field : {"result", "MASTP", "GASTP"}) {
        ClickTitle(field);
        EXPECT_EQ(OrderLine(), "order by project_number DESC, head_date") << field;
    }
    // The filter stays.
    Select("Összes/Anna");
    EXPECT_EQ(OrderLine(), "order by project_number DESC, head_date");
    EXPECT_EQ(GridIds(), (QList<qint64>{a1, a2}));
    // Removing every marker keeps the initial order.
    ClickTitle("project_number", Qt::ControlModifier);
    ClickTitle("head_date", Qt::ControlModifier);
    ClickTitle("head_date", Qt::ControlModifier);
    EXPECT_TRUE(child->Grid()->SortHeader()->Markers().empty());
    EXPECT_EQ(OrderLine(), "order by head_date, name, street, PLZ");
    EXPECT_EQ(GridIds(), (QList<qint64>{a1, a2}));
}

TEST_F(SeriesBrowserTest, TypingSearchesTheCurrentColumn) {
    Open();
    THeadersDBGridEh* grid = child->Grid();
    grid->setFocus();
    // Typing in the name column jumps to the first series whose name starts with "B", which is b1.
    grid->setCurrentIndex(child->GridModel()->index(0, HeaderColumnIndex("name")));
    QTest::keyClicks(grid, "B");
    EXPECT_EQ(child->CurrentHeaderId(), QString::number(b1));
    // An empty search ends the typed one, as a pause longer than the typing interval would.
    grid->keyboardSearch(QString());
    grid->setCurrentIndex(child->GridModel()->index(0, HeaderColumnIndex("project_number")));
    // In the project column "9" finds u1, and the window's current kind then follows u1, added
    // with 17.
    QTest::keyClicks(grid, "9");
    EXPECT_EQ(child->CurrentHeaderId(), QString::number(u1));
    // The query's current row follows the grid.
    EXPECT_EQ(child->CurrentKind(), 17);
}

TEST_F(SeriesBrowserTest, SelectingTwoRowsDisablesEditingButNotDeleting) {
    Open();
    QSignalSpy edit(child, &TChildForm::EditCurrentHeaderRequested);
    // A Control click adds row 2 to row 0, a plain click on row 1 starts a new single selection,
    // and a Shift click on row 3 extends it to rows 1 to 3.
    ClickRow(0);
    EXPECT_FALSE(child->MultiSelected());
    ClickRow(2, Qt::ControlModifier);
    EXPECT_TRUE(child->MultiSelected());
    EXPECT_EQ(child->Grid()->SelectedRows(), (QList<int>{0, 2}));
    // With several rows selected, editing and the composite graphics are off, while deleting and
    // the headers report stay on.
    EXPECT_FALSE(Enabled(CommandId::EditHeader));
    EXPECT_FALSE(Enabled(CommandId::CompositeGraphics));
    EXPECT_TRUE(Enabled(CommandId::DeleteHeader));
    EXPECT_TRUE(Enabled(CommandId::HeadersReport));
    ClickRow(1);
    EXPECT_FALSE(child->MultiSelected());
    ClickRow(3, Qt::ShiftModifier);
    EXPECT_EQ(child->Grid()->SelectedRows(), (QList<int>{1, 2, 3}));
    EXPECT_TRUE(child->MultiSelected());
    // A double click still asks for the header of the current series.
    QTest::mouseDClick(child->Grid()->viewport(), Qt::LeftButton, Qt::NoModifier, RowRect(1).center());
    EXPECT_EQ(edit.count(), 1);
    EXPECT_EQ(child->CurrentHeaderId(), QString::number(a1));
}

TEST_F(SeriesBrowserTest, DeletingAsksOnceAndClearsTheSelection) {
    Open();
    // No selected row: the current row, singular question.
    child->Grid()->clearSelection();
    child->Grid()->SetCurrentRow(GridIds().indexOf(b1));
    prompts.answers = {Prompts::Answer::Yes};
    DeleteCommand();
    EXPECT_EQ(prompts.questions, QStringList{kSingular});
    EXPECT_EQ(GridIds(), (QList<qint64>{a1, a2, u1}));
    EXPECT_TRUE(Enabled(CommandId::SaveDatabase));
    EXPECT_EQ(frame.progressPosition, 0);

    // No deletes nothing and clears the selection.
    child->Database().SetModified(false);
    ClickRow(0);
    ClickRow(1, Qt::ControlModifier);
    prompts.answers = {Prompts::Answer::No};
    DeleteCommand();
    EXPECT_EQ(prompts.questions.last(), kPlural);
    EXPECT_EQ(GridIds().size(), 3);
    EXPECT_TRUE(child->Grid()->SelectedRows().isEmpty());
    EXPECT_FALSE(child->MultiSelected());
    EXPECT_FALSE(Enabled(CommandId::SaveDatabase));

    // Three selected rows: one plural question, all gone with their samples, "Összes" selected.
    child->Grid()->selectAll();
    prompts.answers = {Prompts::Answer::Yes};
    const int asked = static_cast<int>(prompts.questions.size());
    DeleteCommand();
    EXPECT_EQ(prompts.questions.size(), asked + 1);
    EXPECT_EQ(prompts.questions.last(), kPlural);
    EXPECT_EQ(frame.progressMax, 2);
    EXPECT_TRUE(GridIds().isEmpty());
    EXPECT_EQ(Selected(), "Összes");
    EXPECT_FALSE(child->Grid()->isEnabled());
    EXPECT_TRUE(Enabled(CommandId::SaveDatabase));
    EXPECT_FALSE(Enabled(CommandId::DeleteHeader));
    DbConnection& c = *child->Database().Connection();
    EXPECT_EQ(c.SelectValue("select count(*) from data").toInt(), 0);
    EXPECT_EQ(child->SeriesTree().AllNode()->Children.size(), 0u);
}

TEST_F(SeriesBrowserTest, AFailingDeleteShowsItsErrorAndTheWindowShowsWhatWasDeleted) {
    Open();
    DbConnection& c = *child->Database().Connection();
    // The trigger refuses the delete of a2 only.
    c.Execute(QStringLiteral("create trigger refuse before delete on headers when old.header_id = %1 "
                             "begin select raise(abort, 'refused'); end")
                  .arg(a2));
    Select("Összes/Anna");
    child->Grid()->selectAll();
    EXPECT_EQ(GridIds(), (QList<qint64>{a1, a2}));
    // a1 goes, then the refused a2 stops the loop.
    prompts.answers = {Prompts::Answer::Yes};
    // The error reaches DeleteCommand, which shows its message. The progress is reset, grid
    // updates are back on and the selection is cleared. The grid lists every remaining series, a2
    // among them, while a1 is gone and the save command is on.
    DeleteCommand();
    ASSERT_EQ(prompts.messages.size(), 1);
    EXPECT_TRUE(prompts.messages[0].contains("refused"));
    EXPECT_EQ(frame.progressPosition, 0);
    EXPECT_TRUE(child->Grid()->updatesEnabled());
    EXPECT_TRUE(child->Grid()->SelectedRows().isEmpty());
    EXPECT_TRUE(Enabled(CommandId::SaveDatabase));
    EXPECT_EQ(GridIds(), (QList<qint64>{b1, a2, u1}));
}
// A right click in the grid shows the frame's commands.
TEST_F(SeriesBrowserTest, GridContextMenuOffersTheFramesCommands) {
    Open();
    QAction edit(QStringLiteral("Szerkesztés"));
    QAction remove(QStringLiteral("Törlés"));
    frame.contextActions = {&edit, &remove};
    QStringList shown;
    // The zero-delay timer runs once the popup's own event loop is running; it collects the action
    // texts and closes the popup so that sendEvent can return.
    QTimer::singleShot(0, child, [&] {
        if (auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            for (const QAction* a : popup->actions())
                shown << a->text();
            popup->close();
        }
    });
    const QPoint at = RowRect(1).center();
    QContextMenuEvent click(QContextMenuEvent::Mouse, at, child->Grid()->viewport()->mapToGlobal(at));
    QApplication::sendEvent(child->Grid()->viewport(), &click);
    // The frame is asked for its commands once, and the popup shows them in the order given.
    EXPECT_EQ(frame.contextMenus, 1);
    EXPECT_EQ(shown, (QStringList{"Szerkesztés", "Törlés"}));
}

// Closing the window hands its file to the frame's recent-file list.
TEST_F(SeriesBrowserTest, ClosingTheWindowPassesItsFileToTheFrame) {
    Open();
    EXPECT_TRUE(frame.recentFiles.isEmpty());
    // The close succeeds, and the frame's recent-file list then holds the database path.
    EXPECT_TRUE(child->close());
    EXPECT_EQ(frame.recentFiles, QStringList{db.path});
}
} // namespace
