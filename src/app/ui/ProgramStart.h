#pragma once
#include <QString>
#include <QStringList>
#include <functional>

class QApplication;

// How the program starts; the pause after the splash window and the instance's socket name can
// be replaced (tests).
struct StartOptions {
    // Pause while the splash window shows (milliseconds).
    std::function<void(int ms)> pause;
    // Socket name of the single-instance check; empty means the user's own.
    QString serverName;
};

// The pause after the splash window: waits, keeping the splash window painted.
void SplashPause(int ms);

// The options of a start from the desktop. TAMVIK_SPLASH_MS, when set, replaces the length of
// the pause (tests that start the program).
StartOptions StartOptionsFromEnvironment();

// The command-line file expanded to a full path against the folder current at the start;
// empty when none was given.
QString CommandLineFile(const QStringList& arguments, const QString& startFolder);

// Program start: single-instance check (a later start hands its file over and returns 0 at
// once), splash window, pause, the long-lived windows, the message loop. `startFolder` is the
// folder current when the program was started; `arguments` the command line with the program
// name first.
int RunProgram(QApplication& app, const QStringList& arguments, const QString& startFolder,
               const StartOptions& options = {});
