/*
 * Builds dialog widgets tied to a property of a view model. Each builder registers a refresh with
 * Binding::Follow that reads through `get`; the check box and the value row also send user edits
 * to `set` through Qt signals. The banner only displays, and is refreshed on a language change as
 * well.
 */
#include "app/mvvm/BoundControls.h"

#include <algorithm>
#include <cmath>

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QSlider>

#include "app/mvvm/ViewModelBinding.h"
#include "app/widgets/ClampingNumberBox.h"
#include "app/widgets/PanelControls.h"
#include "shell/i18n/I18nService.h"
#include "shell/mvvm/ObservableObject.h"

namespace zamo::dialog {

QCheckBox* BoundCheck(QWidget* parent, ObservableObject& model, const char* property, const char* objectName,
                      const char* key, std::function<bool()> get, std::function<void(bool)> set) {
    auto* box = new QCheckBox(parent);
    box->setObjectName(QString::fromLatin1(objectName));
    panel::FollowKey(box, key);
    Binding::Follow(box, model, property, [box, get] {
        // setChecked emits toggled when the state changes. Without the blocker a refresh from the
        // model would come back through `set` as if the user had clicked.
        const QSignalBlocker quiet(box);
        box->setChecked(get());
    });
    QObject::connect(box, &QCheckBox::toggled, box, [set](bool on) { set(on); });
    return box;
}

// With Decimals 2 and a slider range of 0 to 1 the slider runs from 0 to 100, and position 37
// writes 0.37. With Decimals 0 the scale is 1 and positions are the values themselves.
void AddValueRow(QGridLayout* grid, int row, ObservableObject& model, const char* property, const ValueRowSpec& spec,
                 std::function<double()> get, std::function<void(double)> set) {
    // A fractional value moves the slider in hundredths.
    const double scale = spec.Decimals > 0 ? 100.0 : 1.0;
    // The three widgets start without a parent; the layout gives them to the widget it is
    // installed on.
    auto* label = new QLabel;
    label->setObjectName(QString::fromLatin1(spec.Name) + QStringLiteral("Label"));
    panel::FollowKey(label, spec.LabelKey);
    auto* slider = new QSlider(Qt::Horizontal);
    slider->setObjectName(QString::fromLatin1(spec.Name) + QStringLiteral("Slider"));
    slider->setRange(static_cast<int>(std::lround(spec.SliderMin * scale)),
                     static_cast<int>(std::lround(spec.SliderMax * scale)));
    auto* box = new ClampingNumberBox<QDoubleSpinBox>;
    box->setObjectName(QString::fromLatin1(spec.Name));
    box->setRange(spec.BoxMin, spec.BoxMax);
    box->setSingleStep(spec.Step);
    box->setDecimals(spec.Decimals);
    box->setFixedWidth(72);
    grid->addWidget(label, row, 0, Qt::AlignVCenter);
    grid->addWidget(slider, row, 1);
    grid->addWidget(box, row, 2);
    Binding::Follow(box, model, property, [box, slider, get, scale] {
        const double value = get();
        {
            const QSignalBlocker quiet(box);
            box->setValue(value);
        }
        // The slider may be unable to hold the value: 300 on a 0 to 100 slider pins at 100, and
        // 0.125 rounds to position 13. Blocking its signal keeps the model from being overwritten
        // with 100 or 0.13.
        const QSignalBlocker quiet(slider);
        slider->setValue(static_cast<int>(std::lround(value * scale)));
    });
    // `scale` is a double, so the division keeps the fraction. The box is the context of both
    // connections, which end when it is destroyed.
    QObject::connect(slider, &QSlider::valueChanged, box, [set, scale](int position) { set(position / scale); });
    QObject::connect(box, &QDoubleSpinBox::valueChanged, box, [set](double value) { set(value); });
}

QLabel* BlockedBanner(QWidget* parent, ObservableObject& model, const char* property,
                      std::function<std::optional<std::string>()> get) {
    auto* banner = new QLabel(parent);
    banner->setObjectName(QStringLiteral("BlockedBanner"));
    // Plain text shows any markup in a message literally.
    banner->setTextFormat(Qt::PlainText);
    banner->setWordWrap(true);
    banner->setStyleSheet(
        QStringLiteral("QLabel { background: rgba(220, 70, 70, 0.16); border: 1px solid "
                       "rgba(220, 70, 70, 0.55); border-radius: 4px; padding: 6px; }"));
    // The translation is looked up on each run, which is why the same function serves both the
    // property and the language. An empty message hides the banner just as an absent one does.
    const auto show = [banner, get] {
        const std::optional<std::string> message = get();
        banner->setVisible(message && !message->empty());
        banner->setText(message ? Binding::ToQt(I18nService::Instance().Translate(*message)) : QString());
    };
    Binding::Follow(banner, model, property, show);
    Binding::FollowLanguage(banner, show);
    return banner;
}

}  // namespace zamo::dialog
