/*
 * Reads a series' unit texts and its samples from the database and turns the samples into CSV
 * bytes. ReadSeriesSamples queries the header first and the data rows second. SeriesCsv builds a
 * header row plus one row per sample, and CsvBytes joins them with the format's separator.
 */
#include "reports/SeriesCsv.h"

#include "common/DateTimeValue.h"
#include "jobdb/DbError.h"
#include "jobdb/DbQuery.h"
#include "reports/SeriesReport.h"

#include <cmath>

TSeriesSamples ReadSeriesSamples(DbConnection& connection, qint64 header_id) {
    TSeriesSamples samples;
    DbQuery header(&connection, SeriesHeaderQueryLines());
    header.SetParam(QStringLiteral("header_id"), header_id);
    header.Open();
    // A missing header throws before the data query runs.
    if (header.Eof())
        throw EDbError(QStringLiteral("Nincs ilyen mérési sor (%1).").arg(header_id));
    samples.tunit = header.FieldByName(QStringLiteral("tunit")).toString();
    samples.punit = header.FieldByName(QStringLiteral("punit")).toString();
    // Rows come ordered by time_value, and TrackSeriesFromQuery turns them into the series.
    DbQuery data(&connection, {QStringLiteral("select * from data where header_id=:header_id order by time_value")});
    data.SetParam(QStringLiteral("header_id"), header_id);
    data.Open();
    samples.series = TrackSeriesFromQuery(data);
    return samples;
}

QByteArray SeriesCsv(const TTrackSeries& series, const QString& tunit, const QString& punit, const TCsvFormat& format) {
    QList<QStringList> rows;
    rows.reserve(static_cast<qsizetype>(series.size()) + 1);
    rows << QStringList{QStringLiteral("Ido [hh:mm:ss]"), QStringLiteral("Ido [s]"),
                        QStringLiteral("Homérséklet [%1]").arg(tunit), QStringLiteral("Nyomás [%1]").arg(punit)};
    for (size_t i = 0; i < series.size(); ++i) {
        // Whole seconds, rounded as the hh:mm:ss text rounds them.
        const double seconds = static_cast<double>(std::llround(series.time[i] * 86400.0 * 1000.0) / 1000);
        // Seconds print with no decimals and temperature and pressure with 2, in the number form
        // that `format` gives.
        rows << QStringList{ElapsedTimeText(series.time[i]), format.Number(seconds, 0),
                            format.Number(series.temp[i], 2), format.Number(series.press[i], 2)};
    }
    return CsvBytes(rows, format.separator);
}
