/*
 * Builds the preferences dialog: a page list at the left, a stack of scrolling pages beside it,
 * and a bar with the status line and closing buttons below. The constructor builds the six pages
 * up front, and the list row picks the stack page. Editable widgets are tied to the model both
 * ways: Binding::Follow copies a named property into the widget with its signals blocked, and the
 * widget's own signal writes the user's change back inside the model's Guarded. Edits reach the
 * model as they are made, so the bar has nothing to apply or undo.
 */
#include "app/preferences/PreferencesView.h"

#include <cmath>

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QSlider>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "app/menus/MenuBuilder.h"
#include "app/mvvm/ViewModelBinding.h"
#include "app/widgets/DialogControls.h"
#include "app/widgets/PanelControls.h"
#include "app/widgets/ThemeLookup.h"
#include "core/Errors.h"
#include "shell/i18n/I18nService.h"
#include "shell/preferences/PreferencesViewModel.h"
#include "shell/settings/AppSettings.h"

namespace zamo {
namespace {

// The model's sentences in the user's language where the tables have them.
QString Shown(const std::string& english) { return Binding::ToQt(I18nService::Instance().Translate(english)); }

// The text comes from a translation key through panel::FollowKey, so callers pass keys here and
// never finished sentences. Word wrap lets long translations grow downwards instead of widening
// the page.
QLabel* KeyedLabel(QWidget* parent, const char* key, double size, bool semiBold = false) {
    auto* label = dialog::PlainLabel(parent);
    panel::FollowKey(label, key);
    panel::SetPixelSize(label, size, semiBold);
    label->setWordWrap(true);
    return label;
}

// Starts empty. The caller sets the text once for a fixed sentence, or through Binding::Follow
// where the model can change it.
QLabel* Hint(QWidget* parent) {
    auto* label = dialog::PlainLabel(parent);
    panel::SetPixelSize(label, 11);
    label->setWordWrap(true);
    return label;
}

// A settings card: a framed column that starts with its title.
QVBoxLayout* Card(QVBoxLayout* page, QWidget* parent, const char* titleKey, int spacing) {
    // The frame is a child of the page's content widget, and the layout returned sits on the
    // frame. Widgets that callers create with the content widget as parent are moved to the frame
    // when they enter this layout, so the frame ends up owning them.
    auto* card = new QFrame(parent);
    card->setObjectName(QStringLiteral("SettingsCard"));
    card->setFrameShape(QFrame::StyledPanel);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(16, 14, 16, 14);
    column->setSpacing(spacing);
    // A null key leaves the title out, for a card that builds its own header row.
    if (titleKey) column->addWidget(KeyedLabel(card, titleKey, 12.5, true));
    page->addWidget(card);
    return column;
}

// A scrolling page that starts with its title and subtitle.
QVBoxLayout* Page(QScrollArea* scroll, const char* titleKey, const char* subtitleKey) {
    // The scroll area takes ownership of this widget in setWidget, and the page builders fetch it
    // again with scroll->widget() to use as a parent.
    auto* content = new QWidget(scroll);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(20, 16, 20, 16);
    column->setSpacing(4);
    column->addWidget(KeyedLabel(content, titleKey, 15, true));
    auto* subtitle = KeyedLabel(content, subtitleKey, 11);
    subtitle->setContentsMargins(0, 0, 0, 14);
    column->addWidget(subtitle);
    // The layout is already installed at this point. A scroll area does not show a widget properly
    // when its layout is only added after setWidget.
    scroll->setWidget(content);
    // Lets the content follow the width of the scroll area. Without it the content would keep its
    // own size, and the wrapped labels would not reflow with the window.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    return column;
}

QComboBox* NamedCombo(QWidget* parent, const char* name, int minimumWidth) {
    auto* box = new QComboBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setMinimumWidth(minimumWidth);
    // The box is measured again whenever its entries change, not just when first shown. That
    // matters where entries are renamed after a language change or are added with no text at
    // first.
    box->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    return box;
}

// The default number format drops needless zeros: 12.0 gives "12" and 12.5 gives "12.5".
QString SizeText(double size) { return QString::number(size); }

// A hold-key modifier by the name the keyboard has in the language; the
// preferences keep the English one.
QString ModifierName(const std::string& modifier) {
    // Two names need their own case. "None" is not a key, and "Ctrl/Cmd" joins two, of which only
    // the first is looked up. Other names go straight into the lookup key, so "Shift" becomes
    // "Qt.Keys.Shift".
    if (modifier == "None") return panel::Tr("Ui.None");
    if (modifier == "Ctrl/Cmd") return panel::Tr("Qt.Keys.Ctrl") + QStringLiteral("/Cmd");
    return panel::Tr(("Qt.Keys." + modifier).c_str());
}

// "Ctrl+Shift+S" or "B / E / F" with the key names of the language.
QString KeysShown(const std::string& keys) {
    // The separator includes its spaces, so a slash that is itself a key survives: "Ctrl+/" stays
    // one gesture, while "B / E / F" gives three. Each gesture is translated alone and the results
    // are joined the same way.
    QStringList shown;
    for (const QString& gesture : Binding::ToQt(keys).split(QStringLiteral(" / ")))
        shown << MenuBuilder::GestureDisplay(gesture.toStdString());
    return shown.join(QStringLiteral(" / "));
}

}  // namespace

// The child widgets stop following the model when they go, so they go while
// the model (which this view may hold last) is still there.
PreferencesView::~PreferencesView() { qDeleteAll(findChildren<QWidget*>(Qt::FindDirectChildrenOnly)); }

PreferencesView::PreferencesView(std::shared_ptr<PreferencesViewModel> viewModel, QWidget* parent)
    : EditorDialogView(parent), viewModel_(std::move(viewModel)) {
    // The pointer was moved into the member above, so the member is tested. The test comes before
    // the page builders, which dereference it without checking.
    if (!viewModel_) throw ArgumentNullError("viewModel");
    setObjectName(QStringLiteral("PreferencesView"));
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    auto* body = new QHBoxLayout;
    body->setSpacing(0);

    auto* sidebar = new QFrame(this);
    sidebar->setObjectName(QStringLiteral("PreferencesSidebar"));
    sidebar->setFixedWidth(190);
    auto* side = new QVBoxLayout(sidebar);
    side->setContentsMargins(8, 10, 8, 10);
    side->setSpacing(2);
    auto* sideTitle = KeyedLabel(sidebar, "Ui.Preferences_2", 15, true);
    sideTitle->setContentsMargins(10, 6, 10, 0);
    side->addWidget(sideTitle);
    auto* product = KeyedLabel(sidebar, "Ui.ZamOImageStudio", 10.5);
    product->setContentsMargins(10, 0, 10, 14);
    side->addWidget(product);
    pages_ = new QListWidget(sidebar);
    pages_->setObjectName(QStringLiteral("PreferencesTabs"));
    pages_->setFrameShape(QFrame::NoFrame);
    side->addWidget(pages_, 1);
    body->addWidget(sidebar);
    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::VLine);
    body->addWidget(divider);
    stack_ = new QStackedWidget(this);
    body->addWidget(stack_, 1);
    root->addLayout(body, 1);

    // The order of these calls is the order in the list, and addPage needs both pages_ and stack_
    // to exist. The member maps and pointers that the builders fill are complete once the last
    // page is built.
    addPage("Ui.General", buildGeneralPage());
    addPage("Ui.Typography", buildTypographyPage());
    addPage("Ui.Canvas", buildCanvasPage());
    addPage("Ui.AIVision", buildAiPage());
    addPage("Ui.Shortcuts", buildShortcutsPage());
    addPage("Ui.Performance", buildPerformancePage());
    // The row number is used directly as the stack index. This holds because addPage appends one
    // entry to each; an entry added to only one of them, or a list that can be sorted, would open
    // the wrong pages.
    connect(pages_, &QListWidget::currentRowChanged, stack_, &QStackedWidget::setCurrentIndex);
    pages_->setCurrentRow(0);

    root->addWidget(buildBottomBar());
}

// The list item is not a QObject, so the language binding hangs on pages_ instead. The closure
// keeps a plain pointer to the item, which the list owns: items must not be removed while the list
// is alive. The key is copied into a string so that the closure does not depend on the caller's
// pointer.
void PreferencesView::addPage(const char* headerKey, QWidget* page) {
    auto* item = new QListWidgetItem(pages_);
    const std::string key = headerKey;
    const auto relabel = [item, key] { item->setText(panel::Tr(key.c_str())); };
    relabel();
    Binding::FollowLanguage(pages_, relabel);
    stack_->addWidget(page);
}

// Replaces the button's whole style sheet, so other styling put on the button would be lost at the
// next change of selection. The accent is looked up at each call and not kept, which lets a later
// call pick up a different colour.
void PreferencesView::styleThemeButton(QPushButton* button, bool selected) {
    // Every button keeps a 2-pixel border, so none shifts when the choice moves.
    const QColor accent = ThemeLookup::Instance().color("accent", QColor(QStringLiteral("#3d8bfd")));
    button->setStyleSheet(QStringLiteral("QPushButton { border: 2px solid %1; border-radius: 6px; padding: 6px 12px; }")
                              .arg(selected ? accent.name() : QStringLiteral("transparent")));
}

QWidget* PreferencesView::buildGeneralPage() {
    PreferencesViewModel& model = *viewModel_;
    auto* scroll = new QScrollArea(this);
    QVBoxLayout* page = Page(scroll, "Ui.GeneralPreferences", "Ui.ApplicationColorThemeDockingLayoutAndWindowPersi");
    QWidget* content = scroll->widget();

    QVBoxLayout* themes = Card(page, content, "Ui.ColorThemePreset", 10);
    themes->addWidget(KeyedLabel(content, "Ui.SelectYourVisualWorkspaceThemeTheThemeIsAppliedI", 11));
    auto* grid = new QGridLayout;
    grid->setSpacing(8);
    int index = 0;
    for (const auto& choice : model.ThemeOptions()) {
        auto* button = new QPushButton(content);
        button->setObjectName(Binding::ToQt("Theme_" + choice->Preset().Key));
        Binding::FollowLanguage(button, [button, label = choice->Label()] { button->setText(Shown(label)); });
        // The button is filed under the preset's key, the same text that names the widget and that
        // the click hands to SelectThemeCommand, so the keys have to differ between presets.
        themes_[choice->Preset().Key] = button;
        // The closures outlive the loop, so they take the plain pointer and not the loop's
        // reference. The choice must stay in the model while its button exists; the destructor
        // keeps to this by deleting the widgets before the model can go.
        ThemeChoice* option = choice.get();
        Binding::Follow(button, *option, "IsSelected",
                        [this, button, option] { styleThemeButton(button, option->IsSelected()); });
        // A click only runs the command. The border moves when the choices announce IsSelected, so
        // the view never decides by itself which theme is the current one.
        connect(button, &QPushButton::clicked, this, [this, key = choice->Preset().Key] {
            viewModel_->Guarded([&] { viewModel_->SelectThemeCommand().Execute(CommandParameter(key)); });
        });
        // Fills rows of four from the left: the sixth choice has index 5 and lands in row 1,
        // column 1.
        grid->addWidget(button, index / 4, index % 4);
        ++index;
    }
    themes->addLayout(grid);

    QVBoxLayout* width = Card(page, content, "Ui.WorkspaceDockWidth", 10);
    width->addWidget(KeyedLabel(content, "Ui.DefaultWidthForTheLeftToolColumnAndRightDockPane", 11));
    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    panelWidth_ = new QSlider(Qt::Horizontal, content);
    panelWidth_->setObjectName(QStringLiteral("PanelWidthSlider"));
    // The slider works in whole numbers, hence the casts. The range has to be set before a width
    // arrives, because a new slider ends at 99 and would clamp a width of 300 to that.
    panelWidth_->setRange(int(AppSettings::PanelWidthPreferenceMinimum), int(AppSettings::PanelWidthPreferenceMaximum));
    panelWidth_->setSingleStep(int(AppSettings::PanelWidthPreferenceStep));
    panelWidth_->setPageStep(int(AppSettings::PanelWidthPreferenceStep));
    panelWidth_->setTickInterval(int(AppSettings::PanelWidthPreferenceStep));
    Binding::Follow(panelWidth_, model, "PanelWidth", [this] {
        // With signals on, setValue would reach applyWidth and write the snapped width back. With
        // a step of 10, merely showing a stored 263 would then change it to 260.
        const QSignalBlocker quiet(panelWidth_);
        panelWidth_->setValue(int(std::lround(viewModel_->PanelWidth())));
    });
    // A drag applies (and saves the layout) once, where it ends.
    const auto applyWidth = [this] {
        const int step = int(AppSettings::PanelWidthPreferenceStep);
        // Rounds to the nearest multiple of the step, using integer division. With a step of 10,
        // 247 gives 252 / 10 = 25 and so 250, while 244 gives 249 / 10 = 24 and so 240. Multiples
        // count from zero, not from the slider's minimum.
        const int snapped = (panelWidth_->value() + step / 2) / step * step;
        viewModel_->Guarded([&] { viewModel_->SetPanelWidth(snapped); });
    };
    connect(panelWidth_, &QSlider::valueChanged, this, [this, applyWidth] {
        // Keys, the wheel and clicks beside the handle change the value with the handle up, so
        // they apply at once. During a drag the handle is down and nothing is applied until
        // sliderReleased.
        if (!panelWidth_->isSliderDown()) applyWidth();
    });
    connect(panelWidth_, &QSlider::sliderReleased, this, applyWidth);
    row->addWidget(panelWidth_, 1);
    auto* badge = dialog::PlainLabel(content);
    badge->setObjectName(QStringLiteral("PanelWidthLabel"));
    panel::SetPixelSize(badge, 11.5, true);
    Binding::Follow(badge, model, "PanelWidthLabel",
                    [this, badge] { badge->setText(Shown(viewModel_->PanelWidthLabel())); });
    row->addWidget(badge);
    width->addLayout(row);
    auto* widthHint = Hint(content);
    widthHint->setText(Shown(model.PanelWidthHint()));
    width->addWidget(widthHint);

    QVBoxLayout* window = Card(page, content, "Ui.WindowState", 6);
    auto* placement = Hint(content);
    placement->setText(Shown(model.WindowPlacementLabel()));
    window->addWidget(placement);
    // The size line follows the model because its text can change while the dialog is open. The
    // placement line above is read once.
    auto* size = Hint(content);
    size->setObjectName(QStringLiteral("WindowSizeLabel"));
    Binding::Follow(size, model, "WindowSizeLabel",
                    [this, size] { size->setText(Shown(viewModel_->WindowSizeLabel())); });
    window->addWidget(size);
    page->addStretch();
    return scroll;
}

QWidget* PreferencesView::buildTypographyPage() {
    PreferencesViewModel& model = *viewModel_;
    auto* scroll = new QScrollArea(this);
    QVBoxLayout* page = Page(scroll, "Ui.TypographyUISizing", "Ui.AdjustFontFamiliesBaseInterfaceFontScaleAndSideP");
    QWidget* content = scroll->widget();
    QVBoxLayout* fonts = Card(page, content, "Ui.FontConfiguration", 12);
    fonts->addWidget(KeyedLabel(content, "Ui.InterfaceFontFamily", 12));
    fontFamily_ = NamedCombo(content, "FontFamilyBox", 280);
    // Each entry shows its name in the current language and keeps the stored one.
    for (std::string_view family : PreferencesViewModel::FontFamilyOptions())
        fontFamily_->addItem(Shown(std::string(family)), Binding::ToQt(family));
    // The lookup goes by the stored name, not by the text shown, so it works in any language. A
    // stored family that is not in the list gives index -1: the box shows no entry, and the stored
    // name is left alone.
    Binding::Follow(fontFamily_, model, "SelectedFontFamily", [this] {
        const QSignalBlocker quiet(fontFamily_);
        fontFamily_->setCurrentIndex(fontFamily_->findData(Binding::ToQt(viewModel_->SelectedFontFamily())));
    });
    // activated fires only when the user picks an entry, not on setCurrentIndex, so changes coming
    // from the model cannot loop back through here.
    connect(fontFamily_, &QComboBox::activated, this, [this](int index) {
        viewModel_->Guarded(
            [&] { viewModel_->SetSelectedFontFamily(fontFamily_->itemData(index).toString().toStdString()); });
    });
    fonts->addWidget(fontFamily_, 0, Qt::AlignLeft);

    auto* sizes = new QGridLayout;
    sizes->setHorizontalSpacing(16);
    // Makes a label and its box in one column of the grid. The getter and setter arrive as member
    // pointers, so both sizes share this code. The outer lambda captures by reference, which is
    // fine while the function runs; the inner ones live on with the widget and therefore copy box,
    // get and set.
    const auto sizeBox = [&](const char* labelKey, const char* name, const char* property, int column,
                             void (PreferencesViewModel::*set)(double), double (PreferencesViewModel::*get)() const) {
        sizes->addWidget(KeyedLabel(content, labelKey, 12), 0, column);
        QComboBox* box = NamedCombo(content, name, 130);
        // The entry carries the size as a double next to its text. Reading and finding go through
        // that number, so the way SizeText writes it never matters.
        for (double size : PreferencesViewModel::FontSizeOptions()) box->addItem(SizeText(size), size);
        // A stored size the list lacks (15) shows no entry and stays stored.
        Binding::Follow(box, model, property, [this, box, get] {
            const QSignalBlocker quiet(box);
            box->setCurrentIndex(box->findData(((*viewModel_).*get)()));
        });
        connect(box, &QComboBox::activated, this, [this, box, set](int index) {
            viewModel_->Guarded([&] { ((*viewModel_).*set)(box->itemData(index).toDouble()); });
        });
        sizes->addWidget(box, 1, column, Qt::AlignLeft);
        return box;
    };
    uiFontSize_ = sizeBox("Ui.BaseUIFontSizePx", "UiFontSizeBox", "UiFontSize", 0, &PreferencesViewModel::SetUiFontSize,
                          &PreferencesViewModel::UiFontSize);
    panelFontSize_ = sizeBox("Ui.PanelTextSizePx", "PanelFontSizeBox", "PanelFontSize", 1,
                             &PreferencesViewModel::SetPanelFontSize, &PreferencesViewModel::PanelFontSize);
    fonts->addLayout(sizes);

    QVBoxLayout* preview = Card(page, content, "Ui.TypographyPreview", 8);
    preview->addWidget(KeyedLabel(content, "Ui.SamplePanelHeader", 13, true));
    preview->addWidget(KeyedLabel(content, "Ui.LayersBlendModesSection", 12));
    preview->addWidget(KeyedLabel(content, "Ui.SmallCaptionTooltipsCoordinatesAndColorParameter", 11));
    page->addStretch();
    return scroll;
}

QWidget* PreferencesView::buildCanvasPage() {
    PreferencesViewModel& model = *viewModel_;
    auto* scroll = new QScrollArea(this);
    QVBoxLayout* page = Page(scroll, "Ui.CanvasViewport", "Ui.ManageTransparencyRepresentationPeriodicAutoSave");
    QWidget* content = scroll->widget();
    QVBoxLayout* viewport = Card(page, content, "Ui.ViewportAutoSave", 14);
    viewport->addWidget(KeyedLabel(content, "Ui.TransparencyBackdrop", 12));
    backdrop_ = NamedCombo(content, "BackdropBox", 240);
    // Entries carry no data of their own: the row is the index into BackdropOptions. The box must
    // therefore keep the order of that table and hold nothing else.
    for (const auto& option : PreferencesViewModel::BackdropOptions()) backdrop_->addItem(Shown(option.Label));
    // Renames the entries in place instead of refilling the box, which keeps the current row and
    // so the choice.
    Binding::FollowLanguage(backdrop_, [this] {
        const auto& options = PreferencesViewModel::BackdropOptions();
        for (size_t i = 0; i < options.size(); ++i) backdrop_->setItemText(int(i), Shown(options[i].Label));
    });
    Binding::Follow(backdrop_, model, "SelectedBackdropOption", [this] {
        const QSignalBlocker quiet(backdrop_);
        const auto& options = PreferencesViewModel::BackdropOptions();
        // Turns a reference into a row by subtracting the start of the table: the third option is
        // at offset 2. This is valid only while SelectedBackdropOption returns a reference to an
        // element of that same table. A reference to a copy would give a meaningless row.
        backdrop_->setCurrentIndex(int(&viewModel_->SelectedBackdropOption() - options.data()));
    });
    connect(backdrop_, &QComboBox::activated, this, [this](int index) {
        // The model gets a pointer to the table's own element, not to a copy, which is what lets
        // the subtraction above find the row again.
        viewModel_->Guarded(
            [&] { viewModel_->SetSelectedBackdropOption(&PreferencesViewModel::BackdropOptions()[index]); });
    });
    viewport->addWidget(backdrop_, 0, Qt::AlignLeft);

    viewport->addWidget(KeyedLabel(content, "Ui.AutoSaveInterval", 12));
    autoSave_ = NamedCombo(content, "AutoSaveBox", 240);
    for (const auto& option : PreferencesViewModel::AutoSaveOptions()) autoSave_->addItem(Shown(option.Label));
    Binding::Follow(autoSave_, model, "SelectedAutoSaveOption", [this] {
        const QSignalBlocker quiet(autoSave_);
        const auto& options = PreferencesViewModel::AutoSaveOptions();
        // The same pointer arithmetic as for the backdrop, so the selected option has to be an
        // element of AutoSaveOptions itself.
        autoSave_->setCurrentIndex(int(&viewModel_->SelectedAutoSaveOption() - options.data()));
    });
    connect(autoSave_, &QComboBox::activated, this, [this](int index) {
        viewModel_->Guarded(
            [&] { viewModel_->SetSelectedAutoSaveOption(&PreferencesViewModel::AutoSaveOptions()[index]); });
    });
    viewport->addWidget(autoSave_, 0, Qt::AlignLeft);
    auto* autoSaveHint = Hint(content);
    autoSaveHint->setObjectName(QStringLiteral("AutoSaveHint"));
    Binding::Follow(autoSaveHint, model, "AutoSaveHint",
                    [this, autoSaveHint] { autoSaveHint->setText(Shown(viewModel_->AutoSaveHint())); });
    viewport->addWidget(autoSaveHint);

    QVBoxLayout* dynamics = Card(page, content, "Ui.DrawingDynamicsOverlays", 10);
    // One row per check box. Flag does three jobs: it is the property name that is followed, the
    // argument of the model's Flag and SetFlag, and the key in flags_. It has to match the model's
    // spelling exactly. Name is the object name, and Key the translation key of the caption.
    const struct {
        const char* Flag;
        const char* Name;
        const char* Key;
    } boxes[] = {
        {"ShowLayerNames", "ShowLayerNamesBox", "Ui.ShowActiveLayerNameOnCanvas"},
        {"SelectionAntiAlias", "SelectionAntiAliasBox", "Ui.AntiAliasSelectionToolBoundaries"},
        {"ScrollInvert", "ScrollInvertBox", "Ui.InvertMouseWheelZoomDirection"},
        {"SpeedDynamics", "SpeedDynamicsBox", "Ui.VelocityBasedBrushPressureDynamics"},
        {"Stabilizer", "StabilizerBox", "Ui.StrokeStabilizationSmoothing"},
        {"PressureSensitivity", "PressureSensitivityBox", "Ui.StylusPressureSensitivity"},
        {"DebugOverlay", "DebugOverlayBox", "Ui.ShowRealTimeDiagnosticDebugOverlay"},
    };
    for (const auto& entry : boxes) {
        auto* box = new QCheckBox(content);
        box->setObjectName(QString::fromLatin1(entry.Name));
        panel::FollowKey(box, entry.Key);
        const std::string flag = entry.Flag;
        flags_[flag] = box;
        Binding::Follow(box, model, flag, [this, box, flag] {
            // A check box emits toggled for setChecked too, unlike the activated signal of the
            // combo boxes. The blocker is what keeps a value read from the model from being
            // written back with SetFlag.
            const QSignalBlocker quiet(box);
            box->setChecked(viewModel_->Flag(flag));
        });
        connect(box, &QCheckBox::toggled, this,
                [this, flag](bool on) { viewModel_->Guarded([&] { viewModel_->SetFlag(flag, on); }); });
        dynamics->addWidget(box);
    }
    page->addStretch();
    return scroll;
}

QWidget* PreferencesView::buildAiPage() {
    PreferencesViewModel& model = *viewModel_;
    auto* scroll = new QScrollArea(this);
    QVBoxLayout* page = Page(scroll, "Ui.AIVisionServices", "Ui.ConnectLocalOllamaComfyUIInstancesOrCloudAPIs");
    QWidget* content = scroll->widget();
    QVBoxLayout* status = Card(page, content, "Ui.ProviderStatus", 10);
    status->addWidget(KeyedLabel(content, "Ui.AISmartPatchObjectRemovalAndVisionSelectionTools", 11));
    status->addWidget(KeyedLabel(content, "Ui.CurrentProviderStatus", 11.5, true));
    auto* statusText = Hint(content);
    statusText->setObjectName(QStringLiteral("AiProviderStatusText"));
    // The text is read from Ai(), but the property is followed on the preferences model. That
    // model has to announce this name when the provider status changes, or the line stays as it
    // was. The boxes further down rely on the same arrangement.
    Binding::Follow(statusText, model, "AiProviderStatusText",
                    [this, statusText] { statusText->setText(Shown(viewModel_->Ai().AiProviderStatusText())); });
    status->addWidget(statusText);
    auto* test = dialog::KeyedButton(content, "TestAiConnectionButton", "Ui.TestConnection", 0);
    connect(test, &QPushButton::clicked, this,
            [this] { viewModel_->Guarded([&] { viewModel_->Ai().TestAiProviderConnectionCommand().Execute({}); }); });
    status->addWidget(test, 0, Qt::AlignLeft);

    // Makes one labelled text box bound to an AI setting. The property name serves as the key for
    // AiField and SetAiField, as the name to follow and as the key in aiBoxes_. A null placeholder
    // leaves the box without one.
    const auto field = [&](QVBoxLayout* card, const char* labelKey, const char* name, const char* property,
                           const char* placeholder, bool secret) {
        card->addWidget(KeyedLabel(content, labelKey, 12));
        auto* box = new QLineEdit(content);
        box->setObjectName(QString::fromLatin1(name));
        // A placeholder is only drawn while the box is empty. It is not the box's text, so it
        // never reaches SetAiField.
        if (placeholder) box->setPlaceholderText(QString::fromLatin1(placeholder));
        if (secret) {
            // Masks the characters on screen only. The text still goes to the model as typed, the
            // same way as for the other boxes.
            box->setEchoMode(QLineEdit::Password);
            box->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 8226; }"));
        }
        const std::string key = property;
        aiBoxes_[key] = box;
        Binding::Follow(box, model, key, [this, box, key] {
            const QString text = Binding::ToQt(viewModel_->Ai().AiField(key));
            // Each keystroke goes to the model, whose announcement can come back here while the
            // user is still typing. Setting equal text again would throw the cursor to the end, so
            // a letter typed in the middle of an address would be followed by a jump. Only a text
            // that really differs is set.
            if (box->text() == text) return;
            const QSignalBlocker quiet(box);
            box->setText(text);
        });
        // textEdited reports the user's edits and not setText, so loading a value does not write
        // it back.
        connect(box, &QLineEdit::textEdited, this, [this, key](const QString& text) {
            viewModel_->Guarded([&] { viewModel_->Ai().SetAiField(key, text.toStdString()); });
        });
        card->addWidget(box);
    };
    QVBoxLayout* local = Card(page, content, "Ui.LocalAIEndpoints", 10);
    field(local, "Ui.OllamaServerBaseURL", "OllamaUrlBox", "OllamaUrl", "http://localhost:11434", false);
    field(local, "Ui.OllamaVisionModelEGLlavaMoondream", "OllamaModelBox", "OllamaVisionModel", "llava", false);
    field(local, "Ui.ComfyUIServerEndpoint", "ComfyUrlBox", "ComfyUrl", "http://127.0.0.1:8188", false);
    QVBoxLayout* cloud = Card(page, content, "Ui.CloudProviderCredentials", 10);
    field(cloud, "Ui.OpenAICompatibleBaseURL", "OpenAiBaseUrlBox", "OpenAiBaseUrl", "https://api.openai.com/v1", false);
    field(cloud, "Ui.OpenAIAPIKey", "OpenAiApiKeyBox", "OpenAiApiKey", nullptr, true);
    field(cloud, "Ui.GoogleGeminiAPIKey", "GeminiApiKeyBox", "GeminiApiKey", nullptr, true);
    // KeyedLabel wants a null-terminated pointer, so the key is put into a string that lives until
    // the end of this statement. The model chooses which notice applies.
    QLabel* keyNotice = KeyedLabel(content, std::string(model.Ai().ApiKeyStorageNoticeKey()).c_str(), 11);
    keyNotice->setObjectName(QStringLiteral("ApiKeyStorageNotice"));
    cloud->addWidget(keyNotice);
    page->addStretch();
    return scroll;
}

QWidget* PreferencesView::buildShortcutsPage() {
    PreferencesViewModel& model = *viewModel_;
    auto* scroll = new QScrollArea(this);
    QVBoxLayout* page = Page(scroll, "Ui.KeyboardShortcuts", "Ui.QuickReferenceGuideForPrimaryKeyboardAccelerator");
    QWidget* content = scroll->widget();
    // No title key here, since this card's heading shares a row with the reset button.
    QVBoxLayout* held = Card(page, content, nullptr, 10);
    auto* header = new QHBoxLayout;
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    titles->addWidget(KeyedLabel(content, "Ui.HeldKeyTemporaryTools", 12.5, true));
    titles->addWidget(KeyedLabel(content, "Ui.ModifiersThatTemporarilyActivateToolsWhilePressed", 11));
    header->addLayout(titles, 1);
    auto* reset = dialog::KeyedButton(content, "ResetTemporaryToolsButton", "Ui.ResetToDefaults_2", 0);
    // Only the command runs here. The boxes below change when their items announce
    // SelectedModifier, so no widget has to be reset by hand.
    connect(reset, &QPushButton::clicked, this,
            [this] { viewModel_->Guarded([&] { viewModel_->ResetTemporaryToolsCommand().Execute({}); }); });
    header->addWidget(reset);
    held->addLayout(header);
    for (const auto& row : model.TemporaryToolBindings()) {
        auto* line = new QHBoxLayout;
        auto* tool = dialog::PlainLabel(content, Shown(row->ToolName()));
        tool->setFixedWidth(120);
        panel::SetPixelSize(tool, 12, true);
        line->addWidget(tool);
        auto* description = Hint(content);
        description->setText(Shown(row->Description()));
        line->addWidget(description, 1);
        QComboBox* box = NamedCombo(content, "", 120);
        box->setObjectName(Binding::ToQt("TemporaryTool_" + row->ToolName()));
        // Entries start without text and carry the English modifier as data. The language binding
        // below fills in the names by way of ModifierName.
        for (std::string_view modifier : PreferencesViewModel::AvailableTemporaryToolModifiers())
            box->addItem(QString(), Binding::ToQt(modifier));
        Binding::FollowLanguage(box, [box] {
            for (int i = 0; i < box->count(); ++i)
                box->setItemText(i, ModifierName(box->itemData(i).toString().toStdString()));
        });
        // A plain pointer to the row's item, for closures that outlive the loop. The model has to
        // keep the item for as long as the box exists.
        TemporaryToolItem* item = row.get();
        // Follows the item itself and not the preferences model, so each box reacts to its own
        // row. A modifier missing from the list gives index -1 and an empty box.
        Binding::Follow(box, *item, "SelectedModifier", [box, item] {
            const QSignalBlocker quiet(box);
            box->setCurrentIndex(box->findData(Binding::ToQt(item->SelectedModifier())));
        });
        connect(box, &QComboBox::activated, this, [this, box, item](int index) {
            viewModel_->Guarded([&] { item->SetSelectedModifier(box->itemData(index).toString().toStdString()); });
        });
        line->addWidget(box);
        held->addLayout(line);
    }

    QVBoxLayout* standard = Card(page, content, "Ui.StandardCommands", 8);
    auto* table = new QGridLayout;
    table->setColumnMinimumWidth(0, 160);
    int index = 0;
    for (const ShortcutEntry& entry : PreferencesViewModel::Shortcuts()) {
        auto* keys = dialog::PlainLabel(content);
        // The closure keeps its own copy of the written keys and translates from that each time,
        // never from the text already shown, which may be in another language.
        Binding::FollowLanguage(keys, [keys, written = entry.Keys] { keys->setText(KeysShown(written)); });
        QFont mono(QStringLiteral("DejaVu Sans Mono"));
        // Where the named font is not installed, the hint steers the choice to another monospaced
        // one, so the keys stay aligned.
        mono.setStyleHint(QFont::Monospace);
        mono.setPixelSize(11);
        mono.setWeight(QFont::DemiBold);
        keys->setFont(mono);
        table->addWidget(keys, index, 0);
        table->addWidget(dialog::PlainLabel(content, Shown(entry.Description)), index, 1);
        ++index;
    }
    standard->addLayout(table);
    standard->addWidget(KeyedLabel(content, "Ui.CustomShortcutCustomizationsConfiguredInTheWorks", 11));
    page->addStretch();
    return scroll;
}

// This page only informs: nothing on it can be edited, and the summary is read from the model
// once, when the page is built.
QWidget* PreferencesView::buildPerformancePage() {
    auto* scroll = new QScrollArea(this);
    QVBoxLayout* page = Page(scroll, "Ui.EnginePerformanceHardware", "Ui.TileRasterizationPipelineAndCpuSimdLanes");
    QWidget* content = scroll->widget();
    QVBoxLayout* pipeline = Card(page, content, "Ui.ActiveCompositingPipeline", 10);
    auto* summary = dialog::PlainLabel(content, Shown(viewModel_->PerformanceSummary()));
    summary->setObjectName(QStringLiteral("PerformanceSummary"));
    summary->setWordWrap(true);
    panel::SetPixelSize(summary, 12, true);
    pipeline->addWidget(summary);
    pipeline->addWidget(KeyedLabel(content, "Ui.CanvasTilesAreCompositedIndependentlyViaDirtyRec", 11));
    QVBoxLayout* simd = Card(page, content, "Ui.HardwareAccelerationSIMD", 8);
    simd->addWidget(KeyedLabel(content, "Ui.Sse2PixelKernelsWithAvx2ChosenAtRunTime", 11.5));
    simd->addWidget(KeyedLabel(content, "Ui.ZeroAllocationHotPixelBlendLoopsAndBufferPoolRec", 11.5));
    simd->addWidget(KeyedLabel(content, "Ui.CanvasPresentedFromTheCpuComposite", 11.5));
    page->addStretch();
    return scroll;
}

// Close and OK do the same thing. The pages have already passed each change to the model, so
// neither button has anything left to apply, and closing takes nothing back.
QWidget* PreferencesView::buildBottomBar() {
    PreferencesViewModel& model = *viewModel_;
    auto* bar = new QFrame(this);
    bar->setObjectName(QStringLiteral("PreferencesBottomBar"));
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(16, 10, 16, 10);
    row->setSpacing(10);
    auto* resetLayout = dialog::KeyedButton(bar, "ResetLayoutButton", "Ui.ResetLayout", 0);
    connect(resetLayout, &QPushButton::clicked, this,
            [this] { viewModel_->Guarded([&] { viewModel_->ResetLayoutCommand().Execute({}); }); });
    row->addWidget(resetLayout);
    auto* status = dialog::PlainLabel(bar);
    status->setObjectName(QStringLiteral("PreferencesStatusText"));
    panel::SetPixelSize(status, 11.5);
    Binding::Follow(status, model, "StatusText", [this, status] { status->setText(Shown(viewModel_->StatusText())); });
    // The status line takes all the spare width, which keeps Close and OK at the right edge
    // whatever the length of the message.
    row->addWidget(status, 1);
    auto* close = dialog::KeyedButton(bar, "CloseButton", "Ui.Close", 85);
    connect(close, &QPushButton::clicked, this, [this] { viewModel_->Close(); });
    row->addWidget(close);
    auto* ok = dialog::KeyedButton(bar, "OkButton", "Ui.OK", 85);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, [this] { viewModel_->Close(); });
    row->addWidget(ok);
    return bar;
}

}  // namespace zamo
