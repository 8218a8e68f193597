// Reading a series' samples straight from the job database gives what the sample query gives.
#include "ReportTestSupport.h"

#include "jobdb/DbQuery.h"
#include "reports/TrackSeries.h"

#include <gtest/gtest.h>

namespace {
TEST(TrackSeriesRead, ReadsTheSamplesOfTheSeriesInTimeOrderAsTheSampleQueryDoes) {
    ReportDatabase data;
    const qint64 id = data.AddSeries({});
    const qint64 other = data.AddSeries({});
    // Out of time order, with a null, a whole number and texts among the values, and a sample of
    // another series between them.
    for (const char* values : {"(:h, 0.002, 101.5, 20.5)", "(:h, 0.001, null, 21)", "(:o, 0.0015, 1, 1)",
                               "(:h, 0.003, '99.25', 'x')", "(:h, 0.0005, 102, ' 19.75 ')"})
        data.db->Execute(QStringLiteral("insert into data (header_id, time_value, press_value, temp_value) values ") +
                             values,
                         {{"h", id}, {"o", other}});
    DbQuery query(data.db.get(), {QStringLiteral("select * from data where header_id=:header_id order by time_value")});
    query.SetParam(QStringLiteral("header_id"), id);
    query.Open();
    const TTrackSeries expected = TrackSeriesFromQuery(query);
    const TTrackSeries read = ReadTrackSeries(*data.db, id);
    EXPECT_EQ(read.time, expected.time);
    EXPECT_EQ(read.temp, expected.temp);
    EXPECT_EQ(read.press, expected.press);
    EXPECT_EQ(read.time, (std::vector<double>{0.0005, 0.001, 0.002, 0.003}));
    EXPECT_EQ(read.temp, (std::vector<double>{19.75, 21, 20.5, 0}));
    EXPECT_EQ(read.press, (std::vector<double>{102, 0, 101.5, 99.25}));
    EXPECT_TRUE(ReadTrackSeries(*data.db, 999).empty());
}

TEST(TrackSeriesRead, AQueryWithoutTheNamedColumnFails) {
    ReportDatabase data;
    EXPECT_THROW(ReadNumberColumns(*data.db, QStringLiteral("select header_id from data"), {}, {"time_value"},
                                   [](const double*) {}),
                 EDbError);
}
} // namespace
