// The properties panel's editors of the object selected in SVG edit mode:
// the text runs, pattern and marker group boxes of the main stack, and the
// object paint and gradient sections of the shape block. They bind the SVG
// inspector's and the edit mode's own members, so an edit here is the same
// session edit the SVG Inspector panel makes.

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "app/color/ColorSwatchButton.h"
#include "app/mvvm/ViewModelBinding.h"
#include "app/panels/PropertiesPanel.h"
#include "app/widgets/PanelControls.h"
#include "app/widgets/TextItems.h"
#include "app/widgets/ValueSlider.h"
#include "shell/i18n/I18nService.h"
#include "shell/svg/SvgEditViewModel.h"
#include "shell/svg/SvgGradientInspectorViewModel.h"
#include "shell/svg/SvgInspectorViewModel.h"
#include "shell/svg/SvgMarkerInspectorViewModel.h"
#include "shell/svg/SvgObjectPaintViewModel.h"
#include "shell/svg/SvgPatternInspectorViewModel.h"
#include "shell/svg/SvgTextInspectorViewModel.h"
#include "shell/tools/ToolSettingsViewModel.h"

namespace zamo {
using Binding::Guarded;
using panel::FollowKey;
using panel::KeyedText;
using panel::SetPixelSize;

namespace {

// The length comes from the view, so the text needs no terminating null and may be a slice of a
// longer string. The bytes are read as UTF-8.
QString Q(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

QStringList Texts(const std::vector<std::string>& items) {
    QStringList texts;
    for (const std::string& item : items) texts << Q(item);
    return texts;
}

// A null shared list counts as an empty one, so a combo box filled from it is simply empty.
QStringList Texts(const SharedStringList& items) { return items ? Texts(*items) : QStringList(); }

// A fixed list of the inspector's own words, in the interface's language
// (the document's own values, fonts and ids stay as they are).
QStringList Worded(const std::vector<std::string>& items) {
    // Meant for lists whose choice is written back by index. A translated word passed to WriteItem
    // would reach the view model in the interface's language instead of its own.
    QStringList texts;
    for (const std::string& item : items) texts << Q(I18nService::Instance().Translate(item));
    return texts;
}

// The items of a combo box over localised captions.
std::function<QStringList()> Captions(std::vector<const char*> keys) {
    // The captions are translated at each call, not once here, so a pull after a change of
    // language refills the combo box in the new one. The keys are kept as bare pointers and must
    // outlive the function; string literals do.
    return [keys = std::move(keys)] {
        QStringList texts;
        for (const char* key : keys) texts << panel::Tr(key);
        return texts;
    };
}

// A combo box whose chosen entry is a text: the index of that text among
// the items, and the item written back for a chosen index.
std::function<int()> IndexOf(std::function<QStringList()> items, std::function<std::string()> get) {
    // Gives -1 when the member's text is not among the items, and the combo box then shows no
    // entry rather than a wrong one. With equal texts the first one wins. The list is built afresh
    // at each call, so the index fits the items as they are now.
    return [items = std::move(items), get = std::move(get)] { return items().indexOf(Q(get())); };
}

std::function<void(int)> WriteItem(std::function<QStringList()> items, std::function<void(const std::string&)> set) {
    // The list is read again when the user chooses, and the index is looked up in that fresh list.
    // It must therefore come from the same source as the one shown. An index outside it, such as 3
    // in a list that has shrunk to 3 entries, writes nothing.
    return [items = std::move(items), set = std::move(set)](int index) {
        const QStringList texts = items();
        if (index >= 0 && index < texts.size()) set(texts[index].toStdString());
    };
}

// Rgba keeps red, green, blue, alpha in that order, while the swatch button takes alpha in the top
// byte. For example {255, 128, 0, 255} becomes 0xFFFF8000.
uint32_t ToArgb(const Rgba& c) {
    return (uint32_t(c[3]) << 24) | (uint32_t(c[0]) << 16) | (uint32_t(c[1]) << 8) | uint32_t(c[2]);
}

// The inverse of ToArgb; the narrowing to uint8_t drops the higher bytes. For 0xFFFF8000 the shift
// by 8 leaves 0xFFFF80, which is cut to 0x80, the green of 128.
Rgba FromArgb(uint32_t argb) { return {uint8_t(argb >> 16), uint8_t(argb >> 8), uint8_t(argb), uint8_t(argb >> 24)}; }

// A row of equal columns; sliders added to it share the width.
QWidget* Columns(QWidget* parent) {
    // The parent must already have a layout, because the row adds itself to it. The row's own
    // layout is a QHBoxLayout without spacing; callers cast to that type and put in gaps
    // themselves.
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    parent->layout()->addWidget(row);
    return row;
}

QPushButton* Button(QWidget* parent, const char* name, const char* key, IBindingSource& names, const char* command) {
    // The button becomes a child of the parent but is not put into its layout. The caller does
    // that, so it can choose the place among the other items and the alignment. A click runs the
    // named command of the binding source.
    auto* button = new QPushButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    SetPixelSize(button, 10);
    button->setStyleSheet(QStringLiteral("padding: 2px 6px;"));
    FollowKey(button, key);
    Binding::BindCommand(button, names, command);
    return button;
}

}  // namespace

// Makes a titled group box whose visibility is asked anew at each pull. The predicate usually
// captures a view model by reference, so that object must live as long as the pulls do. The
// returned box has a vertical layout to which the callers add their rows.
QFrame* PropertiesPanel::addSvgBox(QVBoxLayout* layout, const char* name, const char* titleKey,
                                   std::function<bool()> visible) {
    auto* box = new QFrame(stack_);
    box->setObjectName(QString::fromLatin1(name));
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(5, 5, 5, 5);
    column->setSpacing(3);
    QLabel* title = addShapeText(box, titleKey, 11);
    SetPixelSize(title, 11, true);
    // The title belongs with the titles, not with the secondary texts. The pop takes off the last
    // entry, which has to be the label addShapeText has just registered, so nothing that registers
    // another text may come between the two.
    shapeSecondary_.pop_back();
    shapeTitles_.push_back(title);
    layout->addWidget(box);
    svgBoxes_.push_back(box);
    pulls_.add([box, visible = std::move(visible)] { box->setVisible(visible()); });
    return box;
}

// Puts a caption on the left and an editor on the right, and takes over the editor: it may arrive
// without a parent or as a child of another widget. The row is returned so that a caller can
// change its margins or hide caption and editor together. A null tipKey leaves the caption without
// a tool tip.
QWidget* PropertiesPanel::addSvgRow(QWidget* parent, const char* labelKey, const char* tipKey, QWidget* editor) {
    auto* row = new QWidget(parent);
    auto* grid = new QGridLayout(row);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    // The label is made without a parent, so that it goes into the grid below and not into a
    // parent's layout as a line of its own.
    QLabel* label = addShapeText(nullptr, labelKey);
    label->setParent(row);
    // At least the 60-pixel column; a longer caption (in some languages)
    // widens its own row rather than being cut.
    grid->setColumnMinimumWidth(0, 60);
    if (tipKey) FollowKey(label, tipKey, KeyedText::ToolTip);
    editor->setParent(row);
    grid->addWidget(label, 0, 0, Qt::AlignVCenter);
    grid->addWidget(editor, 0, 1);
    grid->setColumnStretch(1, 1);
    parent->layout()->addWidget(row);
    return row;
}

// Builds a combo box tied to a getter and a setter. It has no parent yet: the caller must hand it
// to addSvgRow or set a parent itself. The functions are kept for the life of the connection and
// the pull, so what they capture by reference must last as long.
QComboBox* PropertiesPanel::addSvgChoice(const char* name, std::function<QStringList()> items,
                                         std::function<int()> index, std::function<void(int)> set) {
    QComboBox* combo = panel::MakeCombo(nullptr, name, 24);
    combo->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The activated signal comes from a choice by the user and not from setCurrentIndex, so
    // filling the box from the model does not write back. It also comes when the current entry is
    // chosen again.
    connect(combo, &QComboBox::activated, this, [this, set = std::move(set)](int chosen) {
        if (pulls_.pulling() || chosen < 0) return;
        // The setter runs inside Guarded, and the pull follows after it, so the box ends up
        // showing what the member holds and not what was clicked.
        Guarded(names_, [&] { set(chosen); });
        pulls_.pullAll();  // a refused choice shows the member's own again
    });
    pulls_.add([combo, items = std::move(items), index = std::move(index)] {
        // Items come first, since the index refers to the new list. Set the other way round, the
        // index could be cut off by a shorter old list or lost when the items are replaced.
        panel::SetComboItems(combo, items());
        const QSignalBlocker block(combo);
        combo->setCurrentIndex(index());
    });
    return combo;
}

// Builds a check box tied to a getter and a setter, and adds it straight to the parent's layout,
// as its own caption makes a row needless. A null tipKey leaves it without a tool tip.
QCheckBox* PropertiesPanel::addSvgCheck(QWidget* parent, const char* name, const char* key, const char* tipKey,
                                        std::function<bool()> get, std::function<void(bool)> set) {
    auto* check = new QCheckBox(parent);
    check->setObjectName(QString::fromLatin1(name));
    SetPixelSize(check, 10);
    FollowKey(check, key);
    if (tipKey) FollowKey(check, tipKey, KeyedText::ToolTip);
    parent->layout()->addWidget(check);
    connect(check, &QCheckBox::toggled, this, [this, set = std::move(set)](bool on) {
        // Unlike a combo box's activated, toggled is also emitted by setChecked. Without this test
        // a pull that changes the tick would write the value straight back, and the pullAll below
        // would start again from within itself.
        if (pulls_.pulling()) return;
        Guarded(names_, [&] { set(on); });
        pulls_.pullAll();
    });
    pulls_.add([check, get = std::move(get)] { check->setChecked(get()); });
    return check;
}

void PropertiesPanel::buildSvgSections(QVBoxLayout* layout) {
    // The builders below dereference the inspector without a test of their own, so the boxes are
    // left out altogether when either view model is absent.
    if (!svg_.Edit || !svg_.Inspector) return;
    buildSvgTextRuns(layout);
    buildSvgPattern(layout);
    buildSvgMarker(layout);
}

void PropertiesPanel::buildSvgTextRuns(QVBoxLayout* layout) {
    // The closures below hold this view model by reference and run long after this method has
    // returned. It must therefore outlive the panel's pulls and connections.
    SvgTextInspectorViewModel& in = svg_.Inspector->Text();
    QFrame* box = addSvgBox(layout, "SvgTextSection", "Ui.SVGText", [&in] { return in.IsSvgTextSelected(); });
    IBindingSource& names = names_;
    // This one function serves as the shown list, the lookup of the current text and the lookup of
    // the chosen index. Sharing it keeps the three in step: an entry picked at position 1 is
    // written as the text shown at position 1.
    const auto anchors = [&names] { return Texts(Binding::ReadList(names, "SvgTextAnchorOptions")); };
    QComboBox* anchor =
        addSvgChoice("SvgTextAnchor", anchors, IndexOf(anchors, [&in] { return in.SvgSelectedTextAnchor(); }),
                     WriteItem(anchors, [&in](const std::string& v) { in.SetSvgSelectedTextAnchor(v); }));
    FollowKey(anchor, "Ui.Accessible.TextAnchor", KeyedText::AccessibleName);
    FollowKey(anchor, "Ui.HorizontalAnchoringOfTheWholeTextElement", KeyedText::ToolTip);
    addSvgRow(box, "Ui.Anchor", "Ui.TextAnchorWhereTheLineIsPlacedRelativeToItsPosit", anchor);

    // Runs are picked by position, not by text, so two runs with the same caption remain separate
    // choices. The font, size and weight fields below show and edit the run chosen here, and the
    // pull after a choice brings them up to date.
    QComboBox* run = addSvgChoice(
        "SvgTextRunSelect", [&in] { return Texts(in.SvgSelectedTextRunOptions()); },
        [&in] { return in.SvgSelectedTextRunIndex(); }, [&in](int i) { in.SetSvgSelectedTextRunIndex(i); });
    FollowKey(run, "Ui.Accessible.TextRunSelector", KeyedText::AccessibleName);
    FollowKey(run, "Ui.ChooseWhichRunTheFieldsBelowEdit", KeyedText::ToolTip);
    addSvgRow(box, "Ui.Run", "Ui.TheTspanRunsOfTheSelectedTextInAuthoredOrder", run);

    ToolSettingsViewModel& settings = settings_;
    // The function is copied into the shown list, the index lookup and the write. The shared
    // pointer makes these copies use one TextItems object instead of one each.
    const auto fonts = [&settings, items = std::make_shared<TextItems>()] {
        return items->Of(settings.TextFontOptions());
    };
    QComboBox* font =
        addSvgChoice("SvgTextRunFont", fonts, IndexOf(fonts, [&in] { return in.SvgSelectedTextRunFont(); }),
                     WriteItem(fonts, [&in](const std::string& v) { in.SetSvgSelectedTextRunFont(v); }));
    FollowKey(font, "Ui.Accessible.RunFontFamily", KeyedText::AccessibleName);
    FollowKey(font, "Ui.FontFamilyOnTheRunTheElementSValueIsInheritedUnt", KeyedText::ToolTip);
    addSvgRow(box, "Ui.Font_2", "Ui.FontFamilyOfTheShownRun", font);

    // The slider has no caption of its own, because addSvgRow below moves it into a row that has
    // one. The view model stores a float, hence the narrowing of the slider's double.
    ValueSlider* size = addShapeSlider(
        box, QString(), 1, 512, QStringLiteral(" px"), "0", [&in] { return in.SvgSelectedTextRunSize(); },
        [&in](double v) { in.SetSvgSelectedTextRunSize(static_cast<float>(v)); });
    size->setObjectName(QStringLiteral("SvgTextRunSize"));
    // A logarithmic scale gives the small sizes more of the track than a linear one from 1 to 512
    // would. It needs a minimum above zero, which the 1 provides.
    size->setLogarithmic(true);
    addSvgRow(box, "Ui.Size", "Ui.FontSizeOfTheShownRun", size);

    const auto weights = [&names] { return Texts(Binding::ReadList(names, "SvgTextWeightOptions")); };
    QComboBox* weight =
        addSvgChoice("SvgTextRunWeight", weights, IndexOf(weights, [&in] { return in.SvgSelectedTextRunWeight(); }),
                     WriteItem(weights, [&in](const std::string& v) { in.SetSvgSelectedTextRunWeight(v); }));
    FollowKey(weight, "Ui.Accessible.RunFontWeight", KeyedText::AccessibleName);
    FollowKey(weight, "Ui.FontWeightOnTheRun", KeyedText::ToolTip);
    addSvgRow(box, "Ui.Weight", "Ui.FontWeightOfTheShownRun", weight);

    // Made without a key, as the text is supplied by FollowKey further down, which also renews it
    // when the language changes.
    QLabel* hint = addShapeText(box, nullptr, 9.5);
    hint->setObjectName(QStringLiteral("SvgTextRunHint"));
    hint->setWordWrap(true);
    FollowKey(hint, "Ui.SvgTextRunEditsHint");
}

void PropertiesPanel::buildSvgPattern(QVBoxLayout* layout) {
    SvgPatternInspectorViewModel& in = svg_.Inspector->Pattern();
    QFrame* box =
        addSvgBox(layout, "SvgPatternSection", "Ui.SVGPattern", [&in] { return in.IsSvgPatternSectionVisible(); });
    IBindingSource& names = names_;
    // The roles are shown translated, so they are read and written by index; the words themselves
    // never go back to the view model.
    QComboBox* role = addSvgChoice(
        "SvgPatternRole", [&names] { return Worded(Binding::ReadList(names, "SvgPatternRoleOptions")); },
        [&in] { return in.SvgPatternAssignRoleIndex(); }, [&in](int i) { in.SetSvgPatternAssignRoleIndex(i); });
    FollowKey(role, "Ui.Accessible.PatternPaintSlot", KeyedText::AccessibleName);
    addSvgRow(box, "Ui.Slot", "Ui.PaintSlotTheAssignmentAndTheTileFieldsActOn", role)
        ->layout()
        ->setContentsMargins(0, 0, 0, 2);

    // Pattern ids are the document's own names. They are shown untranslated and written back as
    // text, so the selection follows the id even if its position in the list changes.
    const auto patterns = [&in] { return Texts(in.SvgPatternOptions()); };
    QComboBox* pattern =
        addSvgChoice("SvgPatternList", patterns, IndexOf(patterns, [&in] { return in.SvgSelectedPatternId(); }),
                     WriteItem(patterns, [&in](const std::string& v) { in.SetSvgSelectedPatternId(v); }));
    FollowKey(pattern, "Ui.Accessible.DocumentPattern", KeyedText::AccessibleName);
    FollowKey(pattern, "Ui.PatternsDeclaredByThisDocument", KeyedText::ToolTip);
    QWidget* patternRow = Columns(box);
    patternRow->layout()->setContentsMargins(0, 0, 0, 2);
    // The combo box was made without a parent and shares its row with a button instead of having a
    // caption, so it is placed by hand here and not by addSvgRow.
    pattern->setParent(patternRow);
    patternRow->layout()->addWidget(pattern);
    QPushButton* assign =
        Button(patternRow, "SvgPatternAssign", "Ui.Assign", names_, "AssignSvgSelectedPatternCommand");
    // Stretch goes by position in the layout, so the combo box must already be item 0. It then
    // takes the width left over by the button. The cast holds because Columns makes a QHBoxLayout.
    static_cast<QHBoxLayout*>(patternRow->layout())->setStretch(0, 1);
    // Columns sets the spacing to 0, so this fixed item makes the gap of 4 pixels between the list
    // and the button.
    patternRow->layout()->addItem(new QSpacerItem(4, 0, QSizePolicy::Fixed, QSizePolicy::Minimum));
    patternRow->layout()->addWidget(assign);

    QPushButton* make =
        Button(box, "SvgPatternMake", "Ui.MakePatternFromSelection", names_, "MakeSvgPatternFromSelectionCommand");
    box->layout()->addWidget(make);
    box->layout()->setAlignment(make, Qt::AlignLeft);

    QWidget* tile = panel::AddStack(box, "SvgPatternTileFields", 2);
    // The tile fields disappear as a group when no pattern tile is assigned, while the list and
    // the buttons above stay usable for assigning one.
    pulls_.add([tile, &in] { tile->setVisible(in.HasAssignedPatternTile()); });
    using Get = const float& (SvgPatternInspectorViewModel::*)() const;
    using Set = void (SvgPatternInspectorViewModel::*)(const float&);
    // One slider of the tile group. The sign of Minimum also decides layout and scale: a positive
    // minimum marks a size, any other an origin. A new field must fit that rule.
    struct TileField {
        const char* Label;
        const char* Name;
        double Minimum, Maximum;
        Get Read;
        Set Write;
    };
    const TileField fields[] = {
        {"Tile width", "SvgPatternTileWidth", 0.1, 2048, &SvgPatternInspectorViewModel::SvgPatternTileWidth,
         &SvgPatternInspectorViewModel::SetSvgPatternTileWidth},
        {"Tile height", "SvgPatternTileHeight", 0.1, 2048, &SvgPatternInspectorViewModel::SvgPatternTileHeight,
         &SvgPatternInspectorViewModel::SetSvgPatternTileHeight},
        {"Origin x", "SvgPatternTileOriginX", -1024, 1024, &SvgPatternInspectorViewModel::SvgPatternTileOriginX,
         &SvgPatternInspectorViewModel::SetSvgPatternTileOriginX},
        {"Origin y", "SvgPatternTileOriginY", -1024, 1024, &SvgPatternInspectorViewModel::SvgPatternTileOriginY,
         &SvgPatternInspectorViewModel::SetSvgPatternTileOriginY},
    };
    QWidget* origin = nullptr;
    for (const TileField& field : fields) {
        const bool size = field.Minimum > 0;
        // Sizes take a line each, while the origin fields share one row, made when the first of
        // them is met. Tile width starts at 0.1 and goes straight into the stack; Origin x starts
        // at -1024 and makes the row, which Origin y then reuses.
        if (!size && !origin) origin = Columns(tile);
        ValueSlider* slider = addShapeSlider(
            size ? tile : origin, QString::fromLatin1(field.Label), field.Minimum, field.Maximum, QStringLiteral(" u"),
            "0.##", [&in, read = field.Read] { return (in.*read)(); },
            [&in, write = field.Write](double v) { (in.*write)(static_cast<float>(v)); });
        slider->setObjectName(QString::fromLatin1(field.Name));
        // Sizes are positive: a logarithmic scale from the smallest tile.
        if (size) {
            slider->setLogarithmic(true);
            slider->setLogarithmicMinimum(0.1);
        }
    }

    QLabel* hint = addShapeText(box, "Ui.TileEditsJoinTheSessionSUndoEntryAndNeverChangeO", 9.5);
    hint->setObjectName(QStringLiteral("SvgPatternHint"));
    hint->setWordWrap(true);
}

void PropertiesPanel::buildSvgMarker(QVBoxLayout* layout) {
    SvgMarkerInspectorViewModel& in = svg_.Inspector->Marker();
    QFrame* box =
        addSvgBox(layout, "SvgMarkerSection", "Ui.SVGMarker", [&in] { return in.IsSvgMarkerSectionVisible(); });
    IBindingSource& names = names_;
    // As with the pattern roles, the translated words are for display and the index is what is
    // read and written.
    QComboBox* slot = addSvgChoice(
        "SvgMarkerSlot", [&names] { return Worded(Binding::ReadList(names, "SvgMarkerSlotOptions")); },
        [&in] { return in.SvgMarkerSlotIndex(); }, [&in](int i) { in.SetSvgMarkerSlotIndex(i); });
    FollowKey(slot, "Ui.Accessible.MarkerSlot", KeyedText::AccessibleName);
    addSvgRow(box, "Ui.Slot", "Ui.MarkerSlotTheAssignmentAndTheShapeFieldsActOn", slot)
        ->layout()
        ->setContentsMargins(0, 0, 0, 2);

    const auto markers = [&in] { return Texts(in.SvgMarkerOptions()); };
    QComboBox* marker =
        addSvgChoice("SvgMarkerList", markers, IndexOf(markers, [&in] { return in.SvgSelectedMarkerId(); }),
                     WriteItem(markers, [&in](const std::string& v) { in.SetSvgSelectedMarkerId(v); }));
    FollowKey(marker, "Ui.Accessible.DocumentMarker", KeyedText::AccessibleName);
    FollowKey(marker, "Ui.MarkersDeclaredByThisDocument", KeyedText::ToolTip);
    QWidget* markerRow = Columns(box);
    markerRow->layout()->setContentsMargins(0, 0, 0, 2);
    marker->setParent(markerRow);
    markerRow->layout()->addWidget(marker);
    // The list must be in the layout before this, as the stretch is given to item 0. The button
    // added afterwards keeps its natural width.
    static_cast<QHBoxLayout*>(markerRow->layout())->setStretch(0, 1);
    markerRow->layout()->addItem(new QSpacerItem(4, 0, QSizePolicy::Fixed, QSizePolicy::Minimum));
    markerRow->layout()->addWidget(
        Button(markerRow, "SvgMarkerAssign", "Ui.Assign", names_, "AssignSvgSelectedMarkerCommand"));

    QWidget* fields = panel::AddStack(box, "SvgMarkerFields", 2);
    pulls_.add([fields, &in] { fields->setVisible(in.HasAssignedMarker()); });
    using Get = const float& (SvgMarkerInspectorViewModel::*)() const;
    using Set = void (SvgMarkerInspectorViewModel::*)(const float&);
    // One slider of the marker's shape. Here the minimum decides the step, and the place in the
    // table decides the row.
    struct ShapeField {
        const char* Label;
        const char* Name;
        double Minimum, Maximum;
        const char* Unit;
        Get Read;
        Set Write;
    };
    const ShapeField shapeFields[] = {
        {"Width", "SvgMarkerWidth", 0.1, 64, " u", &SvgMarkerInspectorViewModel::SvgMarkerWidth,
         &SvgMarkerInspectorViewModel::SetSvgMarkerWidth},
        {"Height", "SvgMarkerHeight", 0.1, 64, " u", &SvgMarkerInspectorViewModel::SvgMarkerHeight,
         &SvgMarkerInspectorViewModel::SetSvgMarkerHeight},
        {"Ref x", "SvgMarkerRefX", -200, 200, "", &SvgMarkerInspectorViewModel::SvgMarkerRefX,
         &SvgMarkerInspectorViewModel::SetSvgMarkerRefX},
        {"Ref y", "SvgMarkerRefY", -200, 200, "", &SvgMarkerInspectorViewModel::SvgMarkerRefY,
         &SvgMarkerInspectorViewModel::SetSvgMarkerRefY},
    };
    QWidget* pair = nullptr;
    for (size_t i = 0; i < std::size(shapeFields); ++i) {
        const ShapeField& field = shapeFields[i];
        // Entries go two to a row by their position: 0 and 1 (width and height) share the first
        // row, 2 and 3 (the reference point) the second. An entry inserted in between would shift
        // the later ones into other pairs.
        if (i % 2 == 0) pair = Columns(fields);
        ValueSlider* slider = addShapeSlider(
            pair, QString::fromLatin1(field.Label), field.Minimum, field.Maximum, QString::fromLatin1(field.Unit),
            "0.##", [&in, read = field.Read] { return (in.*read)(); },
            [&in, write = field.Write](double v) { (in.*write)(static_cast<float>(v)); });
        slider->setObjectName(QString::fromLatin1(field.Name));
        // A size snaps to tenths: with whole steps from 0.1 a width of 1 or
        // 10 could never be set.
        if (field.Minimum > 0) slider->setStep(0.1);
    }

    QComboBox* orient = addSvgChoice(
        "SvgMarkerOrientation", [&names] { return Worded(Binding::ReadList(names, "SvgMarkerOrientationOptions")); },
        [&in] { return in.SvgMarkerOrientationIndex(); }, [&in](int i) { in.SetSvgMarkerOrientationIndex(i); });
    FollowKey(orient, "Ui.Accessible.MarkerOrientation", KeyedText::AccessibleName);
    addSvgRow(fields, "Ui.Orient", "Ui.OrientAutoAutoStartReverseOrAFixedAngle", orient);

    ValueSlider* angle = addShapeSlider(
        fields, QString(), -180, 180, QStringLiteral("\u00B0"), "0.#", [&in] { return in.SvgMarkerAngleDegrees(); },
        [&in](double v) { in.SetSvgMarkerAngleDegrees(static_cast<float>(v)); });
    angle->setObjectName(QStringLiteral("SvgMarkerAngle"));
    QWidget* angleRow = addSvgRow(fields, "Ui.Angle", "Ui.FixedOrientationInDegrees", angle);
    angleRow->setObjectName(QStringLiteral("SvgMarkerAngleRow"));
    // The whole row is hidden, not just the slider, so that the caption goes with it and leaves no
    // empty line.
    pulls_.add([this, angleRow] { angleRow->setVisible(Binding::ReadFlag(names_, "IsSvgMarkerAngleVisible", false)); });

    addSvgCheck(
        fields, "SvgMarkerScaleWithStroke", "Ui.ScaleWithStrokeMarkerUnitsStrokeWidth", nullptr,
        [&in] { return in.SvgMarkerScaleWithStroke(); }, [&in](bool on) { in.SetSvgMarkerScaleWithStroke(on); });

    QLabel* hint = addShapeText(box, "Ui.MarkerEditsJoinTheSessionSUndoEntryADefinitionSh", 9.5);
    hint->setObjectName(QStringLiteral("SvgMarkerHint"));
    hint->setWordWrap(true);
}

// Both svg_.Edit and svg_.Inspector must be set before this is called: the first is dereferenced
// here, the second in buildSvgGradient at the end. The section must have a layout for the stack to
// join.
void PropertiesPanel::buildObjectPaint(QWidget* section) {
    SvgEditViewModel& mode = *svg_.Edit;
    SvgObjectPaintViewModel& edit = mode.ObjectPaint();
    QWidget* paint = panel::AddStack(section, "SvgObjectPaintSection", 3);
    pulls_.add([paint, &mode] { paint->setVisible(mode.IsSvgEditMode()); });
    QLabel* title = addShapeText(paint, "Ui.ObjectPaint");
    SetPixelSize(title, 10, true);
    title->setContentsMargins(0, 4, 0, 0);
    shapeSecondary_.pop_back();
    shapeTitles_.push_back(title);

    // Why the editors are disabled: the edit mode's own reason, in the
    // interface's language.
    QLabel* why = addShapeText(paint, nullptr);
    why->setObjectName(QStringLiteral("SvgObjectPaintExplanation"));
    why->setWordWrap(true);
    QWidget* editors = panel::AddStack(paint, "SvgObjectPaintEditors", 3);
    pulls_.add([why, editors, &edit] {
        // Read once and used for both, so the explanation shows exactly when the editors are
        // disabled.
        const bool editable = edit.CanEditSvgObjectPaint();
        why->setVisible(!editable);
        why->setText(Q(I18n::Text(edit.SvgObjectPaintExplanation())));
        editors->setEnabled(editable);
    });

    addSvgCheck(
        editors, "SvgObjectFill", "Ui.Fill", "Ui.PaintTheInteriorOfThisObject",
        [&edit] { return edit.SvgObjectFill(); }, [&edit](bool on) { edit.SetSvgObjectFill(on); });
    // Adds a colour swatch with a caption. The swatch fetches its colour through the getter, so a
    // pull need only tell it to refresh. A picked colour is converted from ARGB and written inside
    // Guarded. The swatch starts without a parent and is adopted by addSvgRow.
    const auto colourRow = [this, editors](const char* name, const char* labelKey, const char* tipKey,
                                           std::function<Rgba()> get, std::function<void(const Rgba&)> set) {
        auto* swatch = new ColorSwatchButton(
            [get = std::move(get)] { return ToArgb(get()); },
            [this, set = std::move(set)](uint32_t argb) { Guarded(names_, [&] { set(FromArgb(argb)); }); });
        swatch->setObjectName(QString::fromLatin1(name));
        swatch->setFixedHeight(24);
        swatch->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        FollowKey(swatch, tipKey, KeyedText::ToolTip);
        pulls_.add([swatch] { swatch->refresh(); });
        addSvgRow(editors, labelKey, nullptr, swatch);
    };
    colourRow(
        "SvgObjectFillColor", "Ui.FillColor_2", "Ui.InteriorColourAsASolidColour",
        [&edit] { return edit.SvgObjectFillColor(); }, [&edit](const Rgba& c) { edit.SetSvgObjectFillColor(c); });
    addSvgCheck(
        editors, "SvgObjectStroke", "Ui.Stroke", "Ui.PaintTheOutlineOfThisObject",
        [&edit] { return edit.SvgObjectStroke(); }, [&edit](bool on) { edit.SetSvgObjectStroke(on); });
    colourRow(
        "SvgObjectStrokeColor", "Ui.StrokeColor", "Ui.OutlineColourAsASolidColour",
        [&edit] { return edit.SvgObjectStrokeColor(); }, [&edit](const Rgba& c) { edit.SetSvgObjectStrokeColor(c); });

    using Get = const double& (SvgObjectPaintViewModel::*)() const;
    using Set = void (SvgObjectPaintViewModel::*)(const double&);
    // One slider of the object's paint. The view model keeps these values as double, so unlike the
    // tile and marker fields they need no narrowing.
    struct SliderRow {
        const char* Label;
        const char* Name;
        double Minimum, Maximum;
        const char* Unit;
        const char* Format;
        const char* TipKey;
        Get Read;
        Set Write;
    };
    // Takes what it needs out of the row by value, since the rows passed in are temporaries that
    // end long before the slider does.
    const auto slider = [this, editors, &edit](const SliderRow& row) {
        ValueSlider* s = addShapeSlider(
            editors, QString::fromLatin1(row.Label), row.Minimum, row.Maximum, QString::fromLatin1(row.Unit),
            row.Format, [&edit, read = row.Read] { return (edit.*read)(); },
            [&edit, write = row.Write](double v) { (edit.*write)(v); });
        s->setObjectName(QString::fromLatin1(row.Name));
        FollowKey(s, row.TipKey, KeyedText::ToolTip);
    };
    for (const SliderRow& row : {
             SliderRow{"Stroke Width", "SvgObjectStrokeWidth", 0, 200, " u", "0.0",
                       "Ui.OutlineWidthInSVGUserUnits0MeansNoOutline", &SvgObjectPaintViewModel::SvgObjectStrokeWidth,
                       &SvgObjectPaintViewModel::SetSvgObjectStrokeWidth},
             SliderRow{"Fill Opacity", "SvgObjectFillOpacityPercent", 0, 100, "%", "0",
                       "Ui.InteriorOpacityIndependentOfTheFillColourSAlpha",
                       &SvgObjectPaintViewModel::SvgObjectFillOpacityPercent,
                       &SvgObjectPaintViewModel::SetSvgObjectFillOpacityPercent},
             SliderRow{"Stroke Opacity", "SvgObjectStrokeOpacityPercent", 0, 100, "%", "0",
                       "Ui.OutlineOpacityIndependentOfTheStrokeColourSAlpha",
                       &SvgObjectPaintViewModel::SvgObjectStrokeOpacityPercent,
                       &SvgObjectPaintViewModel::SetSvgObjectStrokeOpacityPercent},
         })
        slider(row);

    using GetIndex = const int32_t& (SvgObjectPaintViewModel::*)() const;
    using SetIndex = void (SvgObjectPaintViewModel::*)(const int32_t&);
    // The position of a caption is the value written, so the order of the keys is part of the
    // meaning. In the dash list below, choosing Ui.Dotted writes 2 and Ui.Custom writes 4;
    // reordering the captions would change what a choice stores.
    const auto indexRow = [this, editors, &edit](const char* name, const char* labelKey, const char* tipKey,
                                                 std::vector<const char*> items, GetIndex read, SetIndex write) {
        QComboBox* combo = addSvgChoice(
            name, Captions(std::move(items)), [&edit, read] { return (edit.*read)(); },
            [&edit, write](int i) { (edit.*write)(i); });
        FollowKey(combo, tipKey, KeyedText::ToolTip);
        addSvgRow(editors, labelKey, nullptr, combo);
    };
    indexRow("SvgObjectDashPresetIndex", "Ui.Dash", "Ui.PresetDashPatternCustomUsesTheFieldBelow",
             {"Ui.Solid", "Ui.Dashed", "Ui.Dotted", "Ui.LongDash", "Ui.Custom"},
             &SvgObjectPaintViewModel::SvgObjectDashPresetIndex, &SvgObjectPaintViewModel::SetSvgObjectDashPresetIndex);

    // Written through on every edit, so the outline follows the typing.
    auto* dashes = new QLineEdit(editors);
    dashes->setObjectName(QStringLiteral("SvgObjectDashArrayText"));
    SetPixelSize(dashes, 10);
    FollowKey(dashes, "Ui.DashPatternInUnitsEG64", KeyedText::Placeholder);
    FollowKey(dashes, "Ui.SpaceSeparatedDashAndGapLengthsEmptyMeansASolidO", KeyedText::ToolTip);
    editors->layout()->addWidget(dashes);
    // textEdited is emitted for typing but not for setText, so the pull below cannot write back
    // and no test for a running pull is needed.
    connect(dashes, &QLineEdit::textEdited, this, [this, &edit](const QString& text) {
        Guarded(names_, [&] { edit.SetSvgObjectDashArrayText(text.toStdString()); });
    });
    pulls_.add([dashes, &edit] {
        const QString text = Q(edit.SvgObjectDashArrayText());
        // Setting a line edit's text moves the cursor to the end and drops the selection, even
        // when the text is the same. The comparison keeps the cursor in place while the user types
        // in the middle of the pattern.
        if (dashes->text() != text) dashes->setText(text);
    });

    slider({"Dash Offset", "SvgObjectDashOffset", -40, 40, " u", "0.0",
            "Ui.DistanceIntoTheDashPatternWhereTheOutlineStarts", &SvgObjectPaintViewModel::SvgObjectDashOffset,
            &SvgObjectPaintViewModel::SetSvgObjectDashOffset});
    indexRow("SvgObjectLineCapIndex", "Ui.Cap", "Ui.ShapeOfAnOpenPathSEnd", {"Ui.Butt", "Ui.Round", "Ui.Square"},
             &SvgObjectPaintViewModel::SvgObjectLineCapIndex, &SvgObjectPaintViewModel::SetSvgObjectLineCapIndex);
    indexRow("SvgObjectLineJoinIndex", "Ui.Join", "Ui.ShapeOfACorner", {"Ui.Miter", "Ui.Round", "Ui.Bevel"},
             &SvgObjectPaintViewModel::SvgObjectLineJoinIndex, &SvgObjectPaintViewModel::SetSvgObjectLineJoinIndex);
    // The range starts at 1 because SVG does not allow a miter limit below that.
    slider({"Miter Limit", "SvgObjectMiterLimit", 1, 32, "", "0.0", "Ui.CornerLengthAboveWhichAMiterJoinIsBeveled",
            &SvgObjectPaintViewModel::SvgObjectMiterLimit, &SvgObjectPaintViewModel::SetSvgObjectMiterLimit});
    addSvgCheck(
        editors, "SvgObjectEvenOddFill", "Ui.EvenOddFillRule", "Ui.FillOverlappingContoursByAlternatingInsteadOfByW",
        [&edit] { return edit.SvgObjectEvenOddFill(); }, [&edit](bool on) { edit.SetSvgObjectEvenOddFill(on); });

    // The gradient goes into paint and not into editors, so it is not disabled along with them
    // when the object's paint cannot be edited. It has its own conditions.
    buildSvgGradient(paint);
}

// Builds the gradient controls for the slot chosen at the top, fill or stroke. The fixed controls
// are refreshed through the pulls; the rows of the stops are made and refreshed by
// pullGradientStops, when the list is announced as changed.
void PropertiesPanel::buildSvgGradient(QWidget* section) {
    SvgEditViewModel& edit = *svg_.Edit;
    SvgGradientInspectorViewModel& in = svg_.Inspector->Gradient();
    QWidget* gradient = panel::AddStack(section, "SvgGradientSection", 3);
    gradient->setContentsMargins(0, 6, 0, 0);
    pulls_.add([gradient, &edit] { gradient->setVisible(edit.IsSvgEditMode()); });
    QLabel* title = addShapeText(gradient, "Ui.Gradient");
    SetPixelSize(title, 10, true);
    shapeSecondary_.pop_back();
    shapeTitles_.push_back(title);

    // The caption order gives the index: 0 is fill, 1 is stroke. The type box below works the same
    // way, with 0 for linear and 1 for radial.
    QComboBox* slot = addSvgChoice(
        "SvgGradientSlotIndex", Captions({"Ui.Fill", "Ui.Stroke"}), [&in] { return in.SvgGradientSlotIndex(); },
        [&in](int i) { in.SetSvgGradientSlotIndex(i); });
    FollowKey(slot, "Ui.PaintSlotTheGradientSectionEdits", KeyedText::ToolTip);
    addSvgRow(gradient, "Ui.Slot", nullptr, slot);
    QComboBox* type = addSvgChoice(
        "SvgGradientTypeIndex", Captions({"Ui.Linear", "Ui.Radial"}), [&in] { return in.SvgGradientTypeIndex(); },
        [&in](int i) { in.SetSvgGradientTypeIndex(i); });
    FollowKey(type, "Ui.LinearOrRadialGradientSwitchesTheSelectedGradien", KeyedText::ToolTip);
    // The type box stays visible without a gradient but cannot be used, as there is then nothing
    // whose type could be switched.
    pulls_.add([type, &in] { type->setEnabled(in.SvgGradientAvailable()); });
    addSvgRow(gradient, "Ui.Type", nullptr, type);

    QPushButton* create = Button(gradient, "CreateSvgGradient", "Ui.ApplyGradient", names_, "CreateSvgGradientCommand");
    // Replaces the whole style sheet that Button has set, so the padding here is the one in force.
    create->setStyleSheet(QStringLiteral("padding: 3px 8px;"));
    FollowKey(create, "Ui.ReplaceThisSlotSColourWithAGradientBuiltFromIt", KeyedText::ToolTip);
    gradient->layout()->addWidget(create);
    gradient->layout()->setAlignment(create, Qt::AlignLeft);
    pulls_.add([create, &in] { create->setVisible(in.SvgGradientCanCreate()); });

    QWidget* stops = panel::AddStack(gradient, "SvgGradientStopList", 2);
    // Two separate conditions: the list is shown when there is a gradient, yet it can be shown and
    // disabled at once when the section is not active.
    pulls_.add([stops, &in] {
        stops->setVisible(in.SvgGradientAvailable());
        stops->setEnabled(in.SvgGradientSectionActive());
    });
    // The rows have a container of their own, so they can be replaced while the button for adding
    // a stop stays below them.
    gradientStops_ = panel::AddStack(stops, "SvgGradientStops", 0);
    // Only once the stops are announced: a reload clears them on its way
    // and would take the rows (and a slider being dragged) down with it.
    Binding::Follow(gradientStops_, names_, "SvgGradientStops", [this] { pullGradientStops(); });
    QPushButton* add = Button(stops, "AddSvgGradientStop", "Ui.AddStop", names_, "AddSvgGradientStopCommand");
    add->setStyleSheet(QStringLiteral("padding: 3px 8px;"));
    FollowKey(add, "Ui.AppendAStopToTheRamp", KeyedText::ToolTip);
    stops->layout()->addWidget(add);
    stops->layout()->setAlignment(add, Qt::AlignLeft);
}

// Works in two steps: if the number of stops differs from the number of rows, all rows are
// rebuilt; then the rows are filled from the stops by position. Moving a stop among three
// therefore replaces no widget, and rows 0 to 2 just take on new values, while going from two
// stops to three rebuilds them all.
void PropertiesPanel::pullGradientStops() {
    SvgGradientInspectorViewModel& in = svg_.Inspector->Gradient();
    const std::vector<SvgGradientStopRow>& stops = in.SvgGradientStops();
    const QList<QWidget*> rows =
        gradientStops_->findChildren<QWidget*>(QStringLiteral("SvgGradientStopRow"), Qt::FindDirectChildrenOnly);
    if (rows.size() != static_cast<qsizetype>(stops.size())) {
        // The sender of this change may be a control of a row: the rows go
        // once it has returned.
        for (QWidget* row : rows) {
            // Hidden before it is detached, since a widget without a parent counts as a window.
            // Detaching is needed too: deleteLater leaves the row alive until control is back in
            // the event loop, and the search further down would otherwise still find it.
            row->hide();
            row->setParent(nullptr);
            row->deleteLater();
        }
        // The controls capture the position i, not a particular stop, so they act on whichever
        // stop is at that place when used. This fits the in-place refresh, where row i stands for
        // stop i.
        for (size_t i = 0; i < stops.size(); ++i) {
            auto* row = new QWidget(gradientStops_);
            row->setObjectName(QStringLiteral("SvgGradientStopRow"));
            auto* column = new QVBoxLayout(row);
            column->setContentsMargins(0, 1, 0, 1);
            column->setSpacing(1);
            auto* line = new QWidget(row);
            auto* grid = new QHBoxLayout(line);
            grid->setContentsMargins(0, 0, 0, 0);
            grid->setSpacing(0);
            column->addWidget(line);
            // The getter checks the range because a detached row may still be alive when the list
            // is already shorter. With two stops left, the swatch of row 2 gets 0, a fully
            // transparent colour, instead of reading past the end.
            auto* swatch = new ColorSwatchButton(
                [&in, i] { return i < in.SvgGradientStops().size() ? ToArgb(in.SvgGradientStops()[i].Color) : 0u; },
                [this, &in, i](uint32_t argb) {
                    Guarded(names_, [&] { in.SetSvgGradientStopColor(i, FromArgb(argb)); });
                },
                line);
            swatch->setObjectName(QStringLiteral("SvgGradientStopColor"));
            swatch->setFixedHeight(22);
            swatch->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
            FollowKey(swatch, "Ui.StopColourAlphaIncluded", KeyedText::ToolTip);
            // The stretch gives the swatch the width that the three fixed buttons of 24 pixels
            // leave over.
            grid->addWidget(swatch, 1);
            // Object name, glyph, tip key and action of each button. The moves pass -1 towards the
            // start of the ramp and 1 towards its end.
            const std::tuple<const char*, const char*, const char*, std::function<void()>> buttons[] = {
                {"SvgGradientStopMoveUp", "\u25B2", "Ui.MoveThisStopTowardsTheStartOfTheRamp",
                 [&in, i] { in.MoveSvgGradientStop(i, -1); }},
                {"SvgGradientStopMoveDown", "\u25BC", "Ui.MoveThisStopTowardsTheEndOfTheRamp",
                 [&in, i] { in.MoveSvgGradientStop(i, 1); }},
                {"SvgGradientStopRemove", "\u00D7", "Ui.RemoveThisStop", [&in, i] { in.RemoveSvgGradientStop(i); }},
            };
            for (const auto& [name, glyph, tip, run] : buttons) {
                auto* button = new QPushButton(QString::fromUtf8(glyph), line);
                button->setObjectName(QString::fromLatin1(name));
                button->setFixedWidth(24);
                FollowKey(button, tip, KeyedText::ToolTip);
                // The action is copied into the closure: the table is local to this pass of the
                // loop, and a reference into it would dangle by the time of the click.
                connect(button, &QPushButton::clicked, this, [this, run = run] { Guarded(names_, run); });
                grid->addWidget(button);
            }
            const std::tuple<const char*, const char*, const char*,
                             void (SvgGradientInspectorViewModel::*)(size_t, double)>
                sliders[] = {
                    {"Offset", "SvgGradientStopOffset", "Ui.WhereAlongTheRampThisStopSits",
                     &SvgGradientInspectorViewModel::SetSvgGradientStopOffset},
                    {"Opacity", "SvgGradientStopOpacity", "Ui.TransparencyOfThisStop",
                     &SvgGradientInspectorViewModel::SetSvgGradientStopOpacity},
                };
            for (const auto& [label, name, tip, write] : sliders) {
                // Both sliders work in percent from 0 to 100, and that value goes to the setter
                // unscaled.
                ValueSlider* slider = panel::AddSlider(row, QString::fromLatin1(label), 0, 100, QStringLiteral("%"));
                slider->setObjectName(QString::fromLatin1(name));
                FollowKey(slider, tip, KeyedText::ToolTip);
                connect(slider, &ValueSlider::valueChanged, this, [this, &in, i, write = write](double value) {
                    // A value that changes while the panel is being pulled comes from the model
                    // and is not written back to it.
                    if (!pulls_.pulling()) Guarded(names_, [&] { (in.*write)(i, value); });
                });
            }
            gradientStops_->layout()->addWidget(row);
        }
    }
    // The rows show the stops in place, so a slider being dragged stays.
    const QList<QWidget*> shown =
        gradientStops_->findChildren<QWidget*>(QStringLiteral("SvgGradientStopRow"), Qt::FindDirectChildrenOnly);
    // The rows are looked up afresh, because the earlier list may hold detached ones. There is now
    // one row per stop, in the order of creation, so i is a valid index into stops.
    for (qsizetype i = 0; i < shown.size(); ++i) {
        QWidget* row = shown[i];
        const SvgGradientStopRow& stop = stops[static_cast<size_t>(i)];
        // The controls are found by the object names given when the row was built, so a name
        // changed there must be changed here as well.
        row->findChild<ColorSwatchButton*>(QStringLiteral("SvgGradientStopColor"))->refresh();
        row->findChild<ValueSlider*>(QStringLiteral("SvgGradientStopOffset"))->setValue(stop.OffsetPercent);
        row->findChild<ValueSlider*>(QStringLiteral("SvgGradientStopOpacity"))->setValue(stop.OpacityPercent);
        // The first stop cannot move up nor the last one down. With three rows, row 0 loses the
        // first button and row 2 the second, as 2 + 1 < 3 is false; a single stop has both
        // disabled. This is set at each refresh, since the rows do not move with their stops.
        row->findChild<QPushButton*>(QStringLiteral("SvgGradientStopMoveUp"))->setEnabled(i > 0);
        row->findChild<QPushButton*>(QStringLiteral("SvgGradientStopMoveDown"))->setEnabled(i + 1 < shown.size());
    }
}

}  // namespace zamo
