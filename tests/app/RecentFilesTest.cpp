// The recent-file list: its order in the settings store, the entries the menu shows (skips,
// numbering gaps, shortened captions) and the click on an entry.
#include "app/RecentFiles.h"
#include "FakeChildWindow.h"
#include "app/ui/MainForm.h"
#include "common/SettingsStore.h"
#include "support/ScriptedPrompts.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {
// The list reads and writes its slots in the settings store. SetUp empties the slots file_1 to
// file_kCount, so entries left by earlier runs or tests do not show up. The tests below expect
// four slots.
class RecentFilesTest : public ::testing::Test {
protected:
    // Every file a test makes lives in this temporary directory and goes away with the fixture.
    QTemporaryDir dir;
    SettingsStore settings;
    // Declared after `settings` because members are built in declaration order and the list keeps
    // the store.
    RecentFileList list{settings};

    void SetUp() override {
        for (int n = 1; n <= RecentFileList::kCount; ++n)
            settings.DeleteValue(SettingsKeys::RecentFiles, QStringLiteral("file_%1").arg(n));
    }
    // Creates an empty file at `name` and returns its path. The check is EXPECT_TRUE rather than
    // an ASSERT because GoogleTest's ASSERT macros cannot be used in a function that returns a
    // value.
    QString MakeFile(const QString& name) {
        const QString path = dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        return path;
    }
    // Returns slots 1 to kCount in order, with "" for an empty slot.
    QStringList Entries() const {
        QStringList e;
        for (int n = 1; n <= RecentFileList::kCount; ++n)
            e << list.Entry(n);
        return e;
    }
};
} // namespace

TEST_F(RecentFilesTest, ReopenedFileMovesUpAndTheOldestDropsOut) {
    list.Add("A");
    list.Add("B");
    list.Add("A");
    // Traced: Add A gives A. Add B gives B, A. Adding A again moves it to the top, giving A, B,
    // and does not make a second entry.
    EXPECT_EQ(Entries(), (QStringList{"A", "B", "", ""}));

    for (const char* name : {"C", "D", "E"})
        list.Add(name);
    // Traced: C gives C, A, B. D gives D, C, A, B. E gives E, D, C, A, so B, the oldest, drops out
    // of the four slots.
    EXPECT_EQ(Entries(), (QStringList{"E", "D", "C", "A"}));

    // A name from the middle moves up; the ones above it shift down, those below stay.
    list.Add("D");
    EXPECT_EQ(Entries(), (QStringList{"D", "E", "C", "A"}));
    // Names compare exactly: another case is another file.
    list.Add("a");
    // "a" counts as new, so it takes the top and C, A drop down. A, the last, falls out: a, D, E,
    // C.
    EXPECT_EQ(Entries(), (QStringList{"a", "D", "E", "C"}));
}

TEST_F(RecentFilesTest, MenuSkipsEmptyOpenAndMissingFilesKeepingTheNumbers) {
    const QString a = MakeFile("a.tvd");
    const QString b = MakeFile("b.tvd");
    const QString c = MakeFile("c.tvd");
    // Files are added in reverse, so the last added, a, ends in slot 1: a, b, c.
    for (const QString& p : {c, b, a})
        list.Add(p);
    ASSERT_EQ(Entries(), (QStringList{a, b, c, ""}));

    QFile::remove(b);
    // b is gone, so it is skipped, but the remaining entries keep their slot numbers 1 and 3. The
    // menu therefore shows a gap.
    auto entries = list.MenuEntries({});
    ASSERT_EQ(entries.size(), 2);
    EXPECT_EQ(entries[0].number, 1);
    EXPECT_EQ(entries[0].path, a);
    EXPECT_EQ(entries[1].number, 3);
    EXPECT_EQ(entries[1].path, c);

    // The argument lists paths to skip as already open. With a skipped, only c is left, still
    // numbered 3.
    entries = list.MenuEntries({a});
    ASSERT_EQ(entries.size(), 1);
    EXPECT_EQ(entries[0].number, 3);
    // A folder of that name is no job database file.
    QDir().mkpath(b);
    // Now a folder exists at b's path, and it is still skipped because only a plain file counts.
    EXPECT_EQ(list.MenuEntries({a}).size(), 1);
}

TEST(RecentCaption, LongPathsAreShortenedInTheirMiddle) {
    // The caller supplies the width measure. Here it counts characters, so 20 means 20 characters.
    const auto chars = [](const QString& s) { return static_cast<int>(s.size()); };
    // A path within the width is returned unchanged.
    EXPECT_EQ(ElideMiddle("/short.tvd", 20, chars), "/short.tvd");
    const QString path = "/home/szerelo/munkak/2026/ugyfelek/kovacs/nyomaspróba.tvd";
    const QString shown = ElideMiddle(path, 20, chars);
    // The result fills the width exactly, with the head of the path kept before the 0x2026 mark
    // and its tail kept after it. The checks fix only the first 10 and last 7 characters.
    EXPECT_EQ(shown.size(), 20);
    EXPECT_TRUE(shown.startsWith("/home/szer"));
    EXPECT_TRUE(shown.endsWith(QString::fromUtf8("óba.tvd")));
    EXPECT_TRUE(shown.contains(QChar(0x2026)));
    // A width of 0 leaves only the 0x2026 mark.
    EXPECT_EQ(ElideMiddle(path, 0, chars), QString(QChar(0x2026)));

    // The "&3 " prefix makes 3 the entry's menu mnemonic. The ampersand in the path is doubled so
    // that Qt shows it as a plain "&" and not as a mnemonic.
    EXPECT_EQ(RecentEntryCaption(3, "/x/Kovács & Tsa.tvd"), QString::fromUtf8("&3 /x/Kovács && Tsa.tvd"));
}

namespace {
// Each test makes its form only after filling the list, so the menu the form builds already shows
// those entries.
class RecentMenuTest : public RecentFilesTest {
protected:
    ScriptedPrompts prompts;
    std::unique_ptr<TMainForm> form;

    // Visible entries of the "&Adatok" menu, separators as "-".
    QStringList MenuTexts() const {
        QStringList texts;
        // The first menu of the menu bar is the "&Adatok" menu. Hidden items are left out of the
        // texts.
        const QMenu* menu = form->menuBar()->actions().constFirst()->menu();
        for (QAction* a : menu->actions())
            if (a->isVisible())
                texts << (a->isSeparator() ? QStringLiteral("-") : a->text());
        return texts;
    }
};
} // namespace

TEST_F(RecentMenuTest, EntriesAreInsertedAfterTheAnchorWithTheirNumbers) {
    const QString a = MakeFile("a.tvd");
    const QString b = MakeFile("b.tvd");
    const QString c = MakeFile("c.tvd");
    for (const QString& p : {c, b, a})
        list.Add(p);
    QFile::remove(b);
    form = std::make_unique<TMainForm>(prompts, settings);
    QStringList texts = MenuTexts();
    // Nine visible items: the five fixed ones before the anchor, then "&1 " for a, then "&3 " for
    // c (b is missing), then a separator, then "&Befejezés".
    ASSERT_EQ(texts.size(), 9) << texts.join('|').toStdString();
    EXPECT_TRUE(texts[5].startsWith("&1 "));
    EXPECT_TRUE(texts[6].startsWith("&3 "));
    EXPECT_EQ(texts[7], "-");
    EXPECT_EQ(texts[8], QString::fromUtf8("&Befejezés"));
    // Each entry action keeps its full path in data(), and the caption alone does not show it.
    EXPECT_EQ(form->RecentFileActions().first()->data().toString(), a);

    // Refreshing replaces the entries instead of adding to them; with none left, no separator.
    QFile::remove(a);
    QFile::remove(c);
    form->RefreshRecentMenu();
    texts = MenuTexts();
    // Six items means 9 minus the two entries and their separator. Refreshing removed the old
    // entries, and with no entries left no separator is added.
    EXPECT_EQ(texts.size(), 6) << texts.join('|').toStdString();
    EXPECT_TRUE(form->RecentFileActions().isEmpty());
}

TEST_F(RecentMenuTest, ClickChecksTheOneDatabaseRuleAndThatTheFileStillExists) {
    const QString a = MakeFile("a.tvd");
    list.Add(a);
    form = std::make_unique<TMainForm>(prompts, settings);
    ASSERT_EQ(form->RecentFileActions().size(), 2);
    QAction* entry = form->RecentFileActions().first();

    // The fake child window stands for an open job database with another file. Triggering the
    // entry then only shows the one-database message.
    auto* child = new FakeChildWindow;
    child->fileName = "/elsewhere/other.tvd";
    form->AddChildWindow(child);
    entry->trigger();
    ASSERT_EQ(prompts.messages.size(), 1);
    EXPECT_EQ(prompts.messages[0], QString::fromUtf8("Figyelem! Mindig csak egy adat megnyitása "
                                                     "\nlehetséges. Zárja be az aktuális adatot."));
    // Closing every sub-window lifts the one-database rule for the triggers below.
    form->MdiArea()->closeAllSubWindows();

    QFile::remove(a);
    // With the file removed, the same entry now gives the not-exists message instead of opening
    // anything.
    entry->trigger();
    ASSERT_EQ(prompts.messages.size(), 2);
    EXPECT_EQ(prompts.messages[1], QString::fromUtf8("Az adat nem létezik."));

    // What is there but is no plain file is named as what it is, from the menu and the dialog.
    ASSERT_EQ(::mkfifo(QFile::encodeName(a).constData(), 0600), 0);
    entry->trigger();
    ASSERT_EQ(prompts.messages.size(), 3);
    EXPECT_TRUE(prompts.messages[2].contains("FIFO")) << prompts.messages[2].toStdString();
    // The scripted open dialog returns the same path. Opening through the dialog must then give
    // the very same message as the menu, and must open no window.
    prompts.fileNames.push_back(a);
    form->findChild<QAction*>("OpenDatabaseAction")->trigger();
    ASSERT_EQ(prompts.messages.size(), 4);
    EXPECT_EQ(prompts.messages[3], prompts.messages[2]);
    EXPECT_TRUE(form->MdiArea()->subWindowList().isEmpty());
}
