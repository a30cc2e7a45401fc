/*
 * Builds a search index from a menu tree, ranks it against typed text and drives the palette that
 * runs the chosen command. All three tests start from the same small menu bar, which mixes
 * ordinary commands with entries the index must leave out. The palette test is one continuous
 * story: it types, moves, runs and types again on the same object, so its steps depend on their
 * order.
 */
#include <gtest/gtest.h>

#include "shell/CommandSearch.h"

namespace zamo {
namespace {

using Node = CommandSearchMenuNode;

// A leaf entry. An empty command makes it one that cannot be run, which the index must drop.
Node Item(std::string header, std::string command, std::string gesture = {}) {
    return Node{std::move(header), std::move(command), {}, std::move(gesture), false, {}};
}
// A submenu has no command of its own; its header becomes part of the path of the entries below
// it.
Node Menu(std::string header, std::vector<Node> children, bool generated = false) {
    return Node{std::move(header), {}, {}, {}, generated, std::move(children)};
}

// Some entries are there to be left out: the submenus "Plugin Items", "Recent Files" and "Recent",
// the one flagged as generated, and "Rulers" with no command. "New" appears in two menus with the
// same command, to show that both paths are kept. Adding an entry here changes the row list and
// the positions used below.
std::vector<Node> Bar() {
    return {
        Menu("File", {Menu("Plugin Items", {Item("Plugin Thing", "InvokePluginActionCommand")}),
                      Item("New\xE2\x80\xA6", "NewDocumentCommand", "Ctrl+N"),
                      Menu("Recent Files", {Item("photo.png", "OpenRecentFileCommand")}),
                      Item("Print...", "OpenPrintDialogCommand"), Item("Rulers", "")}),
        Menu("Filter",
             {Menu("Blur",
                   {Item("Gaussian Blur\xE2\x80\xA6", "OpenBlurCommand"), Item("Box Blur", "ApplyFilterCommand")}),
              Menu("Recent", {Item("Sharpen", "ApplyFilterCommand")}), Menu("Generated", {Item("Listed", "X")}, true)}),
        Menu("Tools", {Item("\xF0\x9F\xAA\x9E Symmetry / Mirror Drawing", "ToggleMirrorCommand", "Shift+M"),
                       Item("Image Size\xE2\x80\xA6", "OpenImageSizeDialogCommand"),
                       Item("New\xE2\x80\xA6", "NewDocumentCommand")}),
    };
}

TEST(CommandSearchTest, IndexHoldsCommandsUnderTheirPaths) {
    auto index = CommandSearchIndex::Build(Bar());
    std::vector<std::pair<std::string, std::string>> rows;
    for (const auto& e : index) rows.emplace_back(e.Title, e.Path);
    // Sorted by title ignoring case; excluded and generated submenus, and
    // entries without a command, are left out.
    EXPECT_EQ(rows, (std::vector<std::pair<std::string, std::string>>{{"Box Blur", "Filter > Blur"},
                                                                      {"Gaussian Blur", "Filter > Blur"},
                                                                      {"Image Size", "Tools"},
                                                                      {"New", "File"},
                                                                      {"New", "Tools"},
                                                                      {"Print", "File"},
                                                                      {"Symmetry / Mirror Drawing", "Tools"}}));
    // Row 3 is the "New" under File. Only that entry was given a gesture, so this also shows which
    // of the two comes first.
    EXPECT_EQ(index[3].Gesture, "Ctrl+N");
    // The leading symbol, the outer spaces and the trailing ellipsis are removed.
    EXPECT_EQ(CommandSearchIndex::CleanTitle("  \xE2\x9A\x99\xEF\xB8\x8F Edit Brush Dynamics\xE2\x80\xA6 "),
              "Edit Brush Dynamics");
    // A title may start with a letter outside ASCII, so cleaning must not simply drop leading
    // bytes above 127.
    EXPECT_EQ(CommandSearchIndex::CleanTitle("\xC3\x96nizleme"), "\xC3\x96nizleme");
}

TEST(CommandSearchTest, RankPutsPrefixMatchesFirst) {
    auto index = CommandSearchIndex::Build(Bar());
    auto titles = [](const std::vector<CommandSearchEntry>& list) {
        std::vector<std::string> t;
        for (const auto& e : list) t.push_back(e.Title + "|" + e.Path);
        return t;
    };
    EXPECT_EQ(titles(CommandSearchIndex::Rank(index, "gauss", 40)),
              std::vector<std::string>{"Gaussian Blur|Filter > Blur"});
    // Neither title starts with "blur", and the two rows come out in the order of the index.
    EXPECT_EQ(titles(CommandSearchIndex::Rank(index, "blur", 40)),
              (std::vector<std::string>{"Box Blur|Filter > Blur", "Gaussian Blur|Filter > Blur"}));
    // Every part must match somewhere in title or path.
    EXPECT_EQ(titles(CommandSearchIndex::Rank(index, "new tools", 40)), std::vector<std::string>{"New|Tools"});
    // "IMAGE" finds "Image Size" however the locale would lower-case an I.
    EXPECT_EQ(CommandSearchIndex::Rank(index, "IMAGE", 40).size(), 1u);
    // Empty text matches everything, up to the limit. A limit of 0 still gives one row, so the
    // limit is at least 1.
    EXPECT_EQ(CommandSearchIndex::Rank(index, "", 2).size(), 2u);
    EXPECT_EQ(CommandSearchIndex::Rank(index, "", 0).size(), 1u);
}

TEST(CommandSearchTest, PaletteSelectsRunsAndRemembers) {
    CommandPalette palette;
    // The index must be set before typing, as the results come from it.
    palette.SetIndex(CommandSearchIndex::Build(Bar()));
    EXPECT_FALSE(palette.IsOpen());
    palette.SetText("blur");
    EXPECT_TRUE(palette.IsOpen());
    ASSERT_EQ(palette.Results().size(), 2u);
    EXPECT_EQ(palette.Selected(), 0u);
    // The first move after typing goes to the second row.
    palette.MoveSelection(+1);
    // Only two rows match, so this second move must stay on the last row and neither wrap round
    // nor run past the end.
    palette.MoveSelection(+1);
    EXPECT_EQ(palette.Selected(), 1u);
    std::vector<std::string> ran;
    auto run = [&](const CommandSearchEntry& e) { ran.push_back(e.Title); };
    // The palette does not run commands itself: it hands the selected entry to the callback, then
    // closes and clears its text.
    palette.InvokeSelected(run);
    EXPECT_EQ(ran, std::vector<std::string>{"Gaussian Blur"});
    EXPECT_FALSE(palette.IsOpen());
    EXPECT_EQ(palette.Text(), "");
    // What ran comes first next time.
    palette.SetText("blur");
    // Before the run "Box Blur" came first for the same text, so the change of order comes from
    // the remembered run.
    EXPECT_EQ(palette.Results()[0].Title, "Gaussian Blur");
    // No rows: nothing runs, the search resets.
    palette.SetText("zzz");
    // With no selectable row the callback must not be called, so the list of runs stays at one,
    // yet the palette still closes.
    palette.InvokeSelected(run);
    EXPECT_EQ(ran.size(), 1u);
    EXPECT_FALSE(palette.IsOpen());
}

}  // namespace
}  // namespace zamo
