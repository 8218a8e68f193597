/*
 * Looks for the desktop's date and time settings program and starts it. The programs are tried in
 * a fixed order through a TProgramLauncher, which can be replaced in tests. The result is a code;
 * ErrorMessage turns it into the text shown to the user.
 */
#include "upload/DateTimeSettings.h"

#include <QProcess>
#include <QStandardPaths>

// Searches the directories of the system PATH; an empty string means not found.
QString TSystemProgramLauncher::FindExecutable(const QString& name) { return QStandardPaths::findExecutable(name); }

// The program is not waited for; the result only tells whether it could be started.
bool TSystemProgramLauncher::StartDetached(const QString& program, const QStringList& arguments) {
    return QProcess::startDetached(program, arguments);
}

// One shared launcher, created on first use.
TSystemProgramLauncher& TSystemProgramLauncher::Instance() {
    static TSystemProgramLauncher launcher;
    return launcher;
}

namespace DateTimeSettings {
const std::vector<TSettingsProgram>& Programs() {
    // Built once; each entry is a program name and its arguments, and an empty list starts the
    // program with none.
    static const std::vector<TSettingsProgram> programs = {
        {QStringLiteral("gnome-control-center"), {QStringLiteral("datetime")}},
        {QStringLiteral("systemsettings"), {QStringLiteral("kcm_clock")}},
        {QStringLiteral("kcmshell6"), {QStringLiteral("kcm_clock")}},
        {QStringLiteral("kcmshell5"), {QStringLiteral("clock")}},
        {QStringLiteral("cinnamon-settings"), {QStringLiteral("calendar")}},
        {QStringLiteral("mate-time-admin"), {}},
        {QStringLiteral("time-admin"), {}},
        {QStringLiteral("lxqt-admin-time"), {}},
    };
    return programs;
}

int Open(TProgramLauncher& launcher) {
    // The first installed program ends the search.
    for (const TSettingsProgram& candidate : Programs()) {
        const QString path = launcher.FindExecutable(candidate.Program);
        if (path.isEmpty())
            continue;
        // A program that is found but fails to start gives -1 at once; the later candidates are
        // not tried.
        return launcher.StartDetached(path, candidate.Arguments) ? 0 : -1;
    }
    return -1;
}

// The code is printed into the message, so a failed Open shows it as -1.
QString ErrorMessage(int code) {
    return QString::fromUtf8("A WINDOWS-rendszervezérlo indításakor hiba történt (Code ") + QString::number(code) +
           QStringLiteral(").") + QLatin1Char('\n') +
           QString::fromUtf8("A vezérlopult 'Dátum/ido' menüben állítsa be a rendszeridot.");
}
} // namespace DateTimeSettings
