/*
 * Reads and edits an INI file as a list of text lines rather than through a parsed model, so that
 * lines the code does not touch come back unchanged. ReadLines turns the file into lines, with LF
 * endings and no byte-order mark. Locate finds a key's line and the end of its section in those
 * lines. Reads look up one line. Writes patch the lines in memory and then save the whole file
 * through QSaveFile. Each call reads the file afresh, so no state is kept between calls beyond the
 * path.
 */
#include "common/IniFile.h"

#include "common/AppError.h"
#include "common/Win1250.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>

namespace {
bool IsSection(const QString& trimmed) {
    return trimmed.startsWith(QLatin1Char('[')) && trimmed.endsWith(QLatin1Char(']'));
}
// The brackets are cut off and the name is trimmed, so "[ Main ]" names the section "Main".
QString SectionName(const QString& trimmed) { return trimmed.mid(1, trimmed.size() - 2).trimmed(); }

// The key of a "key=value" line, or an empty text for other lines.
QString KeyOf(const QString& line) {
    const QString t = line.trimmed();
    if (t.isEmpty() || t.startsWith(QLatin1Char(';')) || IsSection(t))
        return QString();
    // The key runs up to the first '=', so a key cannot hold '=' while a value can.
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    return eq < 0 ? QString() : line.left(eq).trimmed();
}

bool Same(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// Finds a key in the lines; returns the line index of the key (or -1) and the index after the
// section's last line (or -1 when there is no such section).
std::pair<qsizetype, qsizetype> Locate(const QStringList& lines, const QString& section, const QString& key) {
    // sectionEnd moves past each non-blank line of the section, so new keys go before its trailing
    // blank lines. With "[A]", "x=1", "", "[B]" it ends at 2, and a new key lands right after
    // "x=1". When the section appears twice, keyLine is the first match, but sectionEnd belongs to
    // the last occurrence.
    qsizetype keyLine = -1, sectionEnd = -1;
    bool inSection = false;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString t = lines[i].trimmed();
        if (IsSection(t)) {
            inSection = Same(SectionName(t), section);
            if (inSection)
                sectionEnd = i + 1;
            continue;
        }
        if (!inSection)
            continue;
        if (!t.isEmpty())
            sectionEnd = i + 1;
        if (keyLine < 0 && Same(KeyOf(lines[i]), key))
            keyLine = i;
    }
    return {keyLine, sectionEnd};
}
} // namespace

TIniFile::TIniFile(QString path) : path_(std::move(path)) {}

bool TIniFile::Exists() const { return QFileInfo::exists(path_); }

QStringList TIniFile::ReadLines() const {
    QFile f(path_);
    // A missing or unreadable file reads as no lines, so reads give their defaults and a write
    // starts a new file.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QByteArray bytes = f.readAll();
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    // The whole file is decoded again as Windows-1250 when any byte is not valid UTF-8, so one
    // file is never decoded partly in each encoding.
    if (utf8.hasError())
        text = DecodeWin1250(bytes);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QStringList lines = text.split(QLatin1Char('\n'));
    // A final line break would leave an empty last element; dropping it keeps a rewrite from
    // adding a blank line each time.
    if (!lines.isEmpty() && lines.back().isEmpty())
        lines.removeLast();
    return lines;
}

QString TIniFile::ReadString(const QString& section, const QString& key, const QString& defaultValue) const {
    const QStringList lines = ReadLines();
    const qsizetype at = Locate(lines, section, key).first;
    if (at < 0)
        return defaultValue;
    const QString& line = lines[at];
    // The text after the first '=' is trimmed, so spaces around a value are not kept.
    return line.mid(line.indexOf(QLatin1Char('=')) + 1).trimmed();
}

bool TIniFile::HasKey(const QString& section, const QString& key) const {
    return Locate(ReadLines(), section, key).first >= 0;
}

void TIniFile::WriteString(const QString& section, const QString& key, const QString& value) {
    WriteStrings(section, {{key, value}});
}

void TIniFile::WriteStrings(const QString& section, const QList<std::pair<QString, QString>>& values) {
    QStringList lines = ReadLines();
    for (const auto& [key, rawValue] : values) {
        // A line break in a value would start a new line of the file.
        QString value = rawValue;
        value.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
        // Locate runs again for each pair, so a section created for the first key is found for the
        // next ones. A key given twice ends with its last value.
        const auto [keyLine, sectionEnd] = Locate(lines, section, key);
        const QString line = key + QLatin1Char('=') + value;
        if (keyLine >= 0) {
            lines[keyLine] = line;
        } else if (sectionEnd >= 0) {
            lines.insert(sectionEnd, line);
        } else {
            // A blank line is put before a new section unless the file already ends with one.
            if (!lines.isEmpty() && !lines.back().trimmed().isEmpty())
                lines.append(QString());
            lines.append(QLatin1Char('[') + section + QLatin1Char(']'));
            lines.append(line);
        }
    }
    // The folder is created first, so the first write into a new config folder can open the file.
    QDir().mkpath(QFileInfo(path_).absolutePath());
    QSaveFile f(path_);
    const QString failure = QStringLiteral("A beállítások fájlja nem írható: %1").arg(path_);
    if (!f.open(QIODevice::WriteOnly))
        throw EAppError(failure);
    // The file is always written as UTF-8 with LF endings and no byte-order mark, whatever it was
    // read as.
    f.write((lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
    if (!f.commit())
        throw EAppError(failure);
}
