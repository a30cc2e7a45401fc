/*
 * Builds the labels, sliders, combo boxes and stacked containers the panels are made of, and keeps
 * keyed texts in the language shown. FollowKey and AddEnglishSlider hand Binding::FollowLanguage a
 * lambda that looks the text up afresh at each run. AddSlider, LabelledRow and GroupBox append to
 * the container's existing layout, so that layout must be set before they are called; AddStack
 * also accepts a container without one, and AddScrollingColumn creates the panel's layout itself.
 * KeyedLabel and MakeCombo only create the widget, and the caller places it.
 */
#include "app/widgets/PanelControls.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "app/mvvm/ViewModelBinding.h"

#include "app/widgets/ThemeLookup.h"
#include "app/widgets/ValueSlider.h"
#include "shell/i18n/I18nService.h"

namespace zamo::panel {

QString Tr(const char* key) { return QString::fromStdString(I18nService::Instance().GetString(key)); }

QString TrText(std::string_view english) { return QString::fromStdString(I18nService::Instance().Translate(english)); }

// The role is tested before the widget's class, so tooltips and accessible names work on every
// widget. Placeholder differs from Text only on a line edit; on a label or button both fill the
// visible text. The lambda owns its copy of the key, so the caller's string may go away.
void FollowKey(QWidget* widget, std::string key, KeyedText role) {
    Binding::FollowLanguage(widget, [widget, key = std::move(key), role] {
        const QString text = Tr(key.c_str());
        if (role == KeyedText::ToolTip) {
            widget->setToolTip(text);
        } else if (role == KeyedText::AccessibleName) {
            widget->setAccessibleName(text);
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

QLabel* KeyedLabel(QWidget* parent, const char* key, double size, bool semiBold) {
    auto* label = new QLabel(parent);
    label->setWordWrap(true);
    FollowKey(label, key);
    SetPixelSize(label, size, semiBold);
    return label;
}

void SetPixelSize(QWidget* widget, double size, bool semiBold) {
    QFont font = widget->font();
    // Adding 0.5 before the cut rounds to the nearest pixel: 10.4 gives 10 and 10.5 gives 11.
    // Without semiBold the weight the widget already has stays.
    font.setPixelSize(static_cast<int>(size + 0.5));
    if (semiBold) font.setWeight(QFont::DemiBold);
    widget->setFont(font);
}

// The token is looked up once, at the call, so the label takes a new theme's colour only when this
// runs again.
void SetTextColor(QLabel* label, std::string_view token, const char* fallback) {
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, ThemeLookup::Instance().color(token, QColor(QLatin1String(fallback))));
    label->setPalette(palette);
}

ValueSlider* AddSlider(QWidget* parent, const QString& label, double minimum, double maximum, const QString& unit) {
    auto* slider = new ValueSlider(parent);
    // The object name is set only here, so it stays the same when AddEnglishSlider later replaces
    // the caption.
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

ValueSlider* AddEnglishSlider(QWidget* parent, const QString& english, double minimum, double maximum,
                              const QString& unit) {
    ValueSlider* slider = AddSlider(parent, english, minimum, maximum, unit);
    Binding::FollowLanguage(slider, [slider, text = english.toStdString()] {
        slider->setLabel(Binding::ToQt(I18nService::Instance().Translate(text)));
    });
    return slider;
}

QWidget* LabelledRow(QWidget* section, QLabel* label, QWidget* editor) {
    auto* row = new QWidget(section);
    auto* grid = new QGridLayout(row);
    grid->setContentsMargins(0, 2, 0, 0);
    grid->setHorizontalSpacing(6);
    label->setParent(row);
    editor->setParent(row);
    grid->addWidget(label, 0, 0, Qt::AlignVCenter);
    grid->addWidget(editor, 0, 1);
    // Only the editor column stretches, so the label keeps its natural width and the editor takes
    // the rest of the row.
    grid->setColumnStretch(1, 1);
    section->layout()->addWidget(row);
    return row;
}

QComboBox* MakeCombo(QWidget* parent, const char* name, int height) {
    auto* combo = new QComboBox(parent);
    combo->setObjectName(QString::fromLatin1(name));
    combo->setFixedHeight(height);
    SetPixelSize(combo, 10);
    return combo;
}

void SetComboItems(QComboBox* combo, const QStringList& items) {
    static constexpr const char* Filled = "zamoComboItems";
    const QVariant filled = combo->property(Filled);
    // An invalid property means the box was never filled here; it would convert to an empty list,
    // so isValid() tells it apart from a box filled with no items. The row count catches rows that
    // other code added or removed since.
    if (filled.isValid() && filled.toStringList() == items && combo->count() == items.size()) return;
    // Clearing and refilling move the current row, and those signals could reach a handler that
    // writes to the view model. The earlier choice is lost in the refill, so a caller that needs a
    // certain row selects it afterwards.
    const QSignalBlocker block(combo);
    combo->clear();
    combo->addItems(items);
    combo->setProperty(Filled, items);
}

QFrame* GroupBox(QWidget* section, const char* name) {
    auto* box = new QFrame(section);
    box->setObjectName(QString::fromLatin1(name));
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->setSpacing(4);
    section->layout()->addWidget(box);
    return box;
}

QWidget* AddStack(QWidget* parent, const char* name, int spacing) {
    auto* stack = new QWidget(parent);
    stack->setObjectName(QString::fromLatin1(name));
    auto* layout = new QVBoxLayout(stack);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    // Without a parent the stack has no owner either, and the caller has to place or delete it.
    if (parent && parent->layout()) parent->layout()->addWidget(stack);
    return stack;
}

ScrollingColumn AddScrollingColumn(QWidget* panel) {
    // The panel must not have a layout yet, since Qt refuses a second one on the same widget.
    auto* outer = new QVBoxLayout(panel);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(panel);
    // Lets the area resize the content to its viewport, so the column follows the panel's width.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // A click on the column's background or on a button that takes no focus
    // leaves the keys where they were, with the canvas as often as not.
    scroll->setFocusPolicy(Qt::NoFocus);
    outer->addWidget(scroll);
    auto* content = new QWidget(scroll);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(6, 6, 6, 6);
    column->setSpacing(6);
    return {scroll, content, column};
}

}  // namespace zamo::panel
