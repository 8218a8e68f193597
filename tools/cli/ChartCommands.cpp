// tamvik-cli chart: the chart of one stored series as its printed report carries it.
#include "CliArgs.h"
#include "CliCommand.h"
#include "CliInterrupt.h"
#include "CliOutput.h"
#include "ReadOnlyCopy.h"

#include "reports/ChartBands.h"
#include "reports/ReportEngine/PreparedReport.h"
#include "reports/SeriesReport.h"
#include "reports/ui/SeriesCharts.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QPicture>
#include <QSvgGenerator>
#include <QTextStream>

namespace {
const char* const kUsage = "chart FILE.tvd HEADER_ID (--svg|--png) OUT [--width W --height H] [--force]";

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

int Chart(const QStringList& arguments) {
    QTextStream err(stderr);
    QStringList args = arguments;
    const QString svg = TakeOption(args, QStringLiteral("--svg"));
    const QString png = TakeOption(args, QStringLiteral("--png"));
    const QString width = TakeOption(args, QStringLiteral("--width"));
    const QString height = TakeOption(args, QStringLiteral("--height"));
    const bool force = TakeForce(args);
    bool idOk = false;
    const qint64 id = args.size() == 2 ? args[1].toLongLong(&idOk) : 0;
    bool wOk = true, hOk = true;
    const int w = width.isEmpty() ? 0 : width.toInt(&wOk);
    const int h = height.isEmpty() ? 0 : height.toInt(&hOk);
    const bool sizeOk = wOk && hOk && w >= 0 && h >= 0 && w <= 10000 && h <= 10000 && (w == 0) == (h == 0);
    if (!idOk || svg.isEmpty() == png.isEmpty() || !sizeOk) {
        err << "usage: tamvik-cli " << kUsage << '\n';
        return 2;
    }
    const QString named = svg.isEmpty() ? png : svg;
    const QString file = QFileInfo(args[0]).absoluteFilePath();
    std::optional<TOutputFile> out;
    if (const int status = OpenOutput(out, QFileInfo(named).absoluteFilePath(), {file}, force))
        return status;
    try {
        ReadOnlyCopy copy(file);
        TSeriesReport report(copy.Connection(), id);
        const TSeriesCharts charts(report);
        if (!charts.HasChart()) {
            err << QStringLiteral("A mérési sor jegyzokönyvében nincs grafikon (%1).").arg(id) << '\n';
            return 1;
        }
        // By default the size of the chart's picture in the printed layout.
        QSize size(w, h);
        if (size.isEmpty())
            if (const TReportObject* picture = report.Layout().FindObject(ChartPictureName()))
                size = QSize(qRound(picture->rect.width()), qRound(picture->rect.height()));
        const std::shared_ptr<const QPicture> picture = charts.PrintedPicture(size);
        const int status = WriteOutput(*out, svg.isEmpty() ? Png(*picture, size) : Svg(*picture, size));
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

const CliCommand::Add kChart{{"chart", kUsage, "draw the chart of a series as SVG or PNG", Chart, true, true}};
} // namespace
