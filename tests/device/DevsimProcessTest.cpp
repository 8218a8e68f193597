// The simulated instrument started by a test ends with the test: when the test leaves its scope,
// and when the test process dies midway (the test program runs itself again for that case).
#include "support/ChildProcess.h"
#include "support/Devsim.h"

#include <QCoreApplication>
#include <QFile>
#include <QTest>

#include <csignal>
#include <cstdio>
#include <cstdlib>

#include <gtest/gtest.h>

#ifdef TAMVIK_DEVSIM_PATH
namespace {

// Gone, or ended and waiting to be reaped by whichever process inherited it.
bool Ended(qint64 pid) {
    if (::kill(pid_t(pid), 0) != 0)
        return errno == ESRCH;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray line = stat.readAll();
    const qsizetype afterName = line.lastIndexOf(')');
    return afterName >= 0 && line.mid(afterName + 2, 1) == "Z";
}

const char* const CrashVariable = "TAMVIK_TEST_CRASH_WITH_SIMULATOR";

} // namespace

TEST(DevsimProcess, EndsWhenTheTestLeavesItsScope) {
    qint64 pid = 0;
    {
        TChildProcess devsim;
        devsim.start(QStringLiteral(TAMVIK_DEVSIM_PATH), {"--once"});
        ASSERT_TRUE(devsim.waitForReadyRead(30000)); // its port entry: it serves until an exchange
        pid = devsim.processId();
    }
    EXPECT_TRUE(Ended(pid));
}

TEST(DevsimProcess, EndsWhenTheTestProcessDies) {
    if (qEnvironmentVariableIsSet(CrashVariable)) {
        // The test program run again: start the simulator, say its process id and die.
        TDevsim devsim(QByteArray(), {});
        std::printf("%lld\n", static_cast<long long>(devsim.ProcessId()));
        std::fflush(stdout);
        std::_Exit(1); // no destructor runs
    }
    TChildProcess crashing;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(CrashVariable, "1");
    crashing.setProcessEnvironment(env);
    crashing.start(QCoreApplication::applicationFilePath(),
                   {"--gtest_filter=DevsimProcess.EndsWhenTheTestProcessDies"});
    ASSERT_TRUE(crashing.waitForFinished(60000));
    bool number = false;
    const qint64 pid = QString::fromLatin1(crashing.readAllStandardOutput()).section('\n', -2, -2).toLongLong(&number);
    ASSERT_TRUE(number && pid > 0);
    EXPECT_TRUE(QTest::qWaitFor([pid] { return Ended(pid); }, 10000));
    if (!Ended(pid))
        ::kill(pid_t(pid), SIGKILL);
}
#endif
