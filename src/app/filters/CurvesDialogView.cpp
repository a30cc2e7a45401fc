/*
 * Builds the curves dialog: a histogram with a clipping overlay above four sliders for the input
 * and output of two points. A slider writes to CurvesDialogModel, whose ValueChanged then sets the
 * slider and its number, so adjustments made by the model become visible. Alt turns the overlay on
 * while held; it is noticed both in the view's key handlers and in an event filter on the child
 * widgets, and any loss of focus turns it off. The destructor undoes the filters and subscriptions
 * before the widgets go.
 */
#include "app/filters/CurvesDialogView.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QStackedLayout>
#include <QVBoxLayout>

#include "app/mvvm/ViewModelBinding.h"
#include "app/widgets/DialogControls.h"
#include "app/widgets/DoubleSlider.h"
#include "app/widgets/HistogramControls.h"
#include "app/widgets/PanelControls.h"
#include "core/Errors.h"
#include "shell/filters/CurvesDialogModel.h"
#include "shell/i18n/I18nService.h"

namespace zamo {

namespace {

// An alpha of 96 out of 255, about 38 percent, lets the histogram show through the marked strips.
constexpr QColor ShadowClipColor(224, 32, 32, 96);
constexpr QColor HighlightClipColor(48, 112, 232, 96);

QLabel* GreyText(QWidget* parent, int pixelSize) {
    QLabel* label = dialog::PlainLabel(parent);
    label->setStyleSheet(QStringLiteral("color: #808080; font-size: %1px;").arg(pixelSize));
    label->setWordWrap(true);
    return label;
}

}  // namespace

// A bare layer drawn over the plot. Mouse events pass through it to what lies below, and no system
// background is painted, so outside the two strips the plot stays visible.
CurvesClippingOverlay::CurvesClippingOverlay(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("CurvesClippingOverlay"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
}

void CurvesClippingOverlay::setShowClipping(bool on) {
    // Repeated calls with the same value cost no repaint. They do occur: one Alt press can reach
    // the model through both the event filter and keyPressEvent.
    if (showClipping_ == on) return;
    showClipping_ = on;
    update();
}

void CurvesClippingOverlay::paintEvent(QPaintEvent*) {
    if (!showClipping_ || width() <= 0 || height() <= 0) return;
    QPainter painter(this);
    const double w = width();
    // The shadow strip runs from the left edge to its fraction of the width, the highlight strip
    // from its fraction to the right edge. If the highlight fraction were 0.9 at a width of 400,
    // the strip would start at 360 and be 40 wide. Being fractions, both follow a resize.
    painter.fillRect(QRectF(0, 0, w * ShadowClipFraction, height()), ShadowClipColor);
    painter.fillRect(QRectF(w * HighlightClipFraction, 0, w - w * HighlightClipFraction, height()), HighlightClipColor);
}

CurvesDialogView::CurvesDialogView(std::shared_ptr<CurvesDialogModel> model, QWidget* parent)
    : EditorDialogView(parent), model_(std::move(model)) {
    if (!model_) throw ArgumentNullError("model");
    setObjectName(QStringLiteral("CurvesDialogView"));
    // Captured by reference in the language callbacks below; it stays valid because model_ shares
    // ownership for as long as the view lives.
    CurvesDialogModel& m = *model_;
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(8);

    QLabel* title = dialog::Named(dialog::PlainLabel(this, Binding::ToQt(m.Title())), "CurvesTitle");
    dialog::SetHeadingFont(title);
    title->setContentsMargins(0, 0, 0, 6);
    Binding::FollowLanguage(
        title, [title, &m] { title->setText(Binding::ToQt(I18nService::Instance().Translate(m.Title()))); });
    column->addWidget(title);
    QLabel* hint = GreyText(this, 11);
    panel::FollowKey(hint, "Ui.CurvesHint");
    column->addWidget(hint);

    // The overlay lies over the plot, covering the same area.
    auto* area = new QWidget(this);
    area->setObjectName(QStringLiteral("CurvesHistogramArea"));
    area->setFixedHeight(84);
    auto* stack = new QStackedLayout(area);
    // The default mode shows only the current widget, which would leave either the plot or the
    // overlay hidden.
    stack->setStackingMode(QStackedLayout::StackAll);
    plot_ = new HistogramPlotControl(area);
    plot_->setObjectName(QStringLiteral("CurvesHistogram"));
    plot_->setSeries(m.Series());
    overlay_ = new CurvesClippingOverlay(area);
    stack->addWidget(plot_);
    stack->addWidget(overlay_);
    // The first widget added, the plot, becomes the stack's current one and would lie on top;
    // without this call it would cover the overlay.
    overlay_->raise();
    column->addWidget(area);

    QLabel* stats = dialog::Named(GreyText(this, 10), "CurvesClipStats");
    stats->setAlignment(Qt::AlignRight);
    Binding::FollowLanguage(stats, [stats, &m] { stats->setText(Binding::ToQt(m.ClipStatsText())); });
    column->addWidget(stats);
    QLabel* altHint = GreyText(this, 10);
    panel::FollowKey(altHint, "Ui.CurvesAltHint");
    column->addWidget(altHint);

    const char* keys[] = {"Ui.Point1Input", "Ui.Point1Output", "Ui.Point2Input", "Ui.Point2Output"};
    const char* names[] = {"Point1InputSlider", "Point1OutputSlider", "Point2InputSlider", "Point2OutputSlider"};
    for (int i = 0; i < 4; ++i) {
        // The loop index is cast to the model's Slider, so keys and names must list their entries
        // in the order of that enum. values_ and sliders_ are later indexed with the enum as well.
        const auto slider = static_cast<CurvesDialogModel::Slider>(i);
        auto* row = new QHBoxLayout;
        row->setContentsMargins(0, 4, 0, 0);
        QLabel* caption = dialog::PlainLabel(this);
        panel::FollowKey(caption, keys[i]);
        QFont medium = caption->font();
        medium.setWeight(QFont::Medium);
        caption->setFont(medium);
        values_[i] =
            dialog::Named(dialog::PlainLabel(this, Binding::ToQt(CurvesDialogModel::ValueText(m.Value(slider)))),
                          (std::string(names[i]) + "Value").c_str());
        row->addWidget(caption);
        row->addStretch(1);
        row->addWidget(values_[i]);
        column->addLayout(row);
        // Hundredths: the value is continuous, rounded only when shown.
        sliders_[i] = dialog::Named(new DoubleSlider(0, 255, 0.01, this), names[i]);
        // Set before the signal is connected, so showing the starting value does not count as an
        // edit.
        sliders_[i]->setDoubleValue(m.Value(slider));
        column->addWidget(sliders_[i]);
        connect(sliders_[i], &DoubleSlider::doubleValueChanged, this,
                [this, slider](double value) { model_->SetValue(slider, value); });
    }
    // The model pushes the other input along; each slider shows its value.
    valueChanged_ = ScopedSubscription(m.ValueChanged, [this](CurvesDialogModel::Slider slider) {
        // The number beside the slider is updated here and not in the slider's own handler, so it
        // shows what the model accepted, not the raw slider position. Moving one input may
        // therefore change the display of another.
        const double value = model_->Value(slider);
        sliders_[slider]->setDoubleValue(value);
        values_[slider]->setText(Binding::ToQt(CurvesDialogModel::ValueText(value)));
    });
    // The key handlers only tell the model; this subscription is what passes the state on to the
    // overlay.
    clippingChanged_ =
        ScopedSubscription(m.ShowClippingChanged, [this] { overlay_->setShowClipping(model_->ShowClipping()); });

    column->addStretch(1);
    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 14, 0, 0);
    QPushButton* ok = dialog::KeyedButton(this, "OkButton", "Ui.OK", 80);
    QPushButton* cancel = dialog::KeyedButton(this, "CancelButton", "Ui.Cancel", 80);
    QPushButton* reset = dialog::ResetButton(this, [this] { model_->ResetPoints(); });
    buttons->addWidget(dialog::FootButtons(this, ok, cancel, {{reset, QDialogButtonBox::ActionRole}}));
    column->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, [this] { model_->Confirm(); });
    connect(cancel, &QPushButton::clicked, this, [this] { model_->Cancel(); });
    // Focus leaving any element of the dialog ends the clipping display, so
    // it does not stay on when Alt is released elsewhere.
    for (QWidget* child : findChildren<QWidget*>()) child->installEventFilter(this);
    // findChildren does not return the view itself, so it needs its own filter. The loop above
    // covers just the widgets that exist at that moment, so it has to stay after everything else
    // is created; a child added later would not be watched.
    installEventFilter(this);
}

CurvesDialogView::~CurvesDialogView() {
    // The children's last focus changes must not reach the model as it goes.
    for (QWidget* child : findChildren<QWidget*>()) child->removeEventFilter(this);
    removeEventFilter(this);
    // The model is shared and may outlive the view. Its callbacks use the sliders, labels and
    // overlay through plain pointers, so they are cut off before those widgets are destroyed.
    valueChanged_.Reset();
    clippingChanged_.Reset();
}

// Does the same as the Cancel button: both call the model's Cancel.
bool CurvesDialogView::CancelOnEscape() {
    model_->Cancel();
    return true;
}

// Handles Alt when the key event arrives at the view itself or is passed up by a child that
// ignored it. The base class still gets each key, so its own handling is not lost.
void CurvesDialogView::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Alt) model_->SetShowClipping(true);
    EditorDialogView::keyPressEvent(event);
}

void CurvesDialogView::keyReleaseEvent(QKeyEvent* event) {
    EditorDialogView::keyReleaseEvent(event);
    if (event->key() == Qt::Key_Alt) model_->SetShowClipping(false);
}

bool CurvesDialogView::eventFilter(QObject* watched, QEvent* event) {
    // Applies to the view and its children alike. Without it, releasing Alt in another window
    // would leave the strips on, since the release never arrives here.
    if (event->type() == QEvent::FocusOut) model_->SetShowClipping(false);
    // Alt pressed while a child has the focus reaches the dialog as well.
    if (watched != this && (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease)) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // One line for both directions: a press sets true, a release sets false. Keys sent to the
        // view itself are excluded by the condition above, because keyPressEvent and
        // keyReleaseEvent deal with them.
        if (key->key() == Qt::Key_Alt) model_->SetShowClipping(event->type() == QEvent::KeyPress);
    }
    // Events are only observed here; whether one is consumed is left to the base class, so the
    // children still receive their keys and focus changes.
    return EditorDialogView::eventFilter(watched, event);
}

}  // namespace zamo
