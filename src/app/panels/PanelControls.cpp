/*
 * Builds and dresses small panel controls: texts looked up by key, font sizes, label colours and
 * whole-number sliders. FollowKey fetches its text through Tr inside a callback tied to the
 * language, while the other helpers apply their values once, when called.
 */
#include "app/panels/PanelControls.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>

#include "app/ViewModelBinding.h"

#include "app/widgets/ThemeLookup.h"
#include "app/widgets/ValueSlider.h"
#include "shell/i18n/I18nService.h"

namespace zamo::panel {

QString Tr(const char* key) { return QString::fromStdString(I18nService::Instance().GetString(key)); }

// The callback owns its copy of the key, so the caller's string may go away.
void FollowKey(QWidget* widget, std::string key, KeyedText role) {
    Binding::FollowLanguage(widget, [widget, key = std::move(key), role] {
        const QString text = Tr(key.c_str());
        // Tested before the widget's type, so a tooltip works on any widget; labels and buttons
        // treat every other role as their text.
        if (role == KeyedText::ToolTip) {
            widget->setToolTip(text);
        } else if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
            if (role == KeyedText::Placeholder)
                edit->setPlaceholderText(text);
            else
                edit->setText(text);
        } else if (auto* label = qobject_cast<QLabel*>(widget)) {
            label->setText(text);
        } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
            // A button reads "&" as the mark of its shortcut letter; the
            // tables' "&" is the word.
            button->setText(QString(text).replace(QLatin1Char('&'), QStringLiteral("&&")));
        }
    });
}

void SetPixelSize(QWidget* widget, double size, bool semiBold) {
    QFont font = widget->font();
    // Qt takes whole pixels, so adding 0.5 before the cast rounds positive sizes: 11.5 gives 12,
    // 11.4 gives 11.
    font.setPixelSize(static_cast<int>(size + 0.5));
    if (semiBold) font.setWeight(QFont::DemiBold);
    widget->setFont(font);
}

void SetTextColor(QLabel* label, std::string_view token, const char* fallback) {
    QPalette palette = label->palette();
    // Only the text role changes; the label's other palette colours stay.
    palette.setColor(QPalette::WindowText, ThemeLookup::Instance().color(token, QColor(QLatin1String(fallback))));
    label->setPalette(palette);
}

// The parent must already have a layout, which receives the slider at its end.
ValueSlider* AddSlider(QWidget* parent, const QString& label, double minimum, double maximum, const QString& unit) {
    auto* slider = new ValueSlider(parent);
    slider->setObjectName(label);
    slider->setLabel(label);
    slider->setRange(minimum, maximum);
    slider->setStep(1);
    slider->setLogarithmic(false);
    slider->setUnit(unit);
    slider->setFormat(QStringLiteral("0"));
    parent->layout()->addWidget(slider);
    return slider;
}

}  // namespace zamo::panel
