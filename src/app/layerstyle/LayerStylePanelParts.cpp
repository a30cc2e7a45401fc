/*
 * Builds and paints the small controls of a layer style editor. A swatch click places and opens
 * its flyout, whose hex box and colour buttons both edit through the binding's Apply. The swatch
 * and the contour thumb keep a callback, not a value, so a change shows only at their next
 * repaint. The picture frame and the effect label keep their own copy of what they show.
 */
#include "app/layerstyle/LayerStylePanelParts.h"

#include <algorithm>

#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScreen>
#include <QStyleOptionButton>
#include <QVBoxLayout>

#include "app/widgets/PanelControls.h"
#include "app/widgets/ThemeLookup.h"
#include "document/ContourCurve.h"

namespace zamo {

StylePaletteFlyout::StylePaletteFlyout(const QString& name, const std::string& titleKey,
                                       std::span<const std::string_view> palette, Binding binding, QWidget* parent)
    : QFrame(parent, Qt::Popup), binding_(std::move(binding)) {
    setObjectName(name + ".Flyout");
    setFrameShape(QFrame::StyledPanel);
    setFixedWidth(188 + 2 * 6);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->setSpacing(4);
    auto* title = new QLabel(this);
    panel::FollowKey(title, titleKey);
    panel::SetPixelSize(title, 11, true);
    layout->addWidget(title);
    hex_ = new QLineEdit(this);
    hex_->setObjectName(name + ".Hex");
    hex_->setFixedHeight(22);
    panel::SetPixelSize(hex_, 10);
    hex_->setPlaceholderText(QStringLiteral("#RRGGBB"));
    // Every keystroke applies what parses; the rest waits, and the box
    // keeps what is being typed.
    connect(hex_, &QLineEdit::textEdited, this, [this](const QString& text) {
        // A refresh() reached from inside Apply must not write to the box: it would replace
        // half-typed text and move the cursor.
        typing_ = true;
        binding_.Apply(text);
        typing_ = false;
    });
    layout->addWidget(hex_);
    auto* grid = new QGridLayout;
    grid->setSpacing(0);
    for (size_t i = 0; i < palette.size(); ++i) {
        // The view need not end in a zero, so its length is passed. The QString is a copy, which
        // the click handler can keep after the palette is gone.
        const QString text = QString::fromLatin1(palette[i].data(), static_cast<qsizetype>(palette[i].size()));
        auto* button = new QPushButton(this);
        button->setObjectName(QStringLiteral("%1.Palette.%2").arg(name).arg(i));
        button->setToolTip(text);
        button->setFixedHeight(22);
        button->setStyleSheet(
            QStringLiteral("QPushButton { background: %1; border: 1px solid palette(mid); margin: 1px; }").arg(text));
        connect(button, &QPushButton::clicked, this, [this, text] {
            binding_.Apply(text);
            refresh();
        });
        grid->addWidget(button, static_cast<int>(i / 4), static_cast<int>(i % 4));
    }
    layout->addLayout(grid);
}

void StylePaletteFlyout::refresh() {
    if (!typing_) hex_->setText(binding_.Hex());
}

void StylePaletteFlyout::popupBeside(QWidget* anchor) {
    refresh();
    // The size has to be settled first, as the placing and clamping below use width() and
    // height().
    adjustSize();
    QPoint at = anchor->mapToGlobal(QPoint(-width(), 0));
    if (const QScreen* screen = anchor->screen()) {
        const QRect room = screen->availableGeometry();
        // The inner max keeps the upper bound from dropping below the lower one, which std::clamp
        // does not allow; a flyout too wide for the screen starts at its left edge. With room from
        // 0 to 1919 and a width of 200, x stays within 0 to 1719.
        at.setX(std::clamp(at.x(), room.left(), std::max(room.left(), room.right() - width())));
        at.setY(std::clamp(at.y(), room.top(), std::max(room.top(), room.bottom() - height())));
    }
    move(at);
    show();
    hex_->setFocus();
}

// The flyout must not be null and must live as long as the swatch can be clicked or refreshed.
StyleSwatchButton::StyleSwatchButton(std::function<QColor()> color, StylePaletteFlyout* flyout, QWidget* parent)
    : QToolButton(parent), color_(std::move(color)), flyout_(flyout) {
    setFixedSize(26, 22);
    connect(this, &QToolButton::clicked, this, [this] { flyout_->popupBeside(this); });
}

void StyleSwatchButton::refresh() {
    update();
    flyout_->refresh();
}

void StyleSwatchButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(2.5, 2.5, -2.5, -2.5);
    // A checker under the colour shows its transparency.
    painter.fillRect(box, QColor(255, 255, 255));
    // Cells of 4 pixels on a box of 21 by 17 give 6 columns and 5 rows; intersected() trims the
    // last of each to 1 pixel.
    for (int y = 0; y * 4 < box.height(); ++y)
        for (int x = 0; x * 4 < box.width(); ++x)
            if ((x + y) % 2)
                painter.fillRect(QRectF(box.left() + x * 4, box.top() + y * 4, 4, 4).intersected(box),
                                 QColor(200, 200, 200));
    painter.setPen(QPen(ThemeLookup::Instance().color("text_primary", palette().color(QPalette::WindowText)), 1));
    painter.setBrush(color_());
    painter.drawRoundedRect(box, 2, 2);
}

ContourThumb::ContourThumb(std::function<const ContourCurve*()> curve, QWidget* parent)
    : QWidget(parent), curve_(std::move(curve)) {
    setFixedSize(26, 22);
}

void ContourThumb::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ThemeLookup& theme = ThemeLookup::Instance();
    painter.setPen(QPen(theme.color("style_divider", palette().color(QPalette::Mid)), 1));
    painter.setBrush(theme.color("style_surface", palette().color(QPalette::Base)));
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 2, 2);
    const QRectF area = QRectF(rect()).adjusted(3, 3, -3, -3);
    QPainterPath path;
    const ContourCurve* curve = curve_();
    // A line needs two points, so a shorter curve is drawn like a missing one.
    if (curve && curve->Points.size() >= 2) {
        bool first = true;
        for (const PointF& p : curve->Points) {
            // The widget's y grows downwards, so the output is subtracted from the bottom. In the
            // 20 by 16 area at (3, 3), point (0.5, 0.25) lands on (13, 15).
            const QPointF at(area.left() + std::clamp<double>(p.X, 0, 1) * area.width(),
                             area.bottom() - std::clamp<double>(p.Y, 0, 1) * area.height());
            first ? path.moveTo(at) : path.lineTo(at);
            first = false;
        }
    } else {
        path.moveTo(area.bottomLeft());
        path.lineTo(area.topRight());
    }
    painter.setPen(QPen(theme.color("text_primary", palette().color(QPalette::WindowText)), 1.4));
    // Without this the surface brush set above would fill the shape under the curve.
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(path);
}

StylePictureFrame::StylePictureFrame(int side, QWidget* parent) : QWidget(parent) { setFixedSize(side, side); }

void StylePictureFrame::setPicture(const std::optional<RgbaImage>& picture) {
    // QImage only wraps the bytes it is given, so copy() gives image_ pixels that outlive the
    // picture. Rows are read as four bytes a pixel with no padding; a missing or zero-sized
    // picture clears the frame.
    image_ =
        picture && picture->Width > 0 && picture->Height > 0
            ? QImage(picture->Rgba.data(), picture->Width, picture->Height, picture->Width * 4, QImage::Format_RGBA8888)
                  .copy()
            : QImage();
    update();
}

void StylePictureFrame::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRectF inside = QRectF(rect()).adjusted(1, 1, -1, -1);
    if (!image_.isNull()) {
        painter.setClipRect(inside);
        // For a side of 48 the inside is 46 square: a 200 by 100 picture becomes 92 by 46 and,
        // centred, loses 23 pixels on the left and on the right.
        const QSizeF covered = QSizeF(image_.size()).scaled(inside.size(), Qt::KeepAspectRatioByExpanding);
        painter.drawImage(QRectF(inside.center() - QPointF(covered.width() / 2, covered.height() / 2), covered),
                          image_);
        // The frame's line lies outside the clip rectangle, so clipping has to end first.
        painter.setClipping(false);
    }
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(ThemeLookup::Instance().color("style_divider", palette().color(QPalette::Mid)), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 2, 2);
}

EffectRowLabel::EffectRowLabel(QWidget* parent) : QPushButton(parent) {
    setFlat(true);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

void EffectRowLabel::setFullText(const QString& text) {
    full_ = text;
    // A cut name is read whole under the pointer.
    setToolTip(text);
    updateGeometry();
    // When the layout leaves the size unchanged no resize event follows, so the new name is cut
    // here.
    refit();
}

// Measures full_, because the base class would measure the text refit() has already cut, and a cut
// label would never ask for its room back.
QSize EffectRowLabel::sizeHint() const {
    // As a button sizes itself to its text, for the whole name.
    QStyleOptionButton option;
    initStyleOption(&option);
    option.text = QString(full_).replace(QLatin1Char('&'), QStringLiteral("&&"));
    const QSize text(fontMetrics().horizontalAdvance(full_) + 1, fontMetrics().height());
    const QSize shown = style()->sizeFromContents(QStyle::CT_PushButton, &option, text, this);
    return shown;
}

void EffectRowLabel::resizeEvent(QResizeEvent* event) {
    QPushButton::resizeEvent(event);
    refit();
}

void EffectRowLabel::refit() {
    QStyleOptionButton option;
    initStyleOption(&option);
    // The width inside the button's borders and padding. The name is cut to it before its
    // ampersands are doubled, so the doubles neither count as width nor get split by the cut.
    const int room = style()->subElementRect(QStyle::SE_PushButtonContents, &option, this).width();
    // A button reads "&" as the mark of its shortcut letter; in a name
    // ("Bevel & Emboss") it is the word.
    setText(fontMetrics()
                .elidedText(full_, Qt::ElideRight, std::max(room, 0))
                .replace(QLatin1Char('&'), QStringLiteral("&&")));
}

}  // namespace zamo
