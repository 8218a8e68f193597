#include "app/ui/ProgramStart.h"

#include "app/UniqueApplication.h"
#include "app/ui/MainForm.h"
#include "app/ui/SplashForm.h"
#include "common/Paths.h"
#include "common/SettingsStore.h"
#include "common/VersionInfo.h"
#include "common/ui/QtPrompts.h"
#include "jobdb/JobDatabase.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QTextStream>
#include <QTimer>

#include <memory>

void SplashPause(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}

StartOptions StartOptionsFromEnvironment() {
    StartOptions options;
    bool ok = false;
    const int ms = qEnvironmentVariableIntValue("TAMVIK_SPLASH_MS", &ok);
    if (ok && ms >= 0)
        options.pause = [ms](int) { SplashPause(ms); };
    return options;
}

QString CommandLineFile(const QStringList& arguments, const QString& startFolder) {
    if (arguments.size() < 2 || arguments.at(1).isEmpty())
        return QString();
    return QDir::cleanPath(QDir(startFolder).absoluteFilePath(arguments.at(1)));
}

namespace {
// Without its socket the program still runs; only later starts cannot hand their files over to
// it. One line on standard error says why.
void ReportNoInstanceSocket(const TUniqueApplication& instance) {
    QTextStream(stderr) << "Tamvik: no single-instance socket (" << instance.ErrorText()
                        << "); later starts cannot hand their files over to this one\n";
}
} // namespace

int RunProgram(QApplication& app, const QStringList& arguments, const QString& startFolder,
               const StartOptions& options) {
    const QString pending = CommandLineFile(arguments, startFolder);
    TUniqueApplication instance(options.serverName.isEmpty() ? TUniqueApplication::InstanceServerName()
                                                             : options.serverName);
    switch (instance.StartupCheck()) {
    case TUniqueApplication::TStartupResult::OtherInstance:
        // Another Tamvik runs: it gets the file (or only comes to the front); no window here.
        instance.HandOver(pending);
        return 0;
    case TUniqueApplication::TStartupResult::NoSocket: ReportNoInstanceSocket(instance); break;
    case TUniqueApplication::TStartupResult::FirstInstance: break;
    }

    // Files of the program (address book, rescue files) are found relative to its data folder.
    QDir::setCurrent(Paths::DataDir());
    app.setApplicationName(QStringLiteral("Tamvik"));
    app.setOrganizationName(QStringLiteral("Brekstal"));

    auto splash = std::make_unique<TSplashForm>();
    splash->ShowNow();
    (options.pause ? options.pause : SplashPause)(1000);

    QtPrompts prompts;
    SettingsStore settings;
    RemoveStaleWorkingCopies(settings);
    TMainForm mainForm(prompts, settings);
    mainForm.AttachInstance(&instance);

    splash.reset();
    mainForm.show();
    if (!pending.isEmpty())
        mainForm.SetPendingFileName(pending);
    return app.exec();
}
