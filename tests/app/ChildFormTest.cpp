// Job database windows in the main window: New, Open, Save, Save as and the close questions
// through the window, the one-database rule, the restore after an unclean end and the opening
// of a handed-over file.
#include "app/Commands.h"
#include "app/ui/MainForm.h"
#include "browser/ui/HeadersDBGridEh.h"
#include "browser/ui/SeriesTreePane.h"
#include "browser/ui/TChildForm.h"
#include "common/Paths.h"
#include "common/SettingsStore.h"
#include "jobdb/FileOps.h"
#include "support/QueuedCalls.h"
#include "support/ScriptedPrompts.h"

#include <QAction>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProgressBar>
#include <QSplitter>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {
const QString kOneDatabase =
    QString::fromUtf8("Figyelem! Mindig csak egy adat megnyitása \nlehetséges. Zárja be az aktuális adatot.");

class ChildFormTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    ScriptedPrompts prompts;
    SettingsStore settings;
    std::unique_ptr<TMainForm> form;

    void SetUp() override {
        for (const QString& name : settings.ValueNames(SettingsKeys::OpenedFiles))
            settings.DeleteValue(SettingsKeys::OpenedFiles, name);
        form = std::make_unique<TMainForm>(prompts, settings);
    }
    void TearDown() override {
        // Whatever is still open closes without questions.
        for (QMdiSubWindow* sub : form->MdiArea()->subWindowList()) {
            if (auto* child = qobject_cast<TChildForm*>(sub->widget()))
                child->Database().SetModified(false);
        }
        form->MdiArea()->closeAllSubWindows();
        Settle();
    }
    // Lets queued notifications and deferred deletions run.
    static void Settle() {
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QCoreApplication::processEvents();
        }
    }
    QList<TChildForm*> Children() const {
        QList<TChildForm*> children;
        for (QMdiSubWindow* sub : form->MdiArea()->subWindowList())
            if (auto* child = qobject_cast<TChildForm*>(sub->widget()))
                children << child;
        return children;
    }
    bool Enabled(CommandId id) const { return form->Action(id)->isEnabled(); }
    // A job database file on disk made through New and Save as; no window is left open.
    QString MakeJobDatabase(const QString& name) {
        const QString path = dir.filePath(name);
        form->Action(CommandId::CreateNew)->trigger();
        EXPECT_EQ(Children().size(), 1);
        prompts.fileNames.push_back(path);
        form->Action(CommandId::SaveAs)->trigger();
        EXPECT_TRUE(QFileInfo(path).isFile());
        CloseAll();
        return path;
    }
    void CloseAll() {
        form->MdiArea()->closeAllSubWindows();
        Settle();
    }
    static int Count(const QString& dirPath, const QString& pattern) {
        return static_cast<int>(QDir(dirPath).entryList({pattern}, QDir::Files).size());
    }
};
} // namespace

// A job database window fills the frame when it opens; the tree pane's width and the grid's
// column widths the user set come back in the next window.
TEST_F(ChildFormTest, WindowFillsTheFrameAndKeepsItsPaneAndColumnWidths) {
    const QString path = MakeJobDatabase("layout.tvd");
    form->resize(1000, 700);
    form->show();
    const auto open = [&] {
        prompts.fileNames.push_back(path);
        form->Action(CommandId::OpenDatabase)->trigger();
        EXPECT_EQ(Children().size(), 1);
        return Children().value(0);
    };
    TChildForm* child = open();
    ASSERT_TRUE(child);
    QMdiSubWindow* sub = form->MdiArea()->subWindowList().value(0);
    EXPECT_TRUE(sub->isMaximized());
    EXPECT_EQ(sub->geometry(), form->MdiArea()->viewport()->rect());

    // The user widens the tree pane and the second column; the columns fit the grid again.
    auto* splitter = qobject_cast<QSplitter*>(child->TreePane()->parentWidget());
    ASSERT_TRUE(splitter);
    splitter->setSizes({240, splitter->width() - 240});
    THeadersDBGridEh* grid = child->Grid();
    grid->horizontalHeader()->resizeSection(1, grid->horizontalHeader()->sectionSize(1) * 2);
    grid->FitColumns();
    const QList<int> widths = grid->ColumnWidths();
    ASSERT_EQ(child->TreePane()->width(), 240);
    CloseAll();

    child = open();
    ASSERT_TRUE(child);
    EXPECT_EQ(child->TreePane()->width(), 240);
    const QList<int> again = child->Grid()->ColumnWidths();
    ASSERT_EQ(again.size(), widths.size());
    for (qsizetype c = 0; c < widths.size(); ++c)
        EXPECT_NEAR(again[c], widths[c], 1) << "column " << c;
}

TEST_F(ChildFormTest, NewDatabaseIsNumberedAndSaveAsksForItsName) {
    form->Action(CommandId::CreateNew)->trigger();
    ASSERT_EQ(Children().size(), 1);
    TChildForm* child = Children().first();
    EXPECT_EQ(child->windowTitle(), QString::fromUtf8("Új adatbank 1"));
    EXPECT_TRUE(Enabled(CommandId::SaveDatabase));
    EXPECT_TRUE(Enabled(CommandId::SaveAs));
    EXPECT_TRUE(Enabled(CommandId::HideTree));
    EXPECT_FALSE(Enabled(CommandId::DeleteHeader)); // no series yet

    // One job database at a time through the menu.
    form->Action(CommandId::CreateNew)->trigger();
    form->Action(CommandId::OpenDatabase)->trigger();
    EXPECT_EQ(prompts.messages, (QStringList{kOneDatabase, kOneDatabase}));
    EXPECT_EQ(Children().size(), 1);

    const QString path = dir.filePath("uj.tvd");
    prompts.fileNames.push_back(path);
    form->Action(CommandId::SaveDatabase)->trigger();
    EXPECT_TRUE(QFileInfo(path).isFile());
    EXPECT_EQ(child->windowTitle(), path);
    EXPECT_FALSE(Enabled(CommandId::SaveDatabase));
}

TEST_F(ChildFormTest, OpenShowsTheFileAndAHeldFileIsRefused) {
    const QString path = MakeJobDatabase("munka.tvd");
    prompts.messages.clear();

    // Another program holds the file.
    {
        FileOps::FileHold other;
        ASSERT_TRUE(other.Acquire(path));
        prompts.fileNames.push_back(path);
        form->Action(CommandId::OpenDatabase)->trigger();
        EXPECT_EQ(prompts.messages, QStringList{QString::fromUtf8("Adatok blokkolva (HASZNÁLATBAN)!")});
        EXPECT_TRUE(Children().isEmpty());
    }

    // Cancelling the dialog ends the command silently.
    prompts.fileNames.push_back(std::nullopt);
    form->Action(CommandId::OpenDatabase)->trigger();
    EXPECT_TRUE(Children().isEmpty());

    prompts.fileNames.push_back(path);
    form->Action(CommandId::OpenDatabase)->trigger();
    ASSERT_EQ(Children().size(), 1);
    EXPECT_EQ(Children().first()->windowTitle(), path);
    EXPECT_FALSE(Enabled(CommandId::SaveDatabase));
    EXPECT_EQ(form->ProgressBar()->value(), 0);
}

TEST_F(ChildFormTest, ClosingAsksAndDiscardingKeepsTheWorkingCopyAside) {
    form->Action(CommandId::CreateNew)->trigger();
    TChildForm* child = Children().first();
    const QString work = child->Database().WorkFileName();
    ASSERT_TRUE(QFileInfo(work).isFile());

    // Cancel keeps the window.
    prompts.answers = {Prompts::Answer::Cancel};
    form->MdiArea()->closeAllSubWindows();
    Settle();
    ASSERT_EQ(Children().size(), 1);
    EXPECT_EQ(prompts.questions, QStringList{QString::fromUtf8("Adatok Új adatbank 1 tárolása?")});

    // No, then Yes: the changes are dropped, the working copy stays as ".TV~".
    prompts.answers = {Prompts::Answer::No, Prompts::Answer::Yes};
    form->MdiArea()->closeAllSubWindows();
    Settle();
    EXPECT_TRUE(Children().isEmpty());
    ASSERT_EQ(prompts.questions.size(), 3);
    EXPECT_TRUE(prompts.questions[2].startsWith(QString::fromUtf8("\"Új adatbank 1\" adatok mentés nélkül")));
    EXPECT_FALSE(QFileInfo::exists(work));
    EXPECT_TRUE(QFileInfo::exists(FileOps::ChangeFileExt(work, ".TV~")));
    EXPECT_FALSE(Enabled(CommandId::SaveAs));
}

// The tree button hides and shows the tree pane of the active window and follows it.
TEST_F(ChildFormTest, TreeButtonHidesAndShowsTheWindowsTreePane) {
    form->Action(CommandId::CreateNew)->trigger();
    ASSERT_EQ(Children().size(), 1);
    TChildForm* child = Children().first();
    form->show();
    EXPECT_TRUE(child->TreeVisible());
    EXPECT_TRUE(form->Action(CommandId::HideTree)->isChecked());
    form->Action(CommandId::HideTree)->trigger();
    EXPECT_FALSE(child->TreeVisible());
    EXPECT_FALSE(form->Action(CommandId::HideTree)->isChecked());
    form->Action(CommandId::HideTree)->trigger();
    EXPECT_TRUE(child->TreeVisible());
    EXPECT_TRUE(form->Action(CommandId::HideTree)->isChecked());
}

TEST_F(ChildFormTest, ExitWithUnsavedChangesCanBeCancelled) {
    form->Action(CommandId::CreateNew)->trigger();
    form->show();
    prompts.answers = {Prompts::Answer::Cancel};
    form->Action(CommandId::Exit)->trigger();
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(Children().size(), 1);
}

TEST_F(ChildFormTest, RecentEntriesOpenClosedFilesAndSkipTheOpenOne) {
    const QString a = MakeJobDatabase("a.tvd");
    const QString b = MakeJobDatabase("b.tvd");
    // Both were closed: b is newest.
    ASSERT_GE(form->RecentFileActions().size(), 3);
    EXPECT_EQ(form->RecentFileActions()[0]->data().toString(), b);
    EXPECT_EQ(form->RecentFileActions()[1]->data().toString(), a);

    form->RecentFileActions()[1]->trigger(); // a
    ASSERT_EQ(Children().size(), 1);
    EXPECT_EQ(Children().first()->FileName(), a);
    // The open file leaves the menu; the other keeps its number.
    ASSERT_EQ(form->RecentFileActions().size(), 2);
    EXPECT_TRUE(form->RecentFileActions()[0]->text().startsWith("&1 "));
    EXPECT_EQ(form->RecentFileActions()[0]->data().toString(), b);

    // A recent entry while a window is open: the one-database rule.
    prompts.messages.clear();
    form->RecentFileActions()[0]->trigger();
    EXPECT_EQ(prompts.messages, QStringList{kOneDatabase});
    EXPECT_EQ(Children().size(), 1);
}

TEST_F(ChildFormTest, RestoreAfterAnUncleanEndReopensTheLeftWorkingCopies) {
    const QString kept = MakeJobDatabase("kept.tvd");
    const QString gone = MakeJobDatabase("gone.tvd");
    // Working copies that an ended program left behind, with their entries.
    const QString keptWork = QDir::tempPath() + "/TVkept0001.tmp";
    const QString goneWork = QDir::tempPath() + "/TVgone0001.tmp";
    ASSERT_TRUE(QFile::copy(kept, keptWork));
    ASSERT_TRUE(QFile::copy(gone, goneWork));
    QFile::remove(gone);
    settings.SetValue(SettingsKeys::OpenedFiles, kept, keptWork);
    settings.SetValue(SettingsKeys::OpenedFiles, gone, goneWork);
    prompts.messages.clear();

    form->show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return Children().size() == 2; }, 5000));
    EXPECT_EQ(prompts.messages, QStringList{QString::fromUtf8("A program nem szabályosan volt bezárva. Adatok ujra "
                                                              "helyreállítva.")});
    TChildForm* restored = nullptr;
    TChildForm* orphan = nullptr;
    for (TChildForm* c : Children())
        (c->FileName() == kept ? restored : orphan) = c;
    ASSERT_NE(restored, nullptr);
    ASSERT_NE(orphan, nullptr);
    EXPECT_EQ(restored->windowTitle(), kept + QString::fromUtf8(" (Helyreállított)"));
    EXPECT_EQ(orphan->windowTitle(), gone);

    // Save on the restored window writes over its file and drops the suffix.
    form->MdiArea()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(restored->parentWidget()));
    EXPECT_TRUE(Enabled(CommandId::SaveDatabase));
    form->Action(CommandId::SaveDatabase)->trigger();
    EXPECT_EQ(restored->windowTitle(), kept);
    EXPECT_FALSE(Enabled(CommandId::SaveDatabase));

    // The window whose file has gone asks for a name.
    form->MdiArea()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(orphan->parentWidget()));
    EXPECT_TRUE(Enabled(CommandId::SaveDatabase));
    prompts.fileNames.push_back(gone);
    form->Action(CommandId::SaveDatabase)->trigger();
    EXPECT_TRUE(prompts.fileNames.empty());
    EXPECT_TRUE(QFileInfo(gone).isFile());
    EXPECT_EQ(orphan->windowTitle(), gone);
}

TEST_F(ChildFormTest, HandedOverFileOpensBesideAnOpenOneOnceNoDialogIsOpen) {
    const QString a = MakeJobDatabase("a.tvd");
    const QString b = MakeJobDatabase("b.tvd");
    form->show();
    Settle();
    prompts.fileNames.push_back(a);
    form->Action(CommandId::OpenDatabase)->trigger();
    ASSERT_EQ(Children().size(), 1);

    QDialog modal(form.get());
    modal.setModal(true);
    int childrenWhileModal = -1;
    QTimer::singleShot(0, &modal, [&] {
        form->SetPendingFileName(b);
        EXPECT_TRUE(RunQueuedCalls()); // the idle step it schedules has run
        childrenWhileModal = static_cast<int>(Children().size());
        modal.accept();
    });
    modal.exec();
    EXPECT_EQ(childrenWhileModal, 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Children().size() == 2; }, 5000));
    EXPECT_TRUE(form->PendingFileName().isEmpty());

    // A handed-over file that is no job database: its window closes again, nothing else is shown.
    const QString junk = dir.filePath("junk.tvd");
    QFile f(junk);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("no database here");
    f.close();
    prompts.messages.clear();
    form->SetPendingFileName(junk);
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->PendingFileName().isEmpty(); }, 5000));
    Settle();
    EXPECT_EQ(Children().size(), 2);
    EXPECT_TRUE(form->PendingFileName().isEmpty());
    EXPECT_TRUE(prompts.messages.isEmpty()) << prompts.messages.join('|').toStdString();
}
