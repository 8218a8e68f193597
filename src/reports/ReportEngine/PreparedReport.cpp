#include "reports/ReportEngine/PreparedReport.h"

#include "jobdb/OutputFile.h"
#include "reports/ReportEngine/ArchivePdf.h"
#include "reports/ReportEngine/ReportError.h"
#include "reports/ReportEngine/ReportImage.h"

#include <QHash>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>

namespace {
// Inner space between a text and its cell's edges.
constexpr double kTextPadding = 2.0;

class FontCache {
public:
    explicit FontCache(const QPaintDevice* device) : dpi_(device ? device->logicalDpiY() : 96) {}
    // Fonts are set in points of the device; the painter's scale maps units to device pixels,
    // so a point size is corrected by the device's own resolution.
    const QFont& Get(float size, bool bold) {
        const int key = static_cast<int>(size * 10) * 2 + (bold ? 1 : 0);
        auto it = fonts_.find(key);
        if (it == fonts_.end()) {
            QFont f(QStringLiteral("Arial"));
            f.setStyleHint(QFont::SansSerif);
            f.setPointSizeF(size * 96.0 / dpi_);
            f.setBold(bold);
            it = fonts_.insert(key, f);
        }
        return *it;
    }

private:
    int dpi_;
    QHash<int, QFont> fonts_;
};
} // namespace

void DrawPictureInto(QPainter& painter, const QPicture& picture, const QRectF& rect) {
    const QRectF b = picture.boundingRect();
    if (b.width() <= 0 || b.height() <= 0)
        return;
    painter.save();
    painter.translate(rect.topLeft());
    painter.scale(rect.width() / b.width(), rect.height() / b.height());
    // A picture scales itself by the device's resolution over the screen's when it is played
    // (0.75 on a 72-dpi PDF writer); the painter's scale already maps to the device, so that is
    // undone.
    if (const QPaintDevice* device = painter.device())
        painter.scale(qreal(picture.logicalDpiX()) / device->logicalDpiX(),
                      qreal(picture.logicalDpiY()) / device->logicalDpiY());
    painter.translate(-b.topLeft());
    painter.drawPicture(0, 0, picture);
    painter.restore();
}

void DrawPreparedPage(QPainter& painter, const TPreparedPage& page, double scale) {
    painter.save();
    painter.scale(scale, scale);
    FontCache fonts(painter.device());
    QPen pen(Qt::black);
    pen.setCapStyle(Qt::SquareCap);
    const QFont* currentFont = nullptr;
    for (const TPreparedItem& item : page.items) {
        switch (item.kind) {
        case TPreparedItem::Fill: painter.fillRect(item.rect, item.color); break;
        case TPreparedItem::Line:
            pen.setWidthF(item.penWidth);
            painter.setPen(pen);
            painter.drawLine(item.rect.topLeft(), item.rect.bottomRight());
            break;
        case TPreparedItem::Frame: {
            pen.setWidthF(item.penWidth);
            painter.setPen(pen);
            const QRectF& r = item.rect;
            if (item.sides == 15) {
                painter.setBrush(Qt::NoBrush);
                painter.drawRect(r);
                break;
            }
            if (item.sides & 1)
                painter.drawLine(r.topLeft(), r.bottomLeft());
            if (item.sides & 2)
                painter.drawLine(r.topLeft(), r.topRight());
            if (item.sides & 4)
                painter.drawLine(r.topRight(), r.bottomRight());
            if (item.sides & 8)
                painter.drawLine(r.bottomLeft(), r.bottomRight());
            break;
        }
        case TPreparedItem::Text: {
            const QFont& f = fonts.Get(item.fontSize, item.bold);
            if (currentFont != &f) {
                painter.setFont(f);
                currentFont = &f;
            }
            painter.setPen(Qt::black);
            // Centred single lines use the whole width; the narrow table heads need it.
            const double pad = ((item.align & Qt::AlignHCenter) && !item.wordWrap) ? 0.0 : kTextPadding;
            const QRectF r = item.rect.adjusted(pad, 0, -pad, 0);
            painter.drawText(r, item.align | (item.wordWrap ? Qt::TextWordWrap : Qt::TextSingleLine), item.text);
            break;
        }
        case TPreparedItem::Picture:
            if (item.picture) {
                DrawPictureInto(painter, *item.picture, item.rect);
            } else if (item.image) {
                item.image->Draw(painter, item.rect);
            }
            break;
        }
    }
    painter.restore();
}

void PrintPreparedReport(const TPreparedReport& report, QPagedPaintDevice& device) {
    // The whole sheet: the layouts place their own margins.
    auto layoutOf = [](const TPreparedPage& page) {
        QPageLayout layout(QPageSize(QPageSize::A4), page.landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                           QMarginsF(0, 0, 0, 0));
        layout.setMode(QPageLayout::FullPageMode);
        return layout;
    };
    if (report.pages.empty())
        return;
    device.setPageLayout(layoutOf(report.pages.front()));
    QPainter painter;
    if (!painter.begin(&device))
        throw EReportError(QStringLiteral("A jelentés nem nyomtatható."));
    const double scale = device.logicalDpiX() / 96.0;
    for (size_t i = 0; i < report.pages.size(); ++i) {
        if (i > 0) {
            device.setPageLayout(layoutOf(report.pages[i]));
            device.newPage();
        }
        DrawPreparedPage(painter, report.pages[i], scale);
    }
    painter.end();
}

void WritePreparedReportPdf(const TPreparedReport& report, TOutputFile& out) {
    const QByteArray pdf = WriteArchivePdf({report.title, report.author, report.subject},
                                           [&](QPagedPaintDevice& device) { PrintPreparedReport(report, device); });
    if (pdf.isEmpty())
        throw EReportError(QStringLiteral("A PDF fájl nem írható: %1 (a jelentésnek nincs oldala)").arg(out.Path()));
    out.Write(pdf);
}

void WritePreparedReportPdf(const TPreparedReport& report, const QString& path) {
    TOutputFile out(path);
    WritePreparedReportPdf(report, out);
}
