/*
 * Checks how shortcut texts are brought into one spelling and how gestures are tied to commands.
 * Bind accepts a pair only if both sides are still free, and Resolve looks for the exact
 * normalized text, so callers have to pass gestures in that form.
 */
#include <gtest/gtest.h>

#include "shell/plugins/PluginShortcutTable.h"

namespace zamo::test {
namespace {

TEST(PluginShortcutTableTest, NormalizeOrdersModifiersAndNamesLettersAsAKeyPressDoes) {
    // Modifiers come out as Ctrl, Meta, Alt, Shift, once each, whatever order they were written
    // in. Empty parts are dropped, so "Ctrl++" leaves only "Ctrl", while an unknown name makes the
    // whole text invalid.
    const struct {
        const char* Text;
        std::optional<std::string> Gesture;
    } cases[] = {
        {"shift + ctrl + k", "Ctrl+Shift+K"},
        {"Control+Alt+Delete", "Ctrl+Alt+Delete"},
        {"Cmd+S", "Meta+S"},
        {"Ctrl+Ctrl+K", "Ctrl+K"},
        {"K", "K"},
        {"alt+shift+meta+control+F5", "Ctrl+Meta+Alt+Shift+F5"},
        {"Ctrl++", "Ctrl"},
        {"", std::nullopt},
        {"  ", std::nullopt},
        {"+", std::nullopt},
        {"Hyper+K", std::nullopt},
        {"Ctrl+Page Up", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(PluginShortcutTable::Normalize(c.Text), c.Gesture) << c.Text;
}

TEST(PluginShortcutTableTest, OneCommandPerGestureAndOneGesturePerCommandTheFirstWinning) {
    PluginShortcutTable::Clear();
    EXPECT_TRUE(PluginShortcutTable::Bind("Ctrl+K", "a.first"));
    EXPECT_FALSE(PluginShortcutTable::Bind("Ctrl+K", "a.second"));
    // The gesture is free here, but the command already has one. The attempt must leave no trace,
    // which the lookup of Ctrl+J below confirms.
    EXPECT_FALSE(PluginShortcutTable::Bind("Ctrl+J", "a.first"));
    EXPECT_FALSE(PluginShortcutTable::Bind(" ", "a.blank"));
    EXPECT_FALSE(PluginShortcutTable::Bind("Ctrl+L", ""));
    EXPECT_EQ(PluginShortcutTable::Resolve("Ctrl+K"), "a.first");
    EXPECT_EQ(PluginShortcutTable::Resolve("Ctrl+J"), std::nullopt);
    EXPECT_EQ(PluginShortcutTable::Resolve("ctrl+k"), std::nullopt) << "gestures compare exactly";
    PluginShortcutTable::Clear();
    EXPECT_EQ(PluginShortcutTable::Resolve("Ctrl+K"), std::nullopt);
}

}  // namespace
}  // namespace zamo::test
