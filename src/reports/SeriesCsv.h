#pragma once
// The samples of one series as a spreadsheet table: the time as hh:mm:ss, the seconds since the
// start, the temperature and the pressure, under one line of column names with the series' units.
#include "common/Csv.h"
#include "reports/TrackSeries.h"

#include <QByteArray>
#include <QString>

class DbConnection;

// A series' samples with the unit texts of its header.
struct TSeriesSamples {
    TTrackSeries series;
    QString tunit;
    QString punit;
};

// Reads the samples of series `header_id` in time order; EDbError when there is no such series.
TSeriesSamples ReadSeriesSamples(DbConnection& connection, qint64 header_id);

// The CSV file of the samples: the column names, then one line per sample.
QByteArray SeriesCsv(const TTrackSeries& series, const QString& tunit, const QString& punit, const TCsvFormat& format);
