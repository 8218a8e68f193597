// The CSV reader of the address import: any bytes must be either refused with ECsvError or read
// into rows that, written again, read back as the same rows.
#include "common/Csv.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    // The first byte picks the separator, as --separator would.
    static const char separators[] = {';', ',', '\t', '|'};
    const QChar separator = QLatin1Char(separators[data[0] % 4]);
    const QByteArray bytes(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1));
    QList<QStringList> rows;
    QList<int> lines;
    try {
        rows = ReadCsv(bytes, separator, &lines);
    } catch (const ECsvError&) {
        return 0;
    }
    if (lines.size() != rows.size())
        std::abort();
    for (qsizetype i = 1; i < lines.size(); ++i)
        if (lines[i] <= lines[i - 1])
            std::abort();
    if (ReadCsv(CsvBytes(rows, separator), separator) != rows)
        std::abort();
    return 0;
}
