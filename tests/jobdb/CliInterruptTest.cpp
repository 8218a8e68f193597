// Ctrl+C and SIGTERM of tamvik-cli while it works on a job database: the command stops at its
// next safe point, removes its working copy, releases its hold and ends with status 3; the job
// database keeps its content.
#include "StoreTestSupport.h"

#include "device/TransferImage.h"
#include "support/ChildProcess.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

namespace {
QByteArray Content(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class CliSignal : public ::testing::TestWithParam<int> {};

// The signal comes while the series are being stored: the first log line is printed when the
// second series begins, and the other 24 series of 900 samples (a nearly full instrument memory)
// keep the command busy far longer than the signal takes to arrive.
TEST_P(CliSignal, StoreStopsAndLeavesNothingBehind) {
    QTemporaryDir dir;
    QTemporaryDir temp; // the command's own temp folder: its working copies are counted there
    QTemporaryDir home; // and its own data folder, for rescue files
    const QString job = dir.filePath("auftrag.tvd");
    TChildProcess made;
    made.start(QStringLiteral(TAMVIK_CLI_PATH), {"new", job});
    ASSERT_TRUE(made.waitForFinished(60'000));
    ASSERT_EQ(made.exitCode(), 0);
    const QByteArray before = Content(job);

    TXxInformation info;
    SetLines(info);
    for (int i = 0; i < 25; ++i)
        AddGoodSeries(info, 900);
    const QString image = dir.filePath("image.bin");
    {
        QFile f(image);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(BuildTransferImage(info));
    }

    TChildProcess cli;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("TMPDIR", temp.path());
    env.insert("TAMVIK_HOME", home.path());
    cli.setProcessEnvironment(env);
    cli.start(QStringLiteral(TAMVIK_CLI_PATH), {"store", image, job});
    ASSERT_TRUE(QTest::qWaitFor([&] { return cli.canReadLine() || cli.state() == QProcess::NotRunning; }, 60'000));
    ASSERT_EQ(cli.state(), QProcess::Running) << cli.readAllStandardError().toStdString();
    ASSERT_EQ(::kill(pid_t(cli.processId()), GetParam()), 0);

    ASSERT_TRUE(cli.waitForFinished(60'000));
    EXPECT_EQ(cli.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(cli.exitCode(), 3);
    const QString err = QString::fromUtf8(cli.readAllStandardError());
    EXPECT_TRUE(err.contains(QString::fromUtf8("Kezelo által megszakítva"))) << err.toStdString();
    EXPECT_EQ(Content(job), before);
    EXPECT_TRUE(QDir(temp.path()).entryList({"TV*"}, QDir::Files | QDir::Hidden).isEmpty());
    EXPECT_TRUE(QDir(home.path()).entryList({"MR*"}, QDir::Files).isEmpty());
    FileOps::FileHold hold;
    EXPECT_TRUE(hold.Acquire(job));
}

INSTANTIATE_TEST_SUITE_P(IntAndTerm, CliSignal, ::testing::Values(SIGINT, SIGTERM));
} // namespace
