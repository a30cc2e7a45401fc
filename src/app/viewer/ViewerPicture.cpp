/*
 * Paints an image stretched over the widget or centred inside it, redrawing no more than the
 * exposed part. A paint intersects the target rectangle with the exposed area, chooses the full
 * image or a cached reduced copy, and maps that area back to source pixels. The cached copy
 * belongs to the current image, so setting another image drops it.
 */
#include "app/viewer/ViewerPicture.h"

#include <cmath>

#include <QPaintEvent>
#include <QPainter>

namespace zamo {

ViewerPicture::ViewerPicture(QWidget* parent) : QWidget(parent) {}

void ViewerPicture::SetImage(QImage image) {
    image_ = std::move(image);
    // SourceFor compares just the halving count, so without this reset the old picture's copy
    // would be drawn for the new one.
    reduced_ = {};
    reducedHalvings_ = 0;
    update();
}

void ViewerPicture::SetFitted(bool fitted) {
    fitted_ = fitted;
    update();
}

QRectF ViewerPicture::PictureRect() const {
    if (image_.isNull()) return {};
    if (!fitted_) return QRectF(rect());
    const QSizeF fitted = QSizeF(image_.size()).scaled(QSizeF(size()), Qt::KeepAspectRatio);
    return QRectF(QPointF((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted);
}

// At scale 0.3, log2(3.33) is about 1.74, giving one halving: a 4000 pixel wide image drawn 1200
// wide is sampled from a 2000 pixel copy.
const QImage& ViewerPicture::SourceFor(double scale, int& halvings) {
    // Drawn at half size or less, the picture is sampled from a copy that is
    // at most twice as large as drawn: smooth, and no pass over every pixel
    // on each paint.
    halvings = scale >= 0.5 ? 0 : static_cast<int>(std::floor(std::log2(1.0 / scale)));
    while (halvings > 0 && ((image_.width() >> halvings) < 1 || (image_.height() >> halvings) < 1)) --halvings;
    if (halvings == 0) return image_;
    if (reducedHalvings_ != halvings) {
        reduced_ = image_.scaled(std::max(1, image_.width() >> halvings), std::max(1, image_.height() >> halvings),
                                 Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        reducedHalvings_ = halvings;
    }
    return reduced_;
}

void ViewerPicture::paintEvent(QPaintEvent* event) {
    const QRectF target = PictureRect();
    // A null image ends here, before the division by its width.
    if (target.isEmpty()) return;
    const QRectF shown = target.intersected(QRectF(event->rect()));
    if (shown.isEmpty()) return;
    int halvings = 0;
    const QImage& source = SourceFor(target.width() / image_.width(), halvings);
    const double sx = source.width() / target.width(), sy = source.height() / target.height();
    const QRectF from((shown.x() - target.x()) * sx, (shown.y() - target.y()) * sy, shown.width() * sx,
                      shown.height() * sy);
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(shown, source, from);
}

}  // namespace zamo
