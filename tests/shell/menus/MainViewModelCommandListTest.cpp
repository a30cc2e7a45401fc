#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "shell/color/ColorsViewModel.h"
#include "shell/main/SurfaceReport.h"
#include "shell/menus/CommandFeature.h"
#include "shell/menus/CommandSearch.h"
#include "shell/mvvm/ICommand.h"
#include "shell/tools/MainViewModelToolsTestSupport.h"
#include "shell/tools/ToolsViewModel.h"

namespace zamo {
namespace {

struct ListedCommand {
    std::string_view Group;
    std::string_view Name;
    bool Asynchronous;
    bool Predicate;
    std::string_view Parameter;
};

constexpr ListedCommand Listed[] = {
#define ROW(group, name, asynchronous, predicate, parameter) {group, name, asynchronous, predicate, parameter},
#include "shell/menus/CommandListExpected.inc"
#undef ROW
};

// Why a group's commands may still be missing: the feature behind them is
// built with its own subsystem. A group without a reason must be complete.
// Every listed command is on the view model: the ones whose subsystem comes
// later run through an installed feature (see the tests below).
const std::map<std::string_view, std::string_view> Pending{};

// Commands that exist with another kind than listed: the size dialogs run
// synchronously until their dialogs complete a task; the SVG edit's discard
// waits for the user's answer about unsaved edits, and the document
// properties, the path number, transform and SVG filters commands for their
// dialogs.
const std::set<std::string_view> KindDeviations{"OpenCanvasSizeDialogCommand", "OpenImageSizeDialogCommand",
                                                "CancelSvgEditCommand",        "OpenSvgDocumentPropertiesDialogCommand",
                                                "OffsetSvgPathCommand",        "SimplifySvgPathWithToleranceCommand",
                                                "FitCurvesSvgPathCommand",     "OpenSvgTransformDialogCommand",
                                                "OpenSvgFilterSurfaceCommand"};

class MainViewModelCommandListTest : public test::ToolsViewModelTest {};

TEST_F(MainViewModelCommandListTest, ListedCommandsHaveTheirKindsAndAnswerWithoutADocument) {
    std::set<std::string_view> names;
    size_t predicates = 0, parameterised = 0;
    for (const auto& c : Listed) {
        EXPECT_TRUE(names.insert(c.Name).second) << c.Name;
        predicates += c.Predicate;
        parameterised += !c.Parameter.empty();
    }
    EXPECT_EQ(names.size(), 311u);
    EXPECT_EQ(predicates, 19u);
    EXPECT_EQ(parameterised, 58u);

    auto vm = MakeViewModel();
    std::map<std::string_view, std::vector<std::string_view>> missing;
    for (const auto& c : Listed) {
        ICommand* command = vm->FindCommand(c.Name);
        if (!command) {
            missing[c.Group].push_back(c.Name);
            continue;
        }
        if (!KindDeviations.contains(c.Name)) {
            EXPECT_EQ(dynamic_cast<IAsyncRelayCommand*>(command) != nullptr, c.Asynchronous) << c.Name;
        }
        // Without a document, every guarded command is unavailable.
        bool can = true;
        EXPECT_NO_THROW(can = command->CanExecute({})) << c.Name;
        if (c.Predicate) {
            EXPECT_FALSE(can) << c.Name;
        }
    }
    test::ReportMissingByGroup(missing, Pending, "MissingCommands");
}

TEST_F(MainViewModelCommandListTest, EveryCommandAnswersForANewEmptyDocument) {
    auto vm = MakeViewModel();
    OpenDocument(*vm);
    for (const BoundName* c : test::Commands(vm->Bindings())) {
        ICommand& command = c->Command();
        EXPECT_NO_THROW(command.CanExecute({})) << c->Name;
    }
    for (const char* name : {"UndoCommand", "RedoCommand", "LinkLayersCommand", "UnlinkLayersCommand"})
        EXPECT_FALSE(vm->FindCommand(name)->CanExecute({})) << name << " has nothing to act on";
}

// A subsystem that records what it was asked to run and answers its rules
// from a set.
class RecordingFeature final : public IFeatureCommands {
public:
    bool CanExecute(std::string_view rule) const override { return Allowed.contains(std::string(rule)); }
    Task<> Execute(std::string_view command, CommandParameter parameter) override {
        Ran.emplace_back(command);
        if (const auto* text = std::any_cast<std::string>(&parameter.Value())) Parameters.push_back(*text);
        if (Failure) throw InvalidOperationError(Failure);
        co_return;
    }
    std::set<std::string> Allowed;
    std::vector<std::string> Ran;
    std::vector<std::string> Parameters;
    const char* Failure = nullptr;
};

TEST_F(MainViewModelCommandListTest, FeatureCommandsRunInTheFeatureInstalledForThem) {
    auto vm = MakeViewModel();
    OpenDocument(*vm);
    const struct {
        const char* Command;
        CommandParameter Parameter;
    } cases[] = {
        {"SvgZOrderKeyCommand", "Raise"},
        {"SvgGroupKeyCommand", {}},
        {"SvgUngroupKeyCommand", {}},
    };
    // Without its feature a command cannot run and changes nothing.
    const size_t entries = vm->ActiveEngine()->Engine().GetDocument().History.EntryCount();
    for (const auto& c : cases) {
        ICommand* command = vm->FindCommand(c.Command);
        ASSERT_NE(command, nullptr) << c.Command;
        EXPECT_FALSE(command->CanExecute(c.Parameter)) << c.Command;
        command->Execute(c.Parameter);
    }
    EXPECT_EQ(vm->ActiveEngine()->Engine().GetDocument().History.EntryCount(), entries);
    // Installed, the feature answers the rule and runs each command with its
    // parameter as given.
    auto feature = std::make_shared<RecordingFeature>();
    feature->Allowed = {"CanSvgModeKey"};
    vm->InstallFeature(CommandFeature::SvgEditing, feature);
    for (const auto& c : cases) {
        vm->SetStatusMessage("");
        ICommand* command = vm->FindCommand(c.Command);
        ASSERT_TRUE(command->CanExecute(c.Parameter)) << c.Command;
        command->Execute(c.Parameter);
        EXPECT_EQ(vm->StatusMessage(), "") << c.Command;
    }
    ASSERT_EQ(feature->Ran.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(feature->Ran[i], cases[i].Command);
    EXPECT_EQ(feature->Parameters, (std::vector<std::string>{"Raise"}));
    // What the subsystem throws is reported, not passed on to the caller.
    feature->Failure = "The scene is locked";
    vm->FindCommand("SvgGroupKeyCommand")->Execute({});
    EXPECT_EQ(vm->StatusMessage(), "The scene is locked");
    // Removed again, the feature no longer runs them.
    vm->InstallFeature(CommandFeature::SvgEditing, nullptr);
    EXPECT_FALSE(vm->FindCommand("SvgGroupKeyCommand")->CanExecute({}));
    vm->FindCommand("SvgGroupKeyCommand")->Execute({});
    EXPECT_EQ(feature->Ran.size(), std::size(cases) + 1);
}

TEST_F(MainViewModelCommandListTest, SvgKeyCommandsFollowTheEditModeAndTheTool) {
    auto vm = MakeViewModel();
    OpenDocument(*vm);
    const char* keys[] = {"NudgeSvgKeyCommand", "SvgGroupKeyCommand", "SvgUngroupKeyCommand", "SvgZOrderKeyCommand",
                          "SvgEscapeLadderCommand"};
    const CommandParameter parameter("Left");
    for (const char* name : keys) EXPECT_FALSE(vm->FindCommand(name)->CanExecute(parameter)) << name;
    auto feature = std::make_shared<RecordingFeature>();
    vm->InstallFeature(CommandFeature::SvgEditing, feature);
    for (const char* name : keys) EXPECT_FALSE(vm->FindCommand(name)->CanExecute(parameter)) << name;
    feature->Allowed = {"CanSvgModeKey", "CanSvgNudge"};
    for (const char* name : keys) EXPECT_TRUE(vm->FindCommand(name)->CanExecute(parameter)) << name;
    // The path tools take the arrow keys themselves; the mode keys still work.
    for (ToolKind tool : {ToolKind::Pen, ToolKind::SvgAddAnchor, ToolKind::SvgFreeform}) {
        vm->Features().ToolsFeature().SetCurrentTool(tool);
        EXPECT_FALSE(vm->NudgeSvgKeyCommand().CanExecute(parameter));
        EXPECT_TRUE(vm->SvgGroupKeyCommand().CanExecute({}));
    }
    feature->Allowed = {"CanSvgNudge"};
    vm->Features().ToolsFeature().SetCurrentTool(ToolKind::Brush);
    EXPECT_TRUE(vm->NudgeSvgKeyCommand().CanExecute(parameter));
    EXPECT_FALSE(vm->SvgEscapeLadderCommand().CanExecute({}));
}

TEST_F(MainViewModelCommandListTest, ExtraSearchEntriesJoinTheMenusAndRunRealCommands) {
    const auto& extras = CommandSearchIndex::ExtraEntries();
    ASSERT_EQ(extras.size(), 29u);
    auto vm = MakeViewModel();
    for (const auto& e : extras) EXPECT_NE(vm->FindCommand(e.Command), nullptr) << e.Title;
    // A menu entry of the same title and path comes first and keeps its command.
    const CommandSearchMenuNode accept{"Accept", "OwnAcceptCommand", {}, {}, false, {}};
    const auto merged = CommandSearchIndex::Merge(
        CommandSearchIndex::Build({CommandSearchMenuNode{"SVG Panel", {}, {}, {}, false, {accept}}}), extras);
    ASSERT_EQ(merged.size(), extras.size());
    const auto ranked = CommandSearchIndex::Rank(merged, "accept", 40);
    ASSERT_EQ(ranked.size(), 1u);
    EXPECT_EQ(ranked[0].Command, "OwnAcceptCommand");
    const auto aligned = CommandSearchIndex::Rank(merged, "center align", 40);
    ASSERT_EQ(aligned.size(), 1u);
    EXPECT_EQ(aligned[0].Parameter, "HorizontalCenter");
}

TEST_F(MainViewModelCommandListTest, WiredLayerRevealAndPickerCommands) {
    auto vm = MakeViewModel();
    vm->RevealAllCommand().Execute({});
    EXPECT_EQ(vm->StatusMessage(), "No open document");
    auto engine = OpenDocument(*vm);
    vm->AddVectorLayerCommand().Execute({});
    vm->AddTextLayerCommand().Execute({});
    const auto& layers = engine->Layers();
    ASSERT_EQ(layers.size(), 3u);
    EXPECT_EQ(layers[1].Name, "Vector Layer 2");
    EXPECT_EQ(layers[2].Name, "Text Layer 3");
    EXPECT_EQ(layers[1].Kind, LayerType::Vector);
    EXPECT_EQ(layers[2].Kind, LayerType::Text);
    vm->RevealAllCommand().Execute({});
    EXPECT_EQ(vm->StatusMessage(), "Nothing hidden \xE2\x80\x94 canvas already fits all layers");
    // The picked pixel's bytes are red, green, blue and alpha.
    EXPECT_FALSE(vm->CanvasColorPickedCommand().CanExecute({}));
    vm->CanvasColorPickedCommand().Execute(CommandParameter(PixelBytes{0x12, 0x34, 0x56, 0x80}));
    EXPECT_EQ(vm->Features().ColorsFeature().BrushColor(), 0x80123456u);
}

}  // namespace
}  // namespace zamo
