#pragma once
// Opening the desktop's date and time settings, so that the user can put the PC clock right
// before its value goes to the instrument.
#include <QString>
#include <QStringList>

#include <vector>

// Finds and starts programs; the tests supply their own.
class TProgramLauncher {
public:
    virtual ~TProgramLauncher() = default;
    // Full path of an installed program, empty when it is not installed.
    virtual QString FindExecutable(const QString& name) = 0;
    // Starts the program without waiting for it; false when it could not be started.
    virtual bool StartDetached(const QString& program, const QStringList& arguments) = 0;
};

class TSystemProgramLauncher : public TProgramLauncher {
public:
    QString FindExecutable(const QString& name) override;
    bool StartDetached(const QString& program, const QStringList& arguments) override;
    static TSystemProgramLauncher& Instance();
};

struct TSettingsProgram {
    QString Program;
    QStringList Arguments;
};

namespace DateTimeSettings {
// The date and time settings of the common desktops, in the order they are tried.
const std::vector<TSettingsProgram>& Programs();
// Starts the first installed one. Returns 0 when it started; -1 when none is installed or the
// one found could not be started.
int Open(TProgramLauncher& launcher);
// The message shown when the settings could not be opened.
QString ErrorMessage(int code);
} // namespace DateTimeSettings
