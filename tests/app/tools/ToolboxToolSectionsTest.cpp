/*
 * Builds a shown toolbox panel over a view model and an open document, then drives it as a user
 * would, by clicking buttons and flyout rows, and checks what the view model and the widgets
 * report afterwards. The fixture makes both objects anew for each test, and the tests reach into
 * the panel through its accessors, object names and the two lookup helpers. State flows both ways:
 * clicks must change the current tool, status text or selected shape, and changes made on the view
 * model must show up as lit buttons, tints, tooltips, visibility and layout. Plugin registrations
 * and the interface language are shared by the whole process, so the fixture sets them before each
 * test.
 */
#include <QGridLayout>
#include <QLabel>
#include <QScrollArea>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include "app/QtTestApplication.h"
#include "app/mvvm/ViewModelBinding.h"
#include "app/tools/ToolboxColorArea.h"
#include "app/tools/ToolboxPanel.h"
#include "app/tools/ToolboxSections.h"
#include "app/widgets/SvgIcon.h"
#include "shell/ai/AiSettingsViewModel.h"
#include "shell/canvas/ViewViewModel.h"
#include "shell/dock/DockViewModel.h"
#include "shell/i18n/I18nService.h"
#include "shell/mvvm/TaskSource.h"
#include "shell/plugins/PluginToolHost.h"
#include "shell/support/ScopedLanguage.h"
#include "shell/tools/CustomShapeLibraryStorage.h"
#include "shell/tools/CustomShapesViewModel.h"
#include "shell/tools/MainViewModelToolsTestSupport.h"
#include "shell/tools/ToolSettingsViewModel.h"
#include "shell/tools/ToolsViewModel.h"

namespace zamo {
namespace {

// Looks at direct children only, because a button can also own a flyout whose rows carry icons of
// their own, and a recursive search could return one of those. The result is null when the button
// has no icon, and callers use it unchecked.
SvgIcon* IconOf(QWidget* button) { return button->findChild<SvgIcon*>(QString(), Qt::FindDirectChildrenOnly); }

// The smallest plugin tool that can be registered: the id ends up in the row's object name as
// "plugin:" plus the id, and the fixed icon and the label make up the row's text.
class NamedTool final : public IToolPlugin {
public:
    NamedTool(std::string id, std::string label) : id_(std::move(id)), label_(std::move(label)) {}
    std::string Id() const override { return id_; }
    std::string Label() const override { return label_; }
    std::string Icon() const override { return "◆"; }

private:
    std::string id_, label_;
};

// Holds the view model, the document's engine and the panel built on them. The panel works on the
// view model's features, so it has to be created after the view model and destroyed before it.
class ToolboxToolSectionsTest : public test::ToolsViewModelTest {
protected:
    void SetUp() override {
        // Qt needs an application object before the first widget is constructed.
        QtTestApplication::Ensure();
        // Many expectations compare literal English texts, so the language is fixed before the
        // panel exists.
        I18nService::Instance().Initialize("en");
        // The host's registrations are static and would carry over between tests, hence the reset
        // here and again in TearDown.
        PluginToolHost::ResetForTesting();
        vm_ = MakeViewModel();
        // The SVG edit mode as the SVG editing view model announces it.
        vm_->RegisterComputedProperty("IsSvgEditMode", [this] { return MainViewModel::ComputedValue(svgMode_); });
        // Both computed properties read the fixture's fields each time they are evaluated.
        // Changing a field alone tells nobody; SetSvgMode also raises the change.
        vm_->RegisterComputedProperty("SvgCanEditPathNodes",
                                      [this] { return MainViewModel::ComputedValue(flatPath_); });
        engine_ = OpenDocument(*vm_);
        panel_ = std::make_unique<ToolboxPanel>(vm_->Features().ToolsFeature(), vm_->Features().DockFeature(),
                                                vm_->Features().CustomShapesFeature(), vm_->Capabilities(), *vm_);
        panel_->resize(62, 1400);
        // A widget's isVisible() is true only if its ancestors are shown too, so without this the
        // visibility checks would fail for every child.
        panel_->show();
    }
    void TearDown() override {
        // Resetting the panel by hand takes it down while the view model and the plugin host's
        // state are still in place.
        panel_.reset();
        PluginToolHost::ResetForTesting();
    }
    // Stores both flags before raising either change, so a handler that reads the two properties
    // together on the first signal already sees the new pair and not a mix of old and new.
    void SetSvgMode(bool svg, bool flatPath) {
        svgMode_ = svg;
        flatPath_ = flatPath;
        vm_->PropertyChanged.Emit("IsSvgEditMode");
        vm_->PropertyChanged.Emit("SvgCanEditPathNodes");
    }
    // Searches the button's whole subtree and returns null if it has no flyout; tests assert on
    // that where the flyout itself is in question.
    ToolFlyout* FlyoutOf(QToolButton* button) { return button->findChild<ToolFlyout*>(); }

    bool svgMode_ = false;
    bool flatPath_ = false;
    std::unique_ptr<MainViewModel> vm_;
    std::shared_ptr<EngineService> engine_;
    std::unique_ptr<ToolboxPanel> panel_;
};

TEST_F(ToolboxToolSectionsTest, TheLensCorrectionEntryLightsWhileItsDialogIsOpen) {
    QToolButton* lens = panel_->gridButtons("IsFilterSectionExpanded").at(0);
    EXPECT_EQ(lens->toolTip(),
              QStringLiteral("Lens Correction\nCorrects lens distortion with a generic or manual profile."))
        << "no shortcut badge";
    // A known starting tool, so that the refused click below can be seen to leave it alone and the
    // later one to return to it.
    vm_->Features().ToolsFeature().SetCurrentTool(ToolKind::Brush);
    QTest::mouseClick(lens, Qt::LeftButton);
    // The click starts asynchronous work; its results are checked only after the pending work has
    // been run.
    ui_.RunPending();
    EXPECT_EQ(vm_->StatusMessage(), "Lens correction needs a dialog host in this environment.");
    EXPECT_EQ(vm_->Features().ToolsFeature().CurrentTool(), ToolKind::Brush);

    TaskSource<bool> closed;
    // Stands in for the dialog: the coroutine stays suspended on the task source, which keeps the
    // "dialog" open until the test sets the result. It captures the source by reference, so the
    // result is set and the work run before the source goes out of scope.
    vm_->Features().ToolsFeature().LensCorrectionDialog = [&](std::shared_ptr<EngineService>) -> Task<> {
        co_await closed.GetTask();
    };
    QTest::mouseClick(lens, Qt::LeftButton);
    ui_.RunPending();
    // While the dialog is awaited the tool is LensCorrection, and once it finishes the earlier
    // Brush comes back.
    EXPECT_EQ(vm_->Features().ToolsFeature().CurrentTool(), ToolKind::LensCorrection);
    EXPECT_TRUE(lens->property("active").toBool());
    closed.SetResult(true);
    ui_.RunPending();
    EXPECT_EQ(vm_->Features().ToolsFeature().CurrentTool(), ToolKind::Brush);
    EXPECT_FALSE(lens->property("active").toBool());
}

TEST_F(ToolboxToolSectionsTest, TheSvgToolGridTakesTheSectionsPlaceInSvgEditMode) {
    EXPECT_FALSE(panel_->svgToolGrid()->isVisible());
    EXPECT_TRUE(panel_->normalStack()->isVisible());
    // Kept to compare at the end: leaving the mode must bring back this very widget, not a rebuilt
    // one.
    QWidget* sections = panel_->normalStack();
    SetSvgMode(true, false);
    EXPECT_TRUE(panel_->svgToolGrid()->isVisible());
    EXPECT_FALSE(panel_->normalStack()->isVisible());
    const std::vector<QToolButton*>& tools = panel_->svgToolButtons();
    ASSERT_EQ(tools.size(), 7u);
    // On a scene-backed object only direct select and the shape picker work;
    // the others still explain why in their tooltips.
    for (size_t i = 0; i < tools.size(); ++i) {
        EXPECT_EQ(tools[i]->isEnabled(), i == 0 || i == 6) << i;
        EXPECT_FALSE(tools[i]->toolTip().isEmpty()) << i;
    }
    EXPECT_TRUE(tools[5]->toolTip().startsWith(QStringLiteral("Pen / Add Anchor  (P)\n")));
    EXPECT_NE(tools[1]->toolTip().indexOf(QLatin1String("Unavailable on a scene-backed object")), -1);
    // With a flat path all seven buttons become usable, including the five that were disabled
    // above.
    SetSvgMode(true, true);
    for (QToolButton* tool : tools) EXPECT_TRUE(tool->isEnabled());

    // The first six buttons choose a tool at once. The seventh is the shape picker, which opens a
    // flyout and has a test of its own.
    const std::pair<size_t, ToolKind> picks[] = {{0, ToolKind::VectorSelect},    {1, ToolKind::SvgAddAnchor},
                                                 {2, ToolKind::SvgDeleteAnchor}, {3, ToolKind::SvgConvertAnchor},
                                                 {4, ToolKind::SvgFreeform},     {5, ToolKind::Pen}};
    for (const auto& [index, kind] : picks) {
        QTest::mouseClick(tools[index], Qt::LeftButton);
        EXPECT_EQ(vm_->Features().ToolsFeature().CurrentTool(), kind) << index;
        // Checks all six after each pick, so the previous button must go dark as well as the new
        // one light up.
        for (size_t i = 0; i < 6; ++i) EXPECT_EQ(tools[i]->property("active").toBool(), i == index) << index;
    }
    EXPECT_EQ(IconOf(tools[3])->source(), IconOf(tools[0])->source()) << "direct select and convert share an icon";

    // Two columns, four rows; one column on the rail.
    auto* grid = qobject_cast<QGridLayout*>(panel_->svgToolGrid()->layout());
    // Seven buttons in two columns fill three rows and leave one over, which makes four.
    EXPECT_EQ(grid->rowCount(), 4);
    vm_->Features().DockFeature().ToolboxColumn().SetIsToolboxExpanded(false);
    // Fetched again because a QGridLayout does not give up columns it once had: a count of 1 after
    // two columns calls for a new layout, and the old pointer must not be used.
    grid = qobject_cast<QGridLayout*>(panel_->svgToolGrid()->layout());
    EXPECT_EQ(grid->columnCount(), 1);
    EXPECT_EQ(grid->rowCount(), 7);

    // The mode is left while the toolbox is still collapsed to the rail, so the sections must
    // return in that state too.
    SetSvgMode(false, false);
    EXPECT_FALSE(panel_->svgToolGrid()->isVisible());
    EXPECT_EQ(panel_->normalStack(), sections);
    EXPECT_TRUE(sections->isVisible());
}

TEST_F(ToolboxToolSectionsTest, TheShapePickerSetsTheShapeThenTheTool) {
    SetSvgMode(true, true);
    QToolButton* picker = panel_->svgToolButtons().back();
    ToolFlyout* flyout = FlyoutOf(picker);
    ASSERT_NE(flyout, nullptr);
    const QList<QToolButton*> rows = flyout->findChildren<QToolButton*>();
    ASSERT_EQ(rows.size(), 22);
    const char* labels[] = {"Arrow",         "Star",           "Rhombus",  "Diamond",  "Cylinder", "Heart",
                            "Speech Bubble", "Gear",           "Cross",    "Crescent", "Bolt",     "4-Way Arrow",
                            "Triangle",      "Right Triangle", "Pentagon", "Hexagon",  "Octagon",  "Parallelogram",
                            "Trapezoid",     "Semicircle",     "Oval",     "Ring"};
    for (int i = 0; i < 22; ++i) {
        // A row's object name is its shape index, so this ties each index to its label whatever
        // order findChildren gives.
        QToolButton* row = flyout->findChild<QToolButton*>(QString::number(i));
        ASSERT_NE(row, nullptr) << i;
        EXPECT_EQ(row->text(), QString::fromUtf8(labels[i])) << i;
    }
    // The long list scrolls beyond 420 pixels.
    auto* scroll = flyout->findChild<QScrollArea*>(QStringLiteral("FlyoutScroll"));
    ASSERT_NE(scroll, nullptr);
    EXPECT_EQ(scroll->height(), 420);

    vm_->Features().ToolsFeature().SetCurrentTool(ToolKind::Brush);
    picker->click();
    ASSERT_TRUE(flyout->isVisible());
    // Cleared after the flyout has opened, so the list holds only the changes raised by picking
    // the row.
    changed_.clear();
    flyout->findChild<QToolButton*>(QStringLiteral("7"))->click();
    EXPECT_FALSE(flyout->isVisible());
    EXPECT_EQ(vm_->Features().ToolsFeature().SelectedCustomShapeIndex(), 7);
    EXPECT_EQ(vm_->Features().ToolsFeature().CurrentTool(), ToolKind::CustomShape);
    const auto index = std::find(changed_.begin(), changed_.end(), "SelectedCustomShapeIndex");
    const auto tool = std::find(changed_.begin(), changed_.end(), "CurrentTool");
    // Compares positions in the recorded changes. If the shape's change were missing, its iterator
    // would be the end and could not be less than the other, so that fails as well.
    EXPECT_LT(index, tool) << "the shape is chosen before the tool";
    EXPECT_TRUE(picker->property("active").toBool());
    // An invalid variant means the property was not set on the row at all, which is stricter than
    // it being false.
    EXPECT_FALSE(flyout->findChild<QToolButton*>(QStringLiteral("7"))->property("active").isValid())
        << "no row shows which shape is chosen";
    changed_.clear();
    // click() also works on a button in a closed flyout. Shape 7 and its tool are already current,
    // so picking them again must raise no change.
    flyout->findChild<QToolButton*>(QStringLiteral("7"))->click();
    EXPECT_TRUE(changed_.empty());
}

// The user's own templates follow the built-ins under their own names, and
// the rows follow the library as it changes.
TEST_F(ToolboxToolSectionsTest, TheShapePickerListsTheUsersTemplatesAfterTheBuiltIns) {
    SetSvgMode(true, true);
    QToolButton* picker = panel_->svgToolButtons().back();
    ToolFlyout* flyout = FlyoutOf(picker);
    ASSERT_NE(flyout, nullptr);
    // The rows the flyout shows when it opens.
    const auto shown = [flyout] {
        int count = 0;
        for (QToolButton* row : flyout->findChildren<QToolButton*>()) count += row->isVisibleTo(flyout);
        return count;
    };
    // Starts from a library without user templates, so only the 22 built-ins are listed.
    vm_->Features().CustomShapesFeature().SetCustomShapeStorage(nullptr);
    QCoreApplication::processEvents();
    EXPECT_EQ(shown(), 22);

    vector::CustomShapeTemplate leaf;
    leaf.Kind = "leaf-1";
    // Markup in the label shows whether the row treats it as plain text.
    leaf.Label = "<b>Leaf</b>";
    leaf.Svg = R"(<svg viewBox="0 0 1 1"><path d="M 0,0 L 1,0 L 0.5,1 Z"/></svg>)";
    ASSERT_TRUE(vm_->Features().CustomShapesFeature().AddCustomShapeTemplates(std::span(&leaf, 1)));
    QCoreApplication::processEvents();
    EXPECT_EQ(shown(), 23);
    // The built-ins hold indices 0 to 21, so the first user template gets 22.
    QToolButton* row = flyout->findChild<QToolButton*>(QStringLiteral("22"));
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->text(), "<b>Leaf</b>") << "shown as typed";
    // Both positions are mapped into the flyout's coordinates, so the comparison holds whichever
    // parent each row has.
    EXPECT_GT(row->mapTo(flyout, QPoint()).y(),
              flyout->findChild<QToolButton*>(QStringLiteral("21"))->mapTo(flyout, QPoint()).y());

    vm_->Features().ToolsFeature().SetCurrentTool(ToolKind::Brush);
    picker->click();
    ASSERT_TRUE(flyout->isVisible());
    row->click();
    EXPECT_FALSE(flyout->isVisible());
    EXPECT_EQ(vm_->Features().ToolsFeature().SelectedCustomShapeIndex(), 22);
    EXPECT_EQ(vm_->Features().ToolsFeature().CurrentTool(), ToolKind::CustomShape);
    // Asserted because the next check dereferences the shape.
    ASSERT_TRUE(vm_->Features().ToolSettingsFeature().CurrentCanvasToolOptions().CustomShape);
    EXPECT_EQ(vm_->Features().ToolSettingsFeature().CurrentCanvasToolOptions().CustomShape->Kind, "leaf-1");

    // Loaded again without them, the rows go.
    vm_->Features().CustomShapesFeature().SetCustomShapeStorage(nullptr);
    // No events are processed before these checks, so the row has to be gone when the call
    // returns. The row pointer taken earlier must not be used from here on.
    EXPECT_EQ(shown(), 22);
    EXPECT_EQ(flyout->findChild<QToolButton*>(QStringLiteral("22")), nullptr);
}

TEST_F(ToolboxToolSectionsTest, PluginToolsShowOnlyWhileThereAreAny) {
    QWidget* caption = panel_->pluginCaption();
    QToolButton* button = panel_->pluginToolsButton();
    EXPECT_FALSE(caption->isVisible());
    EXPECT_FALSE(button->isVisible());
    // The AI section follows the flow section directly.
    QWidget* flow = panel_->sectionGrid("IsFlowchartSectionExpanded");
    QToolButton* aiHeader = panel_->sectionHeader("IsAiSectionExpanded");
    // QRect::bottom() is the last pixel row inside the rectangle, so adding 1 gives the first one
    // below it; equality means that no gap is left for the hidden plugin section.
    EXPECT_EQ(aiHeader->geometry().top(), flow->geometry().bottom() + 1);

    PluginToolHost::Register(std::make_shared<NamedTool>("grid", "<b>x</b><img src=\"file:///etc/passwd\">"));
    PluginToolHost::Register(std::make_shared<NamedTool>("ruler", "Ruler"));
    // Registering only fills the host; the visibility checks come after the view model has been
    // told to reload.
    vm_->Features().ToolsFeature().Plugins().OnPluginsReloaded();
    EXPECT_EQ(panel_->pluginToolsButton(), button) << "shown, not rebuilt";
    EXPECT_TRUE(caption->isVisible());
    EXPECT_TRUE(button->isVisible());
    // The shown caption and button now push the AI header further down.
    EXPECT_GT(aiHeader->geometry().top(), flow->geometry().bottom() + 1);
    ToolFlyout* flyout = FlyoutOf(button);
    auto* grid = flyout->findChild<QToolButton*>(QStringLiteral("plugin:grid"));
    ASSERT_NE(grid, nullptr);
    // The row's text is the icon, two spaces and the label, with the label's markup unchanged.
    EXPECT_EQ(grid->text(), QStringLiteral("◆  <b>x</b><img src=\"file:///etc/passwd\">"));
    ASSERT_NE(flyout->findChild<QToolButton*>(QStringLiteral("plugin:ruler")), nullptr);

    vm_->Features().ToolsFeature().SetCurrentTool(ToolKind::Eraser);
    button->click();
    ASSERT_TRUE(flyout->isVisible());
    grid->click();
    EXPECT_FALSE(flyout->isVisible());
    EXPECT_EQ(vm_->Features().ToolsFeature().Plugins().ActivePluginToolId(), NullableString("grid"));
    EXPECT_EQ(vm_->StatusMessage(), "Plugin tool: grid");
    // Picking a plugin tool sets the active plugin id beside the current tool and does not replace
    // it, so the eraser's button stays lit.
    EXPECT_EQ(vm_->Features().ToolsFeature().CurrentTool(), ToolKind::Eraser);
    EXPECT_TRUE(panel_->gridButtons("IsPaintSectionExpanded")[1]->property("active").toBool());

    // A tool unregistered since the list was filled picks nothing.
    PluginToolHost::Unregister("ruler");
    // Emptied first, so that an empty message afterwards proves the click wrote none.
    vm_->SetStatusMessage("");
    flyout->findChild<QToolButton*>(QStringLiteral("plugin:ruler"))->click();
    EXPECT_EQ(vm_->Features().ToolsFeature().Plugins().ActivePluginToolId(), NullableString("grid"));
    EXPECT_EQ(vm_->StatusMessage(), "");

    // On the rail the caption's text goes but its rule keeps its place.
    auto* title = caption->findChild<QLabel*>(QStringLiteral("PluginToolsTitle"));
    vm_->Features().DockFeature().ToolboxColumn().SetIsToolboxExpanded(false);
    EXPECT_FALSE(title->isVisible());
    EXPECT_TRUE(caption->findChild<QWidget*>(QStringLiteral("PluginToolsRule"))->isVisible());
    EXPECT_EQ(qobject_cast<QGridLayout*>(button->parentWidget()->layout())->columnCount(), 1);

    PluginToolHost::ResetForTesting();
    vm_->Features().ToolsFeature().Plugins().OnPluginsReloaded();
    EXPECT_FALSE(caption->isVisible());
    EXPECT_FALSE(button->isVisible());
}

TEST_F(ToolboxToolSectionsTest, AiRetouchNeedsAProviderAndAiToolsTakeTheirOwnColours) {
    auto* selection = panel_->findChild<QToolButton*>(QStringLiteral("AiSelectionToolButton"));
    auto* retouch = panel_->findChild<QToolButton*>(QStringLiteral("AiRetouchToolButton"));
    ASSERT_TRUE(selection && retouch);
    // A cloud fill method without its key: no provider is ready.
    vm_->Features().AiSettings().SetGeminiApiKey("");
    vm_->Features().AiSettings().SetSelectedInpaintMethodIndex(7);
    EXPECT_EQ(retouch->accessibleName(), QStringLiteral("AI Retouch"));
    EXPECT_TRUE(selection->isEnabled());
    EXPECT_FALSE(retouch->isEnabled());
    // Only the end is compared, because other text comes before the description in the tooltip.
    EXPECT_TRUE(retouch->toolTip().endsWith(
        QStringLiteral("AI retouch tools. Requires a configured AI provider (Preferences → AI & Vision).")));
    EXPECT_NE(selection->toolTip().indexOf(Binding::ToQt(vm_->Capabilities().SmartSelectToolDescription())), -1);
    // A simulated mouse press on a disabled button must not open the flyout; the same click after
    // the key is set must.
    QTest::mouseClick(retouch, Qt::LeftButton);
    EXPECT_FALSE(FlyoutOf(retouch)->isVisible());
    vm_->Features().AiSettings().SetGeminiApiKey("key-1");
    EXPECT_TRUE(retouch->isEnabled());
    QTest::mouseClick(retouch, Qt::LeftButton);
    EXPECT_TRUE(FlyoutOf(retouch)->isVisible());
    FlyoutOf(retouch)->hide();

    // This QColor constructor ignores the alpha bits, so both colours are opaque. White is the
    // tint of an active AI tool and blue that of an inactive one.
    const QColor white(0xFFFFFF), blue(0x2F7BEA);
    vm_->Features().ToolsFeature().SetCurrentTool(ToolKind::Brush);
    EXPECT_EQ(IconOf(selection)->tintColor(), blue);
    EXPECT_EQ(IconOf(retouch)->tintColor(), blue);
    // Lights the section's button and the matching row in its flyout, while the other row stays
    // blue.
    vm_->Features().ToolsFeature().SetCurrentTool(ToolKind::SmartSelect);
    EXPECT_EQ(IconOf(selection)->tintColor(), white);
    EXPECT_TRUE(selection->property("active").toBool());
    ToolFlyout* flyout = FlyoutOf(selection);
    auto* smart = flyout->findChild<QToolButton*>(QStringLiteral("27:SmartSelect"));
    auto* vision = flyout->findChild<QToolButton*>(QStringLiteral("27:VisionSelect"));
    EXPECT_EQ(smart->text(), Binding::ToQt(vm_->Capabilities().SmartSelectToolTitle()));
    EXPECT_EQ(IconOf(smart)->tintColor(), white);
    EXPECT_EQ(IconOf(vision)->tintColor(), blue);
    EXPECT_NE(vision->styleSheet().indexOf(QLatin1String("color: #2f7bea")), -1);
    // Vision select keeps the selection family's own icon.
    vision->click();
    EXPECT_EQ(vm_->Features().ToolsFeature().CurrentTool(), ToolKind::VisionSelect);
    EXPECT_EQ(IconOf(selection)->source(), QStringLiteral("/Assets/Icons/smart_select.svg"));
    // The retouch rows light by colour only.
    auto* patch = FlyoutOf(retouch)->findChild<QToolButton*>(QStringLiteral("26:SmartPatch"));
    patch->click();
    EXPECT_EQ(IconOf(patch)->tintColor(), white);
    // The active row turns its icon white, but its style sheet has no highlight fill, unlike the
    // spot removal row in the retouch section.
    EXPECT_EQ(patch->styleSheet().indexOf(QLatin1String("palette(highlight)")), -1);
    EXPECT_TRUE(retouch->property("active").toBool());
    vm_->Features().AiSettings().SetGeminiApiKey("");
}

// A screen reader hears a tool button's title in the interface's language,
// never its object name.
TEST_F(ToolboxToolSectionsTest, ToolButtonsAreNamedByTheirTitlesInTheInterfacesLanguage) {
    // "Crop" is both an object name and the English title, so the German row is the one that tells
    // the two apart.
    const struct {
        const char* Language;
        const char* Button;
        const char* Name;
    } cases[] = {
        {"de", "AiRetouchToolButton", "KI-Retusche"},
        {"de", "Crop", "Zuschneiden"},
        {"tr", "AiSelectionToolButton", "Akıllı ve YZ Seçimi"},
        {"en", "Crop", "Crop"},
    };
    test::ScopedLanguage language("en");
    for (const auto& c : cases) {
        // The panel was built in English and is not rebuilt by the test, so the names have to
        // follow the switch on the existing buttons.
        language.Switch(c.Language);
        auto* button = panel_->findChild<QToolButton*>(QString::fromLatin1(c.Button));
        ASSERT_NE(button, nullptr) << c.Button;
        EXPECT_EQ(button->accessibleName().toStdString(), c.Name) << c.Language << " " << c.Button;
    }
}

TEST_F(ToolboxToolSectionsTest, LongFlyoutsScrollAndSpotRemovalTakesTheAiPink) {
    // Band is the height in pixels that the list needs beyond its rows, and MaxHeight the point at
    // which it starts to scroll.
    struct Case {
        const char* Flag;
        size_t Button;
        int Rows, Band, MaxHeight;
    };
    for (const Case& c :
         {Case{"IsVectorSectionExpanded", 4, 12, 7, 420}, Case{"IsFlowchartSectionExpanded", 0, 14, 0, 340}}) {
        ToolFlyout* flyout = FlyoutOf(panel_->gridButtons(c.Flag).at(c.Button));
        auto* scroll = flyout->findChild<QScrollArea*>(QStringLiteral("FlyoutScroll"));
        ASSERT_NE(scroll, nullptr) << c.Flag;
        const QList<QToolButton*> rows = scroll->widget()->findChildren<QToolButton*>();
        ASSERT_EQ(rows.size(), c.Rows) << c.Flag;
        // The list is as tall as its content up to the cap. With rows 30 pixels high, 12 rows and
        // a band of 7 need 367 and fit under 420, whereas 14 rows need 420 and are cut to 340.
        EXPECT_EQ(scroll->height(), std::min(c.MaxHeight, c.Rows * rows[0]->height() + c.Band)) << c.Flag;
    }
    ToolFlyout* retouch = FlyoutOf(panel_->gridButtons("IsRetouchSectionExpanded").at(0));
    auto* spot = retouch->findChild<QToolButton*>(QStringLiteral("24:SpotRemoval"));
    auto* redEye = retouch->findChild<QToolButton*>(QStringLiteral("24:RedEyeRemoval"));
    vm_->Features().ToolsFeature().SetCurrentTool(ToolKind::Brush);
    // Pink while another tool is current; once spot removal is chosen the icon turns white on the
    // highlight fill.
    EXPECT_EQ(IconOf(spot)->tintColor(), QColor(0xE91E8C));
    EXPECT_NE(spot->styleSheet().indexOf(QLatin1String("color: #e91e8c")), -1);
    vm_->Features().ToolsFeature().SetCurrentTool(ToolKind::SpotRemoval);
    EXPECT_EQ(IconOf(spot)->tintColor(), QColor(0xFFFFFF));
    EXPECT_NE(spot->styleSheet().indexOf(QLatin1String("palette(highlight)")), -1);
    vm_->Features().ToolsFeature().SetCurrentTool(ToolKind::RedEyeRemoval);
    EXPECT_TRUE(redEye->property("active").toBool());
    // The search also matches "background-color:", so the style sheet may set no colour of either
    // kind.
    EXPECT_EQ(redEye->styleSheet().indexOf(QLatin1String("color:")), -1) << "the theme's text colour";
}

TEST_F(ToolboxToolSectionsTest, TheCompactDensityShrinksTheSwatchesAtOnce) {
    ToolboxColorArea* colors = panel_->colorArea();
    // Held across the density changes: the same swatch must be resized in place, and the width is
    // checked without processing events in between.
    QWidget* front = colors->foregroundSwatch();
    vm_->Features().ViewFeature().SetUiDensity("Compact");
    EXPECT_EQ(colors->foregroundSwatch(), front);
    EXPECT_EQ(front->width(), 22);
    EXPECT_EQ(colors->backgroundSwatch()->width(), 16);
    EXPECT_EQ(colors->swatchGrid()->width(), 32);
    vm_->Features().ViewFeature().SetUiDensity("Comfortable");
    EXPECT_EQ(front->width(), 28);
}

}  // namespace
}  // namespace zamo
