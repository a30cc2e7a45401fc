#include "app/color/HudColorPickerOverlay.h"

#include <QEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/color/ColorBindings.h"
#include "app/mvvm/ViewModelBinding.h"
#include "app/widgets/ColorWheelControl.h"
#include "shell/color/ColorsViewModel.h"

namespace zamo {

namespace {

constexpr int CardWidth = 204;

// The card swallows every press so that none reaches the backdrop.
class HudCard : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void mousePressEvent(QMouseEvent* event) override { event->accept(); }
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QColor::fromRgba(0x55FFFFFFu));
        painter.setBrush(QColor::fromRgba(0xF0202024u));
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
    }
};

QLabel* Caption(QWidget* parent, int pointSize, unsigned argb) {
    auto* label = new QLabel(parent);
    QFont font = label->font();
    font.setPixelSize(pointSize);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, QColor::fromRgba(argb));
    label->setPalette(palette);
    return label;
}

}  // namespace

HudColorPickerOverlay::HudColorPickerOverlay(ColorsViewModel& colors, IBindingSource& names, QWidget* canvas)
    : QWidget(canvas), colors_(colors), names_(names), canvas_(canvas) {
    setObjectName(QStringLiteral("HudColorPickerOverlay"));
    card_ = new HudCard(this);
    card_->setObjectName(QStringLiteral("HudCard"));
    card_->setFixedWidth(CardWidth);
    auto* column = new QVBoxLayout(card_);
    column->setContentsMargins(10, 10, 10, 10);
    column->setSpacing(8);

    auto* header = new QGridLayout();
    QLabel* title = Caption(card_, 11, 0xF0FFFFFFu);
    QFont bold = title->font();
    bold.setWeight(QFont::DemiBold);
    title->setFont(bold);
    header->addWidget(title, 0, 0);
    header->setColumnStretch(0, 1);
    swatch_ = new QWidget(card_);
    swatch_->setObjectName(QStringLiteral("HudSwatch"));
    swatch_->setFixedSize(18, 18);
    header->addWidget(swatch_, 0, 1);
    header->setColumnMinimumWidth(1, 24);
    close_ = new QToolButton(card_);
    close_->setObjectName(QStringLiteral("HudCloseButton"));
    close_->setText(QStringLiteral("✕"));
    close_->setAutoRaise(true);
    close_->setFixedSize(18, 18);
    Binding::BindCommand(close_, names_, "CloseHudColorPickerCommand");
    header->addWidget(close_, 0, 2);
    column->addLayout(header);

    wheel_ = new ColorWheelControl(card_);
    wheel_->setFixedSize(160, 160);
    column->addWidget(wheel_, 0, Qt::AlignHCenter);

    auto* footer = footer_ = new QGridLayout();
    hex_ = Caption(card_, 11, 0xDDFFFFFFu);
    hex_->setObjectName(QStringLiteral("HudHexCode"));
    QFont mono = hex_->font();
    mono.setFamilies({QStringLiteral("Consolas"), QStringLiteral("monospace")});
    hex_->setFont(mono);
    footer->addWidget(hex_, 0, 0);
    footer->setColumnStretch(0, 1);
    QLabel* hint = hint_ = Caption(card_, 9, 0x88FFFFFFu);
    hint->setObjectName(QStringLiteral("HudGestureHint"));
    footer->addWidget(hint, 0, 1);
    column->addLayout(footer);

    Binding::FollowLanguage(this, [this, title, hint] {
        title->setText(Binding::Localised("Ui.HUDColorPicker"));
        hint->setText(Binding::Localised("Ui.AltShiftRClick"));
        placeHint();
        swatch_->setToolTip(Binding::Localised("Ui.ActiveForegroundColor"));
        close_->setToolTip(Binding::Localised("Ui.CloseEsc"));
    });

    BindWheelToColors(wheel_, colors_, names_);
    Binding::Follow(swatch_, names_, "BrushColor", [this] { ApplySwatchStyle(swatch_, colors_.BrushColor(), 3); });
    Binding::Follow(this, names_, "HexCode",
                    [this] { hex_->setText(QLatin1Char('#') + Binding::ToQt(colors_.HexCode())); });
    Binding::Follow(this, names_, "IsHudColorPickerOpen", [this] {
        const bool open = colors_.IsHudColorPickerOpen();
        if (open) placeCard();
        setVisible(open);
        if (open) raise();
    });
    Binding::Follow(this, names_, "HudColorPickerX", [this] { placeCard(); });
    Binding::Follow(this, names_, "HudColorPickerY", [this] { placeCard(); });

    setGeometry(canvas_->rect());
    canvas_->installEventFilter(this);
}

void HudColorPickerOverlay::placeHint() {
    // A long hint (German's) is not cut: it takes the line below.
    hex_->ensurePolished();
    hint_->ensurePolished();
    const QMargins margins = card_->layout()->contentsMargins();
    const int room = CardWidth - margins.left() - margins.right() - 2;
    const int hexWidth = hex_->fontMetrics().horizontalAdvance(QStringLiteral("#DDDDDD"));
    const int hintWidth = hint_->fontMetrics().horizontalAdvance(hint_->text());
    footer_->removeWidget(hint_);
    if (hexWidth + footer_->horizontalSpacing() + hintWidth <= room)
        footer_->addWidget(hint_, 0, 1);
    else
        footer_->addWidget(hint_, 1, 0, 1, 2, Qt::AlignRight);
}

void HudColorPickerOverlay::placeCard() {
    // A card stored for a larger canvas (or reopened by the command after
    // the canvas shrank) is brought back onto this one; the theme's fonts
    // are known by now.
    placeHint();
    card_->adjustSize();
    const auto [x, y] =
        ColorsViewModel::ClampHudColorPicker(colors_.HudColorPickerX(), colors_.HudColorPickerY(), width(), height());
    if (x != colors_.HudColorPickerX()) colors_.SetHudColorPickerX(x);
    if (y != colors_.HudColorPickerY()) colors_.SetHudColorPickerY(y);
    card_->move(static_cast<int>(x), static_cast<int>(y));
}

bool HudColorPickerOverlay::eventFilter(QObject* watched, QEvent* event) {
    if (watched != canvas_) return false;
    switch (event->type()) {
        case QEvent::Resize:
            setGeometry(canvas_->rect());
            if (isVisible()) placeCard();
            break;
        case QEvent::MouseButtonPress: {
            auto* press = static_cast<QMouseEvent*>(event);
            const Qt::KeyboardModifiers chord = Qt::AltModifier | Qt::ShiftModifier;
            if (press->button() == Qt::RightButton && (press->modifiers() & chord) == chord) {
                const QPointF at = press->position();
                Binding::Guarded(
                    names_, [&] { colors_.OpenHudColorPickerAt(at.x(), at.y(), canvas_->width(), canvas_->height()); });
                return true;
            }
            break;
        }
        case QEvent::KeyPress:
            if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape && colors_.IsHudColorPickerOpen()) {
                colors_.SetIsHudColorPickerOpen(false);
                return true;
            }
            break;
        default: break;
    }
    return false;
}

void HudColorPickerOverlay::mousePressEvent(QMouseEvent* event) {
    // The backdrop: any button closes the picker, and the press stops here.
    colors_.SetIsHudColorPickerOpen(false);
    event->accept();
}

}  // namespace zamo
