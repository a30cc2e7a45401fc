#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QBrush>
#include <QIcon>
#include <QImage>
#include <QWidget>

class QSvgRenderer;

namespace zamo {

// A vector icon from the application's resources, tinted by its foreground
// (the containing widget's text colour unless set) and rasterised at the
// exact device-pixel size it occupies, so it stays sharp at any scaling.
class SvgIcon : public QWidget {
    Q_OBJECT
public:
    enum class Stretch { None, Fill, Uniform, UniformToFill };
    // Reads a resource path (":/Assets/..."); tests install their own.
    using ResourceReader = std::function<std::optional<QByteArray>(const QString& resourcePath)>;

    explicit SvgIcon(QWidget* parent = nullptr);
    ~SvgIcon() override;

    static void setResourceReader(ResourceReader reader);

    QString source() const { return source_; }
    void setSource(const QString& source);
    // An explicit foreground; a non-solid brush tints black.
    void setForeground(const QBrush& brush);
    void setStretch(Stretch stretch);

    QColor tintColor() const;
    // The rewritten text the current picture was parsed from ("" for none).
    const QByteArray& loadedSvgText() const { return loadedText_; }
    int pictureGeneration() const { return pictureGeneration_; }
    // The last rasterised bitmap and where it landed in device pixels.
    const QImage& bitmap() const { return bitmap_; }
    QPoint bitmapDevicePosition() const { return bitmapDevicePos_; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QSvgRenderer* picture();
    void releasePicture();

    QString source_;
    std::optional<QBrush> foreground_;
    Stretch stretch_ = Stretch::Uniform;
    std::unique_ptr<QSvgRenderer> renderer_;
    QString loadedSource_;
    QColor loadedColor_;
    QColor loadedInk_;
    QByteArray loadedText_;
    int pictureGeneration_ = 0;
    QImage bitmap_;
    QPoint bitmapDevicePos_;
    int bitmapGeneration_ = -1;
    double bitmapScale_ = 0;
    Stretch bitmapStretch_ = Stretch::Uniform;
};

// An interface icon from the application's resources drawn in the theme's
// icon ink at every paint, so it follows a theme switch and reads on a light
// theme as on a dark one.
QIcon ThemedIcon(const QString& resourcePath);

}  // namespace zamo
