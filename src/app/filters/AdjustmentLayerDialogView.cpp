/*
 * Turns the model's list of controls into widgets and keeps the two in step. AddControl makes the
 * widgets for one control, connects user input to the model's SetValue or SetColor, and stores a
 * refresher that copies the model's state back into the widget. The model's ValuesChanged event
 * runs Refresh, which calls all the refreshers. Those for sliders, switches and choices block the
 * widget's signals while they write, so a refresh is not mistaken for user input.
 */
#include "app/filters/AdjustmentLayerDialogView.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>

#include "app/color/ColorSwatchButton.h"
#include "app/filters/AdjustmentDialogParts.h"
#include "app/mvvm/ViewModelBinding.h"
#include "app/widgets/DialogControls.h"
#include "core/Errors.h"
#include "shell/filters/AdjustmentLayerDialogModel.h"
#include "shell/i18n/I18nService.h"

namespace zamo {

namespace {

using adjustment_dialog::FollowEnglish;
using adjustment_dialog::Translated;

// A gradient map's colours from the shadows on the left to the highlights.
class GradientStrip final : public QWidget {
public:
    // Holds a plain reference, so the model must outlive the painting. The owning view sees to
    // that through its shared pointer.
    GradientStrip(const AdjustmentLayerDialogModel& model, QWidget* parent) : QWidget(parent), model_(model) {
        setFixedHeight(24);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        const std::vector<uint32_t> colours = model_.GradientColors();
        // The image is one pixel high with one pixel per colour, and drawImage stretches it over
        // the widget. With no colours the image is null and only the frame appears.
        QImage strip(static_cast<int>(colours.size()), 1, QImage::Format_RGB32);
        // Sets the top byte to full opacity, as Format_RGB32 expects: 0x00336699 becomes
        // 0xFF336699.
        for (size_t i = 0; i < colours.size(); ++i) strip.setPixel(static_cast<int>(i), 0, 0xFF000000u | colours[i]);
        painter.drawImage(rect().adjusted(0, 0, -1, -1), strip);
        painter.setPen(palette().color(QPalette::Mid));
        // A one-pixel pen draws the right and bottom edges just outside the rectangle's size, so
        // it is made one smaller. In a widget 200 wide the frame then covers x = 0 to 199.
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }

private:
    const AdjustmentLayerDialogModel& model_;
};

QLabel* Caption(QWidget* parent, const std::string& english) {
    QLabel* caption = dialog::PlainLabel(parent);
    FollowEnglish(caption, english);
    return caption;
}

}  // namespace

AdjustmentLayerDialogView::AdjustmentLayerDialogView(std::shared_ptr<AdjustmentLayerDialogModel> model, QWidget* parent)
    : EditorDialogView(parent), model_(std::move(model)) {
    // Checked before any use; the member is tested because the parameter has been moved from.
    if (!model_) throw ArgumentNullError("model");
    setObjectName(QStringLiteral("AdjustmentLayerDialogView"));
    QVBoxLayout* column = adjustment_dialog::Column(this, model_->Title());

    // Counts sliders only, apart from the control index. For a switch followed by two sliders, the
    // sliders have indices 1 and 2 but are named AdjustmentSlider0 and AdjustmentSlider1.
    size_t sliders = 0;
    for (size_t i = 0; i < model_->Controls().size(); ++i) AddControl(i, sliders);
    column->addStretch(1);

    adjustment_dialog::AddFoot(
        this, column, [this] { model_->Apply(); }, [this] { model_->Cancel(); }, [this] { model_->ResetValues(); });

    // Subscribed once all refreshers exist. The Refresh that follows is needed because AddControl
    // creates the widgets without their ranges, values or enabled state.
    changed_ = ScopedSubscription(model_->ValuesChanged, [this] { Refresh(); });
    Refresh();
}

// Ends the subscription before the refreshers and child widgets go. The model is shared and may
// outlive the view, and a later event must not reach it.
AdjustmentLayerDialogView::~AdjustmentLayerDialogView() { changed_.Reset(); }

void AdjustmentLayerDialogView::AddControl(size_t index, size_t& sliders) {
    // The cast is unchecked and relies on Column having installed a QVBoxLayout on this view.
    auto* column = static_cast<QVBoxLayout*>(layout());
    const AdjustmentControl& control = model_->Controls()[index];
    // Lambdas that capture m by reference refer to the model itself, not to this local name, so
    // they stay valid after the method returns for as long as model_ holds the model.
    AdjustmentLayerDialogModel& m = *model_;
    const QString key = QString::fromStdString(control.Key);
    switch (control.Kind) {
        case AdjustmentControlKind::Slider: {
            auto* row = new QGridLayout;
            row->setContentsMargins(0, 6, 0, 2);
            QLabel* value =
                dialog::Named(dialog::PlainLabel(this), ("AdjustmentValue" + std::to_string(sliders)).c_str());
            QFont strong = value->font();
            strong.setWeight(QFont::Medium);
            value->setFont(strong);
            value->setStyleSheet(QStringLiteral("color: #6495ED;"));
            row->addWidget(Caption(this, control.Label), 0, 0);
            row->addWidget(value, 0, 1, Qt::AlignRight);
            row->setColumnStretch(0, 1);
            column->addLayout(row);
            auto* slider = new QSlider(Qt::Horizontal, this);
            // The counter moves on only here, after the value label has used it, so label and
            // slider carry the same number.
            slider->setObjectName(QStringLiteral("AdjustmentSlider%1").arg(sliders++));
            slider->setContentsMargins(0, 0, 0, 4);
            column->addWidget(slider);
            connect(slider, &QSlider::valueChanged, this, [this, index](int v) { model_->SetValue(index, v); });
            refreshers_.push_back([&m, index, slider, value] {
                // setRange may clamp the old value and setValue reports the new one; unblocked,
                // both would be written back to the model.
                const QSignalBlocker quiet(slider);
                const auto [minimum, maximum] = m.Range(index);
                // The range must come before the value, because QSlider clamps to its current
                // range. A new slider spans 0 to 99, so a value of 150 set first would be cut to
                // 99.
                slider->setRange(static_cast<int>(minimum), static_cast<int>(maximum));
                slider->setValue(static_cast<int>(m.Value(index)));
                slider->setEnabled(m.IsEnabled(index));
                value->setText(Binding::ToQt(m.ValueText(index)));
            });
            break;
        }
        case AdjustmentControlKind::Switch: {
            auto* box = new QCheckBox(this);
            box->setObjectName(QStringLiteral("AdjustmentSwitch:") + key);
            Binding::FollowLanguage(box, [box, label = control.Label] { box->setText(Translated(label)); });
            column->addSpacing(6);
            column->addWidget(box);
            // The model keeps a switch as a number: on is sent as 1 and off as 0, and the
            // refresher reads anything other than 0 as on.
            connect(box, &QCheckBox::toggled, this, [this, index](bool on) { model_->SetValue(index, on ? 1 : 0); });
            refreshers_.push_back([&m, index, box] {
                const QSignalBlocker quiet(box);
                box->setChecked(m.Value(index) != 0);
                box->setEnabled(m.IsEnabled(index));
            });
            break;
        }
        case AdjustmentControlKind::Choice: {
            auto* combo = new QComboBox(this);
            combo->setObjectName(QStringLiteral("AdjustmentChoice:") + key);
            const std::vector<std::string> options = control.Options;
            // The entries are created empty and get their texts in the callback below. A language
            // switch therefore only rewrites texts and leaves the selection alone.
            for (size_t o = 0; o < options.size(); ++o) combo->addItem(QString());
            Binding::FollowLanguage(combo, [combo, options] {
                for (size_t o = 0; o < options.size(); ++o)
                    combo->setItemText(static_cast<int>(o), Translated(options[o]));
            });
            auto* row = new QHBoxLayout;
            row->setContentsMargins(0, 6, 0, 6);
            row->addWidget(Caption(this, control.Label), 1);
            row->addWidget(combo, 1);
            column->addLayout(row);
            // Connected after the entries are added, since adding the first entry to an empty
            // combo box selects it and would otherwise send 0 to the model.
            connect(combo, &QComboBox::currentIndexChanged, this, [this, index](int v) {
                // An index of -1 means that nothing is selected and is not passed on.
                if (v >= 0) model_->SetValue(index, v);
            });
            refreshers_.push_back([&m, index, combo] {
                const QSignalBlocker quiet(combo);
                combo->setCurrentIndex(static_cast<int>(m.Value(index)));
                combo->setEnabled(m.IsEnabled(index));
            });
            break;
        }
        case AdjustmentControlKind::Color: {
            // The swatch reads and writes the colour through these two functions, so its refresher
            // only asks it to refresh and passes no value.
            auto* swatch = new ColorSwatchButton([&m, index] { return m.Color(index); },
                                                 [&m, index](uint32_t argb) { m.SetColor(index, argb); }, this);
            swatch->setObjectName(QStringLiteral("AdjustmentColor:") + key);
            auto* row = new QHBoxLayout;
            row->setContentsMargins(0, 6, 0, 6);
            row->addWidget(Caption(this, control.Label), 1);
            row->addWidget(swatch, 1);
            column->addLayout(row);
            refreshers_.push_back([&m, index, swatch] {
                swatch->refresh();
                swatch->setEnabled(m.IsEnabled(index));
            });
            break;
        }
        case AdjustmentControlKind::Gradient: {
            auto* strip = new GradientStrip(m, this);
            strip->setObjectName(QStringLiteral("AdjustmentGradient"));
            column->addSpacing(4);
            column->addWidget(strip);
            column->addSpacing(4);
            // The strip keeps no colours of its own; a repaint fetches them from the model again.
            refreshers_.push_back([strip] { strip->update(); });
            break;
        }
    }
}

void AdjustmentLayerDialogView::Refresh() {
    // The refreshers hold raw pointers to this view's child widgets, so a control must not be
    // deleted while its refresher is still in the list.
    for (const std::function<void()>& refresh : refreshers_) refresh();
}

bool AdjustmentLayerDialogView::CancelOnEscape() {
    // The same call as the Cancel button makes. The view does not request its own closing here;
    // that is left to the model's side.
    model_->Cancel();
    return true;
}

}  // namespace zamo
