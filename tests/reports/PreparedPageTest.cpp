// Drawing a prepared page: its lines and frames are drawn gathered (pieces of one column joined),
// and what the page shows stays what each item draws in its order.
#include "reports/ReportEngine/PreparedReport.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace {
TPreparedItem LineItem(double x1, double y1, double x2, double y2, float width = 1) {
    TPreparedItem item;
    item.kind = TPreparedItem::Line;
    item.rect = QRectF(QPointF(x1, y1), QPointF(x2, y2));
    item.penWidth = width;
    return item;
}

TPreparedItem FillItem(const QRectF& rect, const QColor& color) {
    TPreparedItem item;
    item.kind = TPreparedItem::Fill;
    item.rect = rect;
    item.color = color;
    return item;
}

TPreparedItem FrameItem(const QRectF& rect, unsigned char sides) {
    TPreparedItem item;
    item.kind = TPreparedItem::Frame;
    item.rect = rect;
    item.sides = sides;
    return item;
}

struct PageCase {
    const char* name;
    std::vector<TPreparedItem> items;
    std::vector<std::pair<QPoint, bool>> probes; // a point and whether it is dark
};

TEST(PreparedPage, LinesFramesAndFillsDrawWhatEachItemDraws) {
    const PageCase cases[] = {
        {"pieces of a column with a gap keep the gap",
         {LineItem(20, 10, 20, 30), LineItem(20, 40, 20, 60), LineItem(20, 60, 20, 80)},
         {{{20, 20}, true}, {{20, 35}, false}, {{20, 50}, true}, {{20, 70}, true}, {{20, 90}, false}}},
        {"pieces of a row with a gap keep the gap, drawn either way round",
         {LineItem(30, 10, 10, 10), LineItem(40, 10, 60, 10)},
         {{{20, 10}, true}, {{35, 10}, false}, {{50, 10}, true}}},
        {"lines of other columns are not joined",
         {LineItem(20, 10, 20, 30), LineItem(25, 30, 25, 50)},
         {{{20, 40}, false}, {{25, 20}, false}, {{25, 40}, true}}},
        {"a fill covers the lines before it, not those after it",
         {LineItem(20, 10, 20, 90), FillItem(QRectF(10, 40, 30, 20), Qt::white), LineItem(30, 10, 30, 90)},
         {{{20, 30}, true}, {{20, 50}, false}, {{30, 50}, true}}},
        {"a wide line stays wide beside a thin one of the same column",
         {LineItem(50, 10, 50, 30, 6), LineItem(50, 30, 50, 50, 1)},
         {{{52, 20}, true}, {{53, 40}, false}, {{50, 40}, true}}},
        {"a frame draws only its sides",
         {FrameItem(QRectF(10, 10, 40, 40), 1 | 8)},
         {{{10, 30}, true}, {{30, 50}, true}, {{30, 10}, false}, {{50, 30}, false}}},
        {"a whole frame draws its four sides",
         {FrameItem(QRectF(10, 10, 40, 40), 15)},
         {{{10, 30}, true}, {{30, 50}, true}, {{30, 10}, true}, {{50, 30}, true}, {{30, 30}, false}}},
    };
    for (const PageCase& c : cases) {
        TPreparedPage page;
        page.width = page.height = 100;
        page.items = c.items;
        QImage image(100, 100, QImage::Format_RGB32);
        image.fill(Qt::white);
        {
            QPainter painter(&image);
            DrawPreparedPage(painter, page, 1.0);
        }
        for (const auto& [point, dark] : c.probes)
            EXPECT_EQ(qGray(image.pixel(point)) < 128, dark) << c.name << " at " << point.x() << "," << point.y();
    }
}
} // namespace
