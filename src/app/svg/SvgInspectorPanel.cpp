/*
 * Builds the inspector's form from widgets tied to view-model properties by name. Data goes both
 * ways: a change of a followed property refreshes its widget, and a user's edit is written back
 * through Binding::Guarded. The row builder remembers the current section and form, so its calls
 * must come in order: a section, then its rows, and a visibility rule straight after the row it
 * belongs to. The gradient stops work differently, as their rows are rebuilt as a whole from the
 * gradient view model. The inspector and the separate filter panel share one routine for the
 * filter rows.
 */
#include "app/svg/SvgInspectorPanel.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>
#include <QValidator>

#include "app/color/ColorSwatchButton.h"
#include "app/main/ChromeWidgets.h"
#include "app/mvvm/ViewModelBinding.h"
#include "app/widgets/PanelControls.h"
#include "app/widgets/ValueSlider.h"
#include "shell/i18n/I18nService.h"
#include "shell/mvvm/IBindingSource.h"
#include "shell/svg/SvgGradientInspectorViewModel.h"
#include "shell/svg/SvgInspectorViewModel.h"
#include "shell/svg/SvgObjectTreeViewModel.h"

namespace zamo {

namespace {

// A number box that shows its value as "0.##" with the current language's
// decimal mark, and reads back what it shows or the same with a point.
class CultureSpinBox final : public QDoubleSpinBox {
public:
    using QDoubleSpinBox::QDoubleSpinBox;

    // Formatting and parsing both go through the culture helpers, so the text shown can be read
    // back under the same decimal mark.
    QString textFromValue(double value) const override {
        return QString::fromStdString(FormatSvgCultureNumber(value, decimals()));
    }
    double valueFromText(const QString& text) const override {
        // Text that does not parse keeps the current value instead of turning into 0.
        return ParseSvgCultureNumber(Bare(text)).value_or(value());
    }
    // Runs while the user types. Intermediate lets the typing go on without accepting the text as
    // a value, while Invalid refuses the change.
    QValidator::State validate(QString& text, int&) const override {
        std::string bare = Bare(text);
        // An empty box or a lone sign is how a number starts, so it must not be refused.
        if (bare.empty() || bare == "-" || bare == "+") return QValidator::Intermediate;
        // A decimal mark just typed waits for its digits.
        const bool pending = bare.back() == '.' || bare.back() == ',';
        // The digits before the mark are judged without it: "12," is tested as "12" and stays
        // Intermediate until a decimal follows.
        if (pending) bare.pop_back();
        const std::optional<double> parsed = ParseSvgCultureNumber(bare);
        if (!parsed) return QValidator::Invalid;
        if (pending) return QValidator::Intermediate;
        // A number out of range is not refused, because more digits may bring it in: with a range
        // of 3 to 64, "1" has to be allowed on the way to "12".
        return *parsed >= minimum() && *parsed <= maximum() ? QValidator::Acceptable : QValidator::Intermediate;
    }
    // After a change of language: the shown text in the new decimal mark.
    void refreshText() { lineEdit()->setText(prefix() + textFromValue(value()) + suffix()); }

private:
    // Takes off the box's prefix and suffix before parsing, so that "50 %" with the suffix " %"
    // becomes "50".
    std::string Bare(const QString& text) const {
        QString bare = text;
        if (!prefix().isEmpty() && bare.startsWith(prefix())) bare.remove(0, prefix().size());
        if (!suffix().isEmpty() && bare.endsWith(suffix())) bare.chop(suffix().size());
        return bare.trimmed().toStdString();
    }
};

// The builders of the panel's rows: each binds one widget to one name.
class Rows {
public:
    // Keeps references and plain pointers only. The widgets belong to their Qt parents, so they
    // outlive this builder, which is a local object of the function that builds the panel.
    Rows(IBindingSource& viewModel, QWidget* content, QVBoxLayout* column)
        : vm_(viewModel), content_(content), column_(column) {}

    // A section: its header and a form the rows go into, shown while `flag`
    // holds (always without one).
    QFormLayout* Section(const char* headerKey, const std::string& flag = {}) {
        // Header and form share one box, so hiding the box hides the whole section at once.
        auto* box = new QWidget(content_);
        auto* layout = new QVBoxLayout(box);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(3);
        QLabel* header = Chrome::KeyLabel(box, headerKey);
        QFont font = header->font();
        font.setWeight(QFont::DemiBold);
        header->setFont(font);
        layout->addWidget(header);
        // From here on new rows go into this form; an earlier section can no longer be added to
        // through this class.
        form_ = new QFormLayout;
        form_->setContentsMargins(0, 0, 0, 0);
        form_->setSpacing(3);
        layout->addLayout(form_);
        if (!flag.empty()) Chrome::BindVisible(box, vm_, flag);
        column_->addWidget(box);
        section_ = box;
        return form_;
    }

    QLabel* Label(const char* key) {
        // A plain letter is not a key; it reads the same in every language.
        if (!std::string_view(key).starts_with("Ui.")) return new QLabel(QString::fromUtf8(key), section_);
        return Chrome::KeyLabel(section_, key);
    }

    // The range and the number of decimals limit the box, not the property: a stored value outside
    // them is shown clamped or rounded.
    QDoubleSpinBox* Number(const char* labelKey, const std::string& property, double minimum, double maximum,
                           int decimals = 2) {
        auto* box = new CultureSpinBox(section_);
        // The property's name is also the object name, so the test driver can address the widget
        // and read its value by the same word.
        box->setObjectName(QString::fromStdString(property));
        box->setRange(minimum, maximum);
        box->setDecimals(decimals);
        // Without keyboard tracking, typing reports a value on Enter or loss of focus rather than
        // at each digit, so half-typed numbers are not written.
        box->setKeyboardTracking(false);
        // The value stays the same when the language changes; only its text is written again.
        Binding::FollowLanguage(box, [box] { box->refreshText(); });
        // The lambdas capture this local reference, which binds them to the view model itself.
        // Capturing the member would capture the builder, and that is gone when they run.
        IBindingSource& vm = vm_;
        Binding::Follow(box, vm, property, [box, property, &vm] {
            // Blocking matters for more than a needless echo: a stored 1.2345 is rounded to 1.23
            // by a box with two decimals, and its signal would write the rounded number back.
            const QSignalBlocker block(box);
            // A property that gives no number is shown as 0, or as the nearest bound where the
            // range leaves 0 out, such as 3 for a range of 3 to 64.
            box->setValue(Binding::ReadNumber(vm, property).value_or(0));
        });
        // With the box as context object, the connection ends when the box is destroyed.
        QObject::connect(box, &QDoubleSpinBox::valueChanged, box, [property, &vm](double value) {
            Binding::Guarded(vm, [&] { Binding::WriteNumber(vm, property, value); });
        });
        form_->addRow(Label(labelKey), box);
        return box;
    }

    // The text is written when editing finishes, not at each keystroke, so a half-typed id or
    // pattern does not reach the view model.
    QLineEdit* Text(const char* labelKey, const std::string& property, const char* placeholderKey = nullptr) {
        auto* edit = new QLineEdit(section_);
        edit->setObjectName(QString::fromStdString(property));
        if (placeholderKey)
            Binding::FollowLanguage(
                edit, [edit, placeholderKey] { edit->setPlaceholderText(Binding::Localised(placeholderKey)); });
        IBindingSource& vm = vm_;
        Binding::Follow(edit, vm, property, [edit, property, &vm] {
            const QSignalBlocker block(edit);
            edit->setText(Binding::ToQt(Binding::ReadText(vm, property)));
        });
        QObject::connect(edit, &QLineEdit::editingFinished, edit, [edit, property, &vm] {
            const std::string value = edit->text().toStdString();
            // Editing also finishes when the user merely leaves the field, so an unchanged text is
            // not written again.
            if (Binding::ReadText(vm, property) == value) return;
            Binding::Guarded(vm, [&] { StoreText(vm, property, value); });
        });
        form_->addRow(Label(labelKey), edit);
        return edit;
    }

    // The app's value slider for a number property: the label drawn inside
    // it (a language key, or none), the value in "0.##" and a unit.
    ValueSlider* Slider(const char* labelKey, const char* insideKey, const std::string& property, double minimum,
                        double maximum, const QString& unit, double step = 1) {
        auto* slider = new ValueSlider(section_);
        slider->setObjectName(QString::fromStdString(property));
        slider->setRange(minimum, maximum);
        slider->setStep(step);
        slider->setLogarithmic(false);
        slider->setFormat(QStringLiteral("0.##"));
        slider->setUnit(unit);
        if (insideKey)
            Binding::FollowLanguage(slider, [slider, insideKey] { slider->setLabel(Binding::Localised(insideKey)); });
        IBindingSource& vm = vm_;
        Binding::Follow(slider, vm, property, [slider, property, &vm] {
            // Setting the value from the view model must not come back as if the user had moved
            // the slider.
            const QSignalBlocker block(slider);
            slider->setValue(Binding::ReadNumber(vm, property).value_or(0));
        });
        QObject::connect(slider, &ValueSlider::valueChanged, slider, [property, &vm](double value) {
            Binding::Guarded(vm, [&] { Binding::WriteNumber(vm, property, value); });
        });
        // A row without a label lets the slider take both columns; its name is then the one drawn
        // inside it.
        if (labelKey)
            form_->addRow(Label(labelKey), slider);
        else
            form_->addRow(slider);
        return slider;
    }

    // A list whose chosen entry is an index property. A fixed list of the
    // inspector's own words reads in the interface's language; a list of the
    // document's texts (`worded` false) as it is.
    QComboBox* Choice(const char* labelKey, const std::string& property, const std::string& options,
                      bool worded = true) {
        QComboBox* combo = MakeCombo(property);
        IBindingSource& vm = vm_;
        // One routine serves changes of the options, the index and the language, because an index
        // means something only together with its list. The list is brought up to date first and
        // the entry chosen after that.
        auto fill = [combo, property, options, worded, &vm] {
            const QSignalBlocker block(combo);
            // This is a copy, so translating the entries leaves the view model's own list
            // untouched.
            std::vector<std::string> items = Options(vm, options);
            if (worded)
                for (std::string& item : items) item = I18nService::Instance().Translate(item);
            Refill(combo, items);
            // An index that cannot be read becomes -1, which leaves the box with nothing selected.
            combo->setCurrentIndex(static_cast<int>(Binding::ReadNumber(vm, property).value_or(-1)));
        };
        Binding::Follow(combo, vm, options, fill);
        Binding::Follow(combo, vm, property, fill);
        if (worded) Binding::FollowLanguage(combo, fill);
        // This signal comes from a user's choice and not from setCurrentIndex, so refreshing the
        // box writes nothing back.
        QObject::connect(combo, &QComboBox::activated, combo, [property, &vm](int index) {
            Binding::Guarded(vm, [&] { Binding::WriteNumber(vm, property, index); });
        });
        form_->addRow(Label(labelKey), combo);
        return combo;
    }

    // A list of fixed entries, each a language key, whose chosen entry is
    // an index property.
    QComboBox* KeyChoice(const char* labelKey, const std::string& property, std::vector<const char*> keys) {
        QComboBox* combo = MakeCombo(property);
        IBindingSource& vm = vm_;
        // The closure copies the vector but not the characters its pointers lead to, so the keys
        // must be string literals or live as long as the box.
        auto fill = [combo, property, keys, &vm] {
            const QSignalBlocker block(combo);
            QStringList texts;
            for (const char* key : keys) texts << Binding::Localised(key);
            QStringList current;
            for (int i = 0; i < combo->count(); ++i) current << combo->itemText(i);
            // The list is rebuilt when its texts differ, as after a language change; a mere change
            // of index leaves the entries alone.
            if (current != texts) {
                combo->clear();
                combo->addItems(texts);
            }
            combo->setCurrentIndex(static_cast<int>(Binding::ReadNumber(vm, property).value_or(-1)));
        };
        Binding::FollowLanguage(combo, fill);
        Binding::Follow(combo, vm, property, fill);
        QObject::connect(combo, &QComboBox::activated, combo, [property, &vm](int index) {
            Binding::Guarded(vm, [&] { Binding::WriteNumber(vm, property, index); });
        });
        form_->addRow(Label(labelKey), combo);
        return combo;
    }

    // A colour swatch for an RGBA property: its dialog writes every colour
    // picked at once.
    ColorSwatchButton* Colour(const char* labelKey, const std::string& property, const char* tipKey) {
        IBindingSource& vm = vm_;
        // Packs the four bytes as alpha, red, green, blue from the top down: red 255, green 128,
        // blue 0 and alpha 255 give 0xFFFF8000. A missing property reads as opaque black.
        auto read = [property, &vm]() -> uint32_t {
            const Rgba* c = vm.FindProperty<Rgba>(property);
            const Rgba color = c ? *c : Rgba{0, 0, 0, 255};
            return (uint32_t{color[3]} << 24) | (uint32_t{color[0]} << 16) | (uint32_t{color[1]} << 8) | color[2];
        };
        // The reverse of the packing above. Each cast keeps the lowest eight bits after the shift,
        // so 0xFFFF8000 shifted by 8 yields 0x80, the green of 128.
        auto write = [property, &vm](uint32_t argb) {
            Binding::Guarded(vm, [&] {
                vm.SetPropertyByName<Rgba>(property,
                                           Rgba{static_cast<uint8_t>(argb >> 16), static_cast<uint8_t>(argb >> 8),
                                                static_cast<uint8_t>(argb), static_cast<uint8_t>(argb >> 24)});
            });
        };
        // The swatch is given both functions, so they must not depend on the builder: they hold
        // the property name and a reference to the view model.
        auto* swatch = new ColorSwatchButton(read, write, section_);
        swatch->setObjectName(QString::fromStdString(property));
        if (tipKey) Chrome::BindTip(swatch, tipKey);
        Binding::Follow(swatch, vm, property, [swatch] { swatch->refresh(); });
        form_->addRow(Label(labelKey), swatch);
        return swatch;
    }

    // A list whose chosen entry is a text property.
    QComboBox* TextChoice(const char* labelKey, const std::string& property, const std::string& options) {
        QComboBox* combo = MakeCombo(property);
        IBindingSource& vm = vm_;
        auto fill = [combo, property, options, &vm] {
            const QSignalBlocker block(combo);
            Refill(combo, Options(vm, options));
            // findText returns -1 for a text that is not in the list, and the box then shows no
            // selection rather than a wrong entry.
            combo->setCurrentIndex(combo->findText(Binding::ToQt(Binding::ReadText(vm, property))));
        };
        Binding::Follow(combo, vm, options, fill);
        Binding::Follow(combo, vm, property, fill);
        QObject::connect(combo, &QComboBox::activated, combo, [combo, property, &vm](int) {
            // The shown text itself is stored, which is why the entries here are not translated.
            Binding::Guarded(vm, [&] { StoreText(vm, property, combo->currentText().toStdString()); });
        });
        form_->addRow(Label(labelKey), combo);
        return combo;
    }

    QCheckBox* Check(const char* textKey, const std::string& property) {
        auto* check = new QCheckBox(section_);
        check->setObjectName(QString::fromStdString(property));
        Binding::FollowLanguage(check, [check, textKey] { check->setText(Binding::Localised(textKey)); });
        IBindingSource& vm = vm_;
        Binding::Follow(check, vm, property, [check, property, &vm] {
            // Unlike a combo box's activated, toggled is also sent when the code sets the state,
            // so without the block each refresh would write back.
            const QSignalBlocker block(check);
            check->setChecked(Binding::ReadFlag(vm, property, false));
        });
        QObject::connect(check, &QCheckBox::toggled, check, [property, &vm](bool on) {
            Binding::Guarded(vm, [&] { Binding::WriteFlag(vm, property, on); });
        });
        form_->addRow(check);
        return check;
    }

    QPushButton* Button(const char* command, const char* textKey, const char* tipKey, const char* objectName,
                        std::string enabledWhen = {}) {
        auto* button = new QPushButton(section_);
        button->setObjectName(QString::fromLatin1(objectName));
        Binding::FollowLanguage(button, [button, textKey] { button->setText(Binding::Localised(textKey)); });
        if (tipKey) Chrome::BindTip(button, tipKey);
        // The button has no click handler of its own: the command and the optional name that
        // enables it are handed to the binding.
        Binding::BindCommand(button, vm_, command, {}, std::move(enabledWhen));
        form_->addRow(button);
        return button;
    }

    QLabel* Readout(const std::string& property) {
        auto* label = new QLabel(section_);
        label->setObjectName(QString::fromStdString(property));
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
        Chrome::BindText(label, vm_, property);
        form_->addRow(label);
        return label;
    }

    // A readout of an English message, shown in the current language.
    QLabel* Message(const std::string& property) {
        auto* label = new QLabel(section_);
        label->setObjectName(QString::fromStdString(property));
        // Plain text keeps Qt from reading a message with angle brackets as markup.
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
        IBindingSource& vm = vm_;
        // Each run starts from the stored English text, so a switch of language translates the
        // source again and not an earlier translation. An empty message hides the label, leaving
        // no blank line.
        auto show = [label, property, &vm] {
            const std::string text = Binding::ReadText(vm, property);
            label->setText(QString::fromStdString(text.empty() ? text : I18n::Text(text)));
            label->setVisible(!text.empty());
        };
        Binding::Follow(label, vm, property, show);
        Binding::FollowLanguage(label, show);
        form_->addRow(label);
        return label;
    }

    // Shows the last added row only while `flag` holds.
    void ShowRowWhile(const std::string& flag) {
        // Works on the newest row of the current form, so it must be called straight after that
        // row is added; on an empty form there would be no row to look up.
        const int row = form_->rowCount() - 1;
        QWidget* field =
            form_->itemAt(row, QFormLayout::FieldRole) ? form_->itemAt(row, QFormLayout::FieldRole)->widget() : nullptr;
        QWidget* label =
            form_->itemAt(row, QFormLayout::LabelRole) ? form_->itemAt(row, QFormLayout::LabelRole)->widget() : nullptr;
        // A row made of one widget, such as a check box or a button, spans both columns; its
        // widget is found under the spanning role and it has no label.
        if (!field) field = form_->itemAt(row, QFormLayout::SpanningRole)->widget();
        IBindingSource& vm = vm_;
        Binding::Follow(field, vm, flag, [field, label, flag, &vm] {
            // A flag that cannot be read counts as false and hides the row.
            const bool shown = Binding::ReadFlag(vm, flag, false);
            field->setVisible(shown);
            // The label is a separate widget, so hiding the field alone would leave its caption
            // behind.
            if (label) label->setVisible(shown);
        });
    }

    // These two let a caller add a row that none of the builders covers, as the inspector does for
    // the gradient stops.
    QWidget* CurrentSection() const { return section_; }
    QFormLayout* CurrentForm() const { return form_; }

private:
    QComboBox* MakeCombo(const std::string& property) {
        auto* combo = new QComboBox(section_);
        combo->setObjectName(QString::fromStdString(property));
        return combo;
    }
    static void Refill(QComboBox* combo, const std::vector<std::string>& items) {
        QStringList texts;
        for (const std::string& item : items) texts << Binding::ToQt(item);
        QStringList current;
        for (int i = 0; i < combo->count(); ++i) current << combo->itemText(i);
        // An equal list is left alone, which spares the box a rebuild on each index change. A
        // rebuild drops the selection, so callers must set the current entry afterwards, and they
        // block the box's signals around both steps.
        if (current == texts) return;
        combo->clear();
        combo->addItems(texts);
    }
    // A list property the inspector stores, or one it computes.
    static std::vector<std::string> Options(const IBindingSource& vm, const std::string& name) {
        // The list is held through a pointer that may be null, which counts as no entries. A name
        // without a stored list is asked for as a computed one.
        if (const auto* stored = vm.FindProperty<SharedStringList>(name))
            return *stored ? **stored : std::vector<std::string>{};
        return Binding::ReadList(vm, name);
    }
    static void StoreText(IBindingSource& vm, const std::string& name, const std::string& value) {
        // The typed setter is tried first; when it answers false, the value goes through the
        // bindings instead.
        if (!vm.SetPropertyByName<std::string>(name, value)) vm.Bindings().Write(name, BindingValue(value));
    }

    IBindingSource& vm_;
    QWidget* content_;
    QVBoxLayout* column_;
    // Both are null until Section has been called, and the row builders use them without a check,
    // so a section has to come first.
    QWidget* section_ = nullptr;
    QFormLayout* form_ = nullptr;
};

// One row per gradient stop: its colour, offset and opacity, and the move
// and remove buttons; rebuilt whenever the stops change.
void BuildStopRows(QWidget* host, QVBoxLayout* rows, IBindingSource& vm, SvgGradientInspectorViewModel& gradient) {
    // Taking an item out of a layout passes the item to the caller but leaves its widget with the
    // host, so the two are disposed of separately.
    while (QLayoutItem* item = rows->takeAt(0)) {
        // A row's own field may be the sender of this rebuild: it goes later.
        if (QWidget* widget = item->widget()) {
            // Hidden and detached at once, the old row neither shows beside the new ones nor turns
            // up in a search of the host by object name while it waits for deletion.
            widget->hide();
            widget->setParent(nullptr);
            widget->deleteLater();
        }
        delete item;
    }
    const std::vector<SvgGradientStopRow>& stops = gradient.SvgGradientStops();
    // The handlers below keep the index of their row. It stays right because a change of the stops
    // rebuilds all rows; without that, a button could act on a neighbour after a move or removal.
    for (size_t i = 0; i < stops.size(); ++i) {
        auto* row = new QWidget(host);
        // Rows are numbered from 0, while the fields inside carry the same names in each row, so a
        // search for one field should start at its row.
        row->setObjectName(QStringLiteral("SvgGradientStop%1").arg(i));
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(3);
        // A copy for the click handler: the list it comes from belongs to the view model and may
        // have changed by then.
        const Rgba color = stops[i].Color;
        auto* swatch = new QToolButton(row);
        swatch->setObjectName(QStringLiteral("SvgGradientStopColor"));
        // The button shows the colour without its alpha, which the opacity field of the row gives
        // as a percentage.
        swatch->setStyleSheet(QStringLiteral("background: rgb(%1,%2,%3);").arg(color[0]).arg(color[1]).arg(color[2]));
        Chrome::BindTip(swatch, "Ui.StopColourAlphaIncluded");
        QObject::connect(swatch, &QToolButton::clicked, row, [row, i, color, &vm, &gradient] {
            const QColor picked = QColorDialog::getColor(QColor(color[0], color[1], color[2], color[3]), row, {},
                                                         QColorDialog::ShowAlphaChannel);
            // A cancelled dialog returns an invalid colour, and the stop then stays as it was.
            if (!picked.isValid()) return;
            Binding::Guarded(vm, [&] {
                gradient.SetSvgGradientStopColor(
                    i, Rgba{static_cast<uint8_t>(picked.red()), static_cast<uint8_t>(picked.green()),
                            static_cast<uint8_t>(picked.blue()), static_cast<uint8_t>(picked.alpha())});
            });
        });
        line->addWidget(swatch);
        // Offset and opacity differ just in name, tip and setter, so the setter is passed as a
        // member pointer and called with the row's index.
        auto spin = [&](const char* name, const char* tip, double value,
                        void (SvgGradientInspectorViewModel::*set)(size_t, double)) {
            auto* box = new QDoubleSpinBox(row);
            box->setObjectName(QString::fromLatin1(name));
            box->setRange(0, 100);
            box->setSuffix(QStringLiteral(" %"));
            box->setKeyboardTracking(false);
            // Set before the signal is connected, so building a row does not write its own value
            // back and start another rebuild.
            box->setValue(value);
            Chrome::BindTip(box, tip);
            QObject::connect(box, &QDoubleSpinBox::valueChanged, row, [i, set, &vm, &gradient](double v) {
                Binding::Guarded(vm, [&] { (gradient.*set)(i, v); });
            });
            line->addWidget(box, 1);
        };
        spin("SvgGradientStopOffset", "Ui.WhereAlongTheRampThisStopSits", stops[i].OffsetPercent,
             &SvgGradientInspectorViewModel::SetSvgGradientStopOffset);
        spin("SvgGradientStopOpacity", "Ui.TransparencyOfThisStop", stops[i].OpacityPercent,
             &SvgGradientInspectorViewModel::SetSvgGradientStopOpacity);
        auto button = [&](const char* name, const QString& text, const char* tip, bool enabled, auto run) {
            auto* b = new QToolButton(row);
            b->setObjectName(QString::fromLatin1(name));
            b->setText(text);
            b->setEnabled(enabled);
            Chrome::BindTip(b, tip);
            // The action is copied into the connection, since the one passed in is a temporary.
            QObject::connect(b, &QToolButton::clicked, row, [run, &vm] { Binding::Guarded(vm, run); });
            line->addWidget(b);
        };
        // The arrows are off where there is nowhere to go: with three stops, up is disabled at
        // index 0 and down at index 2.
        button("SvgGradientStopUp", QStringLiteral("\u2191"), "Ui.MoveThisStopTowardsTheStartOfTheRamp", i > 0,
               [i, &gradient] { gradient.MoveSvgGradientStop(i, -1); });
        button("SvgGradientStopDown", QStringLiteral("\u2193"), "Ui.MoveThisStopTowardsTheEndOfTheRamp",
               i + 1 < stops.size(), [i, &gradient] { gradient.MoveSvgGradientStop(i, 1); });
        button("SvgGradientStopRemove", QStringLiteral("\u2715"), "Ui.RemoveThisStop", true,
               [i, &gradient] { gradient.RemoveSvgGradientStop(i); });
        rows->addWidget(row);
    }
}

// The filter of the one selected object: its summary, the kind to assign,
// Remove, and the parameters of the assigned kind.
void AddFilterRows(Rows& rows) {
    // The flag hides the section as a whole; the flags on single rows below choose the parameters
    // that fit the assigned kind.
    rows.Section("Ui.SVGFilter", "IsSvgFilterSectionVisible");
    rows.Message("SvgFilterSummary");
    rows.Choice("Ui.Kind", "SvgFilterKindIndex", "SvgFilterKindOptions");
    rows.Button("AssignSvgFilterCommand", "Ui.Assign", "Ui.FilterKindTheAssignActionCreates",
                "SvgAssignSvgFilterAssign", "CanAssignSvgFilter");
    rows.Button("RemoveSvgFilterCommand", "Ui.RemoveFilter", nullptr, "SvgRemoveSvgFilterRemove",
                "HasAssignedSvgFilter");
    const QString units = QStringLiteral(" u");
    rows.Slider("Ui.Radius", nullptr, "SvgFilterBlurRadius", 0, 64, units);
    rows.ShowRowWhile("IsSvgFilterBlurParametersVisible");
    // The tuples must all have one type for the list to compile, so the bounds are written as
    // doubles and each unit is a QString. Opacity differs from the lengths: it runs from 0 to 1 in
    // steps of 0.01.
    for (const auto& [inside, property, low, high, unit, step] :
         {std::tuple{"Ui.OffsetX", "SvgFilterShadowDx", -200.0, 200.0, units, 1.0},
          std::tuple{"Ui.OffsetY", "SvgFilterShadowDy", -200.0, 200.0, units, 1.0},
          std::tuple{"Ui.Blur", "SvgFilterShadowBlur", 0.0, 64.0, units, 1.0},
          std::tuple{"Ui.Opacity", "SvgFilterShadowOpacity", 0.0, 1.0, QString(), 0.01}}) {
        rows.Slider(nullptr, inside, property, low, high, unit, step);
        rows.ShowRowWhile("IsSvgFilterShadowParametersVisible");
    }
    rows.Text("Ui.Colour", "SvgFilterShadowColor");
    rows.ShowRowWhile("IsSvgFilterShadowParametersVisible");
    rows.Choice("Ui.Preset", "SvgColorMatrixPresetIndex", "SvgColorMatrixPresetOptions");
    rows.ShowRowWhile("IsSvgFilterMatrixParametersVisible");
}

// The corner radii of one rectangle, the point count of one polygon and the
// inner ratio of one star.
void AddShapeRows(Rows& rows) {
    rows.Section("Ui.Shape", "SvgHasShapeGeometry");
    rows.Number("Ui.CornerRadiusX", "SvgObjectRadiusX", 0, 100000);
    rows.ShowRowWhile("IsSvgRectSelected");
    rows.Number("Ui.CornerRadiusY", "SvgObjectRadiusY", 0, 100000);
    rows.ShowRowWhile("IsSvgRectSelected");
    // No decimals, as a count of points is whole, and no fewer than three, the least that encloses
    // an area.
    rows.Number("Ui.Points", "SvgObjectPointCount", 3, 64, 0);
    rows.ShowRowWhile("IsSvgPolygonSelected");
    rows.Number("Ui.StarInnerRatio", "SvgObjectStarInnerRatio", 0.05, 1);
    rows.ShowRowWhile("IsSvgStarSelected");
}

// The fill and outline of the one selected object, or of a flat path: each
// field writes at once.
void AddObjectPaintRows(Rows& rows) {
    rows.Section("Ui.ObjectPaint");
    // The explanation is not tied to the flag below, so it can still be read when the paint fields
    // are hidden.
    rows.Message("SvgObjectPaintExplanation");
    const std::string editable = "CanEditSvgObjectPaint";
    rows.Check("Ui.Fill", "SvgObjectFill");
    rows.ShowRowWhile(editable);
    rows.Colour("Ui.Colour", "SvgObjectFillColor", "Ui.InteriorColourAsASolidColour");
    rows.ShowRowWhile(editable);
    // The suffix is added to the box that Number returns; the box strips it again before parsing,
    // so "50 %" is read as 50.
    rows.Number("Ui.Opacity", "SvgObjectFillOpacityPercent", 0, 100)->setSuffix(QStringLiteral(" %"));
    rows.ShowRowWhile(editable);
    rows.Check("Ui.Stroke", "SvgObjectStroke");
    rows.ShowRowWhile(editable);
    rows.Colour("Ui.Colour", "SvgObjectStrokeColor", "Ui.OutlineColourAsASolidColour");
    rows.ShowRowWhile(editable);
    rows.Number("Ui.Width_2", "SvgObjectStrokeWidth", 0, 200);
    rows.ShowRowWhile(editable);
    rows.Number("Ui.Opacity", "SvgObjectStrokeOpacityPercent", 0, 100)->setSuffix(QStringLiteral(" %"));
    rows.ShowRowWhile(editable);
    // The position in this list is the number stored in the property, so "Ui.Dotted" writes 2. A
    // new entry anywhere but at the end would shift the meaning of those after it; the cap and
    // join lists below work the same way.
    rows.KeyChoice("Ui.Dash", "SvgObjectDashPresetIndex",
                   {"Ui.Solid", "Ui.Dashed", "Ui.Dotted", "Ui.LongDash", "Ui.Custom"});
    rows.ShowRowWhile(editable);
    rows.Text("Ui.DashPattern", "SvgObjectDashArrayText", "Ui.DashPatternInUnitsEG64");
    rows.ShowRowWhile(editable);
    // An offset may be negative, unlike the width above, which starts at 0.
    rows.Number("Ui.DashOffset", "SvgObjectDashOffset", -100000, 100000);
    rows.ShowRowWhile(editable);
    rows.KeyChoice("Ui.Cap", "SvgObjectLineCapIndex", {"Ui.Butt", "Ui.Round", "Ui.Square"});
    rows.ShowRowWhile(editable);
    rows.KeyChoice("Ui.Join", "SvgObjectLineJoinIndex", {"Ui.Miter", "Ui.Round", "Ui.Bevel"});
    rows.ShowRowWhile(editable);
    rows.Number("Ui.MiterLimit", "SvgObjectMiterLimit", 1, 32);
    rows.ShowRowWhile(editable);
    rows.Check("Ui.EvenOddFillRule", "SvgObjectEvenOddFill");
    rows.ShowRowWhile(editable);
}

}  // namespace

SvgInspectorPanel::SvgInspectorPanel(IBindingSource& viewModel, SvgInspectorViewModel& inspector, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("SvgInspectorPanel"));
    const panel::ScrollingColumn frame = panel::AddScrollingColumn(this);
    QScrollArea* scroll = frame.Scroll;
    QWidget* content = frame.Content;
    QVBoxLayout* column = frame.Column;
    // Needed only while this constructor runs: the widgets it creates and their bindings carry on
    // without it.
    Rows rows(viewModel, content, column);

    rows.Section("Ui.Transform", "SvgHasObjectSelection");
    rows.Number("Ui.X", "SvgObjectX", -100000, 100000);
    rows.Number("Ui.Y", "SvgObjectY", -100000, 100000);
    // The lower bound of 0.01 keeps a size of zero or below from being entered.
    rows.Number("Ui.W", "SvgObjectWidth", 0.01, 100000);
    // "H" is a plain letter and not a language key, so the label is made without a lookup.
    rows.Number("H", "SvgObjectHeight", 0.01, 100000);
    rows.Button("RefreshSvgInspectorCommand", "Ui.Reload", "Ui.ReloadTheFieldsFromTheCurrentSelection",
                "SvgRefreshSvgInspectorReload");

    AddShapeRows(rows);
    AddObjectPaintRows(rows);

    rows.Section("Ui.Compositing", "CanEditSvgObjectCompositing");
    rows.Text("Ui.Clip", "SvgObjectClipPath", "Ui.ClipPathId");
    rows.Text("Ui.Mask", "SvgObjectMask", "Ui.MaskId");
    rows.TextChoice("Ui.Blend", "SvgObjectBlendMode", "SvgBlendModeOptions");

    rows.Section("Ui.Group");
    rows.Button("GroupSvgSelectionCommand", "Ui.Group", "Ui.GroupTheSelectedObjectsIntoOneNode",
                "SvgGroupSvgSelectionGroup");
    rows.Button("UngroupSvgSelectionCommand", "Ui.Ungroup", "Ui.DissolveTheSelectedGroupAGroupWithATransformOrOp",
                "SvgUngroupSvgSelectionUngroup");

    // Two sections share this title: this one always shows and its button depends on a flag, while
    // the next appears only while a text is selected.
    rows.Section("Ui.SVGText");
    rows.Button("ConvertSvgTextToPathCommand", "Ui.ConvertToPaths",
                "Ui.ConvertOnlyTheSelectedTextObjectToEditableOutlin", "SvgConvertSvgTextToPathConverttopaths",
                "CanConvertSvgTextToPath");
    rows.Section("Ui.SVGText", "IsSvgTextSelected");
    rows.TextChoice("Ui.Anchor", "SvgSelectedTextAnchor", "SvgTextAnchorOptions");
    // The runs are texts of the document, so they are shown as they are and not looked up for
    // translation.
    rows.Choice("Ui.Run", "SvgSelectedTextRunIndex", "SvgSelectedTextRunOptions", false);
    rows.Text("Ui.Font_2", "SvgSelectedTextRunFont");
    rows.Number("Ui.Size", "SvgSelectedTextRunSize", 0.1, 512);
    rows.TextChoice("Ui.Weight", "SvgSelectedTextRunWeight", "SvgTextWeightOptions");

    rows.Section("Ui.SVGPattern", "IsSvgPatternSectionVisible");
    rows.Choice("Ui.Slot", "SvgPatternAssignRoleIndex", "SvgPatternRoleOptions");
    rows.TextChoice("Ui.Pattern", "SvgSelectedPatternId", "SvgPatternOptions");
    rows.Button("AssignSvgSelectedPatternCommand", "Ui.Assign", "Ui.PatternsDeclaredByThisDocument",
                "SvgAssignSvgSelectedPatternAssign");
    rows.Button("MakeSvgPatternFromSelectionCommand", "Ui.MakePatternFromSelection", nullptr,
                "SvgMakeSvgPatternFromSelection");
    // The four tile fields differ in label and property alone. Each gets its own visibility rule,
    // since a rule covers just the row added last.
    for (const auto& [label, property] :
         {std::pair{"Ui.W", "SvgPatternTileWidth"}, std::pair{"H", "SvgPatternTileHeight"},
          std::pair{"Ui.X", "SvgPatternTileOriginX"}, std::pair{"Ui.Y", "SvgPatternTileOriginY"}}) {
        rows.Number(label, property, -100000, 100000);
        rows.ShowRowWhile("HasAssignedPatternTile");
    }

    rows.Section("Ui.SVGMarker", "IsSvgMarkerSectionVisible");
    rows.Choice("Ui.Slot", "SvgMarkerSlotIndex", "SvgMarkerSlotOptions");
    rows.TextChoice("Ui.SVGMarker", "SvgSelectedMarkerId", "SvgMarkerOptions");
    rows.Button("AssignSvgSelectedMarkerCommand", "Ui.Assign", "Ui.MarkersDeclaredByThisDocument",
                "SvgAssignSvgSelectedMarkerAssign");
    for (const auto& [label, property] : {std::pair{"Ui.W", "SvgMarkerWidth"}, std::pair{"H", "SvgMarkerHeight"},
                                          std::pair{"Ui.X", "SvgMarkerRefX"}, std::pair{"Ui.Y", "SvgMarkerRefY"}}) {
        rows.Number(label, property, -100000, 100000);
        rows.ShowRowWhile("CanEditSvgMarkerShape");
    }
    rows.Choice("Ui.Orient", "SvgMarkerOrientationIndex", "SvgMarkerOrientationOptions");
    rows.ShowRowWhile("CanEditSvgMarkerShape");
    // The angle has a flag of its own, so it can be hidden while the other marker fields stay.
    rows.Number("Ui.Angle", "SvgMarkerAngleDegrees", -360, 360, 1);
    rows.ShowRowWhile("IsSvgMarkerAngleVisible");
    rows.Check("Ui.ScaleWithStrokeMarkerUnitsStrokeWidth", "SvgMarkerScaleWithStroke");
    rows.ShowRowWhile("CanEditSvgMarkerShape");

    AddFilterRows(rows);

    rows.Section("Ui.Gradient", "SvgGradientSectionActive");
    rows.Choice("Ui.Slot", "SvgGradientSlotIndex", "SvgPatternRoleOptions");
    rows.Choice("Ui.Type", "SvgGradientTypeIndex", "SvgGradientTypeOptions");
    // One flag serves twice: it enables the button and, through the next call, also hides its row
    // when no gradient can be created.
    rows.Button("CreateSvgGradientCommand", "Ui.ApplyGradient", "Ui.ReplaceThisSlotSColourWithAGradientBuiltFromIt",
                "SvgCreateSvgGradientApply", "SvgGradientCanCreate");
    rows.ShowRowWhile("SvgGradientCanCreate");
    // The number of stops varies, so the form gets one fixed row with a host widget, and only the
    // contents of the host are replaced.
    auto* stops = new QWidget(rows.CurrentSection());
    stops->setObjectName(QStringLiteral("SvgGradientStops"));
    auto* stopRows = new QVBoxLayout(stops);
    stopRows->setContentsMargins(0, 0, 0, 0);
    stopRows->setSpacing(2);
    rows.CurrentForm()->addRow(stops);
    // The rebuild is tied to the host and asks the inspector for its gradient each time. It keeps
    // references to the view model and the inspector, so both must outlive the panel.
    Binding::Follow(stops, viewModel, "SvgGradientStops", [stops, stopRows, &viewModel, &inspector] {
        BuildStopRows(stops, stopRows, viewModel, inspector.Gradient());
    });
    rows.Button("AddSvgGradientStopCommand", "Ui.AddStop", "Ui.AppendAStopToTheRamp", "SvgAddSvgGradientStopAddStop",
                "SvgGradientAvailable");

    rows.Section("Ui.Path");
    rows.Button("FlattenSvgSceneCommand", "Ui.FlattenToPath", nullptr, "SvgFlattenSvgSceneFlattentopath",
                "CanFlattenSvgScene");
    // The stretch takes the spare height, so the sections stay together at the top when some are
    // hidden.
    column->addStretch(1);
    scroll->setWidget(content);
}

// The returned scroll area belongs to the parent; without one, the caller has to take ownership.
QWidget* CreateSvgFilterPanel(IBindingSource& viewModel, QWidget* parent) {
    auto* scroll = new QScrollArea(parent);
    scroll->setObjectName(QStringLiteral("SvgFilterPanel"));
    // The content is resized with the viewport, so the rows use the full width of the window.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget(scroll);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(6, 6, 6, 6);
    column->setSpacing(6);
    Rows rows(viewModel, content, column);
    // Without one selected scene object only the hint shows.
    auto* empty = new QWidget(content);
    auto* emptyColumn = new QVBoxLayout(empty);
    emptyColumn->setContentsMargins(0, 0, 0, 0);
    emptyColumn->setSpacing(4);
    QLabel* header = Chrome::KeyLabel(empty, "Ui.SVGFilter");
    QFont font = header->font();
    font.setWeight(QFont::DemiBold);
    header->setFont(font);
    emptyColumn->addWidget(header);
    QLabel* hint = Chrome::KeyLabel(empty, "Ui.SelectAnObjectInSVGEditModeToAssignABlurDropShad");
    hint->setObjectName(QStringLiteral("SvgFilterEmptyHint"));
    hint->setWordWrap(true);
    emptyColumn->addWidget(hint);
    // The same flag as the filter section, but inverted, so the hint and the section take turns
    // and are not shown together.
    Chrome::BindVisible(empty, viewModel, "IsSvgFilterSectionVisible", true);
    column->addWidget(empty);
    // These rows have the same object names as the ones in the inspector, so when both panels
    // exist a name alone does not tell them apart.
    AddFilterRows(rows);
    column->addStretch(1);
    // The content is handed over after its layout is in place, because a scroll area does not show
    // a widget whose layout is added later. The scroll area then owns it.
    scroll->setWidget(content);
    return scroll;
}

}  // namespace zamo
