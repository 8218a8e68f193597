// tamvik-cli against files that are no plain job database: FIFOs, devices, folders, empty and
// read-only files, files that another database program has open in write-ahead-log mode, names
// that are no UTF-8, symbolic and hard links, a full disk. Every command that takes a job
// database ends at once with the cause on standard error, a non-zero exit and the file as it
// was; links stay links and a hard-linked file stays one file.
#include "StoreTestSupport.h"

#include "device/TransferImage.h"
#include "jobdb/DbConnection.h"
#include "support/ChildProcess.h"

#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {
const QString kBlocked = QStringLiteral("Adatok blokkolva (HASZNÁLATBAN)!");

struct CliRun {
    bool finished = false;
    int exitCode = -1;
    QString out, err;
};

// Runs tamvik-cli with arguments given as raw bytes (a file name need not be UTF-8). Arguments
// of a started process are always encoded as UTF-8, so the shell rebuilds each byte from an
// octal escape. `before` runs in the shell first (it may set up a mount); `wrapper` is the
// command that starts tamvik-cli (another user's).
CliRun RunCli(const QList<QByteArray>& args, const QByteArray& before = {}, const QByteArray& wrapper = {}) {
    QByteArray script = before + "exec " + wrapper + "\"$0\"";
    // The commands of the tests alone are in the tests' own program.
    const bool testCommand = !args.isEmpty() && args[0].startsWith("test-");
    QStringList shellArgs{"-c", QString(),
                          testCommand ? QStringLiteral(TAMVIK_CLI_TEST_PATH) : QStringLiteral(TAMVIK_CLI_PATH)};
    for (qsizetype i = 0; i < args.size(); ++i) {
        script += " \"$(printf '%b' \"${" + QByteArray::number(i + 1) + "}\")\"";
        QByteArray escaped;
        for (const char c : args[i]) {
            const auto b = static_cast<unsigned char>(c);
            escaped +=
                b < 0x80 && c != '\\' ? QByteArray(1, c) : "\\0" + QByteArray::number(b, 8).rightJustified(3, '0');
        }
        shellArgs << QString::fromLatin1(escaped);
    }
    shellArgs[1] = QString::fromUtf8(script);
    TChildProcess p;
    p.start("/bin/sh", shellArgs);
    p.closeWriteChannel(); // commands that wait for the end of their input go on at once
    CliRun r;
    r.finished = p.waitForFinished(60'000);
    if (!r.finished) {
        p.kill();
        p.waitForFinished();
    }
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

// What a job database path looks like from outside: its kind, links and content.
QByteArray Snapshot(const QByteArray& path) {
    struct stat st {};
    if (::lstat(path.constData(), &st) != 0)
        return "missing";
    QByteArray s =
        QByteArray::number(st.st_mode, 8) + "/" + QByteArray::number(st.st_nlink) + "/" + QByteArray::number(st.st_ino);
    if (S_ISREG(st.st_mode)) {
        const int fd = ::open(path.constData(), O_RDONLY);
        char buffer[1 << 16];
        for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;)
            s += QByteArray::number(qChecksum(QByteArrayView(buffer, n)));
        ::close(fd);
    }
    return s;
}

class FileAttack : public ::testing::Test {
protected:
    void SetUp() override {
        root = QFile::encodeName(dir.path());
        job = root + "/job.tvd";
        ASSERT_EQ(RunCli({"new", job}).exitCode, 0);
        SetLines(info);
        AddGoodSeries(info, 3);
        image = root + "/image.bin";
        QFile f(QFile::decodeName(image));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(BuildTransferImage(info));
    }
    // Qt cannot name a file whose name is no UTF-8: everything goes by its raw name.
    void TearDown() override {
        sqlite3_close(wal);
        RemoveAll(root);
    }
    static void RemoveAll(const QByteArray& folder) {
        DIR* d = ::opendir(folder.constData());
        if (!d)
            return;
        while (const dirent* e = ::readdir(d)) {
            const QByteArray name(e->d_name);
            if (name == "." || name == "..")
                continue;
            const QByteArray path = folder + '/' + name;
            struct stat st {};
            if (::lstat(path.constData(), &st) == 0 && S_ISDIR(st.st_mode)) {
                RemoveAll(path);
                ::rmdir(path.constData());
            } else {
                ::unlink(path.constData());
            }
        }
        ::closedir(d);
    }
    // A copy of the new job database under a raw name.
    QByteArray Copy(const QByteArray& name) {
        const QByteArray path = root + '/' + name;
        QFile in(QFile::decodeName(job));
        EXPECT_TRUE(in.open(QIODevice::ReadOnly));
        const QByteArray content = in.readAll();
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
        EXPECT_EQ(::write(fd, content.constData(), content.size()), content.size());
        ::close(fd);
        return path;
    }
    int Count(const QByteArray& path, const char* sql) {
        return DbConnection(QFile::decodeName(path)).SelectValue(QString::fromLatin1(sql)).toInt();
    }

    QTemporaryDir dir;
    QByteArray root, job, image;
    TXxInformation info;
    sqlite3* wal = nullptr;
};

struct Kind {
    const char* name;
    QByteArray path;
    const char* message;   // part of standard error
    bool refusedToReaders; // read-only files can be read
};

TEST_F(FileAttack, EveryCommandRefusesFilesItCannotUseAndChangesNothing) {
    std::vector<Kind> kinds;
    const QByteArray fifo = root + "/fifo.tvd";
    ASSERT_EQ(::mkfifo(fifo.constData(), 0600), 0);
    kinds.push_back({"fifo", fifo, "not a job database file but a FIFO (named pipe)", true});
    const QByteArray folder = root + "/folder.tvd";
    ASSERT_EQ(::mkdir(folder.constData(), 0700), 0);
    kinds.push_back({"folder", folder, "not a job database file but a folder", true});
    // A device node of the test's own (the zero device), so that nothing can harm /dev.
    const QByteArray device = root + "/device.tvd";
    if (::mknod(device.constData(), S_IFCHR | 0600, makedev(1, 5)) == 0)
        kinds.push_back({"device", device, "not a job database file but a character device", true});
    const QByteArray empty = root + "/empty.tvd";
    ::close(::open(empty.constData(), O_WRONLY | O_CREAT, 0600));
    kinds.push_back({"empty", empty, "HIBA! Érvénytelen adatforma.", true});
    const QByteArray readOnly = Copy("readonly.tvd");
    ASSERT_EQ(::chmod(readOnly.constData(), 0444), 0);
    kinds.push_back({"read-only", readOnly, "the file is read-only (mode 0444); it is left unchanged", false});
    const QByteArray walFile = Copy("wal.tvd");
    ASSERT_EQ(sqlite3_open(walFile.constData(), &wal), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(wal, "pragma journal_mode=wal; insert into headers (head_date, param_id) values (1, 1)",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    kinds.push_back({"another program's WAL", walFile, "Adatok blokkolva (HASZNÁLATBAN)!", true});
    const QByteArray notUtf8 = Copy("n\xE9v.tvd");
    kinds.push_back({"name not UTF-8", notUtf8, "the file name is not valid UTF-8 and cannot be used", true});

    struct Command {
        QList<QByteArray> args; // "F" stands for the file
        bool writes;
    };
    const std::vector<Command> commands{
        {{"info", "F"}, false},          {{"list", "F"}, false},        {{"tree", "F"}, false},
        {{"upgrade", "F"}, true},        {{"store", image, "F"}, true}, {{"test-save-loop", "F", "1"}, true},
        {{"new", "F", "--force"}, true},
    };
    int cases = 0;
    for (const Kind& kind : kinds) {
        for (const Command& command : commands) {
            // Creating a new job database replaces an empty file, as it should.
            if (command.args[0] == "new" && qstrcmp(kind.name, "empty") == 0)
                continue;
            QList<QByteArray> args = command.args;
            args.replace(args.indexOf("F"), kind.path);
            const QByteArray before = Snapshot(kind.path);
            const CliRun r = RunCli(args);
            const std::string what = std::string(args[0].constData()) + " on " + kind.name;
            ++cases;
            ASSERT_TRUE(r.finished) << what << " did not end";
            EXPECT_EQ(Snapshot(kind.path), before) << what;
            if (!kind.refusedToReaders && !command.writes) {
                EXPECT_EQ(r.exitCode, 0) << what << ": " << r.err.toStdString();
                continue;
            }
            EXPECT_EQ(r.exitCode, 1) << what;
            EXPECT_TRUE(r.err.contains(QString::fromUtf8(kind.message))) << what << ": " << r.err.toStdString();
        }
    }
    EXPECT_GE(cases, 40);
    // Nothing was left beside the files.
    EXPECT_FALSE(QFileInfo::exists(QFile::decodeName(root + "/readonly.~bak")));
    EXPECT_TRUE(QDir(dir.path()).entryList({".*.tvd.*"}, QDir::Files | QDir::Hidden).isEmpty());
}

TEST_F(FileAttack, StoreThroughASymbolicLinkStoresIntoItsTargetAndKeepsTheLink) {
    const QByteArray link = root + "/link.tvd";
    ASSERT_EQ(::symlink("job.tvd", link.constData()), 0);
    const CliRun r = RunCli({"store", image, link});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    struct stat st {};
    ASSERT_EQ(::lstat(link.constData(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(Count(job, "select count(*) from headers"), 1);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System),
              (QStringList{"image.bin", "job.tvd", "link.tvd"}));
}

TEST_F(FileAttack, StoreIntoAHardLinkedFileKeepsItOneFile) {
    const QByteArray second = root + "/second.tvd";
    ASSERT_EQ(::link(job.constData(), second.constData()), 0);
    const CliRun r = RunCli({"store", image, second});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    struct stat a {
    }, b{};
    ASSERT_EQ(::stat(job.constData(), &a), 0);
    ASSERT_EQ(::stat(second.constData(), &b), 0);
    EXPECT_EQ(a.st_ino, b.st_ino);
    EXPECT_EQ(a.st_nlink, 2u);
    EXPECT_EQ(Count(job, "select count(*) from headers"), 1);
}

TEST_F(FileAttack, NewIntoAMissingFolderOrOntoAFullDiskSaysWhy) {
    const CliRun missing = RunCli({"new", root + "/missing/x.tvd"});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_EQ(missing.err, "File ERROR\n" + QFile::decodeName(root) + "/missing/x.tvd: No such file or directory\n");
    EXPECT_FALSE(QFileInfo::exists(QFile::decodeName(root + "/missing")));

    // A tiny file system of the test's own, in a mount namespace that ends with the command.
    const QByteArray tiny = root + "/tiny";
    ASSERT_EQ(::mkdir(tiny.constData(), 0700), 0);
    if (RunCli({"info", "/nonexistent"}, "unshare -m true 2>/dev/null || exit 77; ").exitCode == 77)
        GTEST_SKIP() << "no mount namespaces here";
    const CliRun full = RunCli({}, "exec unshare -m sh -c 'mount -t tmpfs -o size=12k tmpfs \"$1\" || exit 77; "
                                   "\"$2\" new \"$1/x.tvd\"; echo \"exit $?\"; ls -A \"$1\"' sh " +
                                       tiny + " \"$0\"; ");
    if (full.exitCode == 77)
        GTEST_SKIP() << "no tmpfs mounts here";
    EXPECT_EQ(full.out, "exit 1\n"); // and nothing left in the full folder
    EXPECT_TRUE(full.err.startsWith("File ERROR\n") && full.err.contains(": No space left on device"))
        << full.err.toStdString();
}

// A file the user may not read is no file in use: the message says why it cannot be opened.
// Root reads every file, so the command runs as the unprivileged user "nobody".
TEST_F(FileAttack, UnreadableFileNamesTheCauseNotAHold) {
    if (::access("/usr/bin/setpriv", X_OK) != 0)
        GTEST_SKIP() << "setpriv is needed to run as another user";
    const QByteArray nobody = "/usr/bin/setpriv --reuid=65534 --regid=65534 --clear-groups "
                              "env TMPDIR=/tmp TAMVIK_HOME=/nonexistent ";
    if (RunCli({}, {}, nobody).exitCode != 2) // its usage: it could not even start
        GTEST_SKIP() << "the user nobody cannot run tamvik-cli here";
    ASSERT_EQ(::chmod(job.constData(), 0600), 0);
    const QByteArray before = Snapshot(job);
    for (const QByteArray& command : {QByteArray("info"), QByteArray("upgrade")}) {
        const CliRun r = RunCli({command, job}, {}, nobody);
        EXPECT_EQ(r.exitCode, 1) << command.constData();
        EXPECT_EQ(r.err, QFile::decodeName(job) + ": Permission denied\n") << command.constData();
    }
    EXPECT_EQ(Snapshot(job), before);
}
} // namespace
