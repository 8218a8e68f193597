/*
 * Renders the tree and result pictures from SVG resources into 16 x 16 pixmaps, once per table on
 * the first call of its lookup function, and hands them out by index, with one shared null pixmap
 * for any index outside a table.
 */
#include "browser/ui/BrowserPictures.h"

#include <QPainter>
#include <QSvgRenderer>

#include <array>

namespace {
// The pixmap is filled transparent first, so whatever the SVG leaves unpainted stays see-through
// over the cell or tree background.
QPixmap Render(const char* name) {
    QSvgRenderer renderer(QStringLiteral(":/pictures/%1.svg").arg(QLatin1String(name)));
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    renderer.render(&painter);
    return pixmap;
}

template <size_t N> const QPixmap& Pick(const std::array<QPixmap, N>& pictures, int index) {
    static const QPixmap none;
    return index >= 0 && index < static_cast<int>(N) ? pictures[static_cast<size_t>(index)] : none;
}
} // namespace

const QPixmap& TreePicture(int index) {
    static const std::array<QPixmap, 5> pictures = {Render("tree_all"), Render("tree_project"), Render("tree_day"),
                                                    Render("tree_customer"), Render("tree_newdata")};
    return Pick(pictures, index);
}

const QPixmap& ResultPicturePixmap(int index) {
    static const std::array<QPixmap, 3> pictures = {Render("result_ok"), Render("result_bad"),
                                                    Render("result_unknown")};
    return Pick(pictures, index);
}
