#pragma once

#include <QImage>
#include <QWidget>

namespace zamo {

// The viewer's picture, painted from its pixels only as far as it shows:
// zoomed in, the visible part alone is scaled; zoomed out, a smaller copy
// made once stands in for the full pixels. Nothing converts the whole
// picture when it is shown or zoomed, so a photo of sixty megapixels pans
// and zooms as a small one does. Stretched over the widget (the zoomed view
// sizes the widget), or fitted inside it with its aspect kept (full screen).
class ViewerPicture final : public QWidget {
public:
    explicit ViewerPicture(QWidget* parent = nullptr);

    // Shares the image's pixels; a null image shows nothing.
    void SetImage(QImage image);
    const QImage& Image() const { return image_; }
    void SetFitted(bool fitted);
    // Where the picture is drawn, in the widget's coordinates.
    QRectF PictureRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // The image, or a copy halved `halvings` times, to draw at `scale`.
    const QImage& SourceFor(double scale, int& halvings);

    QImage image_;
    QImage reduced_;
    int reducedHalvings_ = 0;
    bool fitted_ = false;
};

}  // namespace zamo
