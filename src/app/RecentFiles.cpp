/*
 * Keeps up to four recent file names in the settings values file_1 to file_4 and builds the
 * recent-file menu entries from them, together with helpers for an entry's caption and for
 * shortening a long path.
 */
#include "app/RecentFiles.h"

#include "common/SettingsStore.h"

#include <QFileInfo>

RecentFileList::RecentFileList(SettingsStore& store) : store_(store) {}

QString RecentFileList::ValueName(int n) { return QStringLiteral("file_%1").arg(n); }

QString RecentFileList::Entry(int n) const { return store_.Value(SettingsKeys::RecentFiles, ValueName(n)); }

void RecentFileList::Add(const QString& name) {
    // With a, b, c, d stored, adding c finds it at 3 and gives c, a, b, d; adding a new e uses 4,
    // so d drops and the list becomes e, a, b, c.
    int from = kCount; // the place whose value is dropped or moved up
    for (int n = 1; n <= kCount; ++n) {
        if (Entry(n) == name) {
            from = n;
            break;
        }
    }
    for (int n = from; n > 1; --n)
        store_.SetValue(SettingsKeys::RecentFiles, ValueName(n), Entry(n - 1));
    store_.SetValue(SettingsKeys::RecentFiles, ValueName(1), name);
}

QList<RecentFileList::MenuEntry> RecentFileList::MenuEntries(const QStringList& openFileNames,
                                                             const FileExists& exists) const {
    QList<MenuEntry> entries;
    for (int n = 1; n <= kCount; ++n) {
        const QString path = Entry(n);
        // Skipped entries keep the numbers of the others, so the menu numbers may have gaps.
        if (path.isEmpty() || openFileNames.contains(path, Qt::CaseSensitive) || !exists(path))
            continue;
        entries.append({n, path});
    }
    return entries;
}

QList<RecentFileList::MenuEntry> RecentFileList::MenuEntries(const QStringList& openFileNames) const {
    // The default check uses isFile, so a folder of that name counts as missing.
    return MenuEntries(openFileNames, [](const QString& path) { return QFileInfo(path).isFile(); });
}

QString RecentEntryCaption(int number, const QString& path) {
    QString escaped = path;
    // Path "A&B" as entry 1 becomes "&1 A&&B".
    escaped.replace(QLatin1Char('&'), QLatin1String("&&"));
    return QStringLiteral("&%1 %2").arg(number).arg(escaped);
}

QString ElideMiddle(const QString& text, int maxWidth, const std::function<int(const QString&)>& width) {
    if (width(text) <= maxWidth)
        return text;
    const QString ellipsis(QChar(0x2026));
    // Keep as many characters as fit, split between the start and the end of the text (the
    // start gets the odd one: the folder root is more telling than the middle).
    for (qsizetype keep = text.size() - 1; keep > 0; --keep) {
        const qsizetype right = keep / 2;
        const QString candidate = text.left(keep - right) + ellipsis + text.right(right);
        if (width(candidate) <= maxWidth)
            return candidate;
    }
    return ellipsis;
}
