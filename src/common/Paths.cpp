/*
 * Works out the program's folders and files, with TAMVIK_HOME replacing the config and data
 * folders when it is set. The config and data folders are created on each call, and the file paths
 * are built on the config folder.
 */
#include "common/Paths.h"

#include <QDir>
#include <QStandardPaths>

namespace {
QString homeOverride() { return qEnvironmentVariable("TAMVIK_HOME"); }

QString ensured(const QString& dir) {
    QDir().mkpath(dir);
    return dir;
}
} // namespace

namespace Paths {
QString ConfigDir() {
    const QString home = homeOverride();
    if (!home.isEmpty())
        return ensured(home);
    // Without an override, the config and data folders are separate subfolders of the user's
    // standard locations.
    return ensured(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + "/Brekstal");
}

QString DataDir() {
    const QString home = homeOverride();
    if (!home.isEmpty())
        return ensured(home);
    return ensured(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/Brekstal/Tamvik");
}

// The temporary folder ignores TAMVIK_HOME.
QString TempDir() { return QDir::tempPath(); }

QString SettingsFile() { return ConfigDir() + "/Tamvik.conf"; }

QString IniFile() { return ConfigDir() + "/Tamvik.INI"; }

// This path is not created; a missing system file is the caller's to handle.
QString SystemSettingsFile() {
    const QString home = homeOverride();
    if (!home.isEmpty())
        return home + "/system-Tamvik.conf";
    return QStringLiteral("/etc/xdg/Brekstal/Tamvik.conf");
}
} // namespace Paths
