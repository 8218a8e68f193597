/*
 * Writes and reads delimited text. TCsvFormat picks the field separator and the decimal sign from
 * a locale, and checks user overrides so the two never coincide; Number formats values with that
 * decimal sign. CsvBytes quotes fields where needed, ends every row with CR LF and encodes the
 * text as UTF-8 behind a three-byte prefix. ReadCsv parses such text back in a single pass,
 * tracking line numbers for its error messages and, optionally, recording the line on which each
 * row starts.
 */
#include "common/Csv.h"

#include <QStringDecoder>

TCsvFormat TCsvFormat::ForLocale(const QLocale& locale) {
    TCsvFormat format;
    // An empty locale decimal point falls back to '.'; the separator is ';' when the decimal is
    // ',' and ',' otherwise, so numbers never contain the separator.
    format.decimal = locale.decimalPoint().isEmpty() ? QChar(u'.') : locale.decimalPoint().front();
    format.separator = format.decimal == u',' ? QChar(u';') : QChar(u',');
    return format;
}

// Overrides are laid over the locale's format; an empty string leaves that part as the locale
// chose it.
TCsvFormat TCsvFormat::WithOverrides(const QString& separator, const QString& decimal, const QLocale& locale) {
    TCsvFormat format = ForLocale(locale);
    if (!decimal.isEmpty()) {
        if (decimal.size() != 1 || decimal[0].isDigit() || decimal[0] == u'"' || decimal[0] == u'-')
            throw EAppError(QStringLiteral("A decimal sign is one character other than a digit, a quote or "
                                           "a minus sign: \"%1\".")
                                .arg(decimal));
        format.decimal = decimal[0];
        // When only the decimal sign is given, the separator follows it: decimal ',' on a locale
        // that uses '.' turns the separator from ',' into ';'.
        if (separator.isEmpty())
            format.separator = format.decimal == u',' ? QChar(u';') : QChar(u',');
    }
    if (!separator.isEmpty()) {
        // The two characters \t, or the word tab, stand for a tab character.
        const QString name =
            separator == QLatin1String("\\t") || separator == QLatin1String("tab") ? QStringLiteral("\t") : separator;
        if (name.size() != 1 || name[0] == u'"' || name[0] == u'\r' || name[0] == u'\n')
            throw EAppError(QStringLiteral("A separator is one character other than a quote or a line break: \"%1\".")
                                .arg(separator));
        format.separator = name[0];
    }
    // Catches a given separator that equals the decimal sign, e.g. separator ',' with a locale
    // whose decimal is ','.
    if (format.separator == format.decimal)
        throw EAppError(
            QStringLiteral("The separator and the decimal sign must differ (both are \"%1\").").arg(format.separator));
    return format;
}

QString TCsvFormat::Number(double value, int decimals) const {
    // QString::number always uses '.', which is then swapped: 3.14159 with 2 decimals and decimal
    // ',' gives 3,14.
    QString text = QString::number(value, 'f', decimals);
    if (decimal != u'.')
        text.replace(u'.', decimal);
    return text;
}

namespace {
QString Field(const QString& text, QChar separator) {
    // A field is quoted when it holds the separator, a quote or a line break, or has a leading or
    // trailing space; inner quotes are doubled, so say "hi" becomes "say ""hi""".
    const bool quoted = text.contains(separator) || text.contains(u'"') || text.contains(u'\n') ||
                        text.contains(u'\r') || text.startsWith(u' ') || text.endsWith(u' ');
    if (!quoted)
        return text;
    QString doubled = text;
    doubled.replace(QStringLiteral("\""), QStringLiteral("\"\""));
    return u'"' + doubled + u'"';
}
} // namespace

// Rows may have different field counts; every row, including the last, ends with CR LF.
QByteArray CsvBytes(const QList<QStringList>& rows, QChar separator) {
    QString text;
    for (const QStringList& row : rows) {
        for (qsizetype i = 0; i < row.size(); ++i) {
            if (i > 0)
                text += separator;
            text += Field(row[i], separator);
        }
        text += QStringLiteral("\r\n");
    }
    return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
}

QList<QStringList> ReadCsv(const QByteArray& bytes, QChar separator, QList<int>* rowLines) {
    // The whole buffer is decoded at once, and any invalid sequence rejects the file.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        throw ECsvError(QStringLiteral("The file is not UTF-8 text."));
    // A leading U+FEFF is dropped so that it does not become part of the first field.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);

    QList<QStringList> rows;
    QStringList row;
    QString field;
    int line = 1;
    int rowLine = 1;   // the line where the current row began
    int quoteLine = 0; // the line where the open quoted field began; 0 outside one
    bool wasQuoted = false;
    const auto fail = [](int at, const QString& what) {
        throw ECsvError(QStringLiteral("Line %1 of the CSV file: %2.").arg(at).arg(what));
    };
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar ch = text[i];
        // Inside quotes, a doubled quote is a literal quote and a single one closes the field;
        // everything else, separators and line breaks included, is kept, with newlines still
        // counted for later messages.
        if (quoteLine) {
            if (ch == u'"') {
                if (i + 1 < n && text[i + 1] == u'"') {
                    field += u'"';
                    ++i;
                } else {
                    quoteLine = 0;
                }
            } else {
                if (ch == u'\n')
                    ++line;
                field += ch;
            }
            continue;
        }
        if (ch == separator) {
            row << field;
            field.clear();
            wasQuoted = false;
        } else if (ch == u'\r' && i + 1 < n && text[i + 1] == u'\n') {
            continue; // the line ends at the LF
        } else if (ch == u'\n') {
            row << field;
            rows << row;
            if (rowLines)
                *rowLines << rowLine;
            row.clear();
            field.clear();
            wasQuoted = false;
            rowLine = ++line;
        } else if (wasQuoted) {
            fail(line, QStringLiteral("text after the closing quote of a field"));
        } else if (ch == u'"') {
            // A quote opens a field only at its start, so a"b is rejected.
            if (!field.isEmpty())
                fail(line, QStringLiteral("a quote inside a field that is not quoted"));
            quoteLine = line;
            wasQuoted = true;
        } else {
            field += ch;
        }
    }
    // Text that ends inside quotes reports the line where the quote was opened.
    if (quoteLine)
        fail(quoteLine, QStringLiteral("a quoted field is not closed"));
    // A last row with no final line break is still kept; text that ends with a line break adds no
    // empty row, though a lone "" after it does, through wasQuoted.
    if (!field.isEmpty() || !row.isEmpty() || wasQuoted) {
        row << field;
        rows << row;
        if (rowLines)
            *rowLines << rowLine;
    }
    return rows;
}
