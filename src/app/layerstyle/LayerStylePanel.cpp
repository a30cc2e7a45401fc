/*
 * Builds the layer style editor: presets and the global light on top, and below them the effect
 * list, the editor of the selected effect and the commit column. Value controls are wired both
 * ways: their signals write to the model through guarded(), and functions collected in pulls_ read
 * the model's values back. Selection, field and draft notices lead to syncFromModel(), which
 * chooses the visible section and then runs the pulls. The widgets are created once, in the
 * constructor; later changes only show, hide or refill them, so whatever syncFromModel() touches
 * must be built before the first notice can arrive.
 */
#include "app/layerstyle/LayerStylePanel.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/layerstyle/LayerStylePanelParts.h"
#include "app/mvvm/ViewModelBinding.h"
#include "app/widgets/AngleDial.h"
#include "app/widgets/ThemeLookup.h"
#include "app/widgets/ValueSlider.h"
#include "shell/i18n/I18nService.h"
#include "shell/layerstyle/LayerStylePresets.h"
#include "shell/layerstyle/LayerStyleSections.h"
#include "shell/layerstyle/LayerStyleViewModel.h"
#include "shell/panels/LayerStyleEffectRowViewModel.h"

namespace zamo {

using panel::FollowKey;
using panel::KeyedText;
using panel::Tr;

namespace {

// Passes the length along, since a string_view need not end in a null character. The text is read
// as UTF-8.
QString Name(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

// The object name of a row's control: "<Kind>.<Field>" (the colour box of a
// row adds ".Hex").
QString ControlName(const std::string& kind, std::string_view field) { return Name(kind) + "." + Name(field); }

// Reorders red, green, blue, alpha into the 0xAARRGGBB layout of QRgb: {0x2E, 0x7D, 0xD1, 0xFF}
// becomes 0xFF2E7DD1. The bytes are widened to unsigned 32 bits first, because shifting an alpha
// of 128 or more left by 24 would not fit a signed int.
uint32_t ToArgb(const Rgba& c) {
    return (uint32_t{c[3]} << 24) | (uint32_t{c[0]} << 16) | (uint32_t{c[1]} << 8) | c[2];
}

QLabel* Caption(const char* key, QWidget* parent, double size = 10, bool semiBold = false) {
    auto* label = new QLabel(parent);
    FollowKey(label, key);
    panel::SetPixelSize(label, size, semiBold);
    return label;
}

// The editor's own check box look; the panel's style sheet draws it.
QCheckBox* StyleCheck(QWidget* parent) {
    auto* check = new QCheckBox(parent);
    check->setProperty("styleClass", QStringLiteral("styleCheck"));
    panel::SetPixelSize(check, 10);
    check->setMinimumHeight(14);
    return check;
}

// The panel's look from the theme's colours: the check boxes, the effect
// rows (a hovered row reads as hovered, selected or not) and the labels.
QString PanelStyleSheet() {
    const ThemeLookup& theme = ThemeLookup::Instance();
    // HexArgb writes the alpha first, as #AARRGGBB, which is the order Qt style sheets read, so a
    // translucent theme colour keeps its alpha.
    auto c = [&](std::string_view key, const char* fallback) {
        return theme.color(key, QColor(QLatin1String(fallback))).name(QColor::HexArgb);
    };
    // The order of the rules matters. The selected and the hover rule for an effect row are
    // equally specific, so the later one wins, and hover has to stay below selected. The seven
    // colours go in through one arg() call in the order %1 to %7; %1 and %4 are each used twice,
    // so moving an argument changes more than one rule.
    return QStringLiteral(
               "#LayerStylePanel { background: %1; }\n"
               "QCheckBox[styleClass=\"styleCheck\"] { spacing: 4px; padding: 0; }\n"
               "QCheckBox[styleClass=\"styleCheck\"]::indicator { width: 12px; height: 12px; background: %2;"
               " border: 1px solid %3; border-radius: 1px; }\n"
               "QCheckBox[styleClass=\"styleCheck\"]::indicator:hover { border-color: %4; }\n"
               "QCheckBox[styleClass=\"styleCheck\"]::indicator:checked { background: #2E7DD1; border-color: #2E7DD1;"
               " image: url(:/Assets/Icons/style-check.svg); }\n"
               "QWidget[effectRow=\"true\"] { background: %1; border-bottom: 1px solid %5; }\n"
               "QWidget[effectRow=\"true\"][selected=\"true\"] { background: %6; }\n"
               "QWidget[effectRow=\"true\"]:hover { background: %7; }\n"
               "QLabel[rowLabel=\"true\"] { color: %4; }\n"
               "#LayerStylePanel QComboBox { min-height: 20px; max-height: 20px; padding: 0 4px; font-size: 10px; }\n")
        .arg(c("style_surface", "#252a33"), c("style_field", "#1b1f26"), c("style_field_border", "#3a404b"),
             c("style_text_secondary", "#9aa3b2"), c("style_divider", "#333945"), c("style_surface_alt", "#2c323d"),
             c("bg_hover", "#343b48"));
}

QFrame* Divider(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFixedHeight(1);
    return line;
}

}  // namespace

// The handlers, pulls and subscriptions made here use style and names for as long as the panel
// lives, so both must outlive it.
LayerStylePanel::LayerStylePanel(LayerStyleViewModel& style, IBindingSource& names, QWidget* parent)
    : QWidget(parent), style_(style), names_(names) {
    setObjectName(QStringLiteral("LayerStylePanel"));
    setMinimumWidth(300);
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(4, 20, 4, 4);
    root->setSpacing(4);

    auto* presets = new QHBoxLayout;
    presets->setSpacing(4);
    presets->addWidget(Caption("Ui.Presets", this, 9));
    for (const LayerStylePreset& preset : LayerStylePresets()) {
        auto* button = new QPushButton(this);
        button->setObjectName("Preset." + Name(preset.Id));
        // The language callback keeps a reference to the preset, so the list from
        // LayerStylePresets() has to live as long as the button. The click handler takes its own
        // copy of the id instead.
        Binding::FollowLanguage(button, [button, &preset] {
            button->setText(panel::TrText(preset.Label));
            button->setToolTip(panel::TrText(preset.Description));
        });
        button->setFixedHeight(20);
        const std::string id = preset.Id;
        connect(button, &QPushButton::clicked, this,
                [this, id] { guarded([&] { style_.ApplyLayerStylePreset(id); }); });
        presets->addWidget(button);
    }
    presets->addStretch(1);
    root->addLayout(presets);

    auto* light = new QHBoxLayout;
    light->addWidget(Caption("Ui.GlobalLight", this, 9));
    auto* dial = new AngleDial(this);
    dial->setObjectName(QStringLiteral("GlobalLightDial"));
    FollowKey(dial, "Ui.DocumentGlobalLightAngleForEffectsUsingGlobalLig", KeyedText::ToolTip);
    connect(dial, &AngleDial::valueChanged, this,
            [this](double v) { guarded([&] { style_.Blending().SetLayerStyleGlobalLightAngle(v); }); });
    // The pattern for the panel's value controls: the signal above writes, this function reads.
    // Blocking the dial's signals keeps setValue from reporting the model's own value as a user's
    // change; guarded() is a second barrier, as it drops writes while the pulls run.
    pulls_.add([this, dial] {
        const QSignalBlocker block(dial);
        dial->setValue(style_.Blending().LayerStyleGlobalLightAngle());
    });
    light->addWidget(dial);
    light->addStretch(1);
    root->addLayout(light);

    auto* work = new QHBoxLayout;
    work->setSpacing(4);
    auto* list = buildEffectList();
    // At least as wide as before; wider where the language's names need it.
    list->setMinimumWidth(150);
    // With a Fixed policy the list takes the width of its size hint, but not less than the
    // minimum: a hint of 130 gives 150, a hint of 180 gives 180. The editor, added with stretch 1,
    // takes the rest. The commit column works the same way with 92.
    list->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    work->addWidget(list);
    work->addWidget(buildEditor(), 1);
    auto* commit = buildCommitBar();
    commit->setMinimumWidth(92);
    commit->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    work->addWidget(commit);
    root->addLayout(work, 1);

    // A QWidget subclass does not paint a style sheet background without this attribute, and the
    // first rule of the sheet sets one.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(PanelStyleSheet());
    connect(&ThemeLookup::Instance(), &ThemeLookup::themeChanged, this, [this] { setStyleSheet(PanelStyleSheet()); });
    // Sorts the notices by how much they can change. Those in the first group may alter which
    // section is shown or what is enabled, so they get a full sync. A new preview only replaces a
    // picture, and a new texture preview only needs the pulls, as the pattern rows read it there.
    // Other names are ignored, so a new model property that the panel shows has to be added here.
    subscriptions_.emplace_back(style_.PropertyChanged, [this](std::string_view name) {
        if (name == "SelectedLayerStyleEffect" || name == "LayerStyleStatus" || name.starts_with("BlendIf") ||
            name == "CanEditLayerBlendIf" || name == "LayerStyleGlobalLightAngle" ||
            name == "SelectedLayerStyleEffectRow" || name == "NewLayerEffectKind")
            syncFromModel();
        else if (name == "LayerStylePreview")
            preview_->setPicture(style_.LayerStylePreview());
        else if (name == "LayerStyleTexturePreview")
            pulls_.pullAll();
    });
    Binding::FollowLanguage(this, [this] { syncFromModel(); });
    // The field's name is not used: one field can decide whether other rows are visible, so a
    // change of any field refreshes the whole panel.
    subscriptions_.emplace_back(style_.SelectedEffectFieldChanged, [this](std::string_view) { syncFromModel(); });
    subscriptions_.emplace_back(style_.DraftChanged, [this] { syncFromModel(); });
    // Gives the controls their first values from the model, now that all the builders have filled
    // pulls_ and sections_.
    syncFromModel();
}

LayerStylePanel::~LayerStylePanel() = default;

// The way from a control to the model. While the pulls are running the action is dropped without a
// word, since a signal at that moment comes from the panel filling its own controls. A caller that
// needs a result must therefore set a default beforehand, as the colour binding in buildRow()
// does.
void LayerStylePanel::guarded(const std::function<void()>& action) {
    if (!pulls_.pulling()) Binding::Guarded(names_, action);
}

// Builds one line per effect row of the model, with the row's child features beneath it, and then
// the bar that adds or removes effects. The rows are read once, here; the pulls refresh their
// state later but create no new lines. The handlers capture the row by value, because the loop
// variable is gone when they run.
QWidget* LayerStylePanel::buildEffectList() {
    auto* frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("LayerStyleEffectList"));
    auto* layout = new QVBoxLayout(frame);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(Caption("Ui.Effects", frame, 9));
    for (const auto& row : style_.LayerStyleEffectRows()) {
        auto* line = new QWidget(frame);
        line->setObjectName("EffectRow." + Name(row->Kind()));
        line->setProperty("effectRow", true);
        line->setAttribute(Qt::WA_StyledBackground);
        line->setAttribute(Qt::WA_Hover);
        line->setFixedHeight(20);
        auto* h = new QHBoxLayout(line);
        h->setContentsMargins(3, 0, 3, 0);
        auto* check = StyleCheck(line);
        check->setObjectName("EffectCheck." + Name(row->Kind()));
        FollowKey(check, "Ui.EnableOrDisableThisEffect", KeyedText::ToolTip);
        // The label selects the row; the draft's effect of its kind shows.
        auto* label = new EffectRowLabel(line);
        label->setObjectName("EffectLabel." + Name(row->Kind()));
        label->setStyleSheet(QStringLiteral("text-align: left; padding: 0 4px; font-size: 10px;"));
        Binding::FollowLanguage(
            label, [label, key = "Ui.LayerEffectKinds." + row->Kind()] { label->setFullText(Tr(key.c_str())); });
        auto* toggle = new QToolButton(line);
        toggle->setObjectName("EffectAddRemove." + Name(row->Kind()));
        toggle->setFixedSize(14, 14);
        FollowKey(toggle, "Ui.AddOrRemoveThisEffect", KeyedText::ToolTip);
        h->addWidget(check);
        h->addWidget(label, 1);
        h->addWidget(toggle);
        layout->addWidget(line);
        connect(check, &QCheckBox::toggled, this, [this, row](bool on) { guarded([&] { row->SetIsEnabled(on); }); });
        connect(label, &QPushButton::clicked, this,
                [this, row] { guarded([&] { style_.SetSelectedLayerStyleEffectRow(row); }); });
        connect(toggle, &QToolButton::clicked, this, [this, row] { guarded([&] { row->AddOrRemove(); }); });
        pulls_.add([this, row, check, toggle, line] {
            const QSignalBlocker block(check);
            check->setChecked(row->IsEnabled());
            toggle->setText(Binding::ToQt(row->AddRemoveGlyph()));
            const bool selected = style_.SelectedLayerStyleEffectRow() == row;
            // Qt does not look at property selectors again when a dynamic property changes, so the
            // line is unpolished and polished to pick up the selected look. That is done only on a
            // real change, to spare the other rows on each sync. A property never set reads as
            // false, so a row that starts unselected needs nothing.
            if (line->property("selected").toBool() != selected) {
                line->setProperty("selected", selected);
                line->style()->unpolish(line);
                line->style()->polish(line);
            }
        });
        for (const std::string& child : row->Children()) {
            auto* sub = StyleCheck(frame);
            FollowKey(sub, "Ui." + child);
            sub->setObjectName("BevelChild." + Name(child));
            sub->setContentsMargins(18, 0, 0, 0);
            sub->setStyleSheet(QStringLiteral("margin-left: 18px;"));
            FollowKey(sub, "Ui.EnableOrDisableThisBevelFeature", KeyedText::ToolTip);
            layout->addWidget(sub);
            // The child's name is both the end of its text key and the argument the model is asked
            // with, so the two have to stay the same word.
            connect(sub, &QCheckBox::toggled, this,
                    [this, row, child](bool on) { guarded([&] { row->SetChildEnabled(child, on); }); });
            pulls_.add([row, child, sub] {
                const QSignalBlocker block(sub);
                sub->setChecked(row->IsChildEnabled(child));
            });
        }
    }
    // Rows that do not fit are cut off: the list does not scroll.
    layout->addStretch(1);
    // A further effect of any kind (a second stroke, say), and removing the
    // selected one.
    auto* adding = new QHBoxLayout;
    adding->setSpacing(2);
    auto* kinds = new QComboBox(frame);
    kinds->setObjectName(QStringLiteral("NewLayerEffectKind"));
    FollowKey(kinds, "Ui.KindOfTheEffectToAdd", KeyedText::ToolTip);
    // The item's data holds the kind and its text starts empty. Reads and writes go by the data,
    // so the translated text can change without affecting what the model receives.
    for (const std::string& kind : LayerStyleViewModel::LayerEffectKinds()) kinds->addItem(QString(), Name(kind));
    Binding::FollowLanguage(kinds, [kinds] {
        for (int i = 0; i < kinds->count(); ++i)
            kinds->setItemText(i, Tr(("Ui.LayerEffectKinds." + kinds->itemData(i).toString().toStdString()).c_str()));
    });
    // Connected after the items are in: the first item added to an empty combo box moves the index
    // from -1 to 0, and that would write a kind the user did not choose.
    connect(kinds, &QComboBox::currentIndexChanged, this, [this, kinds](int) {
        guarded([&] { style_.SetNewLayerEffectKind(kinds->currentData().toString().toStdString()); });
    });
    pulls_.add([this, kinds] {
        const QSignalBlocker block(kinds);
        // findData gives -1 for a kind that is not in the list, which leaves the box with nothing
        // selected. With the signals blocked, that empty choice is not written to the model.
        kinds->setCurrentIndex(kinds->findData(Binding::ToQt(style_.NewLayerEffectKind())));
    });
    const struct {
        const char* Name;
        const char* Glyph;
        const char* Tooltip;
        void (LayerStyleViewModel::*Run)();
    } actions[] = {
        {"AddLayerEffect", "+", "Ui.AddAnEffectOfTheChosenKind", &LayerStyleViewModel::AddLayerEffect},
        {"RemoveLayerEffect", "\u2212", "Ui.RemoveTheSelectedEffect", &LayerStyleViewModel::RemoveLayerEffect}};
    adding->addWidget(kinds, 1);
    for (const auto& action : actions) {
        auto* button = new QToolButton(frame);
        button->setObjectName(QString::fromLatin1(action.Name));
        button->setText(QString::fromUtf8(action.Glyph));
        button->setFixedSize(20, 20);
        FollowKey(button, action.Tooltip, KeyedText::ToolTip);
        // The table is local to this method, so the handler copies the member pointer and does not
        // refer to the table entry.
        const auto run = action.Run;
        connect(button, &QToolButton::clicked, this,
                [this, &style = style_, run] { guarded([&] { (style.*run)(); }); });
        adding->addWidget(button);
    }
    layout->addLayout(adding);
    return frame;
}

QWidget* LayerStylePanel::buildEditor() {
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("LayerStyleEditorArea"));
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget(scroll);
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(4, 4, 34, 4);
    layout->setSpacing(4);

    // This widget and selected_ take turns: syncFromModel() shows one or the other, depending on
    // whether an effect is selected. The blend range block lies outside both and has its own
    // condition.
    empty_ = new QWidget(content);
    empty_->setObjectName(QStringLiteral("LayerStyleEmptyState"));
    auto* emptyLayout = new QVBoxLayout(empty_);
    emptyLayout->setContentsMargins(0, 0, 0, 0);
    status_ = new QLabel(empty_);
    status_->setObjectName(QStringLiteral("LayerStyleStatus"));
    status_->setWordWrap(true);
    auto* hint = Caption("Ui.SelectALayerAndUseStyleOrEnableARowOnTheLeftToCr", empty_);
    hint->setWordWrap(true);
    emptyLayout->addWidget(status_);
    emptyLayout->addWidget(hint);
    layout->addWidget(empty_);

    selected_ = new QWidget(content);
    auto* selectedLayout = new QVBoxLayout(selected_);
    selectedLayout->setContentsMargins(0, 0, 0, 0);
    selectedLayout->setSpacing(4);
    header_ = new QLabel(selected_);
    header_->setObjectName(QStringLiteral("LayerStyleEffectHeader"));
    panel::SetPixelSize(header_, 11, true);
    selectedLayout->addWidget(header_);
    selectedLayout->addWidget(Divider(selected_));
    // The sections for all kinds are built up front, so selecting another effect only switches
    // visibility and makes no widgets.
    for (const std::string& kind : LayerStyleViewModel::LayerEffectKinds())
        selectedLayout->addWidget(buildSection(kind));
    selectedLayout->addWidget(buildSection(std::string()));
    layout->addWidget(selected_);
    layout->addWidget(buildBlendIf());
    layout->addStretch(1);
    scroll->setWidget(content);
    return scroll;
}

// One section per kind; "" is the standard section of the kinds without one.
QWidget* LayerStylePanel::buildSection(const std::string& kind) {
    // The parent is selected_, so buildEditor() must create that widget before it asks for the
    // sections.
    auto* section = new QWidget(selected_);
    section->setObjectName("Section." + (kind.empty() ? QStringLiteral("Standard") : Name(kind)));
    auto* layout = new QVBoxLayout(section);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    for (const StyleRow& row : LayerStyleSectionRows(kind)) layout->addWidget(buildRow(kind, row, section));
    // syncFromModel() finds the section through this pair. One that is not listed here would never
    // be hidden or shown with the selection.
    sections_.emplace_back(kind, section);
    return section;
}

// Makes one line of a section: a control chosen by the row's kind, wired to the row's field in
// both directions. The two local helpers capture by reference and run only during this call, while
// the connected handlers and the pulls outlive it and so capture copies of the field and key
// strings. The fields belong to whichever effect is selected, so the same control serves every
// effect of its kind.
QWidget* LayerStylePanel::buildRow(const std::string& kind, const StyleRow& row, QWidget* parent) {
    const std::string sectionName = kind.empty() ? "Standard" : kind;
    const std::string field(row.Field);
    const std::string labelKey(row.LabelKey);
    QWidget* control = nullptr;
    auto* line = new QWidget(parent);
    auto* h = new QHBoxLayout(line);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(4);
    auto labelled = [&] {
        auto* label = new QLabel(line);
        label->setProperty("rowLabel", true);
        FollowKey(label, labelKey);
        label->setFixedWidth(58);
        panel::SetPixelSize(label, 10);
        h->addWidget(label);
    };
    // A choice box that writes and follows the row's field.
    auto placeChoice = [&](QComboBox* box) {
        // The box must already hold its items when it comes here, or filling it would write index
        // 0 to the field.
        connect(box, &QComboBox::currentIndexChanged, this,
                [this, field](int index) { guarded([&] { style_.Values().SetSelectedEffectField(field, index); }); });
        pulls_.add([this, box, field] {
            const QSignalBlocker block(box);
            // The field stores the item's position as a number, so the order of the items is part
            // of the data: picking the third item writes 2, and a stored 2 selects the third item.
            box->setCurrentIndex(static_cast<int>(style_.Values().SelectedEffectField(field)));
        });
        h->addWidget(box, 1);
        return box;
    };
    switch (row.Kind) {
        case StyleRowKind::Slider: {
            auto* slider = new ValueSlider(line);
            // A fraction is shown as a percentage: a stored 0.75 appears as 75, and moving the
            // slider to 60 writes 60 / 100 = 0.6. The limits are scaled alike, so 0 to 1 becomes 0
            // to 100, and the step is one percent whatever the row's own step says.
            const double scale = row.Fraction ? 100 : 1;
            slider->setRange(row.Min * scale, row.Max * scale);
            slider->setStep(row.Fraction ? 1 : row.Step);
            slider->setUnit(Name(row.Unit));
            // Only a row with exactly 2 decimals shows them; any other count is displayed as a
            // whole number.
            slider->setFormat(row.Decimals == 2 ? QStringLiteral("0.00") : QStringLiteral("0"));
            Binding::FollowLanguage(slider, [slider, labelKey] { slider->setLabel(Tr(labelKey.c_str())); });
            connect(slider, &ValueSlider::valueChanged, this, [this, field, scale](double v) {
                guarded([&] { style_.Values().SetSelectedEffectField(field, v / scale); });
            });
            pulls_.add([this, slider, field, scale] {
                const QSignalBlocker block(slider);
                slider->setValue(style_.Values().SelectedEffectField(field) * scale);
            });
            control = slider;
            h->addWidget(slider, 1);
            break;
        }
        case StyleRowKind::Angle: {
            labelled();
            auto* dial = new AngleDial(line);
            connect(dial, &AngleDial::valueChanged, this,
                    [this, field](double v) { guarded([&] { style_.Values().SetSelectedEffectField(field, v); }); });
            pulls_.add([this, dial, field] {
                const QSignalBlocker block(dial);
                dial->setValue(style_.Values().SelectedEffectField(field));
            });
            control = dial;
            h->addWidget(dial);
            h->addStretch(1);
            break;
        }
        case StyleRowKind::Choice: {
            labelled();
            auto* box = new QComboBox(line);
            for (std::string_view name : LayerStyleChoiceNames(row.Field)) box->addItem(Name(name));
            control = placeChoice(box);
            break;
        }
        case StyleRowKind::Check: {
            auto* check = StyleCheck(line);
            FollowKey(check, labelKey);
            connect(check, &QCheckBox::toggled, this, [this, field](bool on) {
                guarded([&] { style_.Values().SetSelectedEffectField(field, on ? 1 : 0); });
            });
            pulls_.add([this, check, field] {
                const QSignalBlocker block(check);
                // Ticking writes 1 and clearing writes 0, but any value other than 0 reads as
                // ticked.
                check->setChecked(style_.Values().SelectedEffectField(field) != 0);
            });
            control = check;
            h->addWidget(check, 1);
            break;
        }
        case StyleRowKind::Contour: {
            labelled();
            // The thumb is given a function and not a contour, so a call gets the contour of the
            // effect selected at that time, or null when none is selected. The pull below has no
            // value to set and only asks for a repaint.
            auto* thumb = new ContourThumb(
                [this] {
                    const auto& effect = style_.SelectedLayerStyleEffect();
                    return effect ? effect->Contour().get() : nullptr;
                },
                line);
            FollowKey(thumb, "Ui.ContourPreset", KeyedText::ToolTip);
            pulls_.add([thumb] { thumb->update(); });
            control = thumb;
            h->addWidget(thumb);
            h->addStretch(1);
            break;
        }
        case StyleRowKind::Pattern: {
            labelled();
            line->setFixedHeight(40);
            auto* frame = new StylePictureFrame(40, line);
            auto* texts = new QVBoxLayout;
            texts->setSpacing(1);
            texts->addStretch(1);
            texts->addWidget(Caption("Ui.Pattern", line, 9));
            auto* name = new QLabel(line);
            name->setObjectName(ControlName(sectionName, field) + ".Name");
            panel::SetPixelSize(name, 10, true);
            texts->addWidget(name);
            texts->addStretch(1);
            // One row kind serves two fields: "PatternName" reads the effect's pattern, any other
            // field its texture pattern. With no effect selected the text is empty. The label is
            // cut to 120 pixels with an ellipsis, and the tooltip keeps the full name.
            pulls_.add([this, frame, name, field] {
                frame->setPicture(style_.LayerStyleTexturePreview());
                const auto& effect = style_.SelectedLayerStyleEffect();
                const std::string text = !effect                  ? std::string()
                                         : field == "PatternName" ? effect->PatternName()
                                                                  : effect->TexturePatternName();
                name->setText(name->fontMetrics().elidedText(Binding::ToQt(text), Qt::ElideRight, 120));
                name->setToolTip(Binding::ToQt(text));
            });
            control = frame;
            h->addWidget(frame);
            h->addLayout(texts, 1);
            break;
        }
        case StyleRowKind::BlendMode: {
            labelled();
            auto* box = new QComboBox(line);
            const auto modes = LayerEffectBlendModes();
            // Adds blank items only to set the count. The language callback then renames them in
            // place, which leaves the current index alone; clearing and refilling the box would
            // move the index and write another mode.
            for (size_t i = 0; i < modes.size(); ++i) box->addItem(QString());
            Binding::FollowLanguage(box, [box, modes] {
                for (size_t i = 0; i < modes.size(); ++i)
                    box->setItemText(static_cast<int>(i), Tr(("Ui.BlendModes." + std::string(modes[i].Name)).c_str()));
            });
            control = placeChoice(box);
            if (!row.ColorField.empty()) {
                const std::string color(row.ColorField);
                const QString name = ControlName(sectionName, color);
                const std::string key(LayerStyleColorKey(kind, color));
                StylePaletteFlyout::Binding binding{
                    .Hex = [this, color] { return Binding::ToQt(style_.Values().SelectedEffectColorHex(color)); },
                    .Apply =
                        [this, color](const QString& text) {
                            // guarded() returns nothing, so the outcome is carried out through
                            // this variable. It stays false when a pull is running and the action
                            // is dropped, and the flyout is told that the colour was not applied.
                            bool applied = false;
                            guarded([&] {
                                applied = style_.Values().SetSelectedEffectColorHex(color, text.toStdString());
                            });
                            return applied;
                        },
                };
                auto* flyout = new StylePaletteFlyout(name, key, LayerStylePalette(color), std::move(binding), this);
                auto* swatch = new StyleSwatchButton(
                    [this, color] { return QColor::fromRgba(ToArgb(style_.Values().SelectedEffectColor(color))); },
                    flyout, line);
                swatch->setObjectName(name);
                FollowKey(swatch, key, KeyedText::ToolTip);
                // The swatch gets its colour from the function passed above, so the pull only has
                // to tell it to look again.
                pulls_.add([swatch] { swatch->refresh(); });
                h->addWidget(swatch);
            } else if (kind == "PatternOverlay") {
                // Where the other kinds show their colour: the pattern row
                // below shows this effect's picture.
                auto* placeholder = new StylePictureFrame(22, line);
                placeholder->setFixedWidth(26);
                FollowKey(placeholder, "Ui.PatternPreview", KeyedText::ToolTip);
                h->addWidget(placeholder);
            }
            // The names serve as object name suffix, text key and model argument at once. The
            // handler may keep the bare pointer, because string literals live as long as the
            // program.
            if (kind == "Extrude3D")
                for (const char* preset : {"Front", "Soft", "Long"}) {
                    auto* button = new QPushButton(line);
                    button->setObjectName(QStringLiteral("ExtrudePreset.") + preset);
                    FollowKey(button, std::string("Ui.") + preset);
                    connect(button, &QPushButton::clicked, this,
                            [this, preset] { guarded([&] { style_.Values().SetLayerExtrudePreset(preset); }); });
                    h->addWidget(button);
                }
            break;
        }
    }
    // Each case above must have set control, as it is used here without a test; a new row kind has
    // to do the same. A name the control already has is kept, otherwise it becomes the section and
    // field, such as "Standard.PatternName" for the section with the empty kind.
    control->setObjectName(control->objectName().isEmpty() ? ControlName(sectionName, field) : control->objectName());
    if (!row.VisibleWhen.empty()) {
        const std::string when(row.VisibleWhen);
        // Hides the whole line, caption included, while the other field is 0. It runs as a pull,
        // so it follows that field through the sync that a field change sets off.
        pulls_.add([this, line, when] { line->setVisible(style_.Values().SelectedEffectField(when) != 0); });
    }
    return line;
}

QWidget* LayerStylePanel::buildBlendIf() {
    // The panel is only the first parent: the layout in buildEditor() moves this block into the
    // scrolled content.
    blendIf_ = new QWidget(this);
    blendIf_->setObjectName(QStringLiteral("LayerStyleBlendIf"));
    auto* layout = new QVBoxLayout(blendIf_);
    layout->setContentsMargins(0, 4, 0, 0);
    layout->setSpacing(4);
    layout->addWidget(Caption("Ui.BlendIf", blendIf_, 11, true));
    layout->addWidget(Divider(blendIf_));
    using Pair = LayerStyleBlendingViewModel::BlendIfPair;
    using Handle = LayerStyleBlendingViewModel::BlendIfHandle;
    const struct {
        Pair Group;
        const char* Title;
        const char* Parameter;
        const char* Tooltip;
    } groups[] = {
        {Pair::ThisLayer, "Ui.ThisLayer", "ThisLayer", "Ui.ResetTheThisLayerBlendRangeToFull"},
        {Pair::Underlying, "Ui.UnderlyingLayer", "Underlying", "Ui.ResetTheUnderlyingLayerBlendRangeToFull"},
    };
    // Each group gets these four sliders, eight in all. Side picks the black or white handle and
    // End one of its two halves: "Ui.WhiteFade" stands for White with false, the low half, and
    // "Ui.WhiteEnd" for White with true, the high half.
    const struct {
        const char* Key;
        const char* Unit;
        Handle Side;
        bool End;
    } sliders[] = {{"Ui.BlackFade", "Ui.BlendIfLow", Handle::Black, false},
                   {"Ui.BlackEnd", "Ui.BlendIfHigh", Handle::Black, true},
                   {"Ui.WhiteFade", "Ui.BlendIfLow", Handle::White, false},
                   {"Ui.WhiteEnd", "Ui.BlendIfHigh", Handle::White, true}};
    for (const auto& group : groups) {
        auto* head = new QHBoxLayout;
        head->addWidget(Caption(group.Title, blendIf_, 10, true), 1);
        auto* reset = new QPushButton(blendIf_);
        reset->setObjectName(QStringLiteral("BlendIfReset.") + group.Parameter);
        FollowKey(reset, "Ui.Reset");
        FollowKey(reset, group.Tooltip, KeyedText::ToolTip);
        const std::string parameter = group.Parameter;
        connect(reset, &QPushButton::clicked, this,
                [this, parameter] { guarded([&] { style_.Blending().ResetLayerBlendIf(parameter); }); });
        head->addWidget(reset);
        layout->addLayout(head);
        for (const auto& s : sliders) {
            auto* slider = new ValueSlider(blendIf_);
            // Key + 3 skips the leading "Ui.", so "Ui.BlackFade" in the second group gives
            // "BlendIf.Underlying.BlackFade". A key without that three-character prefix would
            // yield a clipped name.
            slider->setObjectName(QStringLiteral("BlendIf.%1.%2").arg(group.Parameter, QString::fromLatin1(s.Key + 3)));
            slider->setRange(0, 255);
            slider->setFormat(QStringLiteral("0"));
            const std::string key = s.Key;
            const std::string unit = s.Unit;
            Binding::FollowLanguage(slider, [slider, key, unit] {
                slider->setLabel(Tr(key.c_str()));
                slider->setUnit(QLatin1Char(' ') + Tr(unit.c_str()));
            });
            // Copied out of the tables, which end with this method while the handler and the pull
            // live on.
            const Pair pair = group.Group;
            const Handle side = s.Side;
            const bool end = s.End;
            connect(slider, &ValueSlider::valueChanged, this, [this, pair, side, end](double v) {
                guarded([&] { style_.Blending().WriteBlendIf(pair, side, end, v); });
            });
            pulls_.add([this, slider, pair, side, end] {
                const QSignalBlocker block(slider);
                slider->setValue(style_.Blending().ReadBlendIf(pair, side, end));
            });
            layout->addWidget(slider);
        }
    }
    return blendIf_;
}

QWidget* LayerStylePanel::buildCommitBar() {
    auto* bar = new QWidget(this);
    auto* layout = new QVBoxLayout(bar);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    const struct {
        const char* Name;
        const char* Key;
        const char* Tooltip;
        void (LayerStyleViewModel::*Run)();
    } buttons[] = {
        {"LayerStyleOk", "Ui.OK", "Ui.ApplyThisStyleAndCloseTheLayerStyleWindow",
         &LayerStyleViewModel::ConfirmLayerStyleEdit},
        {"LayerStyleCancel", "Ui.Cancel", "Ui.DiscardTheseStyleChangesAndCloseTheLayerStyleWin",
         &LayerStyleViewModel::CancelLayerStyleEdit},
        {"LayerStyleDefineNew", "Ui.DefineNew", "Ui.CommitThisStyleAsOneUndoStep",
         &LayerStyleViewModel::ApplyLayerStyleEdit},
    };
    for (const auto& b : buttons) {
        auto* button = new QPushButton(bar);
        button->setObjectName(QString::fromLatin1(b.Name));
        button->setFixedHeight(22);
        FollowKey(button, b.Key);
        FollowKey(button, b.Tooltip, KeyedText::ToolTip);
        // As in the effect list, the handler takes a copy of the member pointer because the table
        // is local.
        const auto run = b.Run;
        connect(button, &QPushButton::clicked, this,
                [this, &style = style_, run] { guarded([&] { (style.*run)(); }); });
        layout->addWidget(button);
    }
    // The constructor's "LayerStylePreview" handler and syncFromModel() use this frame without a
    // null test, so the commit bar is built before the subscriptions are made.
    preview_ = new StylePictureFrame(60, bar);
    preview_->setObjectName(QStringLiteral("LayerStylePreviewImage"));
    layout->addSpacing(8);
    layout->addWidget(preview_, 0, Qt::AlignRight | Qt::AlignTop);
    layout->addStretch(1);
    return bar;
}

// Brings the whole panel in line with the model: first which parts are visible, then the texts and
// the preview, and last the control values. It may run at any time after construction, and
// repeating it does no harm, as it only sets what the model reports.
void LayerStylePanel::syncFromModel() {
    const bool hasEffect = style_.HasSelectedLayerStyleEffect();
    empty_->setVisible(!hasEffect);
    selected_->setVisible(hasEffect);
    status_->setText(Binding::ToQt(I18nService::Instance().Translate(style_.LayerStyleStatus())));
    const std::string kind = style_.SelectedSectionKind();
    const auto& kinds = LayerStyleViewModel::LayerEffectKinds();
    const bool known = std::find(kinds.begin(), kinds.end(), kind) != kinds.end();
    // A kind of its own reads as itself, untranslated.
    header_->setText(Binding::ToQt(LocalizedLayerEffectLabel(kind)));
    // At most one section is shown. "Extrude3D", if it is among the model's kinds, shows the
    // section of that name; a kind that is not in the list shows the one stored under the empty
    // name; with no effect selected all are hidden.
    for (const auto& [sectionKind, section] : sections_)
        section->setVisible(hasEffect && (known ? sectionKind == kind : sectionKind.empty()));
    blendIf_->setVisible(style_.Blending().CanEditLayerBlendIf());
    preview_->setPicture(style_.LayerStylePreview());
    // Runs the pulls of hidden sections too, even with no effect selected, so a pull must cope
    // with a missing effect and with fields that belong to another kind.
    pulls_.pullAll();
}

// Returns the panel as a plain QWidget. Its parent owns it; with a null parent the caller does.
QWidget* CreateLayerStylePanel(LayerStyleViewModel& style, IBindingSource& names, QWidget* parent) {
    return new LayerStylePanel(style, names, parent);
}

}  // namespace zamo
