#pragma once
#include <QString>

#include <optional>
#include <vector>

class DbConnection;
class DbQuery;

// The samples the track chart draws: one time axis (fractions of a day, ascending) with the
// temperature and the pressure of each sample at the same index.
struct TTrackSeries {
    std::vector<double> time;
    std::vector<double> temp;
    std::vector<double> press;

    size_t size() const { return time.size(); }
    bool empty() const { return time.empty(); }
    void clear();
    void append(double t, double temperature, double pressure);
};

// The samples of an open sample query (time_value, temp_value, press_value; ordered by time, as
// the report window's query is). A null value reads as 0. The query's current row is kept.
TTrackSeries TrackSeriesFromQuery(const DbQuery& query);

// The samples of a series as the report window's sample query gives them (every sample of the
// series, ordered by time), read straight into the series with the values TrackSeriesFromQuery
// would read. Throws EDbError.
TTrackSeries ReadTrackSeries(DbConnection& connection, qint64 header_id);

// What the track shows at a position: the temperature and pressure interpolated between the two
// samples that enclose it, their times, and the time of the sample nearer to the position.
struct TTrackReading {
    double T = 0;
    double p = 0;
    double lowTime = 0;
    double highTime = 0;
    double nearestTime = 0;
};

// Interpolates at `position` in the first interval [time[i], time[i+1]] that holds it. Nothing
// with fewer than two samples or outside the series. A midpoint goes to the later sample.
// Two samples with the same time form an interval of no width: at that time it reads the values
// of the earlier of the two, without dividing.
std::optional<TTrackReading> CalcTempPress(const TTrackSeries& series, double position);

// The track's hint: "T= " and the temperature as "%8.1f", a carriage return, "p= " and the
// pressure as "%8.2f".
QString TrackHintText(double T, double p);
