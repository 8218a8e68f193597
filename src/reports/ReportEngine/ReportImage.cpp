#include "reports/ReportEngine/ReportImage.h"

#include "reports/ReportEngine/ReportError.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>
#include <QSvgRenderer>

#include <map>
#include <mutex>

namespace {
// A logo box is at most a few inches wide: 2048 pixels print sharply at 600 dpi, and a photo of
// many megapixels would only make every PDF and every preview slow.
constexpr int kLargestSide = 2048;

[[noreturn]] void Unreadable(const QString& file, const QString& reason) {
    throw EReportError(QStringLiteral("A kép nem olvasható: %1 (%2)").arg(file, reason));
}

// Whether an SVG drawing may paint anything partly transparent. An archive PDF may carry no
// transparency, and the PDF writer would write it as such; these drawings are printed as an
// image on white instead. A compressed drawing cannot be looked into and counts as one.
bool MayBeTransparent(const QString& file, const QByteArray& format) {
    if (format != "svg")
        return true;
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return true;
    const QByteArray text = f.readAll().toLower();
    for (const char* marker : {"opacity", "rgba(", "hsla(", "transparent", "<image"})
        if (text.contains(marker))
            return true;
    return false;
}

QImage OnWhite(const QImage& image) {
    if (!image.hasAlphaChannel())
        return image.convertToFormat(QImage::Format_RGB32);
    QImage flat(image.size(), QImage::Format_RGB32);
    flat.fill(Qt::white);
    QPainter painter(&flat);
    painter.drawImage(0, 0, image);
    return flat;
}
} // namespace

TReportImage::~TReportImage() = default;

std::shared_ptr<const TReportImage> TReportImage::Load(const QString& file) {
    // The resources never change during a run; files of the disk (a logo replaced under the same
    // name) are read each time.
    const bool resource = file.startsWith(QLatin1String(":/"));
    static std::mutex mutex;
    static std::map<QString, std::shared_ptr<const TReportImage>> resources;
    if (resource) {
        std::lock_guard lock(mutex);
        if (const auto it = resources.find(file); it != resources.end())
            return it->second;
    }
    {
        QFile f(file);
        if (!f.open(QIODevice::ReadOnly))
            Unreadable(file, f.errorString());
    }
    QImageReader reader(file);
    reader.setDecideFormatFromContent(true);
    reader.setAutoTransform(true); // a photo's own rotation
    std::shared_ptr<TReportImage> image(new TReportImage);
    image->format_ = reader.format();
    const QString suffix = QFileInfo(file).suffix().toLower();
    if (image->format_.isEmpty() && (suffix == QLatin1String("svg") || suffix == QLatin1String("svgz")))
        image->format_ = suffix.toLatin1(); // the SVG image plugin is missing: the renderer decides
    if (image->format_ == "svg" || image->format_ == "svgz") {
        image->svg_ = std::make_unique<QSvgRenderer>(file);
        const QRectF view = image->svg_->viewBoxF();
        image->size_ = view.isEmpty() ? QSizeF(image->svg_->defaultSize()) : view.size();
        if (!image->svg_->isValid() || image->size_.isEmpty())
            Unreadable(file, QStringLiteral("hibás SVG rajz"));
        if (MayBeTransparent(file, image->format_)) {
            const QSize pixels = image->size_.scaled(kLargestSide, kLargestSide, Qt::KeepAspectRatio).toSize();
            QImage flat(pixels.expandedTo(QSize(1, 1)), QImage::Format_RGB32);
            flat.fill(Qt::white);
            QPainter painter(&flat);
            painter.setRenderHint(QPainter::Antialiasing);
            image->svg_->render(&painter, QRectF(QPointF(0, 0), QSizeF(flat.size())));
            painter.end();
            image->svg_.reset();
            image->image_ = std::move(flat);
        }
    } else if (image->format_ == "png" || image->format_ == "jpeg") {
        QImage read = reader.read();
        if (read.isNull())
            Unreadable(file, reader.errorString());
        if (read.width() > kLargestSide || read.height() > kLargestSide)
            read = read.scaled(kLargestSide, kLargestSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        image->image_ = OnWhite(read);
        image->size_ = image->image_.size();
    } else {
        Unreadable(file, QStringLiteral("nem PNG, JPEG vagy SVG kép"));
    }
    if (resource) {
        std::lock_guard lock(mutex);
        resources.emplace(file, image);
    }
    return image;
}

QRectF TReportImage::Placed(const QRectF& box) const {
    const QSizeF fitted = size_.scaled(box.size(), Qt::KeepAspectRatio);
    return {box.left(), box.top() + (box.height() - fitted.height()) / 2, fitted.width(), fitted.height()};
}

void TReportImage::Draw(QPainter& painter, const QRectF& box) const {
    const QRectF target = Placed(box);
    if (svg_) {
        svg_->render(&painter, target);
        return;
    }
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, image_);
    painter.restore();
}
