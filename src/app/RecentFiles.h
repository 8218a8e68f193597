#pragma once
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class SettingsStore;

// The list of recently used job database files in the settings store: key "RecentFiles",
// values "file_1" (newest) to "file_4"; a missing value reads as empty text.
class RecentFileList {
public:
    static constexpr int kCount = 4;

    explicit RecentFileList(SettingsStore& store);

    // Value "file_<n>", n from 1 to 4.
    QString Entry(int n) const;
    // Puts `name` first. A name already in the list moves up from its place; otherwise the
    // oldest entry drops out. Names compare exactly (case-sensitive).
    void Add(const QString& name);

    struct MenuEntry {
        int number; // n of "file_<n>"; gaps are possible
        QString path;
    };
    using FileExists = std::function<bool(const QString&)>;
    // The entries the recent-file menu shows, newest first: empty values, files open in a job
    // database window and files that do not exist are skipped.
    QList<MenuEntry> MenuEntries(const QStringList& openFileNames, const FileExists& exists) const;
    QList<MenuEntry> MenuEntries(const QStringList& openFileNames) const;

private:
    static QString ValueName(int n);
    SettingsStore& store_;
};

// Caption of a recent-file menu entry: "&", the number, a blank and the path. Ampersands of the
// path are doubled so that the menu shows them instead of taking them as accelerators.
QString RecentEntryCaption(int number, const QString& path);

// Shortens `text` in its middle with an ellipsis until `width` of it fits into `maxWidth`.
QString ElideMiddle(const QString& text, int maxWidth, const std::function<int(const QString&)>& width);
