// The properties panel's block for the shapes of the active vector layer:
// the shape list with its draw order, the selected shape's box, geometry
// and paint, the layer's fill and connectable flag, the shape's label and
// the connector's routing and ends.

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

#include "app/color/ColorSwatchButton.h"
#include "app/mvvm/ViewModelBinding.h"
#include "app/panels/PropertiesPanel.h"
#include "app/widgets/PanelControls.h"
#include "app/widgets/SvgIcon.h"
#include "app/widgets/ValueSlider.h"
#include "engine/SvgEditSession.h"
#include "shell/i18n/I18nService.h"
#include "shell/svg/SvgEditViewModel.h"
#include "shell/tools/ShapeInspectorViewModel.h"
#include "shell/tools/ToolSettingsViewModel.h"
#include "shell/tools/ToolsViewModel.h"

namespace zamo {
using Binding::Guarded;
using panel::FollowKey;
using panel::KeyedText;
using panel::SetPixelSize;

// Makes a label in the secondary colour. A null key leaves the text to a pull of the caller. With
// a parent that has a layout, the label is appended there at once; with a null parent, the caller
// must place it, as the labelled rows do.
QLabel* PropertiesPanel::addShapeText(QWidget* parent, const char* key, double size) {
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    SetPixelSize(label, size);
    if (key) FollowKey(label, key);
    // The label goes to the end of the list, and the section titles rely on that when they take
    // themselves out again with pop_back.
    shapeSecondary_.push_back(label);
    if (parent && parent->layout()) parent->layout()->addWidget(label);
    return label;
}

// The shape block's version of addSlider, with its own range, unit and number format. The label is
// an English string that also serves shapeSlider as the name to search for, so changing it breaks
// such a lookup.
ValueSlider* PropertiesPanel::addShapeSlider(QWidget* parent, const QString& label, double minimum, double maximum,
                                             const QString& unit, const char* format, std::function<double()> get,
                                             std::function<void(double)> set) {
    ValueSlider* slider = panel::AddEnglishSlider(parent, label, minimum, maximum, unit);
    slider->setFormat(QString::fromLatin1(format));
    connect(slider, &ValueSlider::valueChanged, this, [this, set = std::move(set)](double value) {
        // Without this test, loading another shape's value would be written straight back as an
        // edit.
        if (!pulls_.pulling()) Guarded(names_, [&] { set(value); });
    });
    pulls_.add([slider, get = std::move(get)] { slider->setValue(get()); });
    return slider;
}

// The search goes by object name and covers nested stacks, so "Sides" is found inside its own
// stack. The result is null when no slider has that name.
ValueSlider* PropertiesPanel::shapeSlider(const QString& label) const {
    return shapeSection_->findChild<ValueSlider*>(label);
}

// Builds the block from top to bottom. The helpers append to the section's layout, so the order of
// the calls is the order on screen.
void PropertiesPanel::buildShapeSection(QVBoxLayout* layout) {
    ShapeInspectorViewModel& shapes = shapes_;
    shapeSection_ = panel::AddStack(nullptr, "VectorShapeSection", 4);
    layout->addWidget(shapeSection_);
    // The whole block disappears while the active layer has no shapes; its controls stay alive and
    // are still pulled.
    pulls_.add([this, &shapes] { shapeSection_->setVisible(!shapes.VectorShapes().empty()); });
    QLabel* title = addShapeText(shapeSection_, "Ui.ShapeProperties");
    SetPixelSize(title, 10, true);
    title->setContentsMargins(0, 4, 0, 0);
    // Moves the title from the secondary list to the title list. In both lists it would end up in
    // the secondary colour, because restyle colours the titles first. No other addShapeText call
    // may come between making the title and this line.
    shapeSecondary_.pop_back();
    shapeTitles_.push_back(title);
    buildShapeList(shapeSection_);
    buildShapeFields(shapeSection_);
    // Both view models are needed; if either is null, the section is left out.
    if (svg_.Edit && svg_.Inspector) buildObjectPaint(shapeSection_);
    // Edits the same layer value as the Fill slider in the top block. Both have a pull, so a
    // change made in one shows in the other at the next refresh.
    ValueSlider* fill = addShapeSlider(
        shapeSection_, QStringLiteral("Fill Opacity"), 0, 100, QStringLiteral("%"), "0",
        [this] { return viewModel_.Properties().SelectedLayerFillPercent(); },
        [this](double v) { viewModel_.Properties().SetSelectedLayerFillPercent(v); });
    fill->setContentsMargins(0, 2, 0, 0);
    auto* connectable = new QCheckBox(shapeSection_);
    connectable->setObjectName(QStringLiteral("LayerConnectable"));
    SetPixelSize(connectable, 10);
    FollowKey(connectable, "Ui.Connectable");
    shapeSection_->layout()->addWidget(connectable);
    // The flag belongs to the layer, not to the selected shape.
    connect(connectable, &QCheckBox::toggled, this, [this, &shapes](bool on) {
        if (!pulls_.pulling()) Guarded(names_, [&] { shapes.SetLayerConnectable(on); });
    });
    pulls_.add([connectable, &shapes] { connectable->setChecked(shapes.LayerConnectable()); });
    buildShapeLabel(shapeSection_);
    buildConnector(shapeSection_);
}

void PropertiesPanel::buildShapeList(QWidget* section) {
    ShapeInspectorViewModel& shapes = shapes_;
    // Shown while an SVG edit session paints the object instead.
    QLabel* explanation = addShapeText(section, nullptr);
    explanation->setObjectName(QStringLiteral("ShapePaintExplanation"));
    explanation->setWordWrap(true);
    pulls_.add([this, explanation] {
        explanation->setVisible(Binding::ReadFlag(names_, "IsSvgEditMode", false));
        // Without the edit feature there is no session, and the pointer stays null.
        const std::shared_ptr<SvgEditSession> session = svg_.Edit ? svg_.Edit->ActiveSvgSession() : nullptr;
        // The second sentence needs a session that has no scene. With no session, or with one that
        // has a scene, the first is used.
        const char* text = !session || session->Scene()
                               ? "This object renders from its SVG tree; edit its paint in the Object Paint section."
                               : "Edit this object's paint in the Object Paint section.";
        explanation->setText(QString::fromStdString(I18n::Text(text)));
    });

    shapeList_ = new QListWidget(section);
    shapeList_->setObjectName(QStringLiteral("VectorShapeList"));
    shapeList_->setMaximumHeight(160);
    shapeList_->setTextElideMode(Qt::ElideRight);
    shapeList_->setStyleSheet(
        QStringLiteral("QListWidget { background: transparent; } "
                       "QListWidget::item { padding: 1px 2px; }"));
    SetPixelSize(shapeList_, 10);
    section->layout()->addWidget(shapeList_);
    // Clearing, refilling and selecting in the pull below can all emit this signal, and the
    // pulling test keeps those rows from the view model.
    connect(shapeList_, &QListWidget::currentRowChanged, this, [this, &shapes](int row) {
        if (!pulls_.pulling()) Guarded(names_, [&] { shapes.SetSelectedVectorShapeRowIndex(row); });
    });
    pulls_.add([this, &shapes] {
        // Rebuilt only when a label differs, so the list keeps its model
        // (and its scroll position) across the inspector's refreshes.
        const std::vector<VectorShapeListItem>& rows = shapes.VectorShapes();
        // Equal counts are checked first, so item(i) exists for every index compared. With "A, B"
        // shown and "A, C" wanted, the loop stops at index 1 and the list is refilled; a change of
        // selection alone leaves the items in place.
        bool same = shapeList_->count() == static_cast<int>(rows.size());
        for (size_t i = 0; same && i < rows.size(); ++i)
            same = shapeList_->item(static_cast<int>(i))->text() == QString::fromStdString(rows[i].Name);
        if (!same) {
            shapeList_->clear();
            for (const VectorShapeListItem& row : rows) shapeList_->addItem(QString::fromStdString(row.Name));
        }
        // Set on every pull, because refilling drops the current row and the selection can change
        // without the names. An index of -1 leaves no row current.
        shapeList_->setCurrentRow(shapes.SelectedVectorShapeRowIndex());
    });

    auto* order = new QWidget(section);
    auto* row = new QHBoxLayout(order);
    row->setContentsMargins(0, 2, 0, 2);
    row->setSpacing(3);
    // The first string is used twice: it ends the button's object name, as in "ShapeOrderToFront",
    // and it is the parameter the reorder command receives. Renaming one therefore changes what
    // the command is asked to do.
    const std::tuple<const char*, const char*, const char*> moves[] = {
        {"ToFront", "Ui.BringToFrontMoveToTop", "/Assets/Icons/order_to_front.svg"},
        {"Forward", "Ui.BringForwardMoveOneStepUp", "/Assets/Icons/order_forward.svg"},
        {"Backward", "Ui.SendBackwardMoveOneStepDown", "/Assets/Icons/order_backward.svg"},
        {"ToBack", "Ui.SendToBackMoveToBottom", "/Assets/Icons/order_to_back.svg"},
    };
    for (const auto& [move, tooltip, icon] : moves) {
        auto* button = new QPushButton(order);
        button->setObjectName(QStringLiteral("ShapeOrder") + QLatin1String(move));
        button->setFixedSize(26, 22);
        FollowKey(button, tooltip, KeyedText::ToolTip);
        auto* picture = new SvgIcon(button);
        picture->setSource(QLatin1String(icon));
        picture->setFixedSize(14, 14);
        // A layout inside the button keeps the icon centred; the button itself has no text or
        // icon.
        auto* centre = new QHBoxLayout(button);
        centre->setContentsMargins(0, 0, 0, 0);
        centre->addWidget(picture, 0, Qt::AlignCenter);
        // The four buttons share one command and differ in the parameter. The command is given by
        // name, so the compiler does not catch a misspelling.
        Binding::BindCommand(button, names_, "ReorderVectorShapeZOrderCommand", CommandParameter(move));
        row->addWidget(button);
    }
    row->addStretch(1);
    section->layout()->addWidget(order);

    QLabel* name = addShapeText(section, nullptr);
    name->setObjectName(QStringLiteral("SelectedVectorShapeName"));
    name->setContentsMargins(0, 0, 0, 2);
    pulls_.add([name, &shapes] { name->setText(QString::fromStdString(shapes.SelectedVectorShapeName())); });
}

// Builds the geometry and paint fields. They write to different targets: coordinates, angle,
// sides, points and stroke colour to the shape inspector, stroke width to the tools, and hardness,
// fill and fill colour to the tool settings.
void PropertiesPanel::buildShapeFields(QWidget* section) {
    ShapeInspectorViewModel& shapes = shapes_;
    ToolsViewModel& tools = tools_;
    ToolSettingsViewModel& settings = settings_;

    auto* coordinates = panel::AddStack(section, "ShapeCoordinates", 2);
    coordinates->setContentsMargins(0, 2, 0, 2);
    auto* header = new QToolButton(coordinates);
    header->setObjectName(QStringLiteral("ShapeCoordinatesHeader"));
    header->setCheckable(true);
    header->setProperty("zamoRole", QStringLiteral("disclosure"));
    // The block starts folded. Unchecked, a right arrow and hidden cells are set separately here
    // because toggled is not emitted for a state that does not change.
    header->setChecked(false);
    header->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    header->setArrowType(Qt::RightArrow);
    header->setAutoRaise(true);
    SetPixelSize(header, 10, true);
    FollowKey(header, "Ui.CoordinatesXY");
    coordinates->layout()->addWidget(header);
    auto* cells = new QWidget(coordinates);
    cells->setObjectName(QStringLiteral("ShapeCoordinateCells"));
    auto* grid = new QGridLayout(cells);
    grid->setContentsMargins(0, 2, 0, 0);
    grid->setHorizontalSpacing(3);
    coordinates->layout()->addWidget(cells);
    cells->setVisible(false);
    // Folding is kept in the widgets alone. Pulls show or hide the whole block but do not touch
    // the cells, so a refresh leaves the fold as the user set it.
    connect(header, &QToolButton::toggled, this, [header, cells](bool open) {
        header->setArrowType(open ? Qt::DownArrow : Qt::RightArrow);
        cells->setVisible(open);
    });
    using Get = const double& (ShapeInspectorViewModel::*)() const;
    using Set = void (ShapeInspectorViewModel::*)(const double&);
    // A coordinate is a row of this table: object name, label key, getter and setter. The member
    // pointer types must match the view model's signatures exactly, including the references.
    const std::tuple<const char*, const char*, Get, Set> fields[] = {
        {"SelectedShapeX1", "Ui.X1", &ShapeInspectorViewModel::SelectedShapeX1,
         &ShapeInspectorViewModel::SetSelectedShapeX1},
        {"SelectedShapeY1", "Ui.Y1", &ShapeInspectorViewModel::SelectedShapeY1,
         &ShapeInspectorViewModel::SetSelectedShapeY1},
        {"SelectedShapeX2", "Ui.X2", &ShapeInspectorViewModel::SelectedShapeX2,
         &ShapeInspectorViewModel::SetSelectedShapeX2},
        {"SelectedShapeY2", "Ui.Y2", &ShapeInspectorViewModel::SelectedShapeY2,
         &ShapeInspectorViewModel::SetSelectedShapeY2},
    };
    int cell = 0;
    for (const auto& [name, key, get, set] : fields) {
        // The label has no parent yet; it joins the cells' widget when the pair's layout is added
        // to the grid.
        QLabel* label = addShapeText(nullptr, key);
        label->setContentsMargins(0, 0, 4, 0);
        auto* box = new QDoubleSpinBox(cells);
        box->setObjectName(QString::fromLatin1(name));
        box->setProperty("class", QStringLiteral("shapeField"));
        // Wide enough for any canvas: a shape beyond a narrow range would be
        // loaded clamped and then moved by the next edit.
        box->setRange(-1.0e6, 1.0e6);
        // The box shows whole numbers. A shape at 10.4 is loaded as 10, and only the pulling test
        // below keeps that rounded 10 from being written back and moving the shape.
        box->setDecimals(0);
        box->setSingleStep(1);
        // While typing, valueChanged waits for Enter or the loss of focus. Otherwise entering 120
        // would first move the shape to 1, then to 12.
        box->setKeyboardTracking(false);
        // set is copied into the handler, because the table it comes from ends with this function
        // while the handler lives on.
        connect(box, &QDoubleSpinBox::valueChanged, this, [this, &shapes, set = set](double value) {
            if (!pulls_.pulling()) Guarded(names_, [&] { (shapes.*set)(value); });
        });
        pulls_.add([box, &shapes, get = get] { box->setValue((shapes.*get)()); });
        auto* pair = new QHBoxLayout;
        pair->addWidget(label, 0, Qt::AlignVCenter);
        pair->addWidget(box, 1);
        // Counts along the rows, two to a row: X1 at 0,0, Y1 at 0,1, X2 at 1,0 and Y2 at 1,1.
        grid->addLayout(pair, cell / 2, cell % 2);
        ++cell;
    }
    pulls_.add([coordinates, &shapes] { coordinates->setVisible(shapes.IsCoordinateEntryEnabled()); });

    addShapeSlider(
        section, QStringLiteral("Angle"), 0, 360, QStringLiteral(" \u00B0"), "0",
        [&shapes] { return shapes.ShapeAngle(); }, [&shapes](double v) { shapes.SetShapeAngle(v); });
    // The slider has a stack of its own so that the pull can hide the complete row for shapes that
    // are not polygons. The star points below are built the same way.
    QWidget* sides = panel::AddStack(section, "ShapeSidesStack", 0);
    // The slider works in doubles but the setter takes a whole number, so 5.6 becomes 6 sides. The
    // range of 3 to 64 keeps the cast well inside int32_t.
    addShapeSlider(
        sides, QStringLiteral("Sides"), 3, 64, QString(), "0", [&shapes] { return shapes.SelectedShapeSides(); },
        [&shapes](double v) { shapes.SetSelectedShapeSides(static_cast<int32_t>(std::lround(v))); });
    pulls_.add([sides, &shapes] { sides->setVisible(shapes.IsPolygonShapeSelected()); });
    QWidget* points = panel::AddStack(section, "ShapePointsStack", 0);
    addShapeSlider(
        points, QStringLiteral("Points"), 3, 32, QString(), "0", [&shapes] { return shapes.SelectedShapeStarPoints(); },
        [&shapes](double v) { shapes.SetSelectedShapeStarPoints(static_cast<int32_t>(std::lround(v))); });
    pulls_.add([points, &shapes] { points->setVisible(shapes.IsStarShapeSelected()); });

    QWidget* paint = panel::AddStack(section, "ShapePaintGroup", 3);
    // The reverse of the test for the explanation text in buildShapeList: in SVG edit mode the
    // explanation takes the place of these controls. Both use false as the default, so without the
    // flag the paint controls show.
    pulls_.add([this, paint] { paint->setVisible(!Binding::ReadFlag(names_, "IsSvgEditMode", false)); });
    addShapeSlider(
        paint, QStringLiteral("Stroke"), 0.5, 200, QStringLiteral(" px"), "0.0",
        [&tools] { return tools.ShapeStrokeSize(); }, [&tools](double v) { tools.SetShapeStrokeSize(v); });
    addShapeSlider(
        paint, QStringLiteral("Hardness"), 0, 100, QStringLiteral("%"), "0",
        [&settings] { return settings.ShapeHardness(); }, [&settings](double v) { settings.SetShapeHardness(v); });
    auto* fill = new QCheckBox(paint);
    fill->setObjectName(QStringLiteral("ShapeFill"));
    SetPixelSize(fill, 10);
    FollowKey(fill, "Ui.Fill");
    paint->layout()->addWidget(fill);
    connect(fill, &QCheckBox::toggled, this, [this, &settings](bool on) {
        if (!pulls_.pulling()) Guarded(names_, [&] { settings.SetShapeFill(on); });
    });
    pulls_.add([fill, &settings] { fill->setChecked(settings.ShapeFill()); });
    // std::function is used here, not member pointers as in the coordinate table, because the two
    // colours belong to different view models.
    const std::tuple<const char*, const char*, const char*, std::function<uint32_t()>, std::function<void(uint32_t)>>
        colours[] = {
            {"ShapeStrokeColor", "Ui.StrokeColor_2", "Ui.OutlineColourOfTheSelectedShape",
             [&shapes] { return shapes.ShapeStrokeColor(); }, [&shapes](uint32_t c) { shapes.SetShapeStrokeColor(c); }},
            {"ShapeFillColor", "Ui.FillColor", "Ui.InteriorColourOfTheSelectedShape",
             [&settings] { return settings.ShapeFillColor(); },
             [&settings](uint32_t c) { settings.SetShapeFillColor(c); }},
        };
    for (const auto& [name, key, tooltip, get, set] : colours) {
        auto* swatch = new ColorSwatchButton(
            get, [this, set = set](uint32_t argb) { Guarded(names_, [&] { set(argb); }); }, paint);
        swatch->setObjectName(QString::fromLatin1(name));
        swatch->setFixedHeight(24);
        swatch->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        FollowKey(swatch, tooltip, KeyedText::ToolTip);
        // The swatch is told to refresh and is not given a value; it got its getter when it was
        // made.
        pulls_.add([swatch] { swatch->refresh(); });
        // The label is made without a parent so that addShapeText does not append it to the paint
        // stack by itself; LabelledRow puts it beside the swatch.
        panel::LabelledRow(paint, addShapeText(nullptr, key), swatch);
    }
}

// Builds the editor for the text on a shape: its content, size, position and colour. The pull
// shows or hides the editor as one block, so its rows need no visibility tests of their own.
void PropertiesPanel::buildShapeLabel(QWidget* section) {
    ShapeInspectorViewModel& shapes = shapes_;
    QWidget* editor = panel::AddStack(section, "ShapeLabelEditor", 4);
    editor->setContentsMargins(0, 4, 0, 0);
    pulls_.add([editor, &shapes] { editor->setVisible(shapes.IsShapeLabelEditorVisible()); });
    QLabel* title = addShapeText(editor, "Ui.Label");
    SetPixelSize(title, 10, true);
    // Takes the title out of the secondary list, as in buildShapeSection; it must directly follow
    // the addShapeText call that put it there.
    shapeSecondary_.pop_back();
    shapeTitles_.push_back(title);
    // Return is a line break: a label may have several lines.
    auto* text = new QPlainTextEdit(editor);
    text->setObjectName(QStringLiteral("ShapeLabelText"));
    text->setMinimumHeight(40);
    text->setMaximumHeight(64);
    SetPixelSize(text, 10);
    editor->layout()->addWidget(text);
    // textChanged is emitted for setPlainText as well as for typing, hence the pulling test. Each
    // edit sends the whole text, line breaks included.
    connect(text, &QPlainTextEdit::textChanged, this, [this, text, &shapes] {
        if (!pulls_.pulling()) Guarded(names_, [&] { shapes.SetShapeLabelText(text->toPlainText().toStdString()); });
    });
    pulls_.add([text, &shapes] {
        const QString wanted = QString::fromStdString(shapes.ShapeLabelText());
        // setPlainText moves the cursor to the start and clears the undo history. When the user
        // types "ab" and the change comes back through a pull, the texts are equal and the cursor
        // stays where it is.
        if (text->toPlainText() != wanted) text->setPlainText(wanted);
    });
    addShapeSlider(
        editor, QStringLiteral("Label Size"), 6, 72, QStringLiteral(" px"), "0",
        [&shapes] { return shapes.ShapeLabelFontSize(); }, [&shapes](double v) { shapes.SetShapeLabelFontSize(v); });
    QComboBox* position = panel::MakeCombo(nullptr, "ShapeLabelPosition", 22);
    FollowKey(position, "Ui.ShapeLabelPositionTip", KeyedText::ToolTip);
    const std::pair<const char*, LabelPosition> positions[] = {
        {"Center", LabelPosition::Center}, {"Top", LabelPosition::Top}, {"Bottom", LabelPosition::Bottom}};
    // The enum value is stored with the entry and read back from it, so the entries can be
    // reordered freely.
    for (const auto& [caption, value] : positions)
        position->addItem(QString::fromLatin1(caption), static_cast<int>(value));
    // No pulling test is needed, because activated is not emitted when the pull below sets the
    // index.
    connect(position, &QComboBox::activated, this, [this, position, &shapes](int index) {
        const auto value = static_cast<LabelPosition>(position->itemData(index).toInt());
        Guarded(names_, [&] { shapes.SetShapeLabelPosition(value); });
    });
    pulls_.add([position, &shapes] {
        // A position that is not in the list gives -1, which leaves the box empty.
        position->setCurrentIndex(position->findData(static_cast<int>(shapes.ShapeLabelPosition())));
    });
    panel::LabelledRow(editor, addShapeText(nullptr, "Ui.Position"), position);
    auto* colour = new ColorSwatchButton(
        [&shapes] { return shapes.ShapeLabelColor(); },
        [this, &shapes](uint32_t argb) { Guarded(names_, [&] { shapes.SetShapeLabelColor(argb); }); }, editor);
    colour->setObjectName(QStringLiteral("ShapeLabelColor"));
    colour->setFixedHeight(24);
    colour->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    pulls_.add([colour] { colour->refresh(); });
    panel::LabelledRow(editor, addShapeText(nullptr, "Ui.LabelColor"), colour);
}

// Builds the block for a selected connector: routing, target marker and the two detach buttons. It
// is hidden as a whole for other shapes.
void PropertiesPanel::buildConnector(QWidget* section) {
    ShapeInspectorViewModel& shapes = shapes_;
    QWidget* connector = panel::AddStack(section, "ConnectorSection", 4);
    connector->setContentsMargins(0, 4, 0, 0);
    pulls_.add([connector, &shapes] { connector->setVisible(shapes.IsConnectorSelected()); });
    QLabel* title = addShapeText(connector, "Ui.Connector");
    SetPixelSize(title, 10, true);
    shapeSecondary_.pop_back();
    shapeTitles_.push_back(title);
    using Get = const int32_t& (ShapeInspectorViewModel::*)() const;
    using Set = void (ShapeInspectorViewModel::*)(const int32_t&);
    // Here the position of an entry is the value itself, unlike in the label position box:
    // choosing "Ui.FilledArrow" passes 2 to the setter. The entries must keep the order the view
    // model's indexes have, and new ones must not be put in between.
    const std::tuple<const char*, const char*, std::vector<const char*>, Get, Set> combos[] = {
        {"ConnectorRouting",
         "Ui.Routing",
         {"Ui.Orthogonal", "Ui.Smooth_2"},
         &ShapeInspectorViewModel::ConnectorRoutingIndex,
         &ShapeInspectorViewModel::SetConnectorRoutingIndex},
        {"ConnectorTargetMarker",
         "Ui.TargetMarker",
         {"Ui.None", "Ui.OpenArrow", "Ui.FilledArrow", "Ui.Diamond"},
         &ShapeInspectorViewModel::ConnectorTargetMarkerIndex,
         &ShapeInspectorViewModel::SetConnectorTargetMarkerIndex},
    };
    for (const auto& [name, key, items, get, set] : combos) {
        QComboBox* combo = panel::MakeCombo(nullptr, name, 22);
        // The entries are made empty first, since setItemText changes existing rows and does not
        // add any.
        for (size_t i = 0; i < items.size(); ++i) combo->addItem(QString());
        // Changing captions in place keeps the chosen entry when the language changes; refilling
        // the box would lose it. The keys are copied because the table is local.
        Binding::FollowLanguage(combo, [combo, items = items] {
            for (size_t i = 0; i < items.size(); ++i) combo->setItemText(int(i), panel::Tr(items[i]));
        });
        connect(combo, &QComboBox::activated, this,
                [this, &shapes, set = set](int index) { Guarded(names_, [&] { (shapes.*set)(index); }); });
        pulls_.add([combo, &shapes, get = get] { combo->setCurrentIndex((shapes.*get)()); });
        QWidget* row = panel::LabelledRow(connector, addShapeText(nullptr, key), combo);
        row->layout()->setContentsMargins(0, 0, 0, 0);
    }
    auto* buttons = new QWidget(connector);
    auto* grid = new QGridLayout(buttons);
    grid->setContentsMargins(0, 2, 0, 0);
    grid->setHorizontalSpacing(4);
    // The last string is the command the button runs, looked up by name through names_, so it must
    // match the command's name exactly.
    const std::tuple<const char*, const char*, const char*> detaches[] = {
        {"DetachConnectorSourceButton", "Ui.DetachSource", "DetachConnectorSourceCommand"},
        {"DetachConnectorTargetButton", "Ui.DetachTarget", "DetachConnectorTargetCommand"}};
    int column = 0;
    for (const auto& [name, key, command] : detaches) {
        auto* button = new QPushButton(buttons);
        button->setObjectName(QString::fromLatin1(name));
        button->setFixedHeight(22);
        SetPixelSize(button, 10);
        FollowKey(button, key);
        Binding::BindCommand(button, names_, command);
        grid->addWidget(button, 0, column);
        // The column is advanced here, after the button has been placed: source goes to 0, target
        // to 1. Equal stretch gives them the same share of the spare width.
        grid->setColumnStretch(column++, 1);
    }
    connector->layout()->addWidget(buttons);
}

}  // namespace zamo
