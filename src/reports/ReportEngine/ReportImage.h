#pragma once
#include <QImage>
#include <QRectF>
#include <QString>

#include <memory>

class QPainter;
class QSvgRenderer;

// A picture file that a layout prints (a logo): an SVG drawing, kept as vectors, or a PNG or JPEG
// image. It is drawn as large as it fits into its box with its aspect kept, at the box's left
// edge and centred in its height. Raster images are laid on white (a page is white, and an
// archive PDF may not carry transparency) and very large ones are scaled down once, on loading;
// an SVG drawing that may paint anything partly transparent is made such an image too.
class TReportImage {
public:
    // Loads a file of the disk or of the program's resources (those are loaded once per run).
    // Throws EReportError "A kép nem olvasható: FILE (reason)" when it is missing, unreadable or
    // not a PNG, JPEG or SVG picture.
    static std::shared_ptr<const TReportImage> Load(const QString& file);
    ~TReportImage();

    // "svg", "svgz", "png" or "jpeg": the format found in the file's content.
    const QByteArray& Format() const { return format_; }
    // The picture's own size (pixels, or the drawing's view box), which gives its aspect.
    QSizeF Size() const { return size_; }
    // Where the picture lands in `box`.
    QRectF Placed(const QRectF& box) const;
    void Draw(QPainter& painter, const QRectF& box) const;

private:
    TReportImage() = default;
    QByteArray format_;
    QSizeF size_;
    std::unique_ptr<QSvgRenderer> svg_; // an opaque SVG drawing
    QImage image_;                      // PNG, JPEG, or the drawing made an image
};
