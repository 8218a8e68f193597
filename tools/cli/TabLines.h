#pragma once
// tamvik-cli's tab-separated listings: one record a line, its cells separated by tabs.
#include <QString>
#include <QStringList>

// A cell shows one line; tabs and line breaks would break the columns and lines of the listing.
inline QString OneLine(QString text) {
    for (QChar& ch : text)
        if (ch == u'\t' || ch == u'\n' || ch == u'\r')
            ch = u' ';
    return text;
}

// The cells as one line of the listing, without its line break.
inline QString TabLine(const QStringList& cells) {
    QStringList line;
    for (const QString& cell : cells)
        line << OneLine(cell);
    return line.join(QLatin1Char('\t'));
}
