/*
 * Compares the commands a view model finds by name with an expected table, and asks the ones it
 * finds whether they can run. The first test works without a document: it checks the table's own
 * totals, then kind and availability, and hands the names not found, with the Pending reasons, to
 * a shared report. The second opens a new document and walks the view model's own command list, so
 * it does not depend on the table.
 */
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "MainViewModelToolsTestSupport.h"
#include "SurfaceReport.h"
#include "shell/ICommand.h"

namespace zamo {
namespace {

// One row of the expected table. The fields are filled by position from ROW's arguments, so their
// order must match the columns of the include. An empty Parameter means the command takes none.
struct ListedCommand {
    std::string_view Group;
    std::string_view Name;
    bool Asynchronous;
    bool Predicate;
    std::string_view Parameter;
};

constexpr ListedCommand Listed[] = {
#define ROW(group, name, asynchronous, predicate, parameter) {group, name, asynchronous, predicate, parameter},
#include "CommandListExpected.inc"
#undef ROW
};

// Why a group's commands may still be missing: the feature behind them is
// built with its own subsystem. A group without a reason must be complete.
const std::map<std::string_view, std::string_view> Pending{
    {"Edit and clipboard", "paste style, paste size and duplicate with offset come with vector and SVG editing"},
    {"Layer structure and image geometry", "vector and text layers, artboards, the crop tool's confirm and cancel"},
    {"Selection", "the selection commands come with the selection menu"},
    {"Text layers", "text editing"},
    {"Layers panel, layer properties and layer style", "the layer style editor and the panel's filters"},
    {"Placed graphics", "smart objects"},
    {"Tools and tool settings", "connectors and vector shape editing"},
    {"Brushes", "the brush dialogs"},
    {"Colour", "the colour dialogs and the canvas picker"},
    {"Dialogs opened from the tools area", "printing"},
    {"Selection, image and filter dialogs", "the filter and image dialogs"},
    {"Application dialogs", "the preferences, calibration and about dialogs"},
    {"Plugins", "plugin actions and panels"},
    {"AI", "the AI providers"},
    {"SVG edit mode", "SVG editing"},
    {"SVG keyboard commands", "SVG editing"},
    {"SVG path operations", "SVG editing"},
    {"View, zoom, interface scale, theme and language", "the keyboard shortcuts editor"},
};

// Commands that exist with another kind than listed: the size dialogs run
// synchronously until their dialogs complete a task.
const std::set<std::string_view> KindDeviations{"OpenCanvasSizeDialogCommand", "OpenImageSizeDialogCommand"};

class MainViewModelCommandListTest : public test::ToolsViewModelTest {};

TEST_F(MainViewModelCommandListTest, ListedCommandsHaveTheirKindsAndAnswerWithoutADocument) {
    std::set<std::string_view> names;
    size_t predicates = 0, parameterised = 0;
    for (const auto& c : Listed) {
        EXPECT_TRUE(names.insert(c.Name).second) << c.Name;
        predicates += c.Predicate;
        parameterised += !c.Parameter.empty();
    }
    // These totals guard the table itself: a row lost or added in the include fails here, before a
    // view model is built.
    EXPECT_EQ(names.size(), 293u);
    EXPECT_EQ(predicates, 17u);
    EXPECT_EQ(parameterised, 58u);

    auto vm = MakeViewModel();
    // Names are gathered by group because Pending gives its reasons by group; a missing command
    // does not fail at this point.
    std::map<std::string_view, std::vector<std::string_view>> missing;
    for (const auto& c : Listed) {
        ICommand* command = vm->FindCommand(c.Name);
        if (!command) {
            missing[c.Group].push_back(c.Name);
            continue;
        }
        // A deviating command skips just the kind check; it must still answer CanExecute below.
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
    for (const auto& c : MainViewModel::CommandList()) {
        ICommand& command = c.Get(*vm);
        // The answer is dropped on purpose, since it differs from command to command; what counts
        // is that asking does not throw.
        EXPECT_NO_THROW(command.CanExecute({})) << c.Name;
    }
    for (const char* name : {"UndoCommand", "RedoCommand", "LinkLayersCommand", "UnlinkLayersCommand"})
        EXPECT_FALSE(vm->FindCommand(name)->CanExecute({})) << name << " has nothing to act on";
}

}  // namespace
}  // namespace zamo
