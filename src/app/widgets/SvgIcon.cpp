/*
 * Renders SVG resources in the theme's colours, as a widget and as an engine behind QIcon. The
 * widget caches in two stages: picture() keeps a parsed renderer for the current source, tint and
 * ink, and paintEvent keeps a bitmap of it for the current pixel size, stretch and scale. Setters,
 * theme changes and palette changes drop what they make stale and ask for a repaint; loading then
 * waits for the next paint or size hint. The engine keeps only its path and renders anew at each
 * call. Both get their bytes from the one replaceable Reader().
 */
#include "app/widgets/SvgIcon.h"

#include <cmath>

#include <QApplication>
#include <QEvent>
#include <QFile>
#include <QIconEngine>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <QSvgRenderer>

#include "app/widgets/ThemeLookup.h"

#include "shell/platform/Trace.h"
#include "shell/widgets/SvgIconSource.h"

namespace zamo {
namespace {

// One reader serves the whole process, and the default is set up at first use. nullopt means the
// resource could not be opened, while an empty file gives an empty array. Replacing the reader
// does not drop pictures that are already loaded.
SvgIcon::ResourceReader& Reader() {
    static SvgIcon::ResourceReader reader = [](const QString& path) -> std::optional<QByteArray> {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
        return file.readAll();
    };
    return reader;
}

void TraceFailure(const QString& source, const std::string& reason) {
    Trace::Write("[SvgIcon] SVG parse failed for '" + source.toStdString() + "': " + reason);
}

}  // namespace

namespace {

// The icon's text in the theme's ink.
QByteArray InkedSvg(const QByteArray& svg) {
    const QColor ink = ThemeLookup::Instance().iconInk();
    return QByteArray::fromStdString(
        SvgIconSource::Reink(svg.toStdString(), SvgIconSource::TintHex(ink.red(), ink.green(), ink.blue())));
}

class ThemedIconEngine final : public QIconEngine {
public:
    explicit ThemedIconEngine(QString path) : path_(std::move(path)) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
        // The rect is in logical units, so the pixmap is made larger by the device's ratio: 16×16
        // at 1.5 renders 24×24 pixels, which are drawn back into the 16×16 rect and stay sharp.
        painter->drawPixmap(rect, pixmap(rect.size() * painter->device()->devicePixelRatioF(), mode, state));
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State) override {
        QPixmap pixmap(size);
        // A new QPixmap's content is undefined. Clearing it also makes a failed read return a
        // blank picture of the size asked for.
        pixmap.fill(Qt::transparent);
        const std::optional<QByteArray> svg = Reader()(path_);
        if (!svg) return pixmap;
        QSvgRenderer renderer(InkedSvg(*svg));
        QPainter p(&pixmap);
        renderer.render(&p, QRectF(QPointF(), size));
        // The painter must let go of the pixmap before the style reads it or it is returned.
        p.end();
        // The style derives the disabled and selected looks from the finished picture; the normal
        // and active modes return it as it is.
        if (mode == QIcon::Disabled || mode == QIcon::Selected) {
            QStyleOption option;
            option.palette = QApplication::palette();
            return QApplication::style()->generatedIconPixmap(mode, pixmap, &option);
        }
        return pixmap;
    }
    // QIcon clones its engine when a shared icon is about to change; the path is all the state
    // there is to copy.
    QIconEngine* clone() const override { return new ThemedIconEngine(path_); }
    QString key() const override { return QStringLiteral("ThemedIconEngine"); }

private:
    QString path_;
};

}  // namespace

SvgIcon::SvgIcon(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // The ink changes with the theme, also under an explicit foreground.
    connect(&ThemeLookup::Instance(), &ThemeLookup::themeChanged, this, [this] {
        releasePicture();
        update();
    });
}

SvgIcon::~SvgIcon() = default;

void SvgIcon::setResourceReader(ResourceReader reader) { Reader() = std::move(reader); }

void SvgIcon::setSource(const QString& source) {
    if (source == source_) return;
    source_ = source;
    releasePicture();
    // The size hint comes from the picture's view box, so a new source may need a new layout.
    updateGeometry();
    update();
}

void SvgIcon::setForeground(const QBrush& brush) {
    foreground_ = brush;
    releasePicture();
    update();
}

void SvgIcon::setStretch(Stretch stretch) {
    stretch_ = stretch;
    // The parsed picture does not depend on the stretch, so only the bitmap goes.
    bitmap_ = QImage();
    updateGeometry();
    update();
}

QColor SvgIcon::tintColor() const {
    if (!foreground_) return palette().color(QPalette::WindowText);
    // A gradient or pattern has no single colour to tint with, so every brush that is not solid
    // counts as black.
    return foreground_->style() == Qt::SolidPattern ? foreground_->color() : QColor(Qt::black);
}

void SvgIcon::releasePicture() {
    renderer_.reset();
    loadedSource_.clear();
    loadedText_.clear();
    bitmap_ = QImage();
    bitmapGeneration_ = -1;
}

void SvgIcon::changeEvent(QEvent* event) {
    // An inherited foreground follows the parent's palette.
    if (event->type() == QEvent::PaletteChange && !foreground_) {
        // Reached only without an explicit foreground; with one, the tint does not depend on the
        // palette.
        releasePicture();
        update();
    }
    QWidget::changeEvent(event);
}

// Returns the renderer for the current state, loading it if needed, or null when there is no
// source or the load fails. The widget owns the result, and the next releasePicture() ends its
// life.
QSvgRenderer* SvgIcon::picture() {
    if (source_.isEmpty()) {
        releasePicture();
        return nullptr;
    }
    const QColor tint = tintColor();
    const QColor ink = ThemeLookup::Instance().iconInk();
    if (renderer_ && loadedSource_ == source_ && loadedColor_ == tint && loadedInk_ == ink) return renderer_.get();
    // Released before the load, so a failure leaves no picture rather than the previous icon.
    // Nothing is recorded about the failure, and the next call tries again.
    releasePicture();
    const std::optional<std::string> path = SvgIconSource::ResolveResourcePath(source_.toStdString());
    if (!path) {
        TraceFailure(source_, "not an application resource.");
        return nullptr;
    }
    const std::optional<QByteArray> bytes = Reader()(QString::fromStdString(*path));
    if (!bytes) {
        TraceFailure(source_, "the asset could not be opened.");
        return nullptr;
    }
    const std::string tintHex = SvgIconSource::TintHex(tint.red(), tint.green(), tint.blue());
    // The tint is written first and the ink second. Both end up in the text, which is why the
    // check above compares both.
    const QByteArray text = InkedSvg(
        QByteArray::fromStdString(SvgIconSource::Rewrite(bytes->toStdString(), source_.toStdString(), tintHex)));
    auto renderer = std::make_unique<QSvgRenderer>(text);
    if (!renderer->isValid()) {
        TraceFailure(source_, "parser returned no picture.");
        return nullptr;
    }
    // The members change together, and only once the parser has accepted the text, so the cache
    // keys describe the renderer that is held.
    renderer_ = std::move(renderer);
    loadedSource_ = source_;
    loadedColor_ = tint;
    loadedInk_ = ink;
    loadedText_ = text;
    // Tells paintEvent that a bitmap of the same size and stretch still belongs to an earlier
    // picture.
    ++pictureGeneration_;
    return renderer_.get();
}

QSize SvgIcon::sizeHint() const {
    // The hint needs the view box, so this const method may have to load the picture into the
    // cache. Without a picture, or with an empty view box, the hint is 16×16.
    auto* self = const_cast<SvgIcon*>(this);
    if (QSvgRenderer* r = self->picture()) {
        const QSizeF size = r->viewBoxF().size();
        if (!size.isEmpty()) return size.toSize();
    }
    return {16, 16};
}

void SvgIcon::paintEvent(QPaintEvent*) {
    QSvgRenderer* renderer = picture();
    if (!renderer || width() <= 0 || height() <= 0) return;
    const double scale = std::max(1.0, devicePixelRatioF());
    // Snapping works on the position within the window: a widget's own corner is always 0,0 and
    // would not show that it falls between two physical pixels.
    const QPoint origin = mapTo(window(), QPoint(0, 0));
    const SvgIconSource::DeviceRect device =
        SvgIconSource::SnapToPhysicalPixels(origin.x(), origin.y(), width(), height(), scale);
    // At least one pixel each way, since a QImage with a zero side is null and cannot be painted
    // on.
    const QSize pixels(std::max(1, device.Width), std::max(1, device.Height));
    // The position is not part of the test, so an icon that moves without changing its pixel size
    // reuses its bitmap.
    if (bitmap_.isNull() || bitmap_.size() != pixels || bitmapGeneration_ != pictureGeneration_ ||
        bitmapStretch_ != stretch_ || std::abs(bitmapScale_ - scale) > 0.0001) {
        QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        const QSizeF box = renderer->viewBoxF().size();
        if (box.width() > 0 && box.height() > 0) {
            // A 24×24 view box in 48×36 pixels gives sx 2 and sy 1.5. Fill uses both, None draws
            // at 24×24, and the other modes take 1.5 for both, which makes 36×36, centred with 6
            // pixels free at the left and right.
            double sx = pixels.width() / box.width();
            double sy = pixels.height() / box.height();
            if (stretch_ == Stretch::None)
                sx = sy = 1;
            else if (stretch_ != Stretch::Fill)
                sx = sy = std::min(sx, sy);
            const QSizeF drawn(box.width() * sx, box.height() * sy);
            renderer->render(
                &p,
                QRectF(QPointF((pixels.width() - drawn.width()) / 2, (pixels.height() - drawn.height()) / 2), drawn));
        }
        p.end();
        bitmap_ = image;
        bitmapGeneration_ = pictureGeneration_;
        bitmapStretch_ = stretch_;
        bitmapScale_ = scale;
    }
    bitmapDevicePos_ = QPoint(device.X, device.Y);
    QPainter painter(this);
    // The bitmap already has one pixel for each physical pixel of the target, so smoothing could
    // only blur it.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    // Turns the snapped position back into widget coordinates. With scale 1.5, origin 11 and a
    // device.X of 17, the left edge is 17 ÷ 1.5 − 11, about 0.33.
    const QRectF target(device.X / scale - origin.x(), device.Y / scale - origin.y(), pixels.width() / scale,
                        pixels.height() / scale);
    painter.drawImage(target, bitmap_);
}

// The QIcon takes ownership of the engine.
QIcon ThemedIcon(const QString& resourcePath) { return QIcon(new ThemedIconEngine(resourcePath)); }

}  // namespace zamo
