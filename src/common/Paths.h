#pragma once
#include <QString>

// Where the program keeps its files. TAMVIK_HOME, when set, replaces both the config and the
// data folder (tests, portable use).
namespace Paths {
// Per-user config folder (~/.config/Brekstal): settings file and Tamvik.INI.
QString ConfigDir();
// Per-user data folder (~/.local/share/Brekstal/Tamvik): address book and rescue files.
// Created when missing.
QString DataDir();
// Folder for working copies of job databases.
QString TempDir();
// The settings file that stands in for the registry key of the user.
QString SettingsFile();
// The INI file of the ident lines and report texts.
QString IniFile();
// The read-only system settings file with "Name" and "Company".
QString SystemSettingsFile();
} // namespace Paths
