// The charts in the printed reports: which chart each band pastes into which layout, what the
// pasted picture holds, and the track chart's state around printing.
#include "ReportTestSupport.h"

#include "reports/ChartBands.h"
#include "reports/ReportEngine/ReportVariables.h"
#include "reports/ReportOptions.h"
#include "reports/SeriesReport.h"
#include "reports/ui/ChartPicture.h"
#include "reports/ui/SeriesCharts.h"
#include "reports/ui/TrackChart.h"
#include "reports/ui/ZoomPlot.h"

#include <QPaintEngine>
#include <QPainter>
#include <QPicture>
#include <QTest>
#include <qcustomplot.h>

#include <gtest/gtest.h>

namespace {
// A paint device that keeps the texts drawn on it: what a picture says, not only that it drew.
class TextRecorder : public QPaintDevice {
public:
    // Collected in draw order. The engine below holds a reference to this list, so it must stay
    // declared before engine_; members are initialised in declaration order, and engine_{texts}
    // would otherwise bind to an unconstructed list.
    QStringList texts;
    // engine_ is mutable, so this const override can hand out a non-const pointer to it.
    QPaintEngine* paintEngine() const override { return &engine_; }

protected:
    // Describes a fixed 2000 × 2000 device at 96 dpi and 32-bit depth, which the painter reads to
    // set up its viewport. Any metric not listed gives 0.
    int metric(PaintDeviceMetric m) const override {
        switch (m) {
        case PdmWidth: return 2000;
        case PdmHeight: return 2000;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY: return 96;
        case PdmDepth: return 32;
        case PdmDevicePixelRatio: return 1;
        // The scaled ratio is the ratio times devicePixelRatioFScale(), so returning the scale
        // itself keeps the ratio at 1, matching PdmDevicePixelRatio.
        case PdmDevicePixelRatioScaled: return static_cast<int>(QPaintDevice::devicePixelRatioFScale());
        default: return 0;
        }
    }

private:
    // Keeps only the text. Every other drawing call is accepted and dropped, and begin returns
    // true so the painter becomes active. Claiming AllFeatures lets QPainter pass text straight to
    // drawTextItem rather than emulating features through other calls.
    class Engine : public QPaintEngine {
    public:
        explicit Engine(QStringList& texts) : QPaintEngine(AllFeatures), texts_(texts) {}
        bool begin(QPaintDevice*) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState&) override {}
        void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
        void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
        void drawPath(const QPainterPath&) override {}
        // Each text item adds one entry, so a test checks whole drawn strings such as legend names
        // or axis titles.
        void drawTextItem(const QPointF&, const QTextItem& item) override { texts_ << item.text(); }
        Type type() const override { return User; }

    private:
        QStringList& texts_;
    };
    mutable Engine engine_{texts};
};

// Replays the picture onto a recorder and returns the texts it drew. The painter is ended before
// the list is copied out, so every replayed call has reached the engine.
QStringList PictureTexts(const QPicture& picture) {
    TextRecorder recorder;
    QPainter painter(&recorder);
    painter.drawPicture(0, 0, picture);
    painter.end();
    return recorder.texts;
}

// param_id and lost_quant go into the series. The layout is the name the report must choose, and
// band is the one band at which a paste must succeed.
struct BandCase {
    const char* what;
    int param_id;
    double lost_quant;
    const char* layout;
    const char* band;
    QStringList shows; // texts the pasted chart carries
    QStringList lacks; // texts it must not carry
};

TEST(ChartPictures, EachBandPastesItsChartIntoItsLayout) {
    // The two curve names and the time axis title. The printed track chart carries them because
    // printing shows its legend.
    const QStringList track = {"Homerseklet", "Nyomas", "Ido [hh:mm:ss]"}; // legend shown, as printed
    const BandCase cases[] = {
        {"standard", 2, 0, "frReport", "Uberlagerung1", track, {"Felhasználhatóság"}},
        {"drain-line air", 30, 0, "frReport3", "Uberlagerung3", track, {}},
        {"tightness", 51, 0, "frReport_DichtheitspruefungG600", "Overlay_Grafik_G600", track, {}},
        {"loss quantity",
         12,
         0.5,
         "frReport1",
         "Uberlagerung2",
         {"Felhasználhatóság", "A vezeték használható", "A vezetéket tömíteni kell"},
         {"Homerseklet"}},
        {"usability evaluated",
         52,
         6.0,
         "Report_Gebrauchsfaehigkeit",
         "Uberlagerung_Gebrauchsfaehigkeitspruefung",
         {"Felhasználhatóság", "Vezeték nem használható"},
         {"A vezeték használható"}},
        {"usability not evaluated",
         53,
         6.0,
         "Report_Gebrauchsfaehigkeit",
         "Uberlagerung_Gebrauchsfaehigkeitspruefung",
         {"Felhasználhatóság"},
         {"Vezeték nem használható"}},
    };
    for (const BandCase& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh database per case, so no series or picture carries over from the previous case.
        ReportDatabase data;
        ReportDatabase::Series s;
        s.param_id = c.param_id;
        s.lost_quant = c.lost_quant;
        const qint64 id = data.AddSeries(s);
        data.AddSamples(id, 30);
        TSeriesReport report(*data.db, id);
        ASSERT_EQ(report.Layout().name, c.layout);
        TSeriesCharts charts(report);
        TReportVariables store;
        std::vector<QString> bands;
        // The callback runs for each band as the report is built. A band is recorded only when
        // PasteChartPicture reports that it pasted there.
        const TPreparedReport built = report.Build(TReportOptions{}, store, [&](const QString& band) {
            if (PasteChartPicture(report.Layout(), band, charts.Charts()))
                bands.push_back(band);
        });
        // Pasted once, at its band.
        ASSERT_EQ(bands, std::vector<QString>{c.band});
        // The paste stores its picture on this layout object, and the prepared pages must refer to
        // that same object.
        const TReportObject* target = report.Layout().FindObject(ChartPictureName());
        ASSERT_TRUE(target && target->picture);
        // At the picture object's size, and that picture is what the page prints.
        EXPECT_EQ(target->picture->boundingRect().size(), target->rect.size().toSize());
        // The comparison is of shared pointers, so the page must carry the very picture set on the
        // object, not an equal copy.
        bool printed = false;
        for (const auto& page : built.pages)
            for (const auto& item : page.items)
                printed |= item.kind == TPreparedItem::Picture && item.picture == target->picture;
        EXPECT_TRUE(printed);
        const QStringList texts = PictureTexts(*target->picture);
        for (const QString& t : c.shows)
            EXPECT_TRUE(texts.contains(t)) << t.toStdString() << " in " << texts.join('|').toStdString();
        for (const QString& t : c.lacks)
            EXPECT_FALSE(texts.contains(t)) << t.toStdString();
        // The track chart shows its information again.
        if (const TDBTrackChart* chart = charts.Charts().track) {
            EXPECT_TRUE(chart->InfoVisible());
        }
    }
}

// ChartOfBand is true only for a matching layout and band pair. The same band in another layout,
// another chart band, or a non-chart band such as Footer gives false.
TEST(ChartPictures, ABandPastesNothingIntoAnotherLayout) {
    EXPECT_TRUE(ChartOfBand("frReport", "Uberlagerung1"));
    EXPECT_FALSE(ChartOfBand("frReport1", "Uberlagerung1"));
    EXPECT_FALSE(ChartOfBand("frReport", "Uberlagerung2"));
    EXPECT_FALSE(ChartOfBand("frReport", "Footer"));

    // A loss-quantity series (param 12) uses frReport1, so pasting at the standard layout's band
    // fails and leaves the object's picture empty.
    ReportDatabase data;
    ReportDatabase::Series loss;
    loss.param_id = 12;
    const qint64 id = data.AddSeries(loss);
    TSeriesReport report(*data.db, id);
    TSeriesCharts charts(report);
    EXPECT_FALSE(PasteChartPicture(report.Layout(), "Uberlagerung1", charts.Charts()));
    EXPECT_FALSE(report.Layout().FindObject(ChartPictureName())->picture);
}

// The highest row of `image` that holds a pixel of the colour (mostly red or mostly blue); -1 when none does.
int TopRowOf(const QImage& image, bool red) {
    // Scans rows from the top and returns the first y where any pixel matches. A pixel matches
    // when its own channel is above 200 and both others are below 90: (255, 0, 0) counts as red,
    // while an antialiased (255, 150, 150) does not.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            const int strong = red ? c.red() : c.blue();
            const int weak = std::max(red ? c.blue() : c.red(), c.green());
            if (strong > 200 && weak < 90)
                return y;
        }
    return -1;
}

// Many more samples than pixel columns: every column still shows the highest and lowest sample
// it covers, so a single sample far above the others shows as a spike on screen and in print.
TEST(ChartPictures, ASpikeOfOneSampleAmongManyIsDrawn) {
    // 25 000 samples 10 s apart, with times given in days. Only index 12 345 stands out, at
    // temperature 30 instead of 10 and pressure 200 instead of 100. Across a 620-pixel-wide chart
    // that is roughly 40 samples per column.
    TTrackSeries s;
    for (int i = 0; i < 25'000; ++i) {
        const bool spike = i == 12'345;
        s.append(i * 10.0 / 86400, spike ? 30.0 : 10.0, spike ? 200.0 : 100.0);
    }
    TDBTrackChart chart;
    chart.resize(620, 560);
    // Laid out and shown without appearing, so the plot can be replotted and grabbed.
    chart.setAttribute(Qt::WA_DontShowOnScreen);
    chart.show();
    LoadTrackChart(chart, std::move(s), "mbar", "°C");
    // Without the spike each curve would lie along the bottom of its axis; one curve at a time.
    for (const bool red : {true, false}) {
        chart.TemperatureSeries()->setVisible(red);
        chart.PressureSeries()->setVisible(!red);
        chart.Plot()->replot();
        const QImage screen = chart.Plot()->grab().toImage();
        QImage paper(730, 530, QImage::Format_RGB32);
        paper.fill(Qt::white);
        {
            QPainter painter(&paper);
            DrawPictureInto(painter, *PrintedTrackChartPicture(chart, {730, 530}), QRectF(0, 0, 730, 530));
        }
        const int onScreen = TopRowOf(screen, red);
        const int onPaper = TopRowOf(paper, red);
        // The spike must reach the top fifth of each image; on the 530-pixel paper that is a row
        // below 106.
        EXPECT_GE(onScreen, 0) << red;
        EXPECT_LT(onScreen, screen.height() / 5) << red;
        EXPECT_GE(onPaper, 0) << red;
        EXPECT_LT(onPaper, paper.height() / 5) << red;
    }
}

// 21 samples at 0 to 200 s. Temperature rises from 20.0 by 0.1 per sample and pressure falls from
// 1.00 by 0.01, so sample 7 at 70 s holds 20.7 and 0.93. Every position the chart reports is kept
// in reported.
class TrackChartTest : public ::testing::Test {
protected:
    void SetUp() override {
        TTrackSeries s;
        for (int i = 0; i <= 20; ++i)
            s.append(i * 10.0 / 86400, 20.0 + i * 0.1, 1.0 - i * 0.01);
        chart.resize(620, 400);
        chart.setAttribute(Qt::WA_DontShowOnScreen);
        chart.show();
        LoadTrackChart(chart, std::move(s), "mbar", "°C");
        chart.OnTrackMove = [this](double t) { reported.push_back(t); };
    }
    TDBTrackChart chart;
    std::vector<double> reported;
};

TEST_F(TrackChartTest, PrintingHidesTheTrackShowsTheLegendAndRestoresBoth) {
    // On screen: no legend in the chart's drawing.
    const QStringList screen = PictureTexts(*ChartPicture(*chart.Plot(), {730, 530}));
    EXPECT_FALSE(screen.contains("Homerseklet"));
    EXPECT_TRUE(PictureTexts(*PrintedTrackChartPicture(chart, {730, 530})).contains("Homerseklet"));
    EXPECT_TRUE(chart.InfoVisible());
    EXPECT_FALSE(chart.Plot()->legend->visible());
    // Restored also when drawing fails.
    try {
        // The guard hides the track information for its lifetime. It is destroyed while the
        // exception unwinds, which is what brings the information back.
        TTrackInfoHidden hidden(chart);
        EXPECT_FALSE(chart.InfoVisible());
        throw EAppError("hiba");
    } catch (const EAppError&) {
    }
    EXPECT_TRUE(chart.InfoVisible());
}

// Replotting first settles the screen layout, so before holds the screen mapping. Drawing a
// picture at another size must leave that mapping exactly as it was.
TEST_F(TrackChartTest, DrawingAPictureKeepsTheScreenConversions) {
    const double t = 100.0 / 86400;
    chart.Plot()->replot(); // the screen's layout, settled
    const double before = chart.Plot()->xAxis->coordToPixel(t);
    ChartPicture(*chart.Plot(), {1042, 554});
    EXPECT_DOUBLE_EQ(chart.Plot()->xAxis->coordToPixel(t), before);
}

TEST_F(TrackChartTest, DraggingReportsTheNearestSampleAndStopsAtTheEnds) {
    ASSERT_TRUE(chart.Track());
    EXPECT_DOUBLE_EQ(chart.Track()->Position(), 0); // loaded at time 0
    reported.clear();
    // Positions far beyond either end stop at the last sample (200 s) or the first (0), never
    // between samples.
    chart.TrackMouseDown(10);
    chart.TrackMouseMove(2000);
    ASSERT_FALSE(reported.empty());
    EXPECT_DOUBLE_EQ(reported.back(), 200.0 / 86400);
    EXPECT_DOUBLE_EQ(chart.Track()->Position(), 200.0 / 86400);
    chart.TrackMouseMove(-2000);
    EXPECT_DOUBLE_EQ(reported.back(), 0);
    chart.TrackMouseUp();
    // Put on a sample by the program, the track stays there.
    chart.SetTrackPosition(70.0 / 86400);
    EXPECT_DOUBLE_EQ(chart.Track()->Position(), 70.0 / 86400);
    EXPECT_DOUBLE_EQ(reported.back(), 70.0 / 86400);
    EXPECT_EQ(chart.Track()->Hint(), QString("T=     20.7\rp=     0.93"));
}
// Dragging left to right zooms into the band; dragging right to left undoes one zoom per drag.
// Each drag passes through a midpoint so the plot sees the band move before release.
TEST_F(TrackChartTest, RubberBandZoomsAndABackwardBandUndoesStepByStep) {
    TZoomPlot& plot = *chart.Plot();
    plot.replot();
    const QCPRange full = plot.xAxis->range();
    const QRect area = plot.axisRect()->rect();
    auto band = [&plot](QPoint from, QPoint to) {
        QTest::mousePress(&plot, Qt::LeftButton, {}, from);
        QTest::mouseMove(&plot, (from + to) / 2);
        QTest::mouseMove(&plot, to);
        QTest::mouseRelease(&plot, Qt::LeftButton, {}, to);
    };
    // a and b lie inside the axis rect, 20 px in from its top and bottom edges. The band runs from
    // a quarter to a half of the width, so one zoom leaves about a quarter of the range, below the
    // 0.3 bound.
    const QPoint a = area.topLeft() + QPoint(area.width() / 4, 20);
    const QPoint b = area.topLeft() + QPoint(area.width() / 2, area.height() - 20);
    band(a, b);
    const QCPRange once = plot.xAxis->range();
    EXPECT_LT(once.size(), full.size() * 0.3);
    band(a, b);
    EXPECT_LT(plot.xAxis->range().size(), once.size() * 0.3);
    // Dragged to the left: one zoom back, then the next.
    band(b, a);
    EXPECT_NEAR(plot.xAxis->range().lower, once.lower, 1e-12);
    EXPECT_NEAR(plot.xAxis->range().upper, once.upper, 1e-12);
    band(b, a);
    EXPECT_NEAR(plot.xAxis->range().lower, full.lower, 1e-12);
    EXPECT_NEAR(plot.xAxis->range().upper, full.upper, 1e-12);
    EXPECT_FALSE(plot.Zoomed());
}
} // namespace
