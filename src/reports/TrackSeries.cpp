/*
 * Keeps the track chart's samples in three parallel vectors and fills them either from an open
 * query or straight from the database. It also interpolates temperature and pressure at a time
 * position and formats the hint text. append is the only place that adds samples, and it grows all
 * three vectors together, so CalcTempPress can index temp and press with the index it found in
 * time.
 */
#include "reports/TrackSeries.h"

#include "jobdb/DbQuery.h"

#include <cmath>

void TTrackSeries::clear() {
    time.clear();
    temp.clear();
    press.clear();
}

void TTrackSeries::append(double t, double temperature, double pressure) {
    time.push_back(t);
    temp.push_back(temperature);
    press.push_back(pressure);
}

TTrackSeries TrackSeriesFromQuery(const DbQuery& query) {
    TTrackSeries series;
    const int t = query.FieldIndex(QStringLiteral("time_value"));
    const int temperature = query.FieldIndex(QStringLiteral("temp_value"));
    const int pressure = query.FieldIndex(QStringLiteral("press_value"));
    // If any of the three columns is missing, the series stays empty rather than partly filled.
    if (t < 0 || temperature < 0 || pressure < 0)
        return series;
    // One reserve per vector for the known row count, so the appends below do not reallocate.
    const int rows = query.RecordCount();
    series.time.reserve(rows);
    series.temp.reserve(rows);
    series.press.reserve(rows);
    for (int row = 0; row < rows; ++row)
        series.append(query.Value(row, t).toDouble(), query.Value(row, temperature).toDouble(),
                      query.Value(row, pressure).toDouble());
    return series;
}

TTrackSeries ReadTrackSeries(DbConnection& connection, qint64 header_id) {
    TTrackSeries series;
    DbParams params;
    params.Set(QStringLiteral("header_id"), header_id);
    ReadNumberColumns(connection, QStringLiteral("select * from data where header_id=:header_id order by time_value"),
                      params,
                      {QStringLiteral("time_value"), QStringLiteral("temp_value"), QStringLiteral("press_value")},
                      [&](const double* v) { series.append(v[0], v[1], v[2]); });
    return series;
}

// A linear scan over the intervals in order. A position before the first sample or after the last
// one matches no interval and gives nothing. Example: times 0 and 2 with temperatures 10 and 20 at
// position 0.5 give T = 10 + 0.5 × 10 / 2 = 12.5, and the nearest time is 0.
std::optional<TTrackReading> CalcTempPress(const TTrackSeries& s, double position) {
    if (s.size() < 2)
        return std::nullopt;
    for (size_t i = 0; i + 1 < s.size(); ++i) {
        const double x0 = s.time[i];
        const double x1 = s.time[i + 1];
        if (!(x0 <= position && position <= x1))
            continue;
        TTrackReading r;
        r.lowTime = x0;
        r.highTime = x1;
        // Repeated times form an interval of no width, and the division below would divide by
        // zero.
        if (x1 == x0) {
            r.T = s.temp[i];
            r.p = s.press[i];
        } else {
            r.T = s.temp[i] + (position - x0) * (s.temp[i + 1] - s.temp[i]) / (x1 - x0);
            r.p = s.press[i] + (position - x0) * (s.press[i + 1] - s.press[i]) / (x1 - x0);
        }
        // A midpoint goes to the later sample; distances that differ only by the rounding of
        // the time values (fractions of a day) count as equal.
        const double slack = (x1 - x0) * 1e-9;
        // At exactly the midpoint, |p - x0| < |p - x1| - slack is false, so the later sample x1
        // wins.
        r.nearestTime = std::abs(position - x0) < std::abs(position - x1) - slack ? x0 : x1;
        return r;
    }
    return std::nullopt;
}

// QChar(13) is the carriage return that puts the pressure on the hint's second line.
QString TrackHintText(double T, double p) {
    return QStringLiteral("T= ") + QString::asprintf("%8.1f", T) + QChar(13) + QStringLiteral("p= ") +
           QString::asprintf("%8.2f", p);
}
