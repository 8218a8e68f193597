/*
 * Maps registry-style keys and named values onto a QSettings INI file, under the group "2.4". Each
 * method opens its own QSettings on the file, so every read sees what earlier calls wrote. Each
 * write is synced before it returns. Value names are percent-encoded on the way in and decoded on
 * the way out.
 */
#include "common/SettingsStore.h"

#include "common/Paths.h"

#include <QSettings>
#include <QUrl>

namespace {
const QString kRoot = QStringLiteral("2.4");

// QSettings reads "/" and "\" in a key as group separators; value names are percent-encoded
// so that file paths come back as they were written.
QString EscapeName(const QString& name) { return QString::fromLatin1(QUrl::toPercentEncoding(name)); }
// Percent-encoding leaves only ASCII letters, digits and "-._~" as they are: "/home/a b" is stored
// as "%2Fhome%2Fa%20b". Latin-1 conversion therefore loses nothing. Accented letters travel as
// their UTF-8 bytes, which the decoding turns back into text.
QString UnescapeName(const QString& escaped) { return QUrl::fromPercentEncoding(escaped.toLatin1()); }
// A key holding "/" becomes nested groups below the root, because only value names are escaped.
QString GroupOf(const QString& key) { return kRoot + '/' + key; }
} // namespace

SettingsStore::SettingsStore(QString file) : file_(file.isEmpty() ? Paths::SettingsFile() : std::move(file)) {}

QStringList SettingsStore::ValueNames(const QString& key) const {
    QSettings s(file_, QSettings::IniFormat);
    s.beginGroup(GroupOf(key));
    QStringList names;
    // The names come from the file's own child keys of the group, so the list is empty for a key
    // with no values.
    for (const QString& k : s.childKeys())
        names << UnescapeName(k);
    return names;
}

bool SettingsStore::HasValue(const QString& key, const QString& name) const {
    QSettings s(file_, QSettings::IniFormat);
    s.beginGroup(GroupOf(key));
    return s.contains(EscapeName(name));
}

QString SettingsStore::Value(const QString& key, const QString& name, const QString& fallback) const {
    QSettings s(file_, QSettings::IniFormat);
    s.beginGroup(GroupOf(key));
    return s.value(EscapeName(name), fallback).toString();
}

void SettingsStore::SetValue(const QString& key, const QString& name, const QString& data) {
    QSettings s(file_, QSettings::IniFormat);
    s.beginGroup(GroupOf(key));
    s.setValue(EscapeName(name), data);
    s.endGroup();
    // Syncing here, rather than when s goes out of scope, makes the write reach the file before
    // the call returns.
    s.sync();
}

void SettingsStore::DeleteValue(const QString& key, const QString& name) {
    QSettings s(file_, QSettings::IniFormat);
    s.beginGroup(GroupOf(key));
    s.remove(EscapeName(name));
    s.endGroup();
    s.sync();
}
