// One Tamvik per user: the start-up check, the hand-over message and its wire form, a later
// start of the real program handing over its file, and the opening of a handed-over file only
// when no modal dialog is open.
#include "app/UniqueApplication.h"
#include "app/ui/MainForm.h"
#include "app/ui/ProgramStart.h"
#include "common/SettingsStore.h"
#include "support/ChildProcess.h"
#include "support/QueuedCalls.h"
#include "support/ScriptedPrompts.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QLocalSocket>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {
using TStartupResult = TUniqueApplication::TStartupResult;

// The tag and this process's id make the server name unique, so tests and parallel runs never meet
// each other's server. The name is a path in the temp folder.
QString TestServerName(const char* tag) {
    return QDir::tempPath() +
           QStringLiteral("/tamvik-test-%1-%2").arg(QLatin1String(tag)).arg(QCoreApplication::applicationPid());
}
} // namespace

TEST(HandOverMessage, WireFormRoundTripsAndCutMessagesAreDropped) {
    const QString path = QString::fromUtf8("/home/szerelő/Munkák/próba 1.tvd");
    const QByteArray wire = TUniqueApplication::EncodeMessage(path);
    EXPECT_EQ(TUniqueApplication::DecodeMessage(wire), path);
    // An empty path is a valid message. It decodes to an empty string, which is a value and not
    // the "no value" of a rejected message.
    EXPECT_EQ(TUniqueApplication::DecodeMessage(TUniqueApplication::EncodeMessage("")), QString(""));

    struct Case {
        const char* what;
        QByteArray bytes;
    };
    // As the case names say, a message carries a length, and its text must end exactly where that
    // length says. Each corrupted form must give no value, not a partial text.
    const Case bad[] = {
        {"empty", QByteArray()},
        {"length cut", wire.left(3)},
        {"text cut", wire.left(wire.size() - 1)},
        {"bytes beyond the length", wire + "x"},
        {"huge length", QByteArray::fromHex("7fffffff") + "abc"},
    };
    for (const Case& c : bad) {
        EXPECT_FALSE(TUniqueApplication::DecodeMessage(c.bytes).has_value()) << c.what;
    }
}

TEST(SingleInstance, SecondStartFindsTheFirstAndHandsOverOneNamePerMessage) {
    const QString name = TestServerName("pair");
    TUniqueApplication first(name);
    // Only a process whose check reports FirstInstance holds the server. The spy is attached
    // before any message can arrive.
    ASSERT_EQ(first.StartupCheck(), TStartupResult::FirstInstance);
    QSignalSpy arrived(&first, &TUniqueApplication::MessageArrived);

    TUniqueApplication second(name);
    // The second instance finds the first by connecting to its server.
    EXPECT_EQ(second.StartupCheck(), TStartupResult::OtherInstance);
    ASSERT_TRUE(second.HandOver("/data/a.tvd"));
    ASSERT_TRUE(second.HandOver(""));
    ASSERT_TRUE(second.HandOver("/data/b.tvd"));
    // Each HandOver sends one message, including the empty one, so three signals arrive.
    // TakeMessage then returns them in the order sent.
    ASSERT_TRUE(QTest::qWaitFor([&] { return arrived.count() == 3; }, 5000));
    EXPECT_EQ(first.TakeMessage(), "/data/a.tvd");
    EXPECT_EQ(first.TakeMessage(), "");
    EXPECT_EQ(first.TakeMessage(), "/data/b.tvd");
    EXPECT_FALSE(first.HasMessage());

    // The probe of a start-up check is no message.
    EXPECT_FALSE(first.HasMessage());
}

// A plain file sits at the socket path and nothing listens there. The check still gives
// FirstInstance, so such a leftover does not block the start.
TEST(SingleInstance, LeftoverSocketOfAKilledProgramIsTakenOver) {
    const QString name = TestServerName("stale");
    QFile stale(name);
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly)); // a file where no server listens
    stale.close();
    TUniqueApplication first(name);
    EXPECT_EQ(first.StartupCheck(), TStartupResult::FirstInstance);
}

// Only a server that answers means another instance: a socket that cannot be made is no
// reason to end, and its cause is told.
TEST(SingleInstance, SocketThatCannotBeMadeIsNoOtherInstance) {
    // Two causes of a socket that cannot be made: a name of over 200 characters, longer than a
    // local socket path may be, and a parent folder that is missing.
    QTemporaryDir folder;
    const struct {
        const char* what;
        QString name;
    } cases[] = {
        {"path too long for a socket", folder.filePath(QString(200, QLatin1Char('t')))},
        {"folder that does not exist", folder.filePath(QStringLiteral("gone/Tamvik 2.0-1000"))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TUniqueApplication instance(c.name);
        EXPECT_EQ(instance.StartupCheck(), TStartupResult::NoSocket);
        // ErrorText is "<name>: " followed by a non-empty cause. That is why it must be longer
        // than the name plus two characters.
        EXPECT_TRUE(instance.ErrorText().startsWith(c.name + QStringLiteral(": ")))
            << instance.ErrorText().toStdString();
        EXPECT_GT(instance.ErrorText().size(), c.name.size() + 2);
    }
}

TEST(SingleInstance, StartWithoutASocketRunsTheProgramAndSaysWhy) {
    // A runtime folder whose path is too long for a socket name.
    QTemporaryDir home, data;
    // The 150-character folder makes any socket name under it too long, so the real program meets
    // NoSocket.
    QDir(data.path()).mkpath(QString(150, QLatin1Char('r')));
    const QString runtime = data.filePath(QString(150, QLatin1Char('r')));
    // The runtime folder is restricted to its owner, with read, write and execute for the owner
    // only.
    QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const QString file = data.filePath("munka.tvd");
    // The command-line tool's "new" command creates the job database file that the program is
    // started on.
    ASSERT_EQ(QProcess::execute(QStringLiteral(TAMVIK_CLI_PATH), {"new", file}), 0);

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // TAMVIK_HOME keeps the program's settings in the temporary folder. That is where the test
    // reads OpenedFiles from below.
    env.insert("TAMVIK_HOME", home.path());
    env.insert("TAMVIK_SPLASH_MS", "0");
    env.insert("XDG_RUNTIME_DIR", runtime);
    TChildProcess program;
    program.setProcessEnvironment(env);
    program.start(QStringLiteral(TAMVIK_PROGRAM_PATH), {file});
    // The program runs with its window: the file of its command line is opened.
    SettingsStore settings(home.filePath("Tamvik.conf"));
    // The program has opened the file once its path appears among the opened files in its
    // settings. It must then still be running, since it did not end for lack of a socket.
    EXPECT_TRUE(QTest::qWaitFor([&] { return settings.HasValue(SettingsKeys::OpenedFiles, file); }, 20000));
    EXPECT_EQ(program.state(), QProcess::Running);
    const QString said = QString::fromLocal8Bit(program.readAllStandardError());
    // Exactly one line starting with "Tamvik: " goes to standard error. It names the runtime
    // folder, so it names the socket's place.
    const QStringList lines = said.split(QLatin1Char('\n')).filter(QRegularExpression("^Tamvik: "));
    ASSERT_EQ(lines.size(), 1) << said.toStdString();
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("Tamvik: no single-instance socket (") + runtime))
        << said.toStdString();
}

TEST(SingleInstance, LaterStartOfTheProgramHandsOverItsFileExpandedAgainstItsFolder) {
    // The test process plays the running Tamvik of this program home.
    TUniqueApplication running;
    ASSERT_EQ(running.StartupCheck(), TStartupResult::FirstInstance);
    QSignalSpy arrived(&running, &TUniqueApplication::MessageArrived);

    QTemporaryDir folder;
    TChildProcess later;
    later.setWorkingDirectory(folder.path());
    // A relative file name is handed over as an absolute path, joined to the child's working
    // folder. The child then ends with exit code 0.
    later.start(QStringLiteral(TAMVIK_PROGRAM_PATH), {QStringLiteral("munka/próba.tvd")});
    ASSERT_TRUE(later.waitForFinished(20000));
    EXPECT_EQ(later.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(later.exitCode(), 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return arrived.count() == 1; }, 5000));
    EXPECT_EQ(running.TakeMessage(), QDir(folder.path()).filePath(QString::fromUtf8("munka/próba.tvd")));

    // Without a file the later start only brings the running one to the front.
    later.start(QStringLiteral(TAMVIK_PROGRAM_PATH), {});
    ASSERT_TRUE(later.waitForFinished(20000));
    EXPECT_EQ(later.exitCode(), 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return arrived.count() == 2; }, 5000));
    EXPECT_EQ(running.TakeMessage(), QString());
}

TEST(SingleInstance, RunningProgramOpensTheFileOfALaterStart) {
    QTemporaryDir home;
    QTemporaryDir data;
    const QString file = data.filePath("munka.tvd");
    ASSERT_EQ(QProcess::execute(QStringLiteral(TAMVIK_CLI_PATH), {"new", file}), 0);

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("TAMVIK_HOME", home.path());
    env.insert("TAMVIK_SPLASH_MS", "0");
    TChildProcess running;
    running.setProcessEnvironment(env);
    running.start(QStringLiteral(TAMVIK_PROGRAM_PATH), {});
    const QString server = TUniqueApplication::InstanceServerName(home.path());
    // Polls every 100 ms, up to 20 seconds, until the running program's server accepts a
    // connection. A later start made before that could itself become the first instance.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            QLocalSocket probe;
            probe.connectToServer(server);
            return probe.waitForConnected(100);
        },
        20000));

    TChildProcess later;
    later.setProcessEnvironment(env);
    later.start(QStringLiteral(TAMVIK_PROGRAM_PATH), {file});
    ASSERT_TRUE(later.waitForFinished(20000));
    EXPECT_EQ(later.exitCode(), 0);
    // A job database window of the running program holds the file: its entry among the opened
    // files appears.
    SettingsStore settings(home.filePath("Tamvik.conf"));
    // The file shows up among the opened files of the running program's settings. The later start
    // only handed it over and has already ended.
    EXPECT_TRUE(QTest::qWaitFor([&] { return settings.HasValue(SettingsKeys::OpenedFiles, file); }, 20000));
    EXPECT_EQ(running.state(), QProcess::Running);
}

TEST(ProgramStart, CommandLineFileIsExpandedAgainstTheStartFolder) {
    EXPECT_EQ(CommandLineFile({"tamvik"}, "/home/u"), QString());
    // A relative name is joined to the start folder. The path is also cleaned: "/home/u" with
    // "../x/./a.tvd" gives "/home/x/a.tvd". An absolute name stays as it is, and no argument gives
    // an empty string.
    EXPECT_EQ(CommandLineFile({"tamvik", "a.tvd"}, "/home/u"), "/home/u/a.tvd");
    EXPECT_EQ(CommandLineFile({"tamvik", "../x/./a.tvd"}, "/home/u"), "/home/x/a.tvd");
    EXPECT_EQ(CommandLineFile({"tamvik", "/abs/a.tvd"}, "/home/u"), "/abs/a.tvd");
}

TEST(ProgramStart, SecondStartEndsWithoutAWindow) {
    const QString name = TestServerName("start");
    TUniqueApplication running(name);
    ASSERT_EQ(running.StartupCheck(), TStartupResult::FirstInstance);
    QSignalSpy arrived(&running, &TUniqueApplication::MessageArrived);
    bool paused = false;
    StartOptions options;
    options.serverName = name;
    // The pause hook records whether it is called at all. A second start must not call it.
    options.pause = [&](int) { paused = true; };
    const int before = static_cast<int>(QApplication::topLevelWidgets().size());
    // RunProgram runs in this process and finds the server named in options. It returns 0, opens
    // no new top-level window, and hands over "b.tvd" joined to the start folder "/work".
    EXPECT_EQ(RunProgram(*qApp, {"tamvik", "b.tvd"}, "/work", options), 0);
    EXPECT_FALSE(paused);
    EXPECT_EQ(static_cast<int>(QApplication::topLevelWidgets().size()), before);
    ASSERT_TRUE(QTest::qWaitFor([&] { return arrived.count() == 1; }, 5000));
    EXPECT_EQ(running.TakeMessage(), "/work/b.tvd");
}

TEST(HandOverIdle, NameWaitsWhileAModalDialogIsOpen) {
    const QString name = TestServerName("idle");
    TUniqueApplication instance(name);
    ASSERT_EQ(instance.StartupCheck(), TStartupResult::FirstInstance);
    ScriptedPrompts prompts;
    SettingsStore settings;
    TMainForm form(prompts, settings);
    form.AttachInstance(&instance);
    form.show();

    QDialog modal(&form);
    modal.setModal(true);
    QString pendingWhileModal;
    // The single-shot runs inside the dialog's own event loop, once exec has started. Everything
    // in it therefore happens while the modal dialog is open.
    QTimer::singleShot(0, &modal, [&] {
        // A temporary instance hands over the name and is destroyed at the end of the statement.
        TUniqueApplication(name).HandOver("/data/handed.tvd");
        // The message arrives and the idle step it schedules runs with the dialog still open.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !form.PendingFileName().isEmpty(); }, 5000));
        // Queued calls, the idle step among them, are run here by hand. The name must still be
        // pending afterwards, because a modal dialog is open.
        EXPECT_TRUE(RunQueuedCalls());
        pendingWhileModal = form.PendingFileName();
        modal.accept();
    });
    modal.exec();
    // The value is copied out before accept, because the dialog's loop ends with it.
    EXPECT_EQ(pendingWhileModal, "/data/handed.tvd");
    // Afterwards it is taken (the file does not exist: its window closes again).
    ASSERT_TRUE(QTest::qWaitFor([&] { return form.PendingFileName().isEmpty(); }, 5000));
}
