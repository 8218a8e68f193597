#pragma once
// Tables as CSV files for spreadsheets: RFC 4180 quoting, UTF-8 with a byte-order mark, lines
// ended by CR LF. The separator and the decimal sign follow the user's locale unless the user
// names them: where the decimal sign is a comma (Hungarian) the separator is a semicolon, so that
// the spreadsheet reads the numbers as numbers.
#include "common/AppError.h"

#include <QByteArray>
#include <QChar>
#include <QList>
#include <QLocale>
#include <QString>
#include <QStringList>

struct TCsvFormat {
    QChar separator = u',';
    QChar decimal = u'.';

    static TCsvFormat ForLocale(const QLocale& locale = QLocale());
    // The locale's format with the user's overrides (empty: keep the locale's). A separator or a
    // decimal sign must be one character, and the two must differ (EAppError otherwise).
    static TCsvFormat WithOverrides(const QString& separator, const QString& decimal,
                                    const QLocale& locale = QLocale());

    // A number with `decimals` places and this format's decimal sign.
    QString Number(double value, int decimals) const;
};

// A malformed CSV file; the message names the line.
class ECsvError : public EAppError {
public:
    using EAppError::EAppError;
};

// The rows as the bytes of a CSV file: byte-order mark, then one line per row. A field is quoted
// when it holds the separator, a quote, a line break or a leading or trailing space; quotes in it
// are doubled.
QByteArray CsvBytes(const QList<QStringList>& rows, QChar separator);

// Reads the rows of a CSV file written as above, or by a spreadsheet: a byte-order mark is
// skipped, lines end with CR LF or LF, quoted fields may hold separators, doubled quotes and
// line breaks. A file that is not UTF-8, a quote inside an unquoted field, text after a closing
// quote or an unclosed quote raise ECsvError naming the line where the fault is. `rowLines`, when
// given, receives the line on which each row begins (a quoted field may span lines).
QList<QStringList> ReadCsv(const QByteArray& bytes, QChar separator, QList<int>* rowLines = nullptr);
