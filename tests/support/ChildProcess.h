#pragma once
// A program that a test starts as a child process (the simulated instrument, the desktop program,
// the command line), ended on every way out of the test: leaving its scope stops it (SIGTERM, then
// SIGKILL when it does not end within a few seconds), and should the test process itself die (a
// crash, the test runner's time-out) the kernel ends the child, so that no simulator or program
// outlives its test.
#include <QProcess>

#include <csignal>
#include <sys/prctl.h>
#include <unistd.h>

class TChildProcess : public QProcess {
public:
    explicit TChildProcess(QObject* parent = nullptr) : QProcess(parent) {
        const pid_t starter = ::getpid();
        // Runs in the child between fork and exec. When the test process has already gone, the
        // child was handed to another parent before it could ask: it ends at once.
        setChildProcessModifier([starter] {
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            if (::getppid() != starter)
                ::_exit(127);
        });
    }
    ~TChildProcess() override { Stop(); }
    TChildProcess(const TChildProcess&) = delete;
    TChildProcess& operator=(const TChildProcess&) = delete;

    // Asks the child to end, and kills it when it has not ended within graceMs.
    void Stop(int graceMs = 5000) {
        if (state() == QProcess::NotRunning)
            return;
        terminate();
        if (!waitForFinished(graceMs)) {
            kill();
            waitForFinished(-1);
        }
    }
};
