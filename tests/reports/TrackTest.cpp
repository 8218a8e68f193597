// The track of the track chart without widgets: the interpolation at a position, the sample it
// reports, its hint, and the drag steps with their snap and limits over a linear pixel axis.
#include "reports/Track.h"
#include "reports/TrackSeries.h"
#include "reports/UsabilityBands.h"

#include <gtest/gtest.h>

namespace {
constexpr double kSecond = 1.0 / 86400;

// Samples at 0, 10 and 20 seconds; temperatures 20, 21, 23; pressures 1.0, 1.2, 1.1.
TTrackSeries ThreeSamples() {
    TTrackSeries s;
    s.append(0, 20.0, 1.0);
    s.append(10 * kSecond, 21.0, 1.2);
    s.append(20 * kSecond, 23.0, 1.1);
    return s;
}

struct ReadingCase {
    double seconds;
    double T;
    double p;
    double nearestSeconds;
    double lowSeconds;
};

TEST(TrackReading, InterpolatesAndReportsTheNearestSample) {
    const TTrackSeries s = ThreeSamples();
    const ReadingCase cases[] = {
        {15, 22.0, 1.15, 20, 10},                         // an exact midpoint goes to the later sample
        {14, 21.8, 1.16, 10, 10}, {10, 21.0, 1.2, 10, 0}, // on a sample: the first interval that holds it, 0-10
        {0, 20.0, 1.0, 0, 0},     {20, 23.0, 1.1, 20, 10}, {2.5, 20.25, 1.05, 0, 0},
    };
    for (const ReadingCase& c : cases) {
        SCOPED_TRACE(c.seconds);
        const auto r = CalcTempPress(s, c.seconds * kSecond);
        ASSERT_TRUE(r);
        EXPECT_NEAR(r->T, c.T, 1e-9);
        EXPECT_NEAR(r->p, c.p, 1e-9);
        EXPECT_DOUBLE_EQ(r->nearestTime, c.nearestSeconds * kSecond);
        EXPECT_DOUBLE_EQ(r->lowTime, c.lowSeconds * kSecond);
    }
    // Beyond the ends, and a series of one sample, read nothing.
    EXPECT_FALSE(CalcTempPress(s, -1 * kSecond));
    EXPECT_FALSE(CalcTempPress(s, 21 * kSecond));
    TTrackSeries one;
    one.append(0, 20.0, 1.0);
    EXPECT_FALSE(CalcTempPress(one, 0));
}

TEST(TrackReading, TwoSamplesWithTheSameTimeReadTheEarlierWithoutDividing) {
    TTrackSeries s;
    s.append(5 * kSecond, 20.0, 1.0);
    s.append(5 * kSecond, 30.0, 2.0);
    s.append(15 * kSecond, 40.0, 3.0);
    const auto r = CalcTempPress(s, 5 * kSecond);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->T, 20.0);
    EXPECT_EQ(r->p, 1.0);
    EXPECT_DOUBLE_EQ(r->nearestTime, 5 * kSecond);
    // Behind the pair the next interval interpolates from the later sample of the pair.
    EXPECT_NEAR(CalcTempPress(s, 10 * kSecond)->T, 35.0, 1e-9);
}

TEST(TrackReading, HintText) {
    EXPECT_EQ(TrackHintText(21.5, 1.234), QString("T=     21.5\rp=     1.23"));
    EXPECT_EQ(TrackHintText(-3.26, 100.0), QString("T=     -3.3\rp=   100.00"));
}

// 100 pixels of plot from x 50; one pixel is one second.
class LinearAxis : public TTrackAxis {
public:
    double PixelToTime(double px) const override { return (px - 50) * kSecond; }
    double TimeToPixel(double time) const override { return time / kSecond + 50; }
    int PlotLeft() const override { return 50; }
};

// A panel whose width does not change with its caption, so that steps are easy to follow.
TTrack FixedTrack() {
    TTrack t;
    t.CaptionWidth = [](const QString&) { return 40; };
    return t;
}

TEST(TrackDrag, PanelCentreFollowsTheMouseSnapsAndStaysWithinTheSeries) {
    LinearAxis axis;
    TTrackSeries s;
    for (int i = 0; i <= 10; ++i)
        s.append(i * 10 * kSecond, 20.0 + i, 1.0);
    TTrack t = FixedTrack();
    t.SetTrackPosition(30 * kSecond, axis, s);
    EXPECT_DOUBLE_EQ(t.Position(), 30 * kSecond);
    EXPECT_FALSE(t.Dragging());
    t.Place(axis, 300, s);
    EXPECT_EQ(t.Left(), 80 - 20 + 1);

    // The drag begins at x 20 inside the panel; its centre follows the mouse.
    t.MouseDown(20);
    ASSERT_TRUE(t.MouseMove(27, axis, s)); // centre at 88 px = 38 s, within four pixels of 40 s
    EXPECT_DOUBLE_EQ(t.Position(), 40 * kSecond);
    EXPECT_FALSE(t.MouseMove(27, axis, s)); // the same x again: no step
    t.Place(axis, 300, s);
    ASSERT_TRUE(t.MouseMove(25, axis, s)); // centre at 96 px = 46 s: no sample near
    EXPECT_DOUBLE_EQ(t.Position(), 46 * kSecond);

    // Far beyond the last sample: on the last; far before the first: on the first.
    t.Place(axis, 300, s);
    ASSERT_TRUE(t.MouseMove(500, axis, s));
    EXPECT_DOUBLE_EQ(t.Position(), 100 * kSecond);
    t.Place(axis, 300, s);
    ASSERT_TRUE(t.MouseMove(-500, axis, s));
    EXPECT_DOUBLE_EQ(t.Position(), 0);
    t.MouseUp();
    EXPECT_FALSE(t.MouseMove(30, axis, s));

    // Within four pixels of the end the track goes onto the last sample.
    t.SetTrackPosition(97 * kSecond, axis, s);
    EXPECT_DOUBLE_EQ(t.Position(), 100 * kSecond);
}

TEST(TrackDrag, DenseSamplesKeepTheSampleTheProgramPicked) {
    // A sample every two pixels: several lie within the four pixels of the snap; the track goes
    // to the one picked, not to the first one within reach.
    LinearAxis axis;
    TTrackSeries s;
    for (int i = 0; i <= 50; ++i)
        s.append(i * 2 * kSecond, 20.0 + i, 1.0);
    TTrack t = FixedTrack();
    for (int second : {2, 50, 94}) {
        t.SetTrackPosition(second * kSecond, axis, s);
        EXPECT_DOUBLE_EQ(t.Position(), second * kSecond) << second;
    }
}

TEST(TrackDrag, PanelStaysWithinTheChartAndReadsAtItsPosition) {
    LinearAxis axis;
    const TTrackSeries s = ThreeSamples();
    TTrack t = FixedTrack();
    t.SetTrackPosition(0, axis, s);
    EXPECT_DOUBLE_EQ(t.Position(), 0);
    t.Place(axis, 300, s);
    EXPECT_EQ(t.Left(), 50 - 20 + 1);
    ASSERT_TRUE(t.Reading());
    EXPECT_EQ(t.Hint(), QString("T=     20.0\rp=     1.00"));
    EXPECT_EQ(t.Caption(), QString("00:00:00"));
    // A chart narrower than the panel's place: the panel keeps to its right edge.
    t.Place(axis, 60, s);
    EXPECT_EQ(t.Left(), 20);
    // A single sample: the track sits on it and reads nothing.
    TTrackSeries one;
    one.append(5 * kSecond, 20.0, 1.0);
    t.SetTrackPosition(30 * kSecond, axis, one);
    EXPECT_DOUBLE_EQ(t.Position(), 5 * kSecond);
    EXPECT_FALSE(t.Place(axis, 300, one));
}

TEST(UsabilityBands, TableOfTheKindAndWhereEachBandGoes) {
    EXPECT_EQ(UsabilityBandTable(rkLossQuantity, false), &LossQuantityClasses());
    EXPECT_EQ(UsabilityBandTable(rkUsabilityCheck, true), &UsabilityClasses());
    EXPECT_EQ(UsabilityBandTable(rkUsabilityCheck, false), nullptr);
    EXPECT_EQ(UsabilityBandTable(rkStandard, true), nullptr);

    // A plot from x 100 to 400; 0 l/h at y 700, 7 l/h at y 0 (100 pixels per l/h).
    const auto bands = UsabilityBandGeometry(LossQuantityClasses(), 100, 400, [](double v) { return 700 - v * 100; });
    ASSERT_EQ(bands.size(), 3u);
    EXPECT_EQ(bands[0].lineY, 600);
    EXPECT_EQ(bands[0].textRect, QRect(320, 605, 70, 93)); // x70 = 310; to (390, 698)
    EXPECT_EQ(bands[0].text, QString("A vezeték használható"));
    EXPECT_EQ(bands[1].lineY, 200);
    EXPECT_EQ(bands[2].lineY, 0);
    EXPECT_EQ(bands[2].textRect, QRect(320, 5, 70, 193));
    EXPECT_EQ(bands[2].text, QString("A vezetéket azonnal üzemen kívl helyezni"));
}
} // namespace
