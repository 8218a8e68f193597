// Files written at a path the user names: which paths are refused, which fail with the system's
// reason, and that a refused or failed write leaves the file and its folder as they were.
#include "jobdb/OutputFile.h"
#include "jobdb/DbConnection.h"
#include "jobdb/DbQuery.h"
#include "jobdb/SchemaScripts.h"
#include "support/ChildProcess.h"
#include "support/ScriptedPrompts.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// The content each successful write must leave; it differs from every content the cases prepare,
// so a comparison shows whether the write happened.
const QByteArray kNew = "%PDF-1.4 new content";

// A failed open gives the marker "<unreadable>", which equals neither kNew nor any prepared
// content, so a missing file fails comparisons.
QByteArray Content(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

// A failed open records a fatal failure, but inside a helper it returns only from Put, and the
// caller goes on.
void Put(const QString& path, const QByteArray& content) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(content);
}

// The C library's text for an errno value, decoded with the local 8-bit codec, so expectations
// match messages in the current locale.
QString SystemText(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

class OutputFile : public ::testing::Test {
protected:
    // A job database as the input of the command that writes.
    void MakeInput() {
        // The input sits in the same temporary folder as every case's path, so Names() lists it
        // too.
        input = dir.filePath("auftrag.tvd");
        DbConnection::CreateDatabase(input);
        DbConnection db(input);
        DbCommand command(db);
        ScriptedPrompts prompts;
        // Creating the schema makes a real job database, which the "another name" case copies to
        // get a database that is not the input.
        SchemaScripts::CreateSchema(command, prompts);
    }
    // The folder's names, hidden ones included: a failed write leaves no temporary file.
    QStringList Names() const {
        // Hidden and system entries are included, so a leftover temporary file of any kind changes
        // the list.
        return QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    }

    QTemporaryDir dir;
    QString input;
};

TEST_F(OutputFile, PathsThatAreRefusedOrFail) {
    MakeInput();
    // The loop checks which handler ran against this expected outcome.
    enum Outcome { Written, Refused, Failed };
    struct Case {
        const char* name;
        std::function<QString()> make; // prepares the path and returns it
        Outcome outcome;
        QString reason; // part of the message
    };
    // Declared outside the cases because the forced write after the loop reuses the copy the case
    // made.
    const QString jobCopy = dir.filePath("masolat.pdf");
    const std::vector<Case> cases = {
        {"a new file", [&] { return dir.filePath("new.pdf"); }, Written, {}},
        {"an older output",
         [&] {
             Put(dir.filePath("old.pdf"), "%PDF old");
             return dir.filePath("old.pdf");
         },
         Written,
         {}},
        {"the input file", [&] { return input; }, Refused, "azonos a bemeneti"},
        {"a hard link of the input",
         [&] {
             // link(2) gives the input a second name for the same file, so the refusal shows the
             // check compares files, not path strings.
             EXPECT_EQ(
                 ::link(QFile::encodeName(input).constData(), QFile::encodeName(dir.filePath("hard.pdf")).constData()),
                 0);
             return dir.filePath("hard.pdf");
         },
         Refused, "azonos a bemeneti"},
        {"a symbolic link to the input",
         [&] {
             // A symbolic link that names the input must be refused like the input itself.
             QFile::link(input, dir.filePath("link.pdf"));
             return dir.filePath("link.pdf");
         },
         Refused, "azonos a bemeneti"},
        {"a job database under another name",
         [&] {
             QFile::copy(input, jobCopy);
             return jobCopy;
         },
         Refused, "adatbank"},
        {"a FIFO",
         [&] {
             ::mkfifo(QFile::encodeName(dir.filePath("fifo")).constData(), 0600);
             return dir.filePath("fifo");
         },
         Refused, "nem közönséges fájl"},
        {"a folder",
         [&] {
             // A folder named like an output; opening it for writing fails with EISDIR.
             QDir(dir.path()).mkdir("folder.pdf");
             return dir.filePath("folder.pdf");
         },
         Failed, SystemText(EISDIR)},
        {"a missing folder", [&] { return dir.filePath("missing/out.pdf"); }, Failed, SystemText(ENOENT)},
        {"a folder that is a file",
         [&] {
             // A regular file used as a folder in the path makes the open fail with ENOTDIR.
             Put(dir.filePath("plain"), "x");
             return dir.filePath("plain/out.pdf");
         },
         Failed, SystemText(ENOTDIR)},
    };
    // The cases run in order in one folder, so files from earlier cases stay; each case takes its
    // own snapshot of names just before it writes.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = c.make();
        const QFileInfo info(path);
        // Old content is kept only for regular files; the FIFO, folder and missing paths have
        // nothing to compare.
        const QByteArray before = info.isFile() ? Content(path) : QByteArray();
        const QStringList names = Names();
        try {
            // Both the constructor and Write may throw, so the try covers both.
            TOutputFile out(path, {input});
            out.Write(kNew);
            EXPECT_EQ(c.outcome, Written);
            EXPECT_EQ(Content(path), kNew);
            // continue skips the checks below, which apply only to refused or failed paths.
            continue;
        } catch (const EOutputRefused& e) {
            EXPECT_EQ(c.outcome, Refused) << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(c.reason)) << e.message().toStdString();
        } catch (const EAppError& e) {
            EXPECT_EQ(c.outcome, Failed) << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(c.reason)) << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(path)) << e.message().toStdString();
        }
        // A refused or failed write must leave an existing file's content as it was.
        if (info.isFile()) {
            EXPECT_EQ(Content(path), before);
        }
        EXPECT_EQ(Names(), names);
    }

    // The user may insist on a refused path.
    TOutputFile forced(jobCopy, {input}, true);
    forced.Write(kNew);
    EXPECT_EQ(Content(jobCopy), kNew);
}

TEST_F(OutputFile, FileHeldByAnotherProcessIsRefused) {
    MakeInput();
    TChildProcess holder;
    // The child holds the input; the test waits up to 60 s for its first line, which must begin
    // with "ready", before it tries the write.
    holder.start(QStringLiteral(TAMVIK_CLI_TEST_PATH), {"test-hold", input, "0"});
    ASSERT_TRUE(holder.waitForReadyRead(60'000)) << holder.readAllStandardError().toStdString();
    ASSERT_TRUE(holder.readLine().startsWith("ready")) << holder.readAllStandardError().toStdString();
    const QByteArray before = Content(input);
    try {
        // With no input list, the refusal here can only come from the other process's hold.
        TOutputFile out(input);
        out.Write(kNew);
        ADD_FAILURE() << "written";
    } catch (const EOutputRefused& e) {
        EXPECT_TRUE(e.message().startsWith("Adatok blokkolva (HASZNÁLATBAN)!")) << e.message().toStdString();
    }
    EXPECT_EQ(Content(input), before);
    // Closing the child's standard input is how the test ends the hold before it waits for the
    // child to exit.
    holder.closeWriteChannel();
    EXPECT_TRUE(holder.waitForFinished(60'000));
}

TEST_F(OutputFile, ExistingFileIsHeldUntilWrittenAndCheckedAgainWhenReplaced) {
    MakeInput();
    const QString path = dir.filePath("out.pdf");
    Put(path, "%PDF old");
    {
        // While out is in scope, a second hold on the existing file fails; after the block ends, a
        // new hold succeeds.
        TOutputFile out(path);
        FileOps::FileHold other;
        EXPECT_FALSE(other.Acquire(path)); // no Tamvik opens it meanwhile
        out.Write(kNew);
    }
    FileOps::FileHold other;
    EXPECT_TRUE(other.Acquire(path));
    other.Release();

    // A job database appears at the path after the check.
    const QString later = dir.filePath("later.pdf");
    // later.pdf does not exist yet at construction; the copy made afterwards is caught by the
    // check Write repeats, and the copy stays unchanged.
    TOutputFile out(later);
    ASSERT_TRUE(QFile::copy(input, later));
    EXPECT_THROW(out.Write(kNew), EOutputRefused);
    EXPECT_EQ(Content(later), Content(input));
}

TEST_F(OutputFile, SymbolicLinkIsWrittenThroughAndKept) {
    const QString target = dir.filePath("real.pdf");
    Put(target, "%PDF old");
    const QString link = dir.filePath("link.pdf");
    ASSERT_TRUE(QFile::link(target, link));
    TOutputFile out(link);
    // Path() gives the link's target, so the write replaces the target while the link itself stays
    // a link.
    EXPECT_EQ(out.Path(), target);
    out.Write(kNew);
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(Content(target), kNew);
}

TEST_F(OutputFile, FailedOrInterruptedWriteLeavesTheFile) {
    const QString path = dir.filePath("out.pdf");
    Put(path, "%PDF old");
    const QStringList names = Names();
    TOutputFile out(path);
    // The callback writes four bytes through the descriptor and then throws, so a half-done write
    // must leave neither the old file changed nor any new name.
    EXPECT_THROW(out.Write([](int fd) {
        ASSERT_EQ(::write(fd, "half", 4), 4);
        throw EAppError("full disk");
    }),
                 EAppError);
    EXPECT_EQ(Content(path), "%PDF old");
    EXPECT_EQ(Names(), names);

    // An abort check that throws must end the write in the same way, with the file and the folder
    // unchanged.
    out.SetAbortCheck([] { throw EAbort(); });
    EXPECT_THROW(out.Write(kNew), EAbort);
    EXPECT_EQ(Content(path), "%PDF old");
    EXPECT_EQ(Names(), names);
}

TEST_F(OutputFile, ReadOnlyFolderIsNamed) {
    if (::geteuid() == 0)
        GTEST_SKIP() << "root writes into read-only folders";
    const QString folder = dir.filePath("ro");
    ASSERT_TRUE(QDir(dir.path()).mkdir("ro"));
    ::chmod(QFile::encodeName(folder).constData(), 0555);
    try {
        // The constructor itself throws for a read-only folder, and the message carries the
        // system's EACCES text.
        TOutputFile out(folder + "/out.pdf");
        ADD_FAILURE() << "accepted";
    } catch (const EAppError& e) {
        EXPECT_TRUE(e.message().contains(SystemText(EACCES))) << e.message().toStdString();
    }
    ::chmod(QFile::encodeName(folder).constData(), 0755);
}
} // namespace
