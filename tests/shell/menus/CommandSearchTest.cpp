/*
 * Tests the command search from menu tree to executed entry. CommandSearchIndex::Build flattens a
 * tree of nodes into entries with a title and a path, Rank filters and orders them for a query,
 * and CommandPalette keeps the text, the rows, the selection and the memory of what ran. Small
 * hand-made menus pin down the exact order, while the real menus and the embedded translations
 * show that the rules hold in each of the listed languages.
 */
#include <gtest/gtest.h>

#include "core/Unicode.h"
#include "shell/i18n/I18nService.h"
#include "shell/menus/CommandSearch.h"
#include "shell/menus/MenuModel.h"
#include "shell/platform/EmbeddedAssetSource.h"
#include "shell/support/ShellTestSupport.h"

namespace zamo {
namespace {

using Node = CommandSearchMenuNode;

// Builds a leaf. The braces fill the node by position: header, command, parameter, gesture,
// generated flag, children; the parameter stays empty.
Node Item(std::string header, std::string command, std::string gesture = {}) {
    return Node{std::move(header), std::move(command), {}, std::move(gesture), false, {}};
}
// Builds a submenu, which has no command of its own. With generated set, Build skips it together
// with its children.
Node Menu(std::string header, std::vector<Node> children, bool generated = false) {
    return Node{std::move(header), {}, {}, {}, generated, std::move(children)};
}

// The sample menu bar holds one case for each indexing rule: an entry without a command
// ("Rulers"), a generated submenu, the two headers left out of paths ("Plugin Items", "Recent
// Files" or "Recent"), titles with an ellipsis or a leading symbol, and "New" in two menus.
// Several tests depend on its exact contents, so a new entry can change their expected rows.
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
    // Sorted by title ignoring case; generated submenus and entries without
    // a command are left out; what the plugin and recent headers hold is
    // found under their parent, without the header in the path.
    EXPECT_EQ(rows, (std::vector<std::pair<std::string, std::string>>{{"Box Blur", "Filter > Blur"},
                                                                      {"Gaussian Blur", "Filter > Blur"},
                                                                      {"Image Size", "Tools"},
                                                                      {"New", "File"},
                                                                      {"New", "Tools"},
                                                                      {"photo.png", "File"},
                                                                      {"Plugin Thing", "File"},
                                                                      {"Print", "File"},
                                                                      {"Sharpen", "Filter"},
                                                                      {"Symmetry / Mirror Drawing", "Tools"}}));
    // Row 3 is the "New" from File, which has a gesture; its namesake from Tools has none. The two
    // are not merged although they run the same command.
    EXPECT_EQ(index[3].Gesture, "Ctrl+N");
    // Cleaning removes outer spaces, the leading symbol and the trailing ellipsis. The next check
    // guards the limit of that: a leading letter outside ASCII belongs to the title and stays.
    EXPECT_EQ(CommandSearchIndex::CleanTitle("  \xE2\x9A\x99\xEF\xB8\x8F Edit Brush Dynamics\xE2\x80\xA6 "),
              "Edit Brush Dynamics");
    EXPECT_EQ(CommandSearchIndex::CleanTitle("\xC3\x96nizleme"), "\xC3\x96nizleme");
}

TEST(CommandSearchTest, RankPutsPrefixMatchesFirst) {
    auto index = CommandSearchIndex::Build(Bar());
    auto titles = [](const std::vector<CommandSearchEntry>& list) {
        std::vector<std::string> t;
        for (const auto& e : list) t.push_back(e.Title + "|" + e.Path);
        return t;
    };
    // The path is joined to the title because titles alone would not tell the two "New" rows
    // apart.
    EXPECT_EQ(titles(CommandSearchIndex::Rank(index, "gauss", 40)),
              std::vector<std::string>{"Gaussian Blur|Filter > Blur"});
    EXPECT_EQ(titles(CommandSearchIndex::Rank(index, "blur", 40)),
              (std::vector<std::string>{"Box Blur|Filter > Blur", "Gaussian Blur|Filter > Blur"}));
    // Every part must match somewhere in title or path.
    EXPECT_EQ(titles(CommandSearchIndex::Rank(index, "new tools", 40)), std::vector<std::string>{"New|Tools"});
    // "IMAGE" finds "Image Size" however the locale would lower-case an I.
    EXPECT_EQ(CommandSearchIndex::Rank(index, "IMAGE", 40).size(), 1u);
    // An empty query matches every entry, so only the limit cuts the list. A limit of 0 still
    // gives one row.
    EXPECT_EQ(CommandSearchIndex::Rank(index, "", 2).size(), 2u);
    EXPECT_EQ(CommandSearchIndex::Rank(index, "", 0).size(), 1u);
}

TEST(CommandSearchTest, PaletteSelectsRunsAndRemembers) {
    CommandPalette palette;
    // Setting the index does not open the palette; setting a text does.
    palette.SetIndex(CommandSearchIndex::Build(Bar()));
    EXPECT_FALSE(palette.IsOpen());
    palette.SetText("blur");
    EXPECT_TRUE(palette.IsOpen());
    ASSERT_EQ(palette.Results().size(), 2u);
    EXPECT_EQ(palette.Selected(), 0u);
    // The first move after typing goes to the second row.
    palette.MoveSelection(+1);
    // With two rows the selection goes from 0 to 1 and then stays at 1: it stops at the last row
    // and does not wrap.
    palette.MoveSelection(+1);
    EXPECT_EQ(palette.Selected(), 1u);
    std::vector<std::string> ran;
    // The callback's result tells the palette whether the entry ran. Returning true is what lets
    // "Gaussian Blur" lead the rows further down.
    auto run = [&](const CommandSearchEntry& e) {
        ran.push_back(e.Title);
        return true;
    };
    palette.InvokeSelected(run);
    EXPECT_EQ(ran, std::vector<std::string>{"Gaussian Blur"});
    EXPECT_FALSE(palette.IsOpen());
    EXPECT_EQ(palette.Text(), "");
    // What ran comes first next time.
    palette.SetText("blur");
    // Without the memory "Box Blur" would lead here, as it did for the same query above.
    EXPECT_EQ(palette.Results()[0].Title, "Gaussian Blur");
    // No rows: nothing runs, the search resets.
    palette.SetText("zzz");
    palette.InvokeSelected(run);
    // The count is still 1 from the earlier run, so the callback was not called for an empty
    // result.
    EXPECT_EQ(ran.size(), 1u);
    EXPECT_FALSE(palette.IsOpen());
}

TEST(CommandSearchTest, RankFollowsTheQueryRulesWhateverTheLetterCaseAndAccents) {
    // "Save", "Save As" and "Preview Save" share a word, so the cases can tell a title that starts
    // with the query from one that only contains it. The Turkish and French entries bring letters
    // whose case mapping goes beyond ASCII.
    std::vector<Node> bar{
        Menu("File", {Item("Save", "SaveDocumentCommand"), Item("Save As...", "SaveAsExecuteCommand"),
                      Item("Open", "OpenFileCommand"), Item("Export", "ExportCommand")}),
        Menu("Edit", {Item("Preview Save", "PreviewCommand")}),
        Menu("Görünüm", {Item("Önizleme", "PreviewCommand"), Item("İçe aktar", "ImportCommand")}),
        Menu("Édition",
             {Item("Échelle de l\xE2\x80\x99interface", "UiScaleCommand"), Item("Aperçu", "PreviewCommand")}),
    };
    const auto index = CommandSearchIndex::Build(bar);
    // A query is split at spaces and each part may match anywhere. "sa as" finds only "Save As",
    // because "Save" and "Preview Save" hold "sa" but no "as". Limits of 0 and -5 both give one
    // row. Letter case is ignored but accents are not: "aperçu" finds its entry and "apercu" finds
    // nothing.
    const struct {
        std::string Query;
        int Limit;
        std::vector<std::string> Expected;
    } cases[] = {
        {"sa as", 40, {"Save As|File"}},
        {"ave", 40, {"Save|File", "Save As|File", "Preview Save|Edit"}},
        // A title that starts with the query leads a shorter one that only holds it.
        {"save", 40, {"Save|File", "Save As|File", "Preview Save|Edit"}},
        {"file save", 40, {"Save|File", "Save As|File"}},
        {"  SAVE   AS ", 40, {"Save As|File"}},
        {"save", 0, {"Save|File"}},
        {"save", -5, {"Save|File"}},
        {"ÖNIZ", 40, {"Önizleme|Görünüm"}},
        // Matched through the path only: shorter titles first.
        {"görünüm", 40, {"Önizleme|Görünüm", "İçe aktar|Görünüm"}},
        {"ÉCHELLE", 40, {"Échelle de l\xE2\x80\x99interface|Édition"}},
        {"aperçu", 40, {"Aperçu|Édition"}},
        {"apercu", 40, {}},
        {"zzz", 40, {}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> got;
        for (const auto& e : CommandSearchIndex::Rank(index, c.Query, c.Limit)) got.push_back(e.Title + "|" + e.Path);
        EXPECT_EQ(got, c.Expected) << c.Query;
    }
    EXPECT_TRUE(CommandSearchIndex::Rank({}, "save", 40).empty());
    EXPECT_EQ(CommandSearchIndex::CleanTitle("_Save As\xE2\x80\xA6"), "Save As");
    // A title made up of symbols alone is only trimmed, since stripping them would leave a row
    // with no text.
    EXPECT_EQ(CommandSearchIndex::CleanTitle("  ***  "), "***");
}

TEST(CommandSearchTest, OnlyEntriesThatRanAreRememberedAndTheSelectionSteps) {
    CommandPalette palette;
    palette.SetIndex(CommandSearchIndex::Build(
        {Menu("File", {Item("Save As", "SaveAsExecuteCommand"), Item("Open", "OpenFileCommand"),
                       Item("Close", "CloseDocumentCommand")})}));
    auto titles = [&] {
        std::vector<std::string> t;
        for (const auto& e : palette.Results()) t.push_back(e.Title);
        return t;
    };
    // These two stand for a command that ran and one that declined; only the first kind may change
    // the order of the rows.
    auto runs = [](const CommandSearchEntry&) { return true; };
    auto refuses = [](const CommandSearchEntry&) { return false; };
    // With no text typed the rows are all entries by title: Close, Open, Save As. Row 2 is
    // therefore "Save As", and once that has moved to the front row 2 is "Open". The most recent
    // run leads, and entries that never ran keep their title order behind the others.
    palette.Execute(palette.Results().at(2), runs);  // Save As
    palette.Refresh();
    EXPECT_EQ(titles(), (std::vector<std::string>{"Save As", "Close", "Open"}));
    palette.Execute(palette.Results().at(2), runs);  // Open
    palette.Refresh();
    EXPECT_EQ(titles(), (std::vector<std::string>{"Open", "Save As", "Close"}));
    // "clo" leaves "Close" as the row to run. As the callback refuses it, it must still come last
    // in the order checked below.
    palette.SetText("clo");
    palette.InvokeSelected(refuses);
    EXPECT_FALSE(palette.IsOpen()) << "the palette resets even when nothing ran";
    palette.Refresh();
    EXPECT_EQ(titles(), (std::vector<std::string>{"Open", "Save As", "Close"}));

    // A move counts by its direction, not its size. From 0, -1 stays at 0, a move of 5 goes to 1,
    // the next to 2, and the third stays at 2, the last of three rows.
    palette.MoveSelection(-1);
    EXPECT_EQ(palette.Selected(), 0u);
    palette.MoveSelection(5);
    EXPECT_EQ(palette.Selected(), 1u);
    palette.MoveSelection(5);
    palette.MoveSelection(5);
    EXPECT_EQ(palette.Selected(), 2u);
}

// The menu model's tree with the headers of the current language.
Node Translate(const MenuEntry& entry, const I18nService& i18n) {
    Node node;
    // An entry without a header key carries its own text, which is the same in all languages.
    node.Header = entry.HeaderKey.empty() ? entry.Literal : i18n.GetString(entry.HeaderKey);
    node.Command = entry.Command;
    node.Parameter = entry.Parameter;
    node.Gesture = entry.Gesture;
    // An entry with an items source is filled at run time, so it is marked generated and Build
    // leaves it out of the index.
    node.Generated = !entry.ItemsSource.empty();
    for (const MenuEntry& child : entry.Children) node.Children.push_back(Translate(child, i18n));
    return node;
}

TEST(CommandSearchTest, EveryLanguagesLabelsAreFoundInCapitals) {
    test::FakeEnvironment env;
    I18nService i18n(env, EmbeddedAssetSource::Instance());
    for (const char* code : {"en", "tr", "es", "de", "fr", "it"}) {
        // The same service switches language here, so the menus must be translated and indexed
        // again after this call; an index keeps the texts it was built from.
        i18n.Initialize(code);
        std::vector<Node> bar;
        for (const MenuEntry& top : MainMenus::Build(MenuHost::MainWindow)) bar.push_back(Translate(top, i18n));
        const auto index = CommandSearchIndex::Build(bar);
        for (const char* key : {"Ui.SaveAs", "Ui.Open", "Ui.InterfaceZoomIn"}) {
            const std::string title = CommandSearchIndex::CleanTitle(i18n.GetString(key));
            // Invariant case mapping does not round-trip the dotless "ı"
            // ("Farklı" in capitals is "FARKLI", which lower-cases to
            // "farkli"): such a title is searched as written.
            const std::string upper = ToUpperInvariant(title);
            const bool roundTrips = ToLowerInvariant(upper) == ToLowerInvariant(title);
            // A limit of 40 leaves room for other matches, yet the entry with exactly this title
            // has to be the first.
            const auto found = CommandSearchIndex::Rank(index, roundTrips ? upper : title, 40);
            ASSERT_FALSE(found.empty()) << code << " " << key;
            EXPECT_EQ(found.front().Title, title) << code << " " << key;
        }
    }
}

TEST(CommandSearchTest, TheSvgEntriesWithoutAMenuItemShowTheCurrentLanguage) {
    test::FakeEnvironment env;
    I18nService i18n(env, EmbeddedAssetSource::Instance());
    i18n.Initialize("de");
    // Without a service the entries come in English, as the last check confirms. They serve as the
    // reference for order, commands and parameters.
    const auto english = CommandSearchIndex::ExtraEntries();
    const auto german = CommandSearchIndex::ExtraEntries(i18n);
    ASSERT_EQ(german.size(), english.size());
    // The entry is looked up by command and parameter because those stay the same in every
    // language, while title and path change.
    const auto flip = std::find_if(german.begin(), german.end(), [](const CommandSearchEntry& e) {
        return e.Command == "FlipSvgSubPathCommand" && e.Parameter == "Horizontal";
    });
    ASSERT_NE(flip, german.end());
    EXPECT_EQ(flip->Title, i18n.GetString("Ui.FlipHorizontal"));
    EXPECT_EQ(flip->Path, i18n.GetString("Code.CommandSearch.SvgModeBar") + " > " + i18n.Translate("Path") + " > " +
                              i18n.Translate("Mirror"));
    // The check above compares the path with the service's own answers and would also pass if
    // nothing were translated. The written-out German text rules that out.
    EXPECT_EQ(flip->Path, "SVG-Modusleiste > Pfad > Spiegeln");
    // Found by what the language shows; commands and parameters are untouched.
    const auto found = CommandSearchIndex::Rank(german, "horizontal spiegeln", 5);
    ASSERT_FALSE(found.empty());
    EXPECT_EQ(found.front().Command, "FlipSvgSubPathCommand");
    // Both lists must agree index by index, so a translation may not reorder the entries.
    for (size_t i = 0; i < german.size(); ++i) {
        EXPECT_EQ(german[i].Command, english[i].Command);
        EXPECT_EQ(german[i].Parameter, english[i].Parameter);
    }
    i18n.Initialize("en");
    // Going back to English gives entries equal to the reference in every field, so nothing of the
    // German texts lingers.
    EXPECT_EQ(CommandSearchIndex::ExtraEntries(i18n), english);
}

}  // namespace
}  // namespace zamo
