/*
 * Drives TJobDatabase windows through open, save, Save as, close, restore and start-up clean-up.
 * ScriptedPrompts answers the dialogs and records messages, RecordingHost records what a window
 * reports, and SettingsStore keeps the OpenedFiles entries. The tests expect a window to work on a
 * TV….tmp copy in the system temp folder, to name that copy in OpenedFiles, to hold the job file
 * while open and to write the file only on a save, and they check each of these on disk. Lifecycle
 * first clears the shared temp files and entries, and it builds job files through a window itself.
 * Later suites cover odd file kinds, a foreign SQLite connection in WAL mode, and stale copies.
 */
#include "JobDbTestSupport.h"

#include "common/SettingsStore.h"
#include "jobdb/FileOps.h"
#include "support/QtPrinters.h"
#include "support/ScriptedPrompts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include <dirent.h>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// The message that IsDatabaseFree, a refused open and a refused Save as give for a file that
// something else holds.
const QString kBlocked = QStringLiteral("Adatok blokkolva (HASZNÁLATBAN)!");
// Start of every save-failure message; a newline and the cause follow it.
const QString kNotSaved = QStringLiteral("HIBA! Az adatbank nincs tárolva.");

QByteArray Content(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Hidden is included so that dot-named files in the temp folder are counted as well.
QStringList TempFiles(const QString& pattern) {
    return QDir(QDir::tempPath()).entryList({pattern}, QDir::Files | QDir::Hidden);
}

class Lifecycle : public ::testing::Test {
protected:
    // Both the temp folder and the settings outlive a single test, and later counts of TV* files
    // and entries assume both start empty.
    void SetUp() override {
        for (const QString& f : QDir(QDir::tempPath()).entryList({"TV*"}, QDir::Files))
            QFile::remove(QDir::tempPath() + "/" + f);
        for (const QString& name : settings.ValueNames(SettingsKeys::OpenedFiles))
            settings.DeleteValue(SettingsKeys::OpenedFiles, name);
    }
    // Every window shares one prompts, host and settings object, so a test sees what all of its
    // windows did together.
    std::unique_ptr<TJobDatabase> NewWindow() { return std::make_unique<TJobDatabase>(prompts, host, settings); }

    // A saved job database with `series` header rows.
    QString MakeJobFile(const QString& name, int series = 0) {
        // The save dialog of the new database takes the name queued in prompts.fileNames; the
        // closing TryClose releases the hold, so callers get a free file.
        auto w = NewWindow();
        EXPECT_TRUE(w->OpenJobDatabase("Új adatbank 1", omCreate));
        for (int i = 0; i < series; ++i)
            w->Connection()->Execute("insert into headers (head_date, param_id) values (38419.5, 1)");
        const QString path = dir.filePath(name);
        prompts.fileNames.push_back(path);
        w->SaveDatabase();
        EXPECT_FALSE(w->SaveFailed());
        EXPECT_TRUE(w->TryClose());
        return path;
    }
    // A fresh connection on the job file itself, so it counts what is on disk, not what is in a
    // window's working copy.
    static int Series(const QString& path) {
        DbConnection c(path);
        return c.SelectValue("select count(*) from headers").toInt();
    }

    QTemporaryDir dir;
    ScriptedPrompts prompts;
    RecordingHost host;
    SettingsStore settings;
};

TEST_F(Lifecycle, NewDatabaseIsSavedUnderTheChosenNameAndHeld) {
    auto w = NewWindow();
    ASSERT_TRUE(w->OpenJobDatabase("Új adatbank 1", omCreate)) << w->LastOpenError().toStdString();
    EXPECT_EQ(w->Caption(), "Új adatbank 1");
    EXPECT_EQ(w->DatabaseState(), jsNew);
    EXPECT_TRUE(w->Modified());
    // A database that was never saved counts as failed until its first good save.
    EXPECT_TRUE(w->SaveFailed());
    EXPECT_TRUE(QFileInfo(w->WorkFileName()).fileName().startsWith("TV"));
    EXPECT_TRUE(w->WorkFileName().endsWith(".tmp"));
    EXPECT_EQ(QFileInfo(w->WorkFileName()).absolutePath(), QDir::tempPath());
    // Until the first save the entry is keyed by the caption and points at the working copy.
    EXPECT_EQ(settings.Value(SettingsKeys::OpenedFiles, "Új adatbank 1"), w->WorkFileName());
    // The open reported its progress and reset it, and the cursor came back.
    EXPECT_EQ(host.progressMax, 7);
    EXPECT_EQ(host.steps, 6);
    EXPECT_EQ(host.progressPosition, 0);
    EXPECT_EQ(host.busyDepth, 0);
    EXPECT_EQ(host.rebuilds, QStringList{QString()});
    // For omCreate the single header query gets false; after omOpen it gets true (see
    // OpenModifySaveInPlaceKeepsNoBackupAndTheHold).
    EXPECT_EQ(host.headerQueries, QList<bool>{false});
    EXPECT_EQ(w->UsersQuery.RecordCount(), 1);
    EXPECT_EQ(w->PrufParamsQuery.RecordCount(), 28);
    EXPECT_TRUE(w->HeadersQuery.Active());

    const QString path = dir.filePath("uj.tvd");
    // A new database has no file, so the save asks for a name and takes this queued one.
    prompts.fileNames.push_back(path);
    w->SaveDatabase();
    EXPECT_FALSE(w->SaveFailed());
    EXPECT_FALSE(w->Modified());
    EXPECT_EQ(w->DatabaseState(), jsOpened);
    EXPECT_EQ(w->Caption(), path);
    EXPECT_EQ(host.captions.last(), path);
    EXPECT_EQ(host.modifiedChanges.last(), false);
    // The saved file is now held by this window, so the check fails and shows kBlocked once.
    EXPECT_FALSE(TJobDatabase::IsDatabaseFree(path, prompts));
    EXPECT_EQ(prompts.messages, QStringList{kBlocked});
    EXPECT_EQ(Series(path), 0);
    // The entry for a restore follows the saved file.
    EXPECT_EQ(settings.ValueNames(SettingsKeys::OpenedFiles), QStringList{path});

    const QString work = w->WorkFileName();
    EXPECT_TRUE(w->TryClose());
    // A close without changes asks nothing, removes the working copy and the entry, puts the file
    // on the recent list and releases the hold.
    EXPECT_FALSE(QFileInfo::exists(work));
    EXPECT_TRUE(settings.ValueNames(SettingsKeys::OpenedFiles).isEmpty());
    EXPECT_EQ(host.recentFiles, QStringList{path});
    EXPECT_TRUE(TJobDatabase::IsDatabaseFree(path, prompts));
    EXPECT_TRUE(prompts.questions.isEmpty());
}

namespace {
// Refuses every call as a copy across file systems would, without counting calls.
ssize_t RefuseKernelCopy(int, int, size_t) {
    errno = EXDEV;
    return -1;
}
} // namespace

TEST_F(Lifecycle, OpenAndSaveCopyByReadingAndWritingWhereTheKernelRefusesToCopy) {
    const QString path = MakeJobFile("a.tvd", 3);
    // Installed after MakeJobFile so that only the open and the save under test meet the refusal.
    FileOps::SetKernelCopyFunction(RefuseKernelCopy);
    // The destructor puts the kernel copy back even when an ASSERT leaves the test early.
    struct Restore {
        ~Restore() { FileOps::SetKernelCopyFunction(nullptr); }
    } restore;
    auto w = NewWindow();
    ASSERT_TRUE(w->OpenJobDatabase(path, omOpen)) << w->LastOpenError().toStdString();
    // Even without the kernel copy, the working copy is byte-identical to the file.
    EXPECT_EQ(Content(w->WorkFileName()), Content(path));
    EXPECT_EQ(w->HeadersQuery.RecordCount(), 3);
    // The queries run on the working copy; nothing was made beside the file while it was read.
    w->Connection()->Execute("insert into headers (head_date, param_id) values (38420.5, 2)");
    w->HeadersQuery.Requery();
    EXPECT_EQ(w->HeadersQuery.RecordCount(), 4);
    EXPECT_EQ(Series(path), 3);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"a.tvd"});
    w->SetModified(true);
    w->SaveDatabase();
    EXPECT_FALSE(w->SaveFailed());
    // The fourth row reaches the file only through the save.
    EXPECT_EQ(Series(path), 4);
    EXPECT_TRUE(w->TryClose());
}

// With a single name, the save in place leaves neither a backup nor anything else beside the file.
TEST_F(Lifecycle, OpenModifySaveInPlaceKeepsNoBackupAndTheHold) {
    const QString path = MakeJobFile("a.tvd", 2);
    auto w = NewWindow();
    ASSERT_TRUE(w->OpenJobDatabase(path, omOpen));
    EXPECT_FALSE(w->Modified());
    EXPECT_EQ(w->DatabaseState(), jsOpened);
    EXPECT_EQ(host.headerQueries.last(), true);
    EXPECT_EQ(w->HeadersQuery.RecordCount(), 2);
    EXPECT_FALSE(TJobDatabase::IsDatabaseFree(path, prompts));
    w->Connection()->Execute("insert into headers (head_date, param_id) values (38420.5, 2)");
    w->SetModified(true);
    EXPECT_EQ(Series(path), 2); // the file waits for the save
    w->SaveDatabase();
    EXPECT_FALSE(w->SaveFailed());
    EXPECT_FALSE(w->Modified());
    EXPECT_EQ(Series(path), 3);
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("a.~bak")));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"a.tvd"});
    EXPECT_FALSE(TJobDatabase::IsDatabaseFree(path, prompts));
    EXPECT_TRUE(w->TryClose());
    EXPECT_TRUE(prompts.questions.isEmpty());
}

// answers feed the close questions in order; allowed is what TryClose must return, and saved means
// the file must hold the second row.
struct CloseCase {
    const char* name;
    std::vector<Prompts::Answer> answers;
    bool allowed;
    bool saved;
    bool discarded; // working copy kept as ".TV~"
};

class CloseAnswers : public Lifecycle, public ::testing::WithParamInterface<CloseCase> {};

// Each case starts from c.tvd with one row, adds an unsaved second row, closes with the scripted
// answers and checks the file, the working copy, the entry, the recent list and the hold.
TEST_P(CloseAnswers, FollowTheTwoQuestions) {
    const CloseCase& c = GetParam();
    const QString path = MakeJobFile("c.tvd", 1);
    const QByteArray before = Content(path);
    auto w = NewWindow();
    ASSERT_TRUE(w->OpenJobDatabase(path, omOpen));
    w->Connection()->Execute("insert into headers (head_date, param_id) values (38420.5, 2)");
    w->SetModified(true);
    const QString work = w->WorkFileName();
    // Drops the questions and recent files left by MakeJobFile, so index 0 is the first question
    // of this close.
    prompts.questions.clear();
    host.recentFiles.clear();
    for (auto a : c.answers)
        prompts.answers.push_back(a);

    EXPECT_EQ(w->TryClose(), c.allowed) << c.name;
    ASSERT_GE(prompts.questions.size(), 1);
    EXPECT_EQ(prompts.questions[0], QStringLiteral("Adatok %1 tárolása?").arg(path));
    // The second question comes only after a first No; with a single answer there is none to
    // check.
    if (c.answers.size() > 1 && c.answers[0] == Prompts::Answer::No) {
        EXPECT_EQ(prompts.questions[1],
                  QStringLiteral("\"%1\" adatok mentés nélkül bezárásra kerülnek.\nMinden változás "
                                 "visszavonhatatlanul elveszik.\nTényleg ezt akarja?\n\nIGEN\t- a megváltoztatott "
                                 "adatok elvesznek\nNEM\t- változtatásokat mentse")
                      .arg(path));
    }
    // Two rows only when the close saved the file; otherwise its bytes must be exactly those from
    // before the open.
    EXPECT_EQ(Series(path), c.saved ? 2 : 1);
    if (!c.saved) {
        EXPECT_EQ(Content(path), before);
    }
    // A discarded working copy keeps its name but gets the .TV~ extension.
    const QString discarded = FileOps::ChangeFileExt(work, ".TV~");
    EXPECT_EQ(QFileInfo::exists(discarded), c.discarded);
    // The working copy, the entry and the hold remain exactly when the close is refused.
    EXPECT_EQ(QFileInfo::exists(work), !c.allowed);
    EXPECT_EQ(settings.HasValue(SettingsKeys::OpenedFiles, path), !c.allowed);
    EXPECT_EQ(host.recentFiles, c.allowed ? QStringList{path} : QStringList{});
    EXPECT_EQ(TJobDatabase::IsDatabaseFree(path, prompts), c.allowed);
    if (c.discarded) {
        DbConnection kept(discarded);
        EXPECT_EQ(kept.SelectValue("select count(*) from headers").toInt(), 2);
    }
    // A refused window is closed by discarding, so it does not keep its working copy and hold past
    // the case.
    if (!c.allowed) {
        prompts.answers = {Prompts::Answer::No, Prompts::Answer::Yes};
        EXPECT_TRUE(w->TryClose());
    }
}

using A = Prompts::Answer;
// Cases are named by index; by the table, No then Yes discards, No then No saves after all, and
// Cancel at either question refuses the close.
INSTANTIATE_TEST_SUITE_P(Cases, CloseAnswers,
                         ::testing::Values(CloseCase{"save", {A::Yes}, true, true, false},
                                           CloseCase{"cancel", {A::Cancel}, false, false, false},
                                           CloseCase{"discard", {A::No, A::Yes}, true, false, true},
                                           CloseCase{"rather save", {A::No, A::No}, true, true, false},
                                           CloseCase{"cancel the discard", {A::No, A::Cancel}, false, false, false}),
                         [](const auto& info) { return std::to_string(info.index); });

// Yes asks to save, and the queued nullopt cancels the save dialog, so the close is refused and
// the working copy stays.
TEST_F(Lifecycle, CloseOfANewDatabaseRefusedWhenTheSaveDialogIsCancelled) {
    auto w = NewWindow();
    ASSERT_TRUE(w->OpenJobDatabase("Új adatbank 1", omCreate));
    prompts.answers = {A::Yes};
    prompts.fileNames.push_back(std::nullopt);
    EXPECT_FALSE(w->TryClose());
    EXPECT_TRUE(w->SaveFailed());
    EXPECT_TRUE(QFileInfo::exists(w->WorkFileName()));
    // Discarding a never-saved database puts its caption name on the recent-file list.
    prompts.answers = {A::No, A::Yes};
    EXPECT_TRUE(w->TryClose());
    EXPECT_EQ(host.recentFiles, QStringList{"Új adatbank 1"});
}

// Three failing opens: bytes that are no database, an older version whose conversion is declined,
// and a missing file. Each must close the window silently and leave no TV* file, no busy cursor,
// no progress, no hold and no entry behind.
TEST_F(Lifecycle, FailedOpensCloseTheWindowAndLeaveTheFileAsItWas) {
    // Not a database at all.
    const QString junk = dir.filePath("junk.tvd");
    {
        QFile f(junk);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(8192, 'j'));
    }
    // A job database of an older version whose conversion the user declines.
    const QString old = MakeJobFile("old.tvd");
    {
        DbConnection c(old);
        // Setting the stored version to 2.100 makes the file count as an older version that needs
        // conversion.
        c.Execute("update SysInfo set info = '2.100'");
    }
    const QByteArray junkBefore = Content(junk), oldBefore = Content(old);
    struct Case {
        QString path;
        std::deque<Prompts::Answer> answers;
    };
    for (const Case& c : {Case{junk, {}}, Case{old, {A::No}}, Case{dir.filePath("missing.tvd"), {}}}) {
        prompts.answers = c.answers;
        prompts.messages.clear();
        auto w = NewWindow();
        EXPECT_FALSE(w->OpenJobDatabase(c.path, omOpen)) << c.path.toStdString();
        EXPECT_TRUE(w->Closed());
        EXPECT_TRUE(prompts.messages.isEmpty());
        EXPECT_TRUE(TempFiles("TV*").isEmpty()) << TempFiles("TV*").join(",").toStdString();
        EXPECT_EQ(host.busyDepth, 0);
        EXPECT_EQ(host.progressPosition, 0);
        // The junk file, which every case checks, stays free after each failed open.
        EXPECT_TRUE(TJobDatabase::IsDatabaseFree(junk, prompts));
    }
    EXPECT_EQ(Content(junk), junkBefore);
    EXPECT_EQ(Content(old), oldBefore);
    EXPECT_TRUE(settings.ValueNames(SettingsKeys::OpenedFiles).isEmpty());
}

TEST_F(Lifecycle, AcceptedUpgradeMarksTheWindowModified) {
    const QString old = MakeJobFile("old.tvd");
    {
        DbConnection c(old);
        c.Execute("update SysInfo set info = '2.100'");
    }
    // Yes accepts the conversion, which alone marks the freshly opened window modified.
    prompts.answers = {A::Yes};
    auto w = NewWindow();
    ASSERT_TRUE(w->OpenJobDatabase(old, omOpen));
    EXPECT_TRUE(w->Modified());
    // The conversion meets the rows and columns the creation script already wrote: the four
    // test kinds and the five columns are each reported.
    EXPECT_EQ(prompts.messages.size(), 9);
    // The working copy carries 2.200 at once; the file does so only after the save.
    EXPECT_EQ(w->Connection()->SelectValue("select info from SysInfo").toString(), "2.200");
    w->SaveDatabase();
    EXPECT_EQ(DbConnection(old).SelectValue("select info from SysInfo").toString(), "2.200");
    EXPECT_TRUE(w->TryClose());
}

TEST_F(Lifecycle, HeldFileCannotBeOpenedTwice) {
    const QString path = MakeJobFile("held.tvd");
    auto first = NewWindow();
    ASSERT_TRUE(first->OpenJobDatabase(path, omOpen));
    EXPECT_FALSE(TJobDatabase::IsDatabaseFree(path, prompts));
    auto second = NewWindow();
    // The second window is refused because the first holds the file.
    EXPECT_FALSE(second->OpenJobDatabase(path, omOpen));
    // The failed window leaves the first one's entry alone.
    EXPECT_EQ(settings.Value(SettingsKeys::OpenedFiles, path), first->WorkFileName());
    // Only the first window's working copy exists, so the refused open left none behind.
    EXPECT_EQ(TempFiles("TV*.tmp").size(), 1);
    EXPECT_TRUE(first->TryClose());
}

TEST_F(Lifecycle, SaveAsNeverReplacesAHeldFileAndKeepsTheWindowOnItsOwnFile) {
    const QString mine = MakeJobFile("mine.tvd", 1);
    const QString theirs = MakeJobFile("theirs.tvd", 5);
    const QByteArray theirsBefore = Content(theirs);
    // A hold taken outside any window, so that the window finds theirs.tvd in use.
    FileOps::FileHold other;
    ASSERT_TRUE(other.Acquire(theirs));
    auto w = NewWindow();
    ASSERT_TRUE(w->OpenJobDatabase(mine, omOpen));
    prompts.fileNames.push_back(theirs);
    try {
        w->SaveAsFile();
        FAIL() << "no error";
    } catch (const EAppError& e) {
        // Save as reports the hold as an error and changes neither the target nor the window's own
        // file and hold.
        EXPECT_EQ(e.message(), "File ERROR\n" + kBlocked);
    }
    EXPECT_EQ(Content(theirs), theirsBefore);
    EXPECT_EQ(w->FileName(), mine);
    EXPECT_FALSE(TJobDatabase::IsDatabaseFree(mine, prompts));
    // Once free, the file is replaced whole by Save as.
    other.Release();
    prompts.fileNames.push_back(theirs);
    w->SaveAsFile();
    EXPECT_EQ(w->FileName(), theirs);
    // After the release, theirs.tvd is replaced whole: it holds mine's single row instead of five,
    // and the hold moves from mine to theirs.
    EXPECT_EQ(Series(theirs), 1);
    EXPECT_EQ(Series(mine), 1);
    EXPECT_TRUE(TJobDatabase::IsDatabaseFree(mine, prompts));
    EXPECT_FALSE(TJobDatabase::IsDatabaseFree(theirs, prompts));
    EXPECT_TRUE(w->TryClose());
}

// An open transaction on the working copy makes the save fail, and the close that tries to save
// with Yes is refused too. After the transaction's scope ends, the close saves two rows: the one
// from MakeJobFile and the one inserted before the transaction, without the row inserted inside
// it.
TEST_F(Lifecycle, FailedSaveInPlaceKeepsTheFileAndRefusesTheClose) {
    const QString path = MakeJobFile("f.tvd", 1);
    const QByteArray before = Content(path);
    auto w = NewWindow();
    ASSERT_TRUE(w->OpenJobDatabase(path, omOpen));
    w->Connection()->Execute("insert into headers (head_date, param_id) values (1, 1)");
    w->SetModified(true);
    {
        // A transaction still open on the working copy: its file is no consistent database.
        DbTransaction pending(*w->Connection());
        w->Connection()->Execute("insert into headers (head_date, param_id) values (2, 1)");
        w->SaveDatabase();
        EXPECT_TRUE(w->SaveFailed());
        EXPECT_TRUE(w->Modified());
        EXPECT_EQ(prompts.messages, QStringList{kNotSaved + "\ncannot copy the database while a transaction is open"});
        EXPECT_EQ(Content(path), before);
        // A failed save leaves no backup and no other file beside the job file.
        EXPECT_FALSE(QFileInfo::exists(dir.filePath("f.~bak")));
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"f.tvd"});
        EXPECT_FALSE(TJobDatabase::IsDatabaseFree(path, prompts));
        prompts.answers = {A::Yes};
        EXPECT_FALSE(w->TryClose());
    }
    prompts.answers = {A::Yes};
    EXPECT_TRUE(w->TryClose());
    EXPECT_EQ(Series(path), 2);
}

// Windows destroyed at the end of the block, without TryClose, leave their entries and working
// copies behind; RecoverOpenedFiles gives back the two whose copies exist and shows one message.
TEST_F(Lifecycle, RestoreBringsBackLeftWorkingCopies) {
    const QString path = MakeJobFile("r.tvd", 1);
    QString work, workOfNew;
    {
        // Two windows whose program ended without closing them.
        auto w = NewWindow();
        ASSERT_TRUE(w->OpenJobDatabase(path, omOpen));
        w->Connection()->Execute("insert into headers (head_date, param_id) values (1, 1)");
        work = w->WorkFileName();
        auto n = NewWindow();
        ASSERT_TRUE(n->OpenJobDatabase("Új adatbank 2", omCreate));
        workOfNew = n->WorkFileName();
        // While they are open, nothing is left to restore.
        EXPECT_TRUE(LeftOpenedFiles(settings).empty());
    }
    // A third entry whose working copy is gone is skipped and stays.
    settings.SetValue(SettingsKeys::OpenedFiles, dir.filePath("gone.tvd"), QDir::tempPath() + "/TVGONE.tmp");
    const auto left = RecoverOpenedFiles(settings, prompts);
    ASSERT_EQ(left.size(), 2);
    EXPECT_EQ(prompts.messages, QStringList{"A program nem szabályosan volt bezárva. Adatok ujra helyreállítva."});

    std::vector<std::unique_ptr<TJobDatabase>> windows;
    for (const TOpenedFile& f : left) {
        auto w = NewWindow();
        // The working copy must be set before the omRestore open, which takes the job file from
        // the entry's key.
        w->SetWorkFileName(f.workFileName);
        ASSERT_TRUE(w->OpenJobDatabase(f.fileName, omRestore)) << w->LastOpenError().toStdString();
        EXPECT_TRUE(w->Modified());
        windows.push_back(std::move(w));
    }
    // The order of the recovered entries is not fixed, so the windows are told apart by file name.
    TJobDatabase& restored = windows[0]->FileName() == path ? *windows[0] : *windows[1];
    TJobDatabase& fresh = windows[0]->FileName() == path ? *windows[1] : *windows[0];
    EXPECT_EQ(restored.DatabaseState(), jsRestored);
    // A restored window carries a suffix in its caption until it is saved.
    EXPECT_EQ(restored.Caption(), path + " (Helyreállított)");
    EXPECT_EQ(restored.WorkFileName(), work);
    EXPECT_FALSE(TJobDatabase::IsDatabaseFree(path, prompts));
    EXPECT_EQ(fresh.DatabaseState(), jsNew);
    EXPECT_EQ(fresh.Caption(), "Új adatbank 2");
    restored.SaveDatabase();
    EXPECT_EQ(restored.Caption(), path);
    // The row inserted before the first window ended reaches the file through the restored working
    // copy.
    EXPECT_EQ(Series(path), 2);
    prompts.fileNames.push_back(dir.filePath("n.tvd"));
    // The restored new database still has no file, so its save asks for the queued name.
    fresh.SaveDatabase();
    EXPECT_EQ(fresh.FileName(), dir.filePath("n.tvd"));
    for (auto& w : windows)
        EXPECT_TRUE(w->TryClose());
    // Closing the two windows removes their entries; only the one whose copy is missing stays, and
    // it is skipped again.
    EXPECT_EQ(settings.ValueNames(SettingsKeys::OpenedFiles), QStringList{dir.filePath("gone.tvd")});
    EXPECT_TRUE(RecoverOpenedFiles(settings, prompts).empty());
}

TEST_F(Lifecycle, RestoreThatFailsKeepsTheWorkingCopy) {
    // Creates an empty, uniquely named TV….tmp file in the temp folder; 4,096 filler bytes then
    // make it no database.
    const QString work = FileOps::ReserveUniqueFile(QDir::tempPath(), "TV", ".tmp");
    {
        QFile f(work);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(4096, 'z'));
    }
    settings.SetValue(SettingsKeys::OpenedFiles, dir.filePath("z.tvd"), work);
    auto w = NewWindow();
    w->SetWorkFileName(work);
    EXPECT_FALSE(w->OpenJobDatabase(dir.filePath("z.tvd"), omRestore));
    EXPECT_TRUE(w->Closed());
    // The failed restore keeps the working copy under .TV~ but removes its entry.
    EXPECT_TRUE(QFileInfo::exists(FileOps::ChangeFileExt(work, ".TV~")));
    EXPECT_TRUE(settings.ValueNames(SettingsKeys::OpenedFiles).isEmpty());
}

// ---- Files that are not plain, single-named, writable job database files

ino_t Inode(const QString& path) {
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
}

// The link is opened by its name, while the hold and the writes land on real.tvd; the link itself
// stays a link, both on Save and on Save as onto another link.
TEST_F(Lifecycle, SaveThroughASymbolicLinkWritesItsTargetAndKeepsTheLink) {
    const QString real = MakeJobFile("real.tvd", 1);
    const QString link = dir.filePath("link.tvd");
    ASSERT_TRUE(QFile::link(real, link));
    auto w = NewWindow();
    ASSERT_TRUE(w->OpenJobDatabase(link, omOpen));
    EXPECT_FALSE(TJobDatabase::IsDatabaseFree(real, prompts)); // the hold is on the file named
    w->Connection()->Execute("insert into headers (head_date, param_id) values (2, 1)");
    w->SetModified(true);
    w->SaveDatabase();
    ASSERT_FALSE(w->SaveFailed()) << prompts.messages.join('|').toStdString();
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(Series(real), 2);
    EXPECT_FALSE(TJobDatabase::IsDatabaseFree(real, prompts));
    // Save as onto another link does the same.
    const QString other = MakeJobFile("other.tvd");
    const QString otherLink = dir.filePath("other-link.tvd");
    ASSERT_TRUE(QFile::link(other, otherLink));
    prompts.fileNames.push_back(otherLink);
    w->SaveAsFile();
    EXPECT_TRUE(QFileInfo(otherLink).isSymLink());
    EXPECT_EQ(Series(other), 2);
    EXPECT_FALSE(TJobDatabase::IsDatabaseFree(other, prompts));
    // Save as moves the hold from real.tvd to other.tvd.
    EXPECT_TRUE(TJobDatabase::IsDatabaseFree(real, prompts));
    EXPECT_TRUE(w->TryClose());
    // System is included so that any special entry left behind in the folder would show up.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System),
              (QStringList{"link.tvd", "other-link.tvd", "other.tvd", "real.tvd"}));
}

// A file with several names is written in place, so that every name keeps seeing the job
// database (replacing it would leave the other names on the old content).
TEST_F(Lifecycle, HardLinkedFileStaysOneFileUnderAllItsNames) {
    // Two saves in place and one failing save must keep the same inode under both names.
    const QString path = MakeJobFile("h.tvd", 1);
    const QString second = dir.filePath("second-name.tvd");
    ASSERT_EQ(::link(QFile::encodeName(path).constData(), QFile::encodeName(second).constData()), 0);
    const ino_t inode = Inode(path);
    auto w = NewWindow();
    ASSERT_TRUE(w->OpenJobDatabase(second, omOpen));
    for (int save = 0; save < 2; ++save) {
        w->Connection()->Execute("insert into headers (head_date, param_id) values (3, 1)");
        w->SetModified(true);
        w->SaveDatabase();
        ASSERT_FALSE(w->SaveFailed()) << prompts.messages.join('|').toStdString();
        // Two rows after the first save, three after the second.
        EXPECT_EQ(Series(path), 2 + save);
        EXPECT_EQ(Inode(path), inode);
        EXPECT_EQ(Inode(second), inode);
        EXPECT_FALSE(TJobDatabase::IsDatabaseFree(path, prompts));
    }
    {
        // A save that fails leaves the file as it was, under both names, and no backup.
        const QByteArray before = Content(path);
        DbTransaction pending(*w->Connection());
        w->SaveDatabase();
        EXPECT_TRUE(w->SaveFailed());
        EXPECT_EQ(Content(path), before);
        EXPECT_EQ(Inode(second), inode);
    }
    EXPECT_TRUE(w->TryClose());
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), (QStringList{"h.tvd", "second-name.tvd"}));
}

// A save cut by a kill leaves the backup beside the file. Opening the file finishes that save:
// a file with several names was being written in place and gets its content before the save
// back; a file replaced whole is complete, and the backup goes.
TEST_F(Lifecycle, OpeningAfterACutSaveRestoresAPartlyWrittenFileFromItsBackup) {
    const QString path = MakeJobFile("cut.tvd", 1);
    const QString backup = dir.filePath("cut.~bak");
    const QByteArray before = Content(path);
    // ReadWrite without Truncate changes only the bytes from `at` onward and keeps the rest.
    auto write = [](const QString& file, qint64 at, const QByteArray& bytes) {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        f.seek(at);
        f.write(bytes);
    };
    {
        // Several names: the backup copy was complete, the file half overwritten.
        const QString second = dir.filePath("second.tvd");
        ASSERT_EQ(::link(QFile::encodeName(path).constData(), QFile::encodeName(second).constData()), 0);
        ASSERT_TRUE(QFile::copy(path, backup));
        // The first half of the file is overwritten with a fill byte, as if the save in place had
        // stopped midway.
        write(path, 0, QByteArray(before.size() / 2, '\x5a'));
        const ino_t inode = Inode(path);
        prompts.messages.clear();
        auto w = NewWindow();
        ASSERT_TRUE(w->OpenJobDatabase(path, omOpen)) << w->LastOpenError().toStdString();
        // Putting the content back from the backup is reported in one message; the inode stays, so
        // both names see it.
        EXPECT_EQ(prompts.messages.size(), 1);
        EXPECT_EQ(Content(path), before);
        EXPECT_EQ(Inode(path), inode);
        EXPECT_FALSE(QFileInfo::exists(backup));
        EXPECT_TRUE(w->TryClose());
        // The second name goes, so the next case works on a file with one name.
        ASSERT_TRUE(QFile::remove(second));
    }
    {
        // One name, cut after the backup link was made: the file is the old one, whole.
        ASSERT_EQ(::link(QFile::encodeName(path).constData(), QFile::encodeName(backup).constData()), 0);
        prompts.messages.clear();
        auto w = NewWindow();
        ASSERT_TRUE(w->OpenJobDatabase(path, omOpen)) << w->LastOpenError().toStdString();
        EXPECT_TRUE(prompts.messages.isEmpty()) << prompts.messages.join('|').toStdString();
        EXPECT_EQ(Content(path), before);
        EXPECT_FALSE(QFileInfo::exists(backup));
        EXPECT_TRUE(w->TryClose());
    }
    // A backup copy cut midway never had the backup's name; its temporary file goes with the
    // next open.
    write(dir.filePath(".cut.~bak.Ab12Cd"), 0, "partial");
    auto w = NewWindow();
    ASSERT_TRUE(w->OpenJobDatabase(path, omOpen));
    EXPECT_TRUE(w->TryClose());
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"cut.tvd"});
}

TEST_F(Lifecycle, ReadOnlyFileIsNotReplaced) {
    const QString path = MakeJobFile("ro.tvd", 1);
    auto w = NewWindow();
    ASSERT_TRUE(w->OpenJobDatabase(path, omOpen));
    // Made read-only only after the open, so the open itself succeeds.
    ASSERT_TRUE(QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    const QByteArray before = Content(path);
    w->Connection()->Execute("insert into headers (head_date, param_id) values (4, 1)");
    w->SetModified(true);
    prompts.messages.clear();
    w->SaveDatabase();
    EXPECT_TRUE(w->SaveFailed());
    EXPECT_TRUE(w->Modified());
    EXPECT_EQ(prompts.messages,
              QStringList{kNotSaved + "\n" + path + ": the file is read-only (mode 0444); it is left unchanged"});
    EXPECT_EQ(Content(path), before);
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
    // 07777 keeps all permission bits, so any change of mode by the save would show.
    EXPECT_EQ(st.st_mode & 07777, 0444u);
    EXPECT_FALSE(TJobDatabase::IsDatabaseFree(path, prompts));
    // Dropping the modified flag lets the close go through without a question.
    w->SetModified(false);
    EXPECT_TRUE(w->TryClose());
}

TEST_F(Lifecycle, SaveAsIntoAMissingFolderNamesTheCauseAndKeepsTheHold) {
    const QString path = MakeJobFile("s.tvd");
    auto w = NewWindow();
    ASSERT_TRUE(w->OpenJobDatabase(path, omOpen));
    const QString target = dir.filePath("missing/s.tvd");
    prompts.fileNames.push_back(target);
    try {
        w->SaveAsFile();
        FAIL() << "no error";
    } catch (const EAppError& e) {
        // The cause is the system's text for a missing directory; the window keeps its own file
        // and hold.
        EXPECT_EQ(e.message(), "File ERROR\n" + target + ": No such file or directory");
    }
    EXPECT_EQ(w->FileName(), path);
    EXPECT_FALSE(TJobDatabase::IsDatabaseFree(path, prompts));
    EXPECT_TRUE(w->TryClose());
}

// Only a file that is free to hold reaches the open's own checks, which then report the
// invalid-data message.
struct FileKindCase {
    const char* name;
    // Makes the file in `dir` and returns its path.
    std::function<QString(const QString& dir)> make;
    QString message;   // "%1" is the path
    bool free = false; // free to be held; the open then finds it is no job database
};

class FileKinds : public Lifecycle, public ::testing::WithParamInterface<FileKindCase> {
protected:
    // Qt cannot name (and so not remove) a file whose name is no UTF-8: the test removes its
    // files by their raw names.
    void TearDown() override {
        const QByteArray raw = QFile::encodeName(dir.path());
        // Each entry is unlinked, or removed as a folder when unlinking fails.
        if (DIR* d = ::opendir(raw.constData())) {
            while (const dirent* e = ::readdir(d)) {
                const QByteArray path = raw + '/' + e->d_name;
                if (::unlink(path.constData()) != 0)
                    ::rmdir(path.constData());
            }
            ::closedir(d);
        }
    }
};

// None of these files blocks, and each is refused with its own cause, by the check before a
// window is made and by the open itself; nothing is left behind.
TEST_P(FileKinds, AreRefusedWithTheirCause) {
    const FileKindCase& c = GetParam();
    const QString path = c.make(dir.path());
    // The empty-file message has no %1, so only the other messages get the path.
    const QString message = c.message.contains("%1") ? c.message.arg(path) : c.message;
    prompts.messages.clear();
    EXPECT_EQ(TJobDatabase::IsDatabaseFree(path, prompts), c.free);
    // A free file gives no message; a refused one gives exactly the message the open then stores.
    EXPECT_EQ(prompts.messages, c.free ? QStringList{} : QStringList{message});
    auto w = NewWindow();
    EXPECT_FALSE(w->OpenJobDatabase(path, omOpen));
    EXPECT_EQ(w->LastOpenError(), message);
    EXPECT_TRUE(w->Closed());
    EXPECT_TRUE(TempFiles("TV*").isEmpty());
}

QString Fifo(const QString& dir) {
    const QString path = dir + "/fifo.tvd";
    // A named pipe with mode 0600.
    EXPECT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    return path;
}
QString Folder(const QString& dir) {
    QDir(dir).mkdir("folder.tvd");
    return dir + "/folder.tvd";
}
QString Empty(const QString& dir) {
    QFile f(dir + "/empty.tvd");
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    return f.fileName();
}
QString LinkLoop(const QString& dir) {
    // A symbolic link pointing at itself, so resolving the name fails with too many levels of
    // links.
    QFile::link(dir + "/loop.tvd", dir + "/loop.tvd");
    return dir + "/loop.tvd";
}
QString NotUtf8(const QString& dir) {
    // The name as the program gets it: the byte that is no UTF-8 became a replacement character.
    const QByteArray raw = QFile::encodeName(dir) + "/\xE9tel.tvd";
    ::close(::open(raw.constData(), O_WRONLY | O_CREAT, 0600));
    return QFile::decodeName(raw);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FileKinds,
    ::testing::Values(FileKindCase{"fifo", Fifo, "%1: not a job database file but a FIFO (named pipe)"},
                      FileKindCase{"folder", Folder, "%1: not a job database file but a folder"},
                      FileKindCase{"device", [](const QString&) { return QStringLiteral("/dev/zero"); },
                                   "%1: not a job database file but a character device"},
                      FileKindCase{"empty", Empty, "HIBA! Érvénytelen adatforma.", true},
                      FileKindCase{"link loop", LinkLoop, "%1: Too many levels of symbolic links"},
                      FileKindCase{"not utf8", NotUtf8,
                                   "%1: the file name is not valid UTF-8 and cannot be used; rename the file"}),
    [](const auto& info) {
        // Spaces become underscores, since gtest accepts only letters, digits and underscores in
        // parameter names.
        std::string n = info.param.name;
        std::replace(n.begin(), n.end(), ' ', '_');
        return n;
    });

// Another database program on the job database, in write-ahead-log mode: part of the data is in
// its log, and replacing the file would leave that log beside the new one.
class ForeignLog : public Lifecycle {
protected:
    // The raw connection switches the file to WAL mode and inserts a row, which stays in the -wal
    // file while the connection is open.
    void OpenInWalMode(const QString& path) {
        ASSERT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &other), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(other,
                               "pragma journal_mode=wal; insert into headers (head_date, param_id) values (9, 1)",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
    }
    // Closing here also covers a test that fails before it calls CloseOther itself.
    void TearDown() override { CloseOther(); }
    void CloseOther() {
        sqlite3_close(other);
        other = nullptr;
    }
    // Byte 18 of the SQLite file header is its write version, 1 for the rollback journal and 2 for
    // WAL; -1 when fewer than 20 bytes exist.
    static int JournalModeByte(const QString& path) {
        const QByteArray header = Content(path).left(20);
        return header.size() == 20 ? header[18] : -1;
    }
    sqlite3* other = nullptr;
};

TEST_F(ForeignLog, FileOpenInWalModeIsInUse) {
    const QString path = MakeJobFile("wal.tvd", 1);
    OpenInWalMode(path);
    ASSERT_TRUE(QFileInfo::exists(path + "-wal"));
    prompts.messages.clear();
    // An open WAL log counts as in use even though no window holds the file.
    EXPECT_FALSE(TJobDatabase::IsDatabaseFree(path, prompts));
    EXPECT_EQ(prompts.messages, QStringList{kBlocked});
    auto w = NewWindow();
    EXPECT_FALSE(w->OpenJobDatabase(path, omOpen));
    EXPECT_EQ(w->LastOpenError(), kBlocked);
    EXPECT_TRUE(TempFiles("TV*").isEmpty());
}

TEST_F(ForeignLog, SaveRefusedWhileAnotherProgramHasTheFileInWalMode) {
    const QString path = MakeJobFile("wal.tvd", 1);
    auto w = NewWindow();
    ASSERT_TRUE(w->OpenJobDatabase(path, omOpen));
    OpenInWalMode(path); // it ignores the hold
    w->Connection()->Execute("insert into headers (head_date, param_id) values (5, 1)");
    w->SetModified(true);
    prompts.messages.clear();
    w->SaveDatabase();
    EXPECT_TRUE(w->SaveFailed());
    // The save is refused with the held message, and the job file keeps the other connection's
    // data.
    EXPECT_EQ(prompts.messages, QStringList{kNotSaved + "\n" + kBlocked});
    // The other program's data are all there.
    EXPECT_EQ(sqlite3_exec(other, "select count(*) from headers", nullptr, nullptr, nullptr), SQLITE_OK);
    CloseOther();
    // Two rows: the one from MakeJobFile and the other connection's row 9; the window's unsaved
    // row 5 is not there.
    EXPECT_EQ(Series(path), 2);
    w->SetModified(false);
    EXPECT_TRUE(w->TryClose());
}

TEST_F(ForeignLog, FileLeftInWalModeIsSavedInTheRollbackJournalMode) {
    const QString path = MakeJobFile("wal.tvd", 1);
    OpenInWalMode(path);
    CloseOther(); // the log is folded into the file and removed; the file stays in WAL mode
    ASSERT_FALSE(QFileInfo::exists(path + "-wal"));
    // The log is gone, but the header still records WAL mode.
    ASSERT_EQ(JournalModeByte(path), 2);
    auto w = NewWindow();
    ASSERT_TRUE(w->OpenJobDatabase(path, omOpen)) << w->LastOpenError().toStdString();
    w->Connection()->Execute("insert into headers (head_date, param_id) values (6, 1)");
    w->SetModified(true);
    w->SaveDatabase();
    ASSERT_FALSE(w->SaveFailed());
    EXPECT_TRUE(w->TryClose());
    // After the save the header is back in rollback-journal mode, no -wal or -shm file remains,
    // and all three rows are present.
    EXPECT_EQ(JournalModeByte(path), 1);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"wal.tvd"});
    EXPECT_EQ(Series(path), 3);
}

TEST_F(Lifecycle, StaleWorkingCopiesGoAtStartAndHeldOrNamedOnesStay) {
    // A window of this program: held, named among the opened files.
    auto w = NewWindow();
    ASSERT_TRUE(w->OpenJobDatabase("Új adatbank 1", omCreate));
    // A copy that a command still uses: held, without an entry.
    FileOps::FileHold commandHold;
    const QString inUse = FileOps::ReserveUniqueFile(QDir::tempPath(), "TV", ".tmp", &commandHold);
    // Left by a killed program with its entry: kept for the restore.
    const QString forRestore = FileOps::ReserveUniqueFile(QDir::tempPath(), "TV", ".tmp");
    settings.SetValue(SettingsKeys::OpenedFiles, dir.filePath("kept.tvd"), forRestore);
    // Left by a killed command before it wrote an entry, with its journal; and a discarded copy.
    const QString stale = FileOps::ReserveUniqueFile(QDir::tempPath(), "TV", ".tmp");
    // A temporary QFile creates an empty journal beside the stale copy and closes it at once.
    QFile(stale + "-journal").open(QIODevice::WriteOnly);
    // A discarded copy is not removed by the clean-up.
    QFile(QDir::tempPath() + "/TV0000DEAD.TV~").open(QIODevice::WriteOnly);

    // Only the stale copy goes, counted once, and its journal with it; held copies, copies named
    // in an entry and the .TV~ file stay.
    EXPECT_EQ(RemoveStaleWorkingCopies(settings), 1);
    // A new database starts modified, and the prompts hold no answers, so this lets the later
    // close go through without a question.
    w->SetModified(false);
    QStringList expected{QFileInfo(w->WorkFileName()).fileName(), QFileInfo(inUse).fileName(),
                         QFileInfo(forRestore).fileName(), "TV0000DEAD.TV~"};
    expected.sort();
    QStringList left = TempFiles("TV*");
    left.sort();
    EXPECT_EQ(left, expected);
    EXPECT_TRUE(w->TryClose());
    commandHold.Release();
    // Closing the window already removed its copy, so the one stale copy now is the released
    // command copy.
    EXPECT_EQ(RemoveStaleWorkingCopies(settings), 1);
    left = TempFiles("TV*");
    expected = QStringList{QFileInfo(forRestore).fileName(), "TV0000DEAD.TV~"};
    left.sort();
    expected.sort();
    EXPECT_EQ(left, expected);
}
} // namespace
