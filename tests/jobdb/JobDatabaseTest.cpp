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


namespace {
const QString kBlocked = QStringLiteral("Adatok blokkolva (HASZNÁLATBAN)!");
const QString kNotSaved = QStringLiteral("HIBA! Az adatbank nincs tárolva.");

QByteArray Content(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QStringList TempFiles(const QString& pattern) {
    return QDir(QDir::tempPath()).entryList({pattern}, QDir::Files | QDir::Hidden);
}

class Lifecycle : public ::testing::Test {
protected:
    void SetUp() override {
        for (const QString& f : QDir(QDir::tempPath()).entryList({"TV*"}, QDir::Files))
            QFile::remove(QDir::tempPath() + "/" + f);
        for (const QString& name : settings.ValueNames(SettingsKeys::OpenedFiles))
            settings.DeleteValue(SettingsKeys::OpenedFiles, name);
    }
    std::unique_ptr<TJobDatabase> NewWindow() { return std::make_unique<TJobDatabase>(prompts, host, settings); }

    // A saved job database with `series` header rows.
    QString MakeJobFile(const QString& name, int series = 0) {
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
    EXPECT_TRUE(w->SaveFailed());
    EXPECT_TRUE(QFileInfo(w->WorkFileName()).fileName().startsWith("TV"));
    EXPECT_TRUE(w->WorkFileName().endsWith(".tmp"));
    EXPECT_EQ(QFileInfo(w->WorkFileName()).absolutePath(), QDir::tempPath());
    EXPECT_EQ(settings.Value(SettingsKeys::OpenedFiles, "Új adatbank 1"), w->WorkFileName());
    // The open reported its progress and reset it, and the cursor came back.
    EXPECT_EQ(host.progressMax, 7);
    EXPECT_EQ(host.steps, 6);
    EXPECT_EQ(host.progressPosition, 0);
    EXPECT_EQ(host.busyDepth, 0);
    EXPECT_EQ(host.rebuilds, QStringList{QString()});
    EXPECT_EQ(host.headerQueries, QList<bool>{false});
    EXPECT_EQ(w->UsersQuery.RecordCount(), 1);
    EXPECT_EQ(w->PrufParamsQuery.RecordCount(), 28);
    EXPECT_TRUE(w->HeadersQuery.Active());

    const QString path = dir.filePath("uj.tvd");
    prompts.fileNames.push_back(path);
    w->SaveDatabase();
    EXPECT_FALSE(w->SaveFailed());
    EXPECT_FALSE(w->Modified());
    EXPECT_EQ(w->DatabaseState(), jsOpened);
    EXPECT_EQ(w->Caption(), path);
    EXPECT_EQ(host.captions.last(), path);
    EXPECT_EQ(host.modifiedChanges.last(), false);
    EXPECT_FALSE(TJobDatabase::IsDatabaseFree(path, prompts));
    EXPECT_EQ(prompts.messages, QStringList{kBlocked});
    EXPECT_EQ(Series(path), 0);
    // The entry for a restore follows the saved file.
    EXPECT_EQ(settings.ValueNames(SettingsKeys::OpenedFiles), QStringList{path});

    const QString work = w->WorkFileName();
    EXPECT_TRUE(w->TryClose());
    EXPECT_FALSE(QFileInfo::exists(work));
    EXPECT_TRUE(settings.ValueNames(SettingsKeys::OpenedFiles).isEmpty());
    EXPECT_EQ(host.recentFiles, QStringList{path});
    EXPECT_TRUE(TJobDatabase::IsDatabaseFree(path, prompts));
    EXPECT_TRUE(prompts.questions.isEmpty());
}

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

struct CloseCase {
    const char* name;
    std::vector<Prompts::Answer> answers;
    bool allowed;
    bool saved;
    bool discarded; // working copy kept as ".TV~"
};

class CloseAnswers : public Lifecycle, public ::testing::WithParamInterface<CloseCase> {};

TEST_P(CloseAnswers, FollowTheTwoQuestions) {
    const CloseCase& c = GetParam();
    const QString path = MakeJobFile("c.tvd", 1);
    const QByteArray before = Content(path);
    auto w = NewWindow();
    ASSERT_TRUE(w->OpenJobDatabase(path, omOpen));
    w->Connection()->Execute("insert into headers (head_date, param_id) values (38420.5, 2)");
    w->SetModified(true);
    const QString work = w->WorkFileName();
    prompts.questions.clear();
    host.recentFiles.clear();
    for (auto a : c.answers)
        prompts.answers.push_back(a);

    EXPECT_EQ(w->TryClose(), c.allowed) << c.name;
    ASSERT_GE(prompts.questions.size(), 1);
    EXPECT_EQ(prompts.questions[0], QStringLiteral("Adatok %1 tárolása?").arg(path));
    if (c.answers.size() > 1 && c.answers[0] == Prompts::Answer::No) {
        EXPECT_EQ(prompts.questions[1],
                  QStringLiteral("\"%1\" adatok mentés nélkül bezárásra kerülnek.\nMinden változás "
                                 "visszavonhatatlanul elveszik.\nTényleg ezt akarja?\n\nIGEN\t- a megváltoztatott "
                                 "adatok elvesznek\nNEM\t- változtatásokat mentse")
                      .arg(path));
    }
    EXPECT_EQ(Series(path), c.saved ? 2 : 1);
    if (!c.saved) {
        EXPECT_EQ(Content(path), before);
    }
    const QString discarded = FileOps::ChangeFileExt(work, ".TV~");
    EXPECT_EQ(QFileInfo::exists(discarded), c.discarded);
    EXPECT_EQ(QFileInfo::exists(work), !c.allowed);
    EXPECT_EQ(settings.HasValue(SettingsKeys::OpenedFiles, path), !c.allowed);
    EXPECT_EQ(host.recentFiles, c.allowed ? QStringList{path} : QStringList{});
    EXPECT_EQ(TJobDatabase::IsDatabaseFree(path, prompts), c.allowed);
    if (c.discarded) {
        DbConnection kept(discarded);
        EXPECT_EQ(kept.SelectValue("select count(*) from headers").toInt(), 2);
    }
    if (!c.allowed) {
        prompts.answers = {Prompts::Answer::No, Prompts::Answer::Yes};
        EXPECT_TRUE(w->TryClose());
    }
}

using A = Prompts::Answer;
INSTANTIATE_TEST_SUITE_P(
    Cases, CloseAnswers,
    ::testing::Values(CloseCase{"save", {A::Yes}, true, true, false},
                      CloseCase{"cancel", {A::Cancel}, false, false, false},
                      CloseCase{"discard", {A::No, A::Yes}, true, false, true},
                      CloseCase{"rather save", {A::No, A::No}, true, true, false},
                      CloseCase{"cancel the discard", {A::No, A::Cancel}, false, false, false}),
    [](const auto& info) { return std::to_string(info.index); });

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
    prompts.answers = {A::Yes};
    auto w = NewWindow();
    ASSERT_TRUE(w->OpenJobDatabase(old, omOpen));
    EXPECT_TRUE(w->Modified());
    // The conversion meets the rows and columns the creation script already wrote: the four
    // test kinds and the five columns are each reported.
    EXPECT_EQ(prompts.messages.size(), 9);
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
    EXPECT_FALSE(second->OpenJobDatabase(path, omOpen));
    // The failed window leaves the first one's entry alone.
    EXPECT_EQ(settings.Value(SettingsKeys::OpenedFiles, path), first->WorkFileName());
    EXPECT_EQ(TempFiles("TV*.tmp").size(), 1);
    EXPECT_TRUE(first->TryClose());
}

TEST_F(Lifecycle, SaveAsNeverReplacesAHeldFileAndKeepsTheWindowOnItsOwnFile) {
    const QString mine = MakeJobFile("mine.tvd", 1);
    const QString theirs = MakeJobFile("theirs.tvd", 5);
    const QByteArray theirsBefore = Content(theirs);
    FileOps::FileHold other;
    ASSERT_TRUE(other.Acquire(theirs));
    auto w = NewWindow();
    ASSERT_TRUE(w->OpenJobDatabase(mine, omOpen));
    prompts.fileNames.push_back(theirs);
    try {
        w->SaveAsFile();
        FAIL() << "no error";
    } catch (const EAppError& e) {
        EXPECT_EQ(e.message(), "File ERROR");
    }
    EXPECT_EQ(Content(theirs), theirsBefore);
    EXPECT_EQ(w->FileName(), mine);
    EXPECT_FALSE(TJobDatabase::IsDatabaseFree(mine, prompts));
    // Once free, the file is replaced whole by Save as.
    other.Release();
    prompts.fileNames.push_back(theirs);
    w->SaveAsFile();
    EXPECT_EQ(w->FileName(), theirs);
    EXPECT_EQ(Series(theirs), 1);
    EXPECT_EQ(Series(mine), 1);
    EXPECT_TRUE(TJobDatabase::IsDatabaseFree(mine, prompts));
    EXPECT_FALSE(TJobDatabase::IsDatabaseFree(theirs, prompts));
    EXPECT_TRUE(w->TryClose());
}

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
        EXPECT_EQ(prompts.messages, QStringList{kNotSaved});
        EXPECT_EQ(Content(path), before);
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
    EXPECT_EQ(prompts.messages,
              QStringList{"A program nem szabályosan volt bezárva. Adatok ujra helyreállítva."});

    std::vector<std::unique_ptr<TJobDatabase>> windows;
    for (const TOpenedFile& f : left) {
        auto w = NewWindow();
        w->SetWorkFileName(f.workFileName);
        ASSERT_TRUE(w->OpenJobDatabase(f.fileName, omRestore)) << w->LastOpenError().toStdString();
        EXPECT_TRUE(w->Modified());
        windows.push_back(std::move(w));
    }
    TJobDatabase& restored = windows[0]->FileName() == path ? *windows[0] : *windows[1];
    TJobDatabase& fresh = windows[0]->FileName() == path ? *windows[1] : *windows[0];
    EXPECT_EQ(restored.DatabaseState(), jsRestored);
    EXPECT_EQ(restored.Caption(), path + " (Helyreállított)");
    EXPECT_EQ(restored.WorkFileName(), work);
    EXPECT_FALSE(TJobDatabase::IsDatabaseFree(path, prompts));
    EXPECT_EQ(fresh.DatabaseState(), jsNew);
    EXPECT_EQ(fresh.Caption(), "Új adatbank 2");
    restored.SaveDatabase();
    EXPECT_EQ(restored.Caption(), path);
    EXPECT_EQ(Series(path), 2);
    prompts.fileNames.push_back(dir.filePath("n.tvd"));
    fresh.SaveDatabase();
    EXPECT_EQ(fresh.FileName(), dir.filePath("n.tvd"));
    for (auto& w : windows)
        EXPECT_TRUE(w->TryClose());
    EXPECT_EQ(settings.ValueNames(SettingsKeys::OpenedFiles), QStringList{dir.filePath("gone.tvd")});
    EXPECT_TRUE(RecoverOpenedFiles(settings, prompts).empty());
}

TEST_F(Lifecycle, RestoreThatFailsKeepsTheWorkingCopy) {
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
    EXPECT_TRUE(QFileInfo::exists(FileOps::ChangeFileExt(work, ".TV~")));
    EXPECT_TRUE(settings.ValueNames(SettingsKeys::OpenedFiles).isEmpty());
}
} // namespace
