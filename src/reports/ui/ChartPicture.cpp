/*
 * Renders a QCustomPlot into a vector QPicture at the size of the layout's picture "Chart" and
 * pastes it there. While the picture is drawn, TPrintedMarkers replaces the screen's marker
 * thinning with thinning for the print width, and it restores the old values when its scope ends.
 * The plot is then drawn again for the screen. PasteChartPicture picks the track chart or the
 * usability chart from the band's description, and for the track chart it can hide the chart's
 * information while drawing.
 */
#include "reports/ui/ChartPicture.h"

#include "reports/ChartBands.h"
#include "reports/ReportEngine/ReportLayout.h"
#include "reports/ui/TrackChart.h"
#include "reports/ui/UsabilityChart.h"
#include "reports/ui/ZoomPlot.h"

#include <QPicture>

namespace {
// Keeps the graphs' marker thinning of the screen while the chart is printed at another width.
class TPrintedMarkers {
public:
    // Each graph's current skip value is saved before ThinMarkers overwrites it, so the destructor
    // can put back exactly the screen's setting.
    TPrintedMarkers(QCustomPlot& plot, int width) {
        for (int i = 0; i < plot.graphCount(); ++i)
            kept_.emplace_back(plot.graph(i), plot.graph(i)->scatterSkip());
        ThinMarkers(plot, width);
    }
    ~TPrintedMarkers() {
        for (const auto& [graph, skip] : kept_)
            graph->setScatterSkip(skip);
    }
    TPrintedMarkers(const TPrintedMarkers&) = delete;
    TPrintedMarkers& operator=(const TPrintedMarkers&) = delete;

private:
    std::vector<std::pair<QCPGraph*, int>> kept_;
};
} // namespace

void ThinMarkers(QCustomPlot& plot, int width) {
    for (int i = 0; i < plot.graphCount(); ++i) {
        QCPGraph* graph = plot.graph(i);
        const QCPRange keys = graph->keyAxis()->range();
        // Counts the samples whose keys lie in the key axis's visible range.
        const auto visible = std::distance(graph->data()->findBegin(keys.lower), graph->data()->findEnd(keys.upper));
        // Example: 1000 visible samples at width 200 give 1000 / 200 - 1 = 4, so only every fifth
        // marker is drawn. With fewer samples than pixels the skip is 0 and every marker is drawn.
        // max(1, width) keeps a zero width from dividing by zero.
        graph->setScatterSkip(std::max(0, static_cast<int>(visible / std::max(1, width)) - 1));
    }
}

std::shared_ptr<const QPicture> ChartPicture(QCustomPlot& plot, QSize size) {
    auto picture = std::make_shared<QPicture>();
    {
        const TPrintedMarkers markers(plot, size.width());
        QCPPainter painter(picture.get());
        // Each setMode call switches on one mode flag, so both modes are active together.
        painter.setMode(QCPPainter::pmVectorized);
        painter.setMode(QCPPainter::pmNoCaching);
        plot.toPainter(&painter, size.width(), size.height());
    }
    picture->setBoundingRect(QRect(QPoint(0, 0), size));
    // Until the next drawing the plot keeps the picture's layout, and its pixel conversions
    // would be those of the picture.
    plot.replot();
    return picture;
}

std::shared_ptr<const QPicture> PrintedTrackChartPicture(TDBTrackChart& chart, QSize size) {
    // The track information stays hidden only while hidden lives, which covers the drawing.
    TTrackInfoHidden hidden(chart);
    return ChartPicture(*chart.Plot(), size);
}

bool PasteChartPicture(TReportLayout& layout, const QString& bandName, const TReportCharts& charts) {
    // Bands that carry no chart give nothing, and nothing is pasted.
    const std::optional<TChartBand> band = ChartOfBand(layout.name, bandName);
    if (!band)
        return false;
    TReportObject* target = layout.FindObject(ChartPictureName());
    if (!target)
        return false;
    // The picture is drawn at the target's own size, rounded from layout units to whole pixels.
    const QSize size(qRound(target->rect.width()), qRound(target->rect.height()));
    if (band->chart == TBandChart::Track) {
        if (!charts.track)
            return false;
        target->picture = band->hidesTrackInfo ? PrintedTrackChartPicture(*charts.track, size)
                                               : ChartPicture(*charts.track->Plot(), size);
        return true;
    }
    // Any band chart that is not the track chart is drawn from the usability chart.
    if (!charts.usability)
        return false;
    target->picture = ChartPicture(*charts.usability, size);
    return true;
}
