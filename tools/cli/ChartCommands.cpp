// tamvik-cli chart: the chart of one stored series as its printed report carries it.
#include "CliCommand.h"
#include "CliInterrupt.h"
#include "CliJobDatabase.h"
#include "CliOutput.h"
#include "ReadOnlyCopy.h"

#include "reports/ChartBands.h"
#include "reports/ReportEngine/PreparedReport.h"
#include "reports/SeriesReport.h"
#include "reports/ui/SeriesCharts.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QPicture>
#include <QSvgGenerator>
#include <QTextStream>

namespace {
// The view box equals the size, so one SVG unit is one pixel of the requested size. painter.end()
// finishes the document before the buffer's bytes are returned.
QByteArray Svg(const QPicture& picture, QSize size) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QSvgGenerator svg;
    svg.setOutputDevice(&buffer);
    svg.setSize(size);
    svg.setViewBox(QRect(QPoint(0, 0), size));
    svg.setTitle(QStringLiteral("Tamvik"));
    QPainter painter(&svg);
    DrawPictureInto(painter, picture, QRectF(QPointF(0, 0), size));
    painter.end();
    return buffer.data();
}

// The image is filled white first, so whatever the picture leaves unpainted comes out white. The
// inner block ends the painter before the image is saved.
QByteArray Png(const QPicture& picture, QSize size) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        DrawPictureInto(painter, picture, QRectF(QPointF(0, 0), size));
    }
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return buffer.data();
}

// Every option is checked before any file is touched: a fault in them is thrown as ECliUsage to
// the frame, which exits with 2. Errors after that point are reported here.
int Chart(const QCommandLineParser& args) {
    QTextStream err(stderr);
    const QString svg = args.value(QStringLiteral("svg"));
    const QString png = args.value(QStringLiteral("png"));
    const QString width = args.value(QStringLiteral("width"));
    const QString height = args.value(QStringLiteral("height"));
    const qint64 id = HeaderIdArgument(args);
    // Exactly one output is wanted: both missing or both given make the two isEmpty results equal.
    if (svg.isEmpty() == png.isEmpty())
        throw ECliUsage(QStringLiteral("name one output: --svg OUT or --png OUT"));
    // The flags start true, so an omitted option counts as valid with the value 0.
    bool wOk = true, hOk = true;
    const int w = width.isEmpty() ? 0 : width.toInt(&wOk);
    const int h = height.isEmpty() ? 0 : height.toInt(&hOk);
    // Example: --width 800 alone gives w = 800 and h = 0, and (w == 0) == (h == 0) fails, so it is
    // a usage error. Both omitted gives 0 and 0, which passes and means the printed size. "abc"
    // fails toInt.
    if (!(wOk && hOk && w >= 0 && h >= 0 && w <= 10000 && h <= 10000 && (w == 0) == (h == 0)))
        throw ECliUsage(QStringLiteral("--width and --height come together, each from 1 to 10000"));
    const QString named = svg.isEmpty() ? png : svg;
    const QString file = CliJobDb::Absolute(args.positionalArguments()[0]);
    std::optional<TOutputFile> out;
    // A nonzero status from OpenOutput is returned as it is, before the database is opened.
    if (const int status = OpenOutput(out, CliJobDb::Absolute(named), {file}, args.isSet(QStringLiteral("force"))))
        return status;
    try {
        ReadOnlyCopy copy(file);
        TSeriesReport report(copy.Connection(), id);
        const TSeriesCharts charts(report);
        // A series whose report has no chart is a failure with status 1, and nothing is written.
        if (!charts.HasChart()) {
            err << QStringLiteral("A mérési sor jegyzokönyvében nincs grafikon (%1).").arg(id) << '\n';
            return 1;
        }
        // By default the size of the chart's picture in the printed layout.
        QSize size(w, h);
        // The size is empty only when both options were omitted (0 x 0). If the layout has no
        // object by that name, it stays 0 x 0.
        if (size.isEmpty())
            if (const TReportObject* picture = report.Layout().FindObject(ChartPictureName()))
                size = QSize(qRound(picture->rect.width()), qRound(picture->rect.height()));
        const std::shared_ptr<const QPicture> picture = charts.PrintedPicture(size);
        // The format follows whichever option named the output.
        const int status = WriteOutput(*out, svg.isEmpty() ? Png(*picture, size) : Svg(*picture, size));
        // The summary line, for example "out.png: 640 x 480", is printed only when the write
        // succeeded.
        if (status == 0)
            QTextStream(stdout) << named << ": " << size.width() << " x " << size.height() << '\n';
        return status;
    } catch (const EAbort&) {
        return CliInterrupt::ExitStatus;
    } catch (const EAppError& e) {
        err << e.message() << '\n';
        return 1;
    }
}

// `charts` marks the command as needing the widget library; with `paints` it runs in a GUI
// application.
const CliCommand::Add kChart{
    {.name = "chart",
     .usage = "chart FILE.tvd HEADER_ID (--svg|--png) OUT [--width W --height H] [--force]",
     .description = "draw the chart of a series as SVG or PNG",
     .arguments = {kJobDatabaseArgument, kHeaderIdArgument},
     .options = {CliOption::Value("svg", "OUT", "write the chart as SVG to OUT").Files("*.svg"),
                 CliOption::Value("png", "OUT", "write the chart as PNG to OUT").Files("*.png"),
                 CliOption::Value("width", "W", "the width in pixels (with --height; default: its size in the report)"),
                 CliOption::Value("height", "H", "the height in pixels (with --width)"), kForceOption},
     .run = Chart,
     .paints = true,
     .charts = true}};
} // namespace
