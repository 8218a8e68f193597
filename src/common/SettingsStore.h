#pragma once
#include <QString>
#include <QStringList>

// Names of the keys below the program's settings root ("2.4"), named once.
namespace SettingsKeys {
inline constexpr const char* OpenedFiles = "OpenedFiles";
inline constexpr const char* RecentFiles = "RecentFiles";
} // namespace SettingsKeys

// The per-user settings that stand in for the registry key of the program: keys holding named
// string values. Value names may be full file paths; they are kept intact. Every write reaches
// the file at once, so a program that is killed leaves what it wrote behind.
class SettingsStore {
public:
    explicit SettingsStore(QString file = QString());

    QStringList ValueNames(const QString& key) const;
    bool HasValue(const QString& key, const QString& name) const;
    QString Value(const QString& key, const QString& name, const QString& fallback = {}) const;
    void SetValue(const QString& key, const QString& name, const QString& data);
    void DeleteValue(const QString& key, const QString& name);

private:
    QString file_;
};
