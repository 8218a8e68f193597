#pragma once
#include <QString>
#include <QStringList>

// A Windows-style INI file ("[Section]" lines, "Key=Value" lines) read and written as UTF-8 text,
// with keys kept exactly as written (accented letters included). Names of sections and keys
// compare without regard to case, as the Windows functions do. Writing a key rewrites only its
// own line (or adds it), so other keys, sections and comments stay as they were. A file that is
// not valid UTF-8 is read as Windows-1250, the code page of the older files.
class TIniFile {
public:
    explicit TIniFile(QString path);

    const QString& Path() const { return path_; }
    bool Exists() const;
    // The value of a key, or `defaultValue` when the file, the section or the key is missing.
    QString ReadString(const QString& section, const QString& key, const QString& defaultValue) const;
    bool HasKey(const QString& section, const QString& key) const;
    // Writes one key; creates the file and the section when missing. The file is replaced as a
    // whole, so a failure leaves the old file. Throws EAppError when it cannot be written.
    void WriteString(const QString& section, const QString& key, const QString& value);
    // Several keys of one section in one write.
    void WriteStrings(const QString& section, const QList<std::pair<QString, QString>>& values);

private:
    QStringList ReadLines() const;
    QString path_;
};
