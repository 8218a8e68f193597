/*
 * Plots temperature and pressure against elapsed time, with a track: a vertical line the user
 * drags to read the samples at one time. TDBTrackChart draws temperature on the left axis and
 * pressure on the right one, and owns a TTrack that holds the track's place and reading.
 * TTrackPanel is the caption above the plot and passes mouse drags to the chart. TTrackOverlay
 * paints the line, the markers and the value boxes on a buffered layer of its own. After each
 * layout the chart places the track again, and after each replot it reports the track's nearest
 * time through OnTrackMove.
 */
#include "reports/ui/TrackChart.h"

#include "reports/ui/ChartPicture.h"
#include "reports/ui/ChartStyle.h"
#include "reports/ui/TimeAxisTicker.h"
#include "reports/ui/ZoomPlot.h"

#include <QMouseEvent>
#include <QVBoxLayout>

#include <algorithm>

namespace {
const QColor kTempColor(Qt::red);
const QColor kPressColor(Qt::blue);

// Lets TTrack convert between pixels and times on the plot's x axis; it holds a reference, so each
// one is made for a single call and must not outlive the plot.
class PlotAxis : public TTrackAxis {
public:
    explicit PlotAxis(const QCustomPlot& plot) : plot_(plot) {}
    double PixelToTime(double px) const override { return plot_.xAxis->pixelToCoord(px); }
    double TimeToPixel(double time) const override { return plot_.xAxis->coordToPixel(time); }
    int PlotLeft() const override { return plot_.axisRect()->left(); }

private:
    const QCustomPlot& plot_;
};

// Pads a range so that the data take 2 % to 98 % of the axis.
QCPRange Padded(QCPRange r) {
    // A zero-size range, such as equal values or a single sample, gets one unit on either side
    // instead of an axis with no width.
    if (r.size() <= 0)
        return QCPRange(r.lower - 1, r.upper + 1);
    // Example: data from 10 to 58 (size 48) give a pad of 1 and an axis from 9 to 59, so the data
    // fill 48 of 50 units, which is 96 %, with 2 % at each end.
    const double pad = r.size() * 2.0 / 96.0;
    return QCPRange(r.lower - pad, r.upper + pad);
}
} // namespace

// The caption panel of the track: the elapsed time of its position; dragged with the mouse.
class TTrackPanel : public QFrame {
public:
    // The midlight fill and the raised frame set the caption apart from the sunken info frame it
    // sits in, and the sideways-resize cursor shows that it can be dragged.
    TTrackPanel(TDBTrackChart& chart, QWidget* parent) : QFrame(parent), chart_(chart) {
        setFrameStyle(QFrame::Panel | QFrame::Raised);
        setAutoFillBackground(true);
        QPalette pal = palette();
        pal.setColor(QPalette::Window, pal.color(QPalette::Midlight));
        setPalette(pal);
        QFont f = font();
        f.setPointSize(10);
        setFont(f);
        setCursor(Qt::SizeHorCursor);
    }
    // ApplyTrackPlacement sets the caption and then calls update; paintEvent only draws it
    // centred.
    QString caption;

protected:
    void paintEvent(QPaintEvent* e) override {
        QFrame::paintEvent(e);
        QPainter p(this);
        p.drawText(rect(), Qt::AlignCenter, caption);
    }
    void mousePressEvent(QMouseEvent* e) override {
        // Only the left button starts a drag, while moves and releases go to the chart for any
        // button, and the chart redraws only when TTrack reports a change.
        if (e->button() == Qt::LeftButton)
            chart_.TrackMouseDown(static_cast<int>(e->position().x()));
    }
    void mouseMoveEvent(QMouseEvent* e) override { chart_.TrackMouseMove(static_cast<int>(e->position().x())); }
    void mouseReleaseEvent(QMouseEvent*) override { chart_.TrackMouseUp(); }

private:
    TDBTrackChart& chart_;
};

// Draws the track line and the two value boxes after the chart, on the track's own layer.
class TTrackOverlay : public QCPLayerable {
public:
    // Drawing on the "track" layer lets a replot of that buffered layer alone repaint the overlay
    // without redrawing the curves; the chart's constructor adds this layer before it makes the
    // overlay.
    TTrackOverlay(QCustomPlot* plot, TDBTrackChart& chart)
        : QCPLayerable(plot, QStringLiteral("track")), chart_(chart) {}

protected:
    // With antialiasing off, the one-pixel track line and the box edges stay sharp on whole
    // pixels.
    void applyDefaultAntialiasingHint(QCPPainter* painter) const override { painter->setAntialiasing(false); }
    void draw(QCPPainter* painter) override;

private:
    // A value box beside an axis: black shadow, filled, the text centred in one line.
    void ValueBox(QCPPainter* painter, const QString& text, int y, bool leftOfPlot, const QColor& fill) const;
    TDBTrackChart& chart_;
};

void TTrackOverlay::ValueBox(QCPPainter* painter, const QString& text, int y, bool leftOfPlot,
                             const QColor& fill) const {
    const QRect plot = chart_.Plot()->axisRect()->rect();
    const QFontMetrics fm(painter->font());
    const int textWidth = fm.horizontalAdvance(text);
    QRect box;
    // The top lies half a digit's height above y and the bottom half a line height below it, each
    // with one more pixel, so the box fits closely around the numerals centred on y.
    box.setTop(y - fm.boundingRect(QLatin1Char('0')).height() / 2 - 1);
    box.setBottom(y + fm.height() / 2 + 1);
    if (leftOfPlot) {
        // Two pixels more on either side of the text than the bare width, as the pressure box.
        box.setRight(plot.left() - 4);
        box.setLeft(box.right() - textWidth - 4);
    } else {
        // On the right, the box starts four pixels past the plot, beside the pressure axis.
        box.setLeft(plot.right() + 4);
        box.setRight(box.left() + textWidth + 4);
    }
    painter->setPen(Qt::NoPen);
    painter->setBrush(Qt::black);
    // The shadow is the same box moved one pixel right and down and drawn first, so the fill
    // covers all of it except that edge.
    painter->drawRect(box.translated(1, 1));
    painter->setBrush(fill);
    painter->drawRect(box);
    painter->setPen(Qt::black);
    painter->drawText(box, Qt::AlignCenter | Qt::TextSingleLine, text);
}

void TTrackOverlay::draw(QCPPainter* painter) {
    const TTrack* track = chart_.Track();
    if (!chart_.InfoVisible() || !track)
        return;
    const QCustomPlot& plot = *chart_.Plot();
    const QRect r = plot.axisRect()->rect();
    // x is the middle of the track panel in widget pixels; the line is drawn only while it lies
    // within the axis rectangle, from y 10 down to the plot's bottom.
    const int x = track->Left() + track->Width() / 2;
    if (x >= r.left() && x <= r.right()) {
        painter->setPen(QPen(Qt::black, 1));
        painter->drawLine(QLineF(x, 10, x, r.bottom()));
    }
    const auto& reading = track->Reading();
    // Without a reading only the line is shown, with no markers or value boxes.
    if (!reading)
        return;
    QFont f = painter->font();
    f.setPointSize(8);
    painter->setFont(f);
    // The plot area is widened by 2 px on each side so a marker on the edge still counts as
    // inside; the test is strict, so points on the widened border are left out.
    const QRect widened = r.adjusted(-2, 0, 2, 0);
    auto inside = [&](int px, int py) {
        return px > widened.left() && px < widened.right() && py > widened.top() && py < widened.bottom();
    };
    // Temperature is mapped through the left axis and pressure through the right one; each marker
    // and box is drawn only when its series is visible and its point lies inside.
    const int yT = static_cast<int>(std::lround(plot.yAxis->coordToPixel(reading->T)));
    if (chart_.TemperatureSeries()->visible() && inside(x, yT)) {
        painter->setPen(QPen(kTempColor, 1, Qt::DashLine));
        // The dashed line runs from the marker to the left axis, where the temperature box sits.
        painter->drawLine(QLineF(x, yT, r.left(), yT));
        painter->setPen(QPen(Qt::black, 1));
        painter->setBrush(kTempColor);
        const QPoint triangle[3] = {{x, yT - 4}, {x + 3, yT + 3}, {x - 3, yT + 3}};
        painter->drawPolygon(triangle, 3);
        // One decimal, as on the left axis's labels; the pressure box uses two, as the right axis
        // does.
        ValueBox(painter, QString::asprintf("%2.1f", reading->T), yT, true, QColor(255, 128, 128));
    }
    const int yP = static_cast<int>(std::lround(plot.yAxis2->coordToPixel(reading->p)));
    if (chart_.PressureSeries()->visible() && inside(x, yP)) {
        painter->setPen(QPen(kPressColor, 1, Qt::DashLine));
        painter->drawLine(QLineF(x, yP, r.right(), yP));
        painter->setPen(Qt::NoPen);
        painter->setBrush(kPressColor);
        painter->drawRect(QRect(QPoint(x - 3, yP - 3), QPoint(x + 3, yP + 3)));
        ValueBox(painter, QString::asprintf("%2.2f", reading->p), yP, false, QColor(192, 192, 220));
    }
}

// A 20 px sunken info frame sits above the plot; AddTrack later puts the caption panel into it.
TDBTrackChart::TDBTrackChart(QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    info_ = new QFrame(this);
    info_->setFixedHeight(20);
    info_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    layout->addWidget(info_);
    plot_ = new TZoomPlot(this);
    layout->addWidget(plot_, 1);

    QCustomPlot& p = *plot_;
    StyleChart(p);
    // A drawing of the chart reaches the screen with the window's next painting, together with
    // whatever else changed, instead of painting the widget once more at once.
    p.setPlottingHint(QCP::phImmediateRefresh, false);
    // The 10 px top margin matches the y at which the overlay starts the track line.
    p.plotLayout()->setMargins(QMargins(0, 10, 0, 0));
    // Temperature goes on the left y axis and pressure on the right one; the overlay checks each
    // graph's visibility before drawing its marker.
    temp_ = p.addGraph(p.xAxis, p.yAxis);
    temp_->setPen(QPen(kTempColor));
    temp_->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssTriangle, kTempColor, kTempColor, 5));
    press_ = p.addGraph(p.xAxis, p.yAxis2);
    press_->setPen(QPen(kPressColor));
    press_->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssSquare, kPressColor, kPressColor, 5));

    p.yAxis->setNumberFormat(QStringLiteral("f"));
    p.yAxis->setNumberPrecision(1);
    p.yAxis2->setVisible(true);
    p.yAxis2->setNumberFormat(QStringLiteral("f"));
    p.yAxis2->setNumberPrecision(2);
    for (QCPAxis* axis : {p.xAxis, p.yAxis, p.yAxis2}) {
        StyleAxisTitle(*axis);
        axis->grid()->setVisible(true);
        axis->grid()->setPen(QPen(QColor(192, 192, 192), 0, Qt::SolidLine));
    }
    // The x values are fractions of a day, so the time ticker picks clock steps; the labels are
    // turned 90 degrees so that each hh:mm:ss fits under its tick.
    p.xAxis->setTicker(QSharedPointer<QCPAxisTicker>(new TTimeAxisTicker));
    p.xAxis->setTickLabelRotation(90);

    p.legend->setIconSize(50, 10);
    p.legend->setFillOrder(QCPLayoutGrid::foColumnsFirst);
    p.legend->setVisible(false);
    // The legend leaves the inset layout and stays hidden; SetInfoVisible(false) later puts it in
    // a row below the plot.
    p.axisRect()->insetLayout()->take(p.legend);
    p.plotLayout()->simplify();

    // The track layer is placed above the legend so the track is drawn over everything else, and
    // buffered mode lets trackLayer_->replot() repaint it alone.
    p.addLayer(QStringLiteral("track"), p.layer(QStringLiteral("legend")), QCustomPlot::limAbove);
    trackLayer_ = p.layer(QStringLiteral("track"));
    trackLayer_->setMode(QCPLayer::lmBuffered);
    overlay_ = new TTrackOverlay(plot_, *this);

    // The track follows every drawing: placed once the layout is known, reported when drawn.
    connect(plot_, &QCustomPlot::beforeReplot, this, [this] { ThinMarkers(*plot_, plot_->axisRect()->width()); });
    connect(plot_, &QCustomPlot::afterLayout, this, [this] { PlaceTrack(); });
    connect(plot_, &QCustomPlot::afterReplot, this, [this] { NotifyTrackMove(); });
}

TDBTrackChart::~TDBTrackChart() = default;

void TDBTrackChart::LoadSeries(TTrackSeries series) {
    series_ = std::move(series);
    const QVector<double> keys(series_.time.begin(), series_.time.end());
    // Passing true says the keys are already sorted, so series_.time must be ascending; both
    // graphs share the same keys.
    temp_->setData(keys, QVector<double>(series_.temp.begin(), series_.temp.end()), true);
    press_->setData(keys, QVector<double>(series_.press.begin(), series_.press.end()), true);
    plot_->ClearZoom();
    bool found = false;
    QCPRange times = temp_->getKeyRange(found);
    // With no samples the range falls back to 0, which the next step widens to one minute (1/1440
    // of a day is 60 s).
    if (!found)
        times = QCPRange(0, 0);
    // A single sample (or none) still gets a minute of axis.
    plot_->xAxis->setRange(times.size() > 0 ? times : QCPRange(times.lower, times.lower + 1.0 / 1440));
    // Each y axis gets its own padded range, so each curve fills 96 % of the height on its own
    // scale.
    plot_->yAxis->setRange(Padded(temp_->getValueRange(found)));
    plot_->yAxis2->setRange(Padded(press_->getValueRange(found)));
    plot_->replot();
}

void TDBTrackChart::SetSeriesNames(const QString& temperature, const QString& pressure) {
    temp_->setName(temperature);
    press_->setName(pressure);
}

void TDBTrackChart::SetAxisTitles(const QString& left, const QString& right, const QString& bottom) {
    plot_->yAxis->setLabel(left);
    plot_->yAxis2->setLabel(right);
    plot_->xAxis->setLabel(bottom);
}

void TDBTrackChart::AddTrack() {
    // A second call keeps the existing track and panel.
    if (track_)
        return;
    track_ = std::make_unique<TTrack>();
    panel_ = new TTrackPanel(*this, info_);
    // The caption width is the text's width in the panel's font plus 10 px.
    track_->CaptionWidth = [this](const QString& caption) {
        return panel_->fontMetrics().horizontalAdvance(caption) + 10;
    };
    plot_->UpdateLayout(); // for the middle of the plot's area; the curves need no drawing for it
    const QRect r = plot_->axisRect()->rect();
    // The track starts at the middle of the plot area, in pixels, and Init gets the axis to turn
    // that into a time.
    track_->Init((r.left() + r.right()) / 2, PlotAxis(*plot_));
    panel_->show();
    RedrawTrack();
}

void TDBTrackChart::SetTrackPosition(double time) {
    if (!track_)
        return;
    // Placing by time needs the series so that TTrack can find the reading there.
    track_->SetTrackPosition(time, PlotAxis(*plot_), series_);
    RedrawTrack();
}

void TDBTrackChart::SetInfoVisible(bool visible) {
    // infoVisible_ controls placing and reporting: while it is off, PlaceTrack and NotifyTrackMove
    // do nothing and the overlay draws nothing.
    infoVisible_ = visible;
    QCPLegend* legend = plot_->legend;
    // Hiding the legend alone would keep its empty row under the plot: it leaves the layout.
    if (!visible && !legend->visible()) {
        // The legend goes into row 1 below the plot with a tiny stretch factor, so it takes only
        // the height it needs.
        plot_->plotLayout()->addElement(1, 0, legend);
        plot_->plotLayout()->setRowStretchFactor(1, 0.001);
        legend->setVisible(true);
    } else if (visible && legend->visible()) {
        plot_->plotLayout()->take(legend);
        plot_->plotLayout()->simplify();
        legend->setVisible(false);
    }
    if (panel_)
        panel_->setVisible(visible);
    // Queued: printing switches the information off and on around one drawing of its own, and
    // a drawing of the chart with thousands of samples is not needed in between.
    plot_->replot(QCustomPlot::rpQueuedReplot);
}

void TDBTrackChart::RedrawTrack() {
    if (!track_)
        return;
    // Order: place the panel from the current axis, repaint only the track layer, then report the
    // time of the new reading.
    PlaceTrack();
    trackLayer_->replot();
    NotifyTrackMove();
}

void TDBTrackChart::PlaceTrack() {
    // Also runs after every layout, so a resize or zoom places the panel again from the new axis.
    if (!track_ || !infoVisible_)
        return;
    track_->Place(PlotAxis(*plot_), plot_->width(), series_);
    ApplyTrackPlacement();
}

void TDBTrackChart::ApplyTrackPlacement() {
    panel_->caption = track_->Caption();
    // The panel is 18 px tall at y 1 inside the 20 px info frame.
    panel_->setGeometry(track_->Left(), 1, track_->Width(), 18);
    // Carriage returns in the hint become newlines so that the tool tip breaks its lines.
    panel_->setToolTip(track_->Hint().replace(QChar(13), QLatin1Char('\n')));
    panel_->update();
}

void TDBTrackChart::NotifyTrackMove() {
    // OnTrackMove may be unset; when it is set, it gets the time of the sample nearest the track,
    // and only when there is a reading.
    if (track_ && infoVisible_ && track_->Reading() && OnTrackMove)
        OnTrackMove(track_->Reading()->nearestTime);
}

void TDBTrackChart::TrackMouseDown(int x) {
    if (track_)
        track_->MouseDown(x);
}

void TDBTrackChart::TrackMouseMove(int x) {
    // Only a move that TTrack reports as a change leads to a redraw of the track layer.
    if (track_ && track_->MouseMove(x, PlotAxis(*plot_), series_))
        RedrawTrack();
}

void TDBTrackChart::TrackMouseUp() {
    if (track_)
        track_->MouseUp();
}
