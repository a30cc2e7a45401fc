/*
 * Checks that observable properties notify in a fixed order and stay silent when the value is
 * unchanged. The property table is expanded by the macro into a view model whose hooks set other
 * properties, so one setter call can start further setters. The fixture subscribes to both
 * notification events and appends each name to the same log the hooks write to, which makes the
 * order between hooks and listeners visible. A test sets a value, then takes the log and compares
 * it whole; whatever is left in the log shows up in the next comparison.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/Errors.h"
#include "shell/mvvm/ObservableObject.h"

namespace zamo {
namespace {

using NullableText = std::optional<std::string>;
using SharedList = std::shared_ptr<const std::vector<int>>;

class Recorder;

// A view model with one property of each equality kind, hooks that set
// other properties, and a property that re-evaluates something after its
// changed notification.
#define RECORDING_PROPERTIES(P)                                     \
    P(double, Zoom, 1.0, OnZoomChanged, NoAction)                   \
    P(std::string, ZoomText, std::string("100%"), NoHook, NoAction) \
    P(int32_t, Tool, 0, OnToolChanged, NoAction)                    \
    P(int32_t, ToolOption, 0, OnToolOptionChanged, NoAction)        \
    P(int32_t, Level, 0, OnLevelChanged, AfterLevelChanged)         \
    P(float, Weight, 0.0f, NoHook, NoAction)                        \
    P(NullableText, Note, std::nullopt, NoHook, NoAction)           \
    P(SharedList, Items, nullptr, NoHook, NoAction)

class RecordingViewModel : public ObservableObject {
public:
    ZAMO_OBSERVABLE_PROPERTIES(RECORDING_PROPERTIES)

public:
    std::vector<std::string> log;

private:
    static std::string Percent(double zoom) {
        // A non-finite zoom gives "-" because converting NaN or infinity to int is undefined in
        // C++. A finite one is truncated after scaling, so 2.0 becomes 200 and then "200%".
        return std::isfinite(zoom) ? std::to_string(static_cast<int>(zoom * 100)) + "%" : "-";
    }
    void OnZoomChanged(double value) {
        // Reads the property itself, not the argument, so the log shows whether the new value was
        // already stored when the hook ran.
        log.push_back("hook Zoom sees " + Percent(Zoom()));
        SetZoomText(Percent(value));
        OnPropertyChanged("TitleText");  // a dependent notification
    }
    // A tool selects its option and the option selects its tool: the chain
    // ends because a setter given the value it holds does nothing.
    void OnToolChanged(int32_t value) { SetToolOption(value * 10); }
    // Integer division undoes the multiplication in the other hook: tool 3 gives option 30, and 30
    // / 10 asks for tool 3 again. Since 3 is already stored, that last call ends the chain; a pair
    // of hooks that did not agree on one value would keep calling each other.
    void OnToolOptionChanged(int32_t value) { SetTool(value / 10); }
    void OnLevelChanged(int32_t value) {
        if (value == 13) throw InvalidOperationError("unlucky");
    }
    void AfterLevelChanged() { log.push_back("re-evaluate after Level"); }
};

class ObservablePropertyTest : public ::testing::Test {
protected:
    ObservablePropertyTest() {
        // Both listeners write to the log the view model also uses, which keeps notifications and
        // hook entries in one sequence.
        vm_.PropertyChanging.Subscribe(
            [this](std::string_view name) { vm_.log.push_back("changing " + std::string(name)); });
        vm_.PropertyChanged.Subscribe(
            [this](std::string_view name) { vm_.log.push_back("changed " + std::string(name)); });
    }
    // Swaps in an empty vector, so each expectation sees just what happened since the previous
    // call.
    std::vector<std::string> TakeLog() { return std::exchange(vm_.log, {}); }
    RecordingViewModel vm_;
};

TEST_F(ObservablePropertyTest, SetterRunsItsSixStepsInOrder) {
    vm_.SetZoom(2.0);
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{
                             "changing Zoom",
                             "hook Zoom sees 200%",  // the value is stored before the hook
                             "changing ZoomText",    // the hook's own changes reach listeners first
                             "changed ZoomText",
                             "changed TitleText",
                             "changed Zoom",
                         }));
    EXPECT_EQ(vm_.ZoomText(), "200%");

    vm_.SetLevel(1);
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"changing Level", "changed Level", "re-evaluate after Level"}));
}

TEST_F(ObservablePropertyTest, EqualValuesAreSilent) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Sets up the baseline. The hook runs for NaN as well and leaves "-" in ZoomText, which the
    // silent call further down relies on.
    vm_.SetZoom(nan);
    vm_.SetWeight(0.0f);
    vm_.SetItems(std::make_shared<const std::vector<int>>(std::vector<int>{1}));
    TakeLog();

    // NaN compares unequal to itself under ==, so a setter using plain comparison would notify
    // here.
    vm_.SetZoom(nan);                       // NaN over NaN
    vm_.SetWeight(-0.0f);                   // -0 over 0
    vm_.SetZoomText("-");                   // the text the hook already wrote
    vm_.SetItems(SharedList(vm_.Items()));  // the same list object
    vm_.SetNote(std::nullopt);
    EXPECT_TRUE(TakeLog().empty());
    EXPECT_TRUE(std::isnan(vm_.Zoom()));

    vm_.SetNote(std::string());                                                   // absent and empty differ
    vm_.SetItems(std::make_shared<const std::vector<int>>(std::vector<int>{1}));  // equal content, another object
    EXPECT_EQ(TakeLog(),
              (std::vector<std::string>{"changing Note", "changed Note", "changing Items", "changed Items"}));
}

TEST_F(ObservablePropertyTest, ChainThatComesBackEndsAfterOneExchange) {
    vm_.SetTool(3);
    EXPECT_EQ(TakeLog(),
              (std::vector<std::string>{"changing Tool", "changing ToolOption", "changed ToolOption", "changed Tool"}));
    EXPECT_EQ(vm_.ToolOption(), 30);
}

TEST_F(ObservablePropertyTest, ThrowingHookLeavesTheValueWithChangingOnly) {
    // The hook throws after the value is stored and before the changed notice, so 13 stays and
    // neither the notice nor AfterLevelChanged follows.
    EXPECT_THROW(vm_.SetLevel(13), InvalidOperationError);
    EXPECT_EQ(vm_.Level(), 13);
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"changing Level"}));
}

TEST_F(ObservablePropertyTest, DescriptorListFollowsTheTable) {
    auto list = RecordingViewModel::PropertyList();
    ASSERT_EQ(list.size(), 8u);
    EXPECT_EQ(list[0].Name, "Zoom");
    EXPECT_EQ(list[0].Type, "double");
    EXPECT_EQ(list[0].Hook, "OnZoomChanged");
    // The list is in table order: index 4 is Level, the one row with an action after its change.
    EXPECT_EQ(list[4].AfterChanged, "AfterLevelChanged");
    EXPECT_EQ(list[6].Name, "Note");
    EXPECT_EQ(list[6].Hook, "NoHook");
}

}  // namespace
}  // namespace zamo
