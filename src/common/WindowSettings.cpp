/*
 * Stores remembered window layouts in the settings store under the group Key. Binary states are
 * written as base64 text, and size lists as numbers joined by semicolons. Each is read back by the
 * matching getter.
 */
#include "common/WindowSettings.h"

#include "common/SettingsStore.h"

#include <QStringList>

namespace WindowSettings {
QByteArray State(const SettingsStore& settings, const char* name) {
    return QByteArray::fromBase64(settings.Value(QLatin1String(Key), QLatin1String(name)).toLatin1());
}

void SetState(SettingsStore& settings, const char* name, const QByteArray& state) {
    settings.SetValue(QLatin1String(Key), QLatin1String(name), QString::fromLatin1(state.toBase64()));
}

QList<int> Sizes(const SettingsStore& settings, const char* name) {
    const QString text = settings.Value(QLatin1String(Key), QLatin1String(name));
    QList<int> sizes;
    // Empty parts are skipped, so "120;;80" gives {120, 80}. Any part that is not a whole number,
    // or is negative, empties the whole list, so "120;x" gives {}.
    for (const QString& part : text.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        bool ok = false;
        const int size = part.toInt(&ok);
        if (!ok || size < 0)
            return {};
        sizes << size;
    }
    return sizes;
}

void SetSizes(SettingsStore& settings, const char* name, const QList<int>& sizes) {
    QStringList parts;
    for (int size : sizes)
        parts << QString::number(size);
    settings.SetValue(QLatin1String(Key), QLatin1String(name), parts.join(QLatin1Char(';')));
}
} // namespace WindowSettings
