#include <gtest/gtest.h>

#include <map>

#include "shell/startup/WindowLifecycle.h"

namespace zamo {
namespace {

class MapEnvironment final : public IEnvironment {
public:
    explicit MapEnvironment(std::map<std::string, std::string> values) : values_(std::move(values)) {}
    std::optional<std::string> GetVariable(std::string_view name) const override {
        // The map uses the default string comparison, which cannot look up a string_view, so the
        // name is copied into a string first.
        auto it = values_.find(std::string(name));
        return it == values_.end() ? std::nullopt : std::optional(it->second);
    }
    std::optional<std::filesystem::path> UserDatabaseHome() const override { return std::nullopt; }
    uint32_t UserId() const override { return 0; }
    std::optional<std::filesystem::path> ExecutableDirectory() const override { return std::nullopt; }

private:
    std::map<std::string, std::string> values_;
};

TEST(WindowLifecycleTest, SplashSuppressionReadsTheLegacyNameOnlyWhenTheNewOneIsUnset) {
    // Values are compared untrimmed, so " 1" does not suppress. A new name that is set wins even
    // when it says "0" and the old one "1". The layout shot needs a folder that is not blank as
    // well.
    const std::pair<std::map<std::string, std::string>, bool> cases[] = {
        {{}, false},
        {{{"ZAMO_NO_SPLASH", "1"}}, true},
        {{{"ZAMO_NO_SPLASH", " 1"}}, false},
        {{{"ZAMO_NO_SPLASH", "0"}, {"DURV_NO_SPLASH", "1"}}, false},
        {{{"DURV_NO_SPLASH", "1"}}, true},
        {{{"ZAMO_LAYOUT_SHOT", "1"}}, false},
        {{{"ZAMO_LAYOUT_SHOT", "1"}, {"ZAMO_LAYOUT_SHOT_DIR", "  "}}, false},
        {{{"ZAMO_LAYOUT_SHOT", "1"}, {"ZAMO_LAYOUT_SHOT_DIR", "/tmp/shots"}}, true},
        {{{"DURV_LAYOUT_SHOT", "1"}, {"DURV_LAYOUT_SHOT_DIR", "/tmp/shots"}}, true},
    };
    for (const auto& [values, suppressed] : cases)
        EXPECT_EQ(SplashPolicy::ShouldSuppressSplash(MapEnvironment(values)), suppressed) << values.size();
}

TEST(WindowLifecycleTest, CloseGuardPromptsOnceAndKeepsNoStaleApproval) {
    std::vector<std::string> log;
    CloseGuard guard([&](const std::string& line) { log.push_back(line); });
    bool unsaved = true;
    int prompts = 0;
    // Reads the flag at the moment of the call, so changing it below changes the guard's next
    // answer.
    auto hasUnsaved = [&] { return unsaved; };
    auto prompt = [&] { ++prompts; };

    EXPECT_FALSE(guard.OnClosing(false, hasUnsaved, prompt));
    EXPECT_FALSE(guard.OnClosing(false, hasUnsaved, prompt));
    EXPECT_EQ(prompts, 1);
    EXPECT_EQ(log.back(), "MainWindow.OnClosing ignored a duplicate close request while the guard is active.");
    // Cancel in the prompt: the window stays and the next close asks again.
    guard.PromptEnded(false);
    EXPECT_FALSE(guard.OnClosing(false, hasUnsaved, prompt));
    EXPECT_EQ(prompts, 2);
    // Everything saved or discarded: the next close goes through without a prompt.
    guard.PromptEnded(true);
    // Work is still unsaved here, so only the approval can let this close through.
    EXPECT_TRUE(guard.OnClosing(false, hasUnsaved, prompt));
    EXPECT_EQ(prompts, 2);

    // A close that another party cancelled gives no approval, so later work
    // is still protected.
    CloseGuard other;
    unsaved = false;
    EXPECT_FALSE(other.OnClosing(true, hasUnsaved, prompt));
    EXPECT_FALSE(other.IsApproved());
    unsaved = true;
    EXPECT_FALSE(other.OnClosing(false, hasUnsaved, prompt));
    EXPECT_EQ(prompts, 3);

    CloseGuard clean([&](const std::string& line) { log.push_back(line); });
    unsaved = false;
    EXPECT_TRUE(clean.OnClosing(false, hasUnsaved, prompt));
    EXPECT_EQ(log.back(), "MainWindow.OnClosing allowed because no modified documents exist.");
}

}  // namespace
}  // namespace zamo
