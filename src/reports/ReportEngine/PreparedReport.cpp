#include "reports/ReportEngine/PreparedReport.h"

#include "jobdb/OutputFile.h"
#include "reports/ReportEngine/ArchivePdf.h"
#include "reports/ReportEngine/ReportError.h"
#include "reports/ReportEngine/ReportImage.h"

#include <QHash>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>

#include <algorithm>
#include <map>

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

// The same strokes with every run of vertical or horizontal lines that continue one another on the
// same axis (the columns of a table's rows) joined into one line: of one pen, the joined line covers
// exactly what its pieces covered.
std::vector<QLineF> JoinedLines(const std::vector<QLineF>& lines) {
    // Vertical lines as (x, top, bottom), horizontal ones as (y, left, right).
    struct TSpan {
        double axis, from, to;
        bool operator<(const TSpan& o) const { return axis != o.axis ? axis < o.axis : from < o.from; }
    };
    std::vector<TSpan> vertical, horizontal;
    std::vector<QLineF> joined;
    for (const QLineF& l : lines) {
        if (l.x1() == l.x2())
            vertical.push_back({l.x1(), std::min(l.y1(), l.y2()), std::max(l.y1(), l.y2())});
        else if (l.y1() == l.y2())
            horizontal.push_back({l.y1(), std::min(l.x1(), l.x2()), std::max(l.x1(), l.x2())});
        else
            joined.push_back(l);
    }
    auto join = [&](std::vector<TSpan>& spans, bool isVertical) {
        std::sort(spans.begin(), spans.end());
        for (size_t i = 0; i < spans.size();) {
            TSpan run = spans[i];
            for (++i; i < spans.size() && spans[i].axis == run.axis && spans[i].from <= run.to; ++i)
                run.to = std::max(run.to, spans[i].to);
            joined.push_back(isVertical ? QLineF(run.axis, run.from, run.axis, run.to)
                                        : QLineF(run.from, run.axis, run.to, run.axis));
        }
    };
    join(vertical, true);
    join(horizontal, false);
    return joined;
}

// The black strokes of a page (lines and frames), gathered by pen width and drawn as one path for
// each width: a PDF page then carries one stroke command per width instead of one per line with a
// change of pen between a table's lines and its texts. Lines, frames and texts are all black, so
// the strokes may follow the texts between which they stand; a fill or a picture may cover what
// lies under it, so the strokes gathered before it are drawn first.
class TStrokeBatch {
public:
    void AddLine(float width, const QLineF& line) { Of(width).lines.push_back(line); }
    void AddRect(float width, const QRectF& rect) { Of(width).rects.push_back(rect); }
    // Draws what was gathered and leaves the painter with the texts' pen.
    void Flush(QPainter& painter) {
        if (strokes_.empty())
            return;
        QPen pen(Qt::black);
        pen.setCapStyle(Qt::SquareCap);
        painter.setBrush(Qt::NoBrush);
        for (const TStrokes& s : strokes_) {
            pen.setWidthF(s.width);
            painter.setPen(pen);
            const std::vector<QLineF> lines = JoinedLines(s.lines);
            if (!lines.empty())
                painter.drawLines(lines.data(), static_cast<int>(lines.size()));
            if (!s.rects.empty())
                painter.drawRects(s.rects.data(), static_cast<int>(s.rects.size()));
        }
        strokes_.clear();
        painter.setPen(Qt::black);
    }

private:
    struct TStrokes {
        float width;
        std::vector<QLineF> lines;
        std::vector<QRectF> rects;
    };
    TStrokes& Of(float width) {
        for (TStrokes& s : strokes_)
            if (s.width == width)
                return s;
        return strokes_.emplace_back(TStrokes{width, {}, {}});
    }
    std::vector<TStrokes> strokes_;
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
    TStrokeBatch strokes;
    painter.setPen(Qt::black);
    const QFont* currentFont = nullptr;
    for (const TPreparedItem& item : page.items) {
        switch (item.kind) {
        case TPreparedItem::Fill:
            strokes.Flush(painter);
            painter.fillRect(item.rect, item.color);
            break;
        case TPreparedItem::Line:
            strokes.AddLine(item.penWidth, QLineF(item.rect.topLeft(), item.rect.bottomRight()));
            break;
        case TPreparedItem::Frame: {
            const QRectF& r = item.rect;
            if (item.sides == 15) {
                strokes.AddRect(item.penWidth, r);
                break;
            }
            if (item.sides & 1)
                strokes.AddLine(item.penWidth, QLineF(r.topLeft(), r.bottomLeft()));
            if (item.sides & 2)
                strokes.AddLine(item.penWidth, QLineF(r.topLeft(), r.topRight()));
            if (item.sides & 4)
                strokes.AddLine(item.penWidth, QLineF(r.topRight(), r.bottomRight()));
            if (item.sides & 8)
                strokes.AddLine(item.penWidth, QLineF(r.bottomLeft(), r.bottomRight()));
            break;
        }
        case TPreparedItem::Text: {
            const QFont& f = fonts.Get(item.fontSize, item.bold);
            if (currentFont != &f) {
                painter.setFont(f);
                currentFont = &f;
            }
            // Centred single lines use the whole width; the narrow table heads need it.
            const double pad = ((item.align & Qt::AlignHCenter) && !item.wordWrap) ? 0.0 : kTextPadding;
            const QRectF r = item.rect.adjusted(pad, 0, -pad, 0);
            painter.drawText(r, item.align | (item.wordWrap ? Qt::TextWordWrap : Qt::TextSingleLine), item.text);
            break;
        }
        case TPreparedItem::Picture:
            strokes.Flush(painter);
            if (item.picture) {
                DrawPictureInto(painter, *item.picture, item.rect);
            } else if (item.image) {
                item.image->Draw(painter, item.rect);
            }
            painter.setPen(Qt::black);
            break;
        }
    }
    strokes.Flush(painter);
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
