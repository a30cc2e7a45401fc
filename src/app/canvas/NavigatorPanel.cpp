/*
 * Shows a zoom bar of buttons, slider and percent box beneath an optional thumbnail, and reaches
 * the zoom only through the callbacks of its binding. User input goes out through those callbacks,
 * and syncFromViewModel brings the current zoom back into the controls. A shared syncing flag
 * keeps that refresh from being taken for user input. Callbacks are tested before use, so a
 * binding may leave some out.
 */
#include "app/canvas/NavigatorPanel.h"

#include <algorithm>
#include <cmath>

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/widgets/PanelControls.h"
#include "app/widgets/SvgIcon.h"
#include "shell/i18n/I18nService.h"

namespace zamo {
namespace {

using panel::FollowKey;
using panel::KeyedText;

QToolButton* ZoomButton(const char* tooltipKey, const char* icon, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setFixedSize(20, 20);
    FollowKey(button, tooltipKey, KeyedText::ToolTip);
    auto* svg = new SvgIcon(button);
    svg->setSource(QString::fromLatin1(icon));
    svg->setGeometry(4, 4, 12, 12);
    return button;
}

}  // namespace

// The scale is geometric: equal slider steps multiply the zoom by equal factors, and the middle
// gives the geometric mean of the limits. With limits of 0.1 and 10, for example, the middle would
// be 1. The outer clamp catches rounding in pow that would step past a limit.
double NavigatorPanel::SliderToZoom(double value) {
    const double v = std::clamp(value, 0.0, SliderMaximum);
    return std::clamp(ZoomFloor * std::pow(ZoomCeiling / ZoomFloor, v / SliderMaximum), ZoomFloor, ZoomCeiling);
}

// The inverse of SliderToZoom. Clamping first keeps a zero or negative zoom away from the
// logarithm.
double NavigatorPanel::ZoomToSlider(double zoom) {
    const double z = std::clamp(zoom, ZoomFloor, ZoomCeiling);
    return std::log(z / ZoomFloor) * SliderMaximum / std::log(ZoomCeiling / ZoomFloor);
}

NavigatorPanel::NavigatorPanel(NavigatorZoomBinding binding, QWidget* parent)
    : QWidget(parent), binding_(std::move(binding)) {
    setObjectName(QStringLiteral("NavigatorPanel"));
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(4, 4, 4, 4);
    auto* bar = new QHBoxLayout;
    bar->setSpacing(4);
    zoomOut_ = ZoomButton("Ui.ZoomOut", "/Assets/Icons/zoomout.svg", this);
    slider_ = new QSlider(Qt::Horizontal, this);
    slider_->setObjectName(QStringLiteral("NavigatorZoomSlider"));
    slider_->setRange(0, static_cast<int>(SliderMaximum));
    slider_->setMinimumWidth(70);
    FollowKey(slider_, "Ui.Zoom_2", KeyedText::ToolTip);
    zoomIn_ = ZoomButton("Ui.ZoomIn", "/Assets/Icons/zoomin.svg", this);
    percent_ = new QLineEdit(this);
    percent_->setObjectName(QStringLiteral("NavigatorZoomPercentBox"));
    percent_->setFixedSize(52, 20);
    percent_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    FollowKey(percent_, "Ui.ZoomPercentageEnterCommits", KeyedText::ToolTip);
    percent_->installEventFilter(this);
    bar->addWidget(zoomOut_);
    bar->addWidget(slider_, 1);
    bar->addWidget(zoomIn_);
    bar->addWidget(percent_);
    // This stretch holds index 0, the thumbnail's place, and keeps the bar at the bottom until
    // setThumbnail replaces it.
    layout_->addStretch(1);
    layout_->addLayout(bar);

    connect(slider_, &QSlider::valueChanged, this, [this](int value) {
        if (syncing_ || !binding_.SetZoomFromSlider) return;
        binding_.SetZoomFromSlider(SliderToZoom(value));
    });
    connect(zoomIn_, &QToolButton::clicked, this, [this] {
        if (binding_.ZoomIn) binding_.ZoomIn();
    });
    connect(zoomOut_, &QToolButton::clicked, this, [this] {
        if (binding_.ZoomOut) binding_.ZoomOut();
    });
    // Comes last, since it writes to the slider and the percent box.
    syncFromViewModel();
}

void NavigatorPanel::setThumbnail(QWidget* thumbnail) {
    if (thumbnail_) {
        // The former thumbnail only leaves the layout here; it is not deleted and keeps its
        // parent.
        layout_->removeWidget(thumbnail_);
    } else if (QLayoutItem* first = layout_->itemAt(0); first && first->spacerItem()) {
        delete layout_->takeAt(0);  // the stretch gives way to the thumbnail
    }
    thumbnail_ = thumbnail;
    if (!thumbnail) {
        layout_->insertStretch(0, 1);
        return;
    }
    thumbnail->setObjectName(QStringLiteral("Thumbnail"));
    layout_->insertWidget(0, thumbnail, 1);
}

void NavigatorPanel::syncFromViewModel() {
    if (syncing_ || !binding_.Zoom) return;
    // setValue emits valueChanged at once. Without the flag, the zoom rounded to a slider step
    // would go back through SetZoomFromSlider and shift the real zoom.
    syncing_ = true;
    // The slider holds whole steps; its own change is not written back.
    slider_->setValue(static_cast<int>(std::lround(ZoomToSlider(binding_.Zoom()))));
    if (binding_.PercentText) percent_->setText(binding_.PercentText());
    syncing_ = false;
}

void NavigatorPanel::commitPercentBox() {
    if (!binding_.TrySetPercent) return;
    // Called before the flag is set, so a syncFromViewModel it brings about can still move the
    // slider.
    binding_.TrySetPercent(percent_->text());
    syncing_ = true;
    // The box is rewritten whether or not the entry was accepted, so it shows the binding's own
    // text. The focus-out check then finds no difference and doesn't commit the same entry again.
    if (binding_.PercentText) percent_->setText(binding_.PercentText());
    syncing_ = false;
}

bool NavigatorPanel::eventFilter(QObject* watched, QEvent* event) {
    if (watched == percent_) {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                commitPercentBox();
                // Enter is consumed here, so the line edit doesn't handle it too.
                return true;
            }
        } else if (event->type() == QEvent::FocusOut &&
                   (!binding_.PercentText || percent_->text() != binding_.PercentText())) {
            // As the status bar's box: only a changed text is committed.
            commitPercentBox();
        }
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace zamo
