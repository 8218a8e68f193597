// Ctrl+C and SIGTERM of tamvik-cli while it works on a job database: the command stops at its
// next safe point, removes its working copy, releases its hold and ends with status 3; the job
// database keeps its content.
#include "StoreTestSupport.h"

#include "device/TransferImage.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
QByteArray Content(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class CliSignal : public ::testing::TestWithParam<int> {};

// The image comes through a FIFO, so the signal surely arrives while the command runs (it waits
// for the rest of the image); the job database is opened, and its working copy made, after.
TEST_P(CliSignal, StoreStopsAndLeavesNothingBehind) {
    QTemporaryDir dir;
    QTemporaryDir temp; // the command's own temp folder: its working copies are counted there
    const QString job = dir.filePath("auftrag.tvd");
    QProcess made;
    made.start(QStringLiteral(TAMVIK_CLI_PATH), {"new", job});
    ASSERT_TRUE(made.waitForFinished(60'000));
    ASSERT_EQ(made.exitCode(), 0);
    const QByteArray before = Content(job);

    TXxInformation info;
    SetLines(info);
    AddGoodSeries(info, 3);
    const QString fifo = dir.filePath("image.fifo");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);

    QProcess cli;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("TMPDIR", temp.path());
    cli.setProcessEnvironment(env);
    cli.start(QStringLiteral(TAMVIK_CLI_PATH), {"store", fifo, job});
    // The FIFO opens for writing once the command has opened it for reading.
    FileOps::Fd writer;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            writer = FileOps::Fd(::open(QFile::encodeName(fifo).constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC));
            return writer.Valid() || cli.state() == QProcess::NotRunning;
        },
        60'000));
    ASSERT_TRUE(writer.Valid()) << cli.readAllStandardError().toStdString();
    ::fcntl(writer.Get(), F_SETFL, 0);
    const QByteArray image = BuildTransferImage(info);
    ASSERT_EQ(::write(writer.Get(), image.constData(), size_t(image.size())), image.size());
    ASSERT_EQ(::kill(pid_t(cli.processId()), GetParam()), 0);
    writer.Reset(); // the end of the image

    ASSERT_TRUE(cli.waitForFinished(60'000));
    EXPECT_EQ(cli.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(cli.exitCode(), 3);
    EXPECT_TRUE(QString::fromUtf8(cli.readAllStandardError()).contains(QString::fromUtf8("Kezelo által megszakítva")));
    EXPECT_EQ(Content(job), before);
    EXPECT_TRUE(QDir(temp.path()).entryList({"TV*"}, QDir::Files | QDir::Hidden).isEmpty());
    FileOps::FileHold hold;
    EXPECT_TRUE(hold.Acquire(job));
}

INSTANTIATE_TEST_SUITE_P(IntAndTerm, CliSignal, ::testing::Values(SIGINT, SIGTERM));
} // namespace
