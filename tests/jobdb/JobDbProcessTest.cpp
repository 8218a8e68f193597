// The job database file against other processes: the hold, a program killed while a job
// database is open and modified, and a program killed in the middle of a save. The other
// process is tamvik-cli, which runs the same lifecycle as the program's windows.
#include "JobDbTestSupport.h"

#include "common/SettingsStore.h"
#include "jobdb/FileOps.h"
#include "support/ChildProcess.h"
#include "support/QtPrinters.h"
#include "support/ScriptedPrompts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <signal.h>

namespace {
const QString kBlocked = QStringLiteral("Adatok blokkolva (HASZNÁLATBAN)!");

struct CliResult {
    int exitCode;
    QString out;
    QString err;
};

CliResult RunCli(const QStringList& args) {
    TChildProcess p;
    // The commands of the tests alone are in the tests' own program.
    const bool testCommand = !args.isEmpty() && args[0].startsWith("test-");
    p.start(testCommand ? QStringLiteral(TAMVIK_CLI_TEST_PATH) : QStringLiteral(TAMVIK_CLI_PATH), args);
    EXPECT_TRUE(p.waitForFinished(60'000));
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

// Reads lines of a running process until one starts with `prefix`; returns it (empty when the
// process ended first).
QString WaitForLine(QProcess& p, const QString& prefix) {
    for (;;) {
        while (p.canReadLine()) {
            const QString line = QString::fromUtf8(p.readLine()).trimmed();
            if (line.startsWith(prefix))
                return line;
        }
        if (p.state() == QProcess::NotRunning || !p.waitForReadyRead(60'000))
            return QString();
    }
}

void Kill(QProcess& p) {
    ::kill(static_cast<pid_t>(p.processId()), SIGKILL);
    EXPECT_TRUE(p.waitForFinished(60'000));
}

class OtherProcess : public ::testing::Test {
protected:
    void SetUp() override {
        for (const QString& name : settings.ValueNames(SettingsKeys::OpenedFiles))
            settings.DeleteValue(SettingsKeys::OpenedFiles, name);
        file = dir.filePath("munka.tvd");
        const CliResult r = RunCli({"new", file});
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    }
    int Count(const QString& sql) { return DbConnection(file).SelectValue(sql).toInt(); }

    QTemporaryDir dir;
    QString file;
    ScriptedPrompts prompts;
    RecordingHost host;
    SettingsStore settings;
};

TEST_F(OtherProcess, HeldFileIsRefusedByEveryOtherOpener) {
    TChildProcess holder;
    holder.start(QStringLiteral(TAMVIK_CLI_TEST_PATH), {"test-hold", file, "0"});
    ASSERT_FALSE(WaitForLine(holder, "ready").isEmpty()) << holder.readAllStandardError().toStdString();

    for (const QStringList& args : {QStringList{"info", file}, QStringList{"upgrade", file},
                                    QStringList{"new", file, "--force"}, QStringList{"test-hold", file, "0"}}) {
        const CliResult r = RunCli(args);
        EXPECT_NE(r.exitCode, 0) << args.join(' ').toStdString();
        EXPECT_EQ(r.err.trimmed(), kBlocked) << args.join(' ').toStdString();
    }
    EXPECT_FALSE(TJobDatabase::IsDatabaseFree(file, prompts));
    TJobDatabase w(prompts, host, settings);
    EXPECT_FALSE(w.OpenJobDatabase(file, omOpen));

    holder.closeWriteChannel();
    ASSERT_TRUE(holder.waitForFinished(60'000));
    EXPECT_TRUE(TJobDatabase::IsDatabaseFree(file, prompts));
    const CliResult info = RunCli({"info", file});
    EXPECT_EQ(info.exitCode, 0);
    EXPECT_EQ(info.out.trimmed(), "{\"version\": \"2.200\", \"tables\": {\"users\": 1, \"results\": 3, \"PrufParams\": "
                                  "28, \"PUnits\": 10, \"TUnits\": 2, \"headers\": 0, \"data\": 0, \"SysInfo\": 1}}");
}

TEST_F(OtherProcess, KilledWhileModifiedThenRestoredWithItsData) {
    TChildProcess victim;
    victim.start(QStringLiteral(TAMVIK_CLI_TEST_PATH), {"test-hold", file, "3"});
    const QString ready = WaitForLine(victim, "ready ");
    ASSERT_FALSE(ready.isEmpty()) << victim.readAllStandardError().toStdString();
    const QString work = ready.mid(6);
    Kill(victim);

    // The file never saw the changes; the working copy and its entry are left behind.
    EXPECT_EQ(Count("select count(*) from headers"), 0);
    const auto left = RecoverOpenedFiles(settings, prompts);
    ASSERT_EQ(left.size(), 1);
    EXPECT_EQ(left[0].fileName, file);
    EXPECT_EQ(left[0].workFileName, work);
    EXPECT_EQ(prompts.messages.size(), 1);

    TJobDatabase w(prompts, host, settings);
    w.SetWorkFileName(left[0].workFileName);
    ASSERT_TRUE(w.OpenJobDatabase(left[0].fileName, omRestore)) << w.LastOpenError().toStdString();
    EXPECT_EQ(w.Caption(), file + " (Helyreállított)");
    EXPECT_TRUE(w.Modified());
    EXPECT_EQ(w.HeadersQuery.RecordCount(), 3);
    EXPECT_EQ(w.Connection()->SelectValue("select count(*) from headers where comment = 'megtartva'").toInt(), 3);
    w.SaveDatabase();
    EXPECT_FALSE(w.SaveFailed());
    EXPECT_EQ(w.Caption(), file);
    EXPECT_TRUE(w.TryClose());
    EXPECT_EQ(Count("select count(*) from headers where comment = 'megtartva'"), 3);
    EXPECT_TRUE(settings.ValueNames(SettingsKeys::OpenedFiles).isEmpty());
}

TEST_F(OtherProcess, KilledDuringSaveLeavesACompleteFile) {
    // Enough samples that a save takes a while.
    {
        TJobDatabase w(prompts, host, settings);
        ASSERT_TRUE(w.OpenJobDatabase(file, omOpen));
        DbConnection& c = *w.Connection();
        DbTransaction t(c);
        c.Execute("insert into headers (head_date, param_id) values (0, 1)");
        const qint64 id = c.LastInsertId();
        DbCommand insert(c);
        insert.SetText("insert into data (header_id, time_value, press_value, temp_value) values (:h, :t, :p, 20)");
        for (int i = 0; i < 100'000; ++i) {
            insert.SetParam("h", id);
            insert.SetParam("t", i / 86400.0);
            insert.SetParam("p", 1.0 + i * 1e-5);
            insert.Execute();
        }
        t.Commit();
        w.SetModified(true);
        w.SaveDatabase();
        ASSERT_TRUE(w.TryClose());
    }
    int before = 0;
    for (int round = 1; round <= 6; ++round) {
        TChildProcess saver;
        saver.start(QStringLiteral(TAMVIK_CLI_TEST_PATH), {"test-save-loop", file, "1000"});
        // Killed right after it announces save number `round`: in the middle of writing, or
        // just before or after.
        const QString line = WaitForLine(saver, QStringLiteral("saving %1").arg(round));
        ASSERT_FALSE(line.isEmpty()) << saver.readAllStandardError().toStdString();
        Kill(saver);
        // On a busy machine the saver may have gone on before the kill reached it: the last
        // save it announced is the one that was killed.
        int killedSave = round;
        while (saver.canReadLine()) {
            const QString more = QString::fromUtf8(saver.readLine()).trimmed();
            if (more.startsWith(QStringLiteral("saving ")))
                killedSave = more.mid(7).toInt();
        }

        DbConnection c(file);
        EXPECT_EQ(c.SelectValue("pragma integrity_check").toString(), "ok") << "round " << round;
        EXPECT_EQ(c.SelectValue("select count(*) from data").toInt(), 100'000);
        // Each save adds one row: the file holds the rows of the last completed save or those
        // of the save that was killed.
        const int rows = c.SelectValue("select count(*) from headers where head_date > 0").toInt();
        EXPECT_TRUE(rows == before + killedSave - 1 || rows == before + killedSave)
            << "round " << round << ", killed in save " << killedSave << ": " << rows;
        before = rows;
        EXPECT_TRUE(TJobDatabase::IsDatabaseFree(file, prompts));
    }
    // What killed saves left next to the file goes with the next open and save.
    TJobDatabase w(prompts, host, settings);
    ASSERT_TRUE(w.OpenJobDatabase(file, omOpen));
    w.SetModified(true);
    w.SaveDatabase();
    EXPECT_TRUE(w.TryClose());
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"munka.tvd"});
}

// Adds `rows` sample rows in one transaction, so that a save of the file takes a moment.
void AddSamples(const QString& file, int rows, ScriptedPrompts& prompts, RecordingHost& host, SettingsStore& settings) {
    TJobDatabase w(prompts, host, settings);
    ASSERT_TRUE(w.OpenJobDatabase(file, omOpen));
    DbConnection& c = *w.Connection();
    DbTransaction t(c);
    c.Execute("insert into headers (head_date, param_id) values (0, 1)");
    const qint64 id = c.LastInsertId();
    DbCommand insert(c);
    insert.SetText("insert into data (header_id, time_value, press_value, temp_value) values (:h, :t, :p, 20)");
    for (int i = 0; i < rows; ++i) {
        insert.SetParam("h", id);
        insert.SetParam("t", i / 86400.0);
        insert.SetParam("p", 1.0 + i * 1e-5);
        insert.Execute();
    }
    t.Commit();
    w.SetModified(true);
    w.SaveDatabase();
    ASSERT_TRUE(w.TryClose());
}

// Another process saves again and again; this one tries to take the file all the while. Not once
// may it get in: the saver holds its new file before it renames it into place.
TEST_F(OtherProcess, HoldNeverLapsesWhileAnotherProcessSaves) {
    AddSamples(file, 30'000, prompts, host, settings);
    constexpr int kSaves = 25;
    TChildProcess saver;
    saver.start(QStringLiteral(TAMVIK_CLI_TEST_PATH), {"test-save-loop", file, QString::number(kSaves)});
    ASSERT_FALSE(WaitForLine(saver, "saving 1").isEmpty()) << saver.readAllStandardError().toStdString();
    const QString last = QStringLiteral("saved %1").arg(kSaves);
    int attempts = 0, gotIn = 0;
    for (bool done = false; !done;) {
        FileOps::FileHold probe;
        ++attempts;
        if (probe.Acquire(file))
            ++gotIn;
        probe.Release();
        saver.waitForReadyRead(0);
        while (saver.canReadLine())
            done = done || QString::fromUtf8(saver.readLine()).trimmed() == last;
        done = done || saver.state() == QProcess::NotRunning;
    }
    saver.closeWriteChannel(); // the saver holds the file until now
    ASSERT_TRUE(saver.waitForFinished(60'000));
    EXPECT_EQ(saver.exitCode(), 0) << saver.readAllStandardError().toStdString();
    EXPECT_EQ(gotIn, 0) << "of " << attempts << " attempts";
    EXPECT_EQ(Count("select count(*) from headers where head_date > 0"), kSaves);
}

// This process saves (in place and as the same name) again and again while other processes try
// to read the file: each of them finds it in use.
TEST_F(OtherProcess, HoldNeverLapsesWhileThisProcessSaves) {
    AddSamples(file, 30'000, prompts, host, settings);
    TJobDatabase w(prompts, host, settings);
    ASSERT_TRUE(w.OpenJobDatabase(file, omOpen));
    for (int round = 0; round < 10; ++round) {
        TChildProcess reader;
        reader.start(QStringLiteral(TAMVIK_CLI_PATH), {"info", file});
        int saves = 0;
        while (!reader.waitForFinished(0)) {
            w.Connection()->Execute("insert into headers (head_date, param_id) values (1, 1)");
            w.SetModified(true);
            if (++saves % 2 == 0) {
                prompts.fileNames.push_back(file);
                w.SaveAsFile();
            } else {
                w.SaveInPlace();
            }
            ASSERT_FALSE(w.SaveFailed()) << prompts.messages.join('|').toStdString();
        }
        EXPECT_EQ(reader.exitCode(), 1) << "round " << round << " after " << saves << " saves";
        EXPECT_EQ(QString::fromUtf8(reader.readAllStandardError()).trimmed(), kBlocked) << "round " << round;
    }
    EXPECT_TRUE(w.TryClose());
    EXPECT_TRUE(TJobDatabase::IsDatabaseFree(file, prompts));
}

// A working copy that a killed command left without an entry goes at the next start of
// tamvik-cli; the copies of running programs and those a restore will need stay.
TEST_F(OtherProcess, StaleWorkingCopyGoesAtTheNextStart) {
    TChildProcess holder;
    holder.start(QStringLiteral(TAMVIK_CLI_TEST_PATH), {"test-hold", file, "1"});
    const QString ready = WaitForLine(holder, "ready ");
    ASSERT_FALSE(ready.isEmpty()) << holder.readAllStandardError().toStdString();
    const QString held = ready.mid(6);
    const QString stale = FileOps::ReserveUniqueFile(QDir::tempPath(), "TV", ".tmp");
    QFile(stale + "-journal").open(QIODevice::WriteOnly);

    RunCli({"info", dir.filePath("missing.tvd")});
    EXPECT_FALSE(QFileInfo::exists(stale));
    EXPECT_FALSE(QFileInfo::exists(stale + "-journal"));
    EXPECT_TRUE(QFileInfo::exists(held));
    holder.closeWriteChannel();
    ASSERT_TRUE(holder.waitForFinished(60'000));
    // The holder ended without closing: its copy is named for the restore and stays.
    RunCli({"info", dir.filePath("missing.tvd")});
    EXPECT_TRUE(QFileInfo::exists(held));
    EXPECT_EQ(settings.Value(SettingsKeys::OpenedFiles, file), held);
}
} // namespace
