#pragma once
// Starts of the desktop program timed from outside. The benchmark runs its own program again as a
// child process, which does what the program's main does (a QApplication, then RunProgram with the
// command line's file) with the splash window shown but without its pause, in a program home and a
// temp folder of its own. When the main window is drawn (with the file's job database window
// filled, when a file was given) the child prints one line with its peak resident memory and
// ends. The parent times the start from the child's launch to that line.
#include "app/ui/MainForm.h"
#include "app/ui/ProgramStart.h"
#include "browser/ChildWindowInfo.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cstdio>
#include <cstring>
#include <stdexcept>

namespace BenchStart {
// Set in the child: its role, and the file to open (empty: none).
inline constexpr const char* kChildEnv = "TAMVIK_BENCH_START_CHILD";
inline constexpr const char* kChildFileEnv = "TAMVIK_BENCH_START_FILE";
inline constexpr const char* kReadyWord = "tamvik-bench-ready";

// The main window once it is drawn with everything the start was to open.
inline TMainForm* ReadyMainWindow(bool withFile) {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* main = qobject_cast<TMainForm*>(widget);
        if (!main || !main->isVisible())
            continue;
        if (!withFile)
            return main;
        const QList<ChildWindowInfo*> children = main->ChildWindows();
        if (!children.isEmpty() && children.first()->HeaderRows())
            return main;
    }
    return nullptr;
}

// A value in kB of /proc/self/status, 0 when it is missing.
inline long long StatusKb(const char* name) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(name))
            return line.mid(static_cast<int>(std::strlen(name))).trimmed().split(' ').value(0).toLongLong();
    return 0;
}

// The child's side: runs the program's start and ends it when the main window is ready.
inline void ChildStart(benchmark::State& state) {
    const QString file = qEnvironmentVariable(kChildFileEnv);
    for (auto _ : state) {
        QTimer poll;
        poll.setInterval(1);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            TMainForm* main = ReadyMainWindow(!file.isEmpty());
            if (!main)
                return;
            poll.stop();
            main->repaint();
            rusage usage{};
            getrusage(RUSAGE_SELF, &usage);
            std::printf("%s %ld %lld %lld\n", kReadyWord, usage.ru_maxrss, StatusKb("RssAnon:"), StatusKb("RssFile:"));
            std::fflush(stdout);
            QApplication::exit(0);
        });
        poll.start();
        QStringList arguments{QStringLiteral("tamvik")};
        if (!file.isEmpty())
            arguments << file;
        StartOptions options;
        options.pause = [](int) {};
        RunProgram(*qApp, arguments, QDir::currentPath(), options);
    }
}

// Registered in the child only; a static object of the including file, so that it is made.
[[maybe_unused]] static const bool kChildRegistered = [] {
    if (qEnvironmentVariableIsSet(kChildEnv))
        benchmark::RegisterBenchmark("StartChild", ChildStart)->Iterations(1);
    return true;
}();

// One start measured from outside: the time to the ready line and the child's peak resident memory.
struct TStart {
    double ms = 0;
    double peakRssKb = 0;
    // Resident memory when ready: the program's own (heap, stacks) and mapped files (libraries,
    // and the pages of a job database the engine reads through its memory map).
    double anonKb = 0;
    double fileKb = 0;
};

// Starts the program (this benchmark's program in its child role) with `file`, or with none when
// it is empty. Throws std::runtime_error when the child does not report ready within a minute.
inline TStart StartProgram(const QString& file) {
    QTemporaryDir home;
    QDir(home.path()).mkpath(QStringLiteral("tmp"));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The child writes no report file of the parent's run (flags given as BENCHMARK_* variables).
    for (const QString& name : env.keys())
        if (name.startsWith(QLatin1String("BENCHMARK_")))
            env.remove(name);
    env.insert(QStringLiteral("TAMVIK_HOME"), home.path());
    env.insert(QStringLiteral("TMPDIR"), home.filePath(QStringLiteral("tmp")));
    env.insert(QString::fromLatin1(kChildEnv), QStringLiteral("1"));
    env.insert(QString::fromLatin1(kChildFileEnv), file);
    if (!env.contains(QStringLiteral("QT_QPA_PLATFORM")))
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    QProcess child;
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::SeparateChannels);
    QElapsedTimer timer;
    timer.start();
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--benchmark_filter=^StartChild/")});
    TStart result;
    QByteArray output;
    bool ready = false;
    while (!ready && child.waitForReadyRead(60000)) {
        output += child.readAllStandardOutput();
        const int at = output.indexOf(kReadyWord);
        if (at >= 0 && output.indexOf('\n', at) > at) {
            result.ms = static_cast<double>(timer.nsecsElapsed()) / 1e6;
            const QByteArray line = output.mid(at, output.indexOf('\n', at) - at);
            const QList<QByteArray> words = line.split(' ');
            result.peakRssKb = words.value(1).toDouble();
            result.anonKb = words.value(2).toDouble();
            result.fileKb = words.value(3).toDouble();
            ready = true;
        }
    }
    if (!ready) {
        child.kill();
        child.waitForFinished();
        throw std::runtime_error("the program did not report its start: " +
                                 child.readAllStandardError().right(2000).toStdString());
    }
    if (!child.waitForFinished(60000))
        child.kill();
    return result;
}
} // namespace BenchStart
