/*
 * Turns the live menu tree into a flat, sorted list of searchable commands, ranks such a list
 * against typed text and keeps the palette's state. Build walks the tree into entries, and Merge
 * can add the SVG commands held in a fixed table; SetIndex gives the palette the list it searches.
 * From there a new text leads through Refresh, which ranks the index, moves recently run entries
 * to the front and finds the selected entry again. Running a row resets the palette first and
 * remembers the entry only if the runner answers true.
 */
#include "shell/menus/CommandSearch.h"

#include <algorithm>
#include <set>

#include "core/Unicode.h"
#include "shell/i18n/I18nService.h"

namespace zamo {

namespace {

constexpr std::string_view Ellipsis = "\xE2\x80\xA6";
// Compared exactly, case included, with a title that CleanTitle has already cut, so an entry here
// must be spelled as that function leaves it: a header "Recent Files..." matches, "recent files"
// does not.
constexpr std::string_view ExcludedMenus[] = {"Plugin Items", "Recent Files", "Recent", "Plugin Panels",
                                              "Plugin Filters"};

// Invariant lower case of every letter (accented and non-Latin ones too), so
// a query typed in capitals finds the labels of every language.
std::string Lower(std::string_view text) { return ToLowerInvariant(text); }

bool IsExcluded(std::string_view title) {
    return std::find(std::begin(ExcludedMenus), std::end(ExcludedMenus), title) != std::end(ExcludedMenus);
}

// The length of the leading symbols of a header: ASCII characters that are
// neither letters nor digits, and the UTF-8 symbol ranges that menus put
// before a text (arrows, dingbats and bullets from U+2000 to U+2FFF, emoji
// from U+1F000, variation selectors). Other characters count as letters.
size_t LeadingJunk(std::string_view text) {
    // Counts bytes but moves by whole UTF-8 sequences, so that the cut falls between characters.
    // An arrow (three bytes), a space and "Undo" give 4.
    size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        const auto next = i + 1 < text.size() ? static_cast<unsigned char>(text[i + 1]) : 0;
        size_t length = 0;
        if (c < 0x80) {
            if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) break;
            length = 1;
        } else if (c == 0xE2 || (c == 0xEF && next == 0xB8)) {
            // The second byte matters after 0xEF, because other characters with that lead byte,
            // full-width letters for instance, belong to the title.
            length = 3;
        } else if (c == 0xF0 && next == 0x9F) {
            length = 4;
        } else {
            break;
        }
        // A sequence cut short by the end of the text must not carry the count past its size,
        // which CleanTitle relies on when it compares the two.
        i += std::min(length, text.size() - i);
    }
    return i;
}

void Walk(const CommandSearchMenuNode& node, const std::string& path, std::vector<CommandSearchEntry>& out) {
    const std::string title = CommandSearchIndex::CleanTitle(node.Header);
    if (node.Generated) return;
    // A plugin or recent-items header is no command and no path part; the
    // entries under it are found under its parent.
    const bool nonAction = IsExcluded(title);
    // The "(menu)" path is only shown on the entry itself. It is not handed down, so children of a
    // top-level node start their path with that node's title.
    if (!node.Command.empty() && !title.empty() && !nonAction) {
        out.push_back({title, path.empty() ? "(menu)" : path, node.Command, node.Parameter, node.Gesture});
    }
    if (node.Children.empty()) return;
    // A node can be an entry and a parent at once. Under "File", a child "Export" passes on "File
    // > Export", while an untitled or excluded child passes on plain "File".
    const std::string childPath = title.empty() || nonAction ? path : (path.empty() ? title : path + " > " + title);
    for (const CommandSearchMenuNode& child : node.Children) Walk(child, childPath, out);
}

}  // namespace

namespace CommandSearchIndex {

std::string CleanTitle(std::string_view header) {
    std::string_view text = Trim(header);
    // Removes one mark per round, so "Save As..." takes three rounds and mixed endings work too. A
    // space left in front of the marks is trimmed at the end.
    for (bool again = true; again;) {
        again = false;
        if (text.ends_with(Ellipsis)) {
            text.remove_suffix(Ellipsis.size());
            again = true;
        } else if (text.ends_with('.')) {
            text.remove_suffix(1);
            again = true;
        }
    }
    // A header without any letter or digit is only trimmed.
    const size_t junk = LeadingJunk(text);
    if (junk < text.size()) text.remove_prefix(junk);
    return std::string(Trim(text));
}

namespace {

// The entries in order without later ones of a title and path already taken,
// sorted by title, then path, ignoring case.
std::vector<CommandSearchEntry> UniqueSorted(std::vector<CommandSearchEntry> entries) {
    // Title and path are compared with their case, unlike in the sort below; entries that differ
    // only in case both stay, in their incoming order because the sort is stable.
    std::set<std::pair<std::string, std::string>> seen;
    std::vector<CommandSearchEntry> unique;
    // The set takes copies of title and path, so the entry can still be moved afterwards. The
    // first of two duplicates wins, even if the later one has another command or gesture.
    for (CommandSearchEntry& e : entries)
        if (seen.emplace(e.Title, e.Path).second) unique.push_back(std::move(e));
    std::stable_sort(unique.begin(), unique.end(), [](const CommandSearchEntry& a, const CommandSearchEntry& b) {
        const std::string ta = Lower(a.Title), tb = Lower(b.Title);
        if (ta != tb) return ta < tb;
        return Lower(a.Path) < Lower(b.Path);
    });
    return unique;
}

}  // namespace

std::vector<CommandSearchEntry> Build(const std::vector<CommandSearchMenuNode>& menuBar) {
    std::vector<CommandSearchEntry> entries;
    for (const CommandSearchMenuNode& top : menuBar) Walk(top, std::string(), entries);
    return UniqueSorted(std::move(entries));
}

std::vector<CommandSearchEntry> Merge(std::vector<CommandSearchEntry> primary,
                                      const std::vector<CommandSearchEntry>& extra) {
    // Primary entries go in front so that they win over an extra one of the same title and path.
    primary.insert(primary.end(), extra.begin(), extra.end());
    return UniqueSorted(std::move(primary));
}

const std::vector<CommandSearchEntry>& ExtraEntries() {
    // Built on the first call and kept for the rest of the run, so the returned reference stays
    // valid. The rows are in table order, not sorted; Merge does the sorting.
    static const std::vector<CommandSearchEntry> extras = [] {
        constexpr std::string_view panel = "SVG Panel", order = "SVG Mode Bar > Path > Draw Order",
                                   mirror = "SVG Mode Bar > Path > Mirror", combine = "SVG Mode Bar > Path > Combine",
                                   align = "SVG Mode Bar > Path > Align";
        const struct {
            std::string_view Title, Path, Command, Parameter;
        } rows[] = {
            {"Accept", panel, "AcceptSvgEditCommand", ""},
            {"Discard", panel, "CancelSvgEditCommand", ""},
            {"Reload", "SVG Panel > Inspector", "RefreshSvgInspectorCommand", ""},
            {"Group", "SVG Panel > Group", "GroupSvgSelectionCommand", ""},
            {"Ungroup", "SVG Panel > Group", "UngroupSvgSelectionCommand", ""},
            {"Convert to paths", "SVG Panel > Text", "ConvertSvgTextToPathCommand", ""},
            {"Flatten to path", "SVG Panel > Path", "FlattenSvgSceneCommand", ""},
            {"Apply", "SVG Panel > Source", "ApplySvgSourceCommand", ""},
            {"Reset", "SVG Panel > Source", "ResetSvgSourceCommand", ""},
            {"Front", order, "MoveSvgSubPathZOrderCommand", "ToFront"},
            {"Forward", order, "MoveSvgSubPathZOrderCommand", "Forward"},
            {"Back", order, "MoveSvgSubPathZOrderCommand", "Backward"},
            {"Send Back", order, "MoveSvgSubPathZOrderCommand", "ToBack"},
            {"Reverse Draw Order", order, "ReverseSvgSubPathOrderCommand", ""},
            {"Flip Horizontal", mirror, "FlipSvgSubPathCommand", "Horizontal"},
            {"Flip Vertical", mirror, "FlipSvgSubPathCommand", "Vertical"},
            {"Union", combine, "ApplySvgBooleanCommand", "Union"},
            {"Subtract", combine, "ApplySvgBooleanCommand", "Subtract"},
            {"Intersect", combine, "ApplySvgBooleanCommand", "Intersect"},
            {"Exclude", combine, "ApplySvgBooleanCommand", "Exclude"},
            {"Left", align, "AlignSvgSubPathsCommand", "Left"},
            {"Center", align, "AlignSvgSubPathsCommand", "HorizontalCenter"},
            {"Right", align, "AlignSvgSubPathsCommand", "Right"},
            {"Top", align, "AlignSvgSubPathsCommand", "Top"},
            {"Bottom", align, "AlignSvgSubPathsCommand", "Bottom"},
            {"Distribute H", align, "DistributeSvgSubPathsCommand", "Horizontal"},
            {"Distribute V", align, "DistributeSvgSubPathsCommand", "Vertical"},
            {"Simplify", "SVG Mode Bar > Path", "SimplifySvgPathCommand", ""},
            {"Cancel SVG Import", "File", "ImportSvgCancelCommand", ""},
        };
        std::vector<CommandSearchEntry> list;
        for (const auto& r : rows)
            list.push_back({std::string(r.Title), std::string(r.Path), std::string(r.Command), std::string(r.Parameter),
                            std::string()});
        return list;
    }();
    return extras;
}

// Works on a copy, leaving the shared table in its original wording, which is what gets looked up
// for translation. Translated titles may sort differently, and the result is not sorted here.
std::vector<CommandSearchEntry> ExtraEntries(const I18nService& i18n) {
    static constexpr std::string_view Separator = " > ";
    std::vector<CommandSearchEntry> list = ExtraEntries();
    for (CommandSearchEntry& entry : list) {
        entry.Title = i18n.Translate(entry.Title);
        std::string path;
        // Splits the path at each separator. "SVG Panel > Group" has 17 characters: the steps are
        // 0 to 9 and 12 to 17, then start becomes 20 and the loop ends.
        for (size_t start = 0; start <= entry.Path.size();) {
            size_t end = entry.Path.find(Separator, start);
            if (end == std::string::npos) end = entry.Path.size();
            if (!path.empty()) path += Separator;
            path += i18n.Translate(std::string_view(entry.Path).substr(start, end - start));
            start = end + Separator.size();
        }
        entry.Path = std::move(path);
    }
    return list;
}

std::vector<CommandSearchEntry> Rank(const std::vector<CommandSearchEntry>& entries, std::string_view query,
                                     int limit) {
    // A limit of zero or less counts as 1, which also keeps the conversion to an unsigned type
    // from wrapping.
    const size_t count = static_cast<size_t>(std::max(1, limit));
    const std::string whole = Lower(Trim(query));
    if (whole.empty())
        return {entries.begin(), entries.begin() + static_cast<std::ptrdiff_t>(std::min(count, entries.size()))};
    std::vector<std::string> parts;
    // Runs of spaces give no empty parts: "save  as" with two spaces yields "save" and "as". The
    // whole query keeps both spaces, though, so a title "Save As" matches by its parts and lands
    // in the last group.
    for (size_t start = 0; start <= whole.size();) {
        size_t end = whole.find(' ', start);
        if (end == std::string::npos) end = whole.size();
        if (end > start) parts.push_back(whole.substr(start, end - start));
        start = end + 1;
    }
    // Entry points into the caller's list, which outlives this call, so only the rows that make
    // the limit are copied. Title holds the lower-case form to spare the sort from computing it
    // again.
    struct Scored {
        int Rank;
        const CommandSearchEntry* Entry;
        std::string Title;
    };
    std::vector<Scored> kept;
    for (const CommandSearchEntry& e : entries) {
        const std::string title = Lower(e.Title);
        // Parts contain no space, so the one between title and path stops a part from matching
        // across the two.
        const std::string text = title + " " + Lower(e.Path);
        if (!std::all_of(parts.begin(), parts.end(),
                         [&](const std::string& p) { return text.find(p) != std::string::npos; }))
            continue;
        // For the query "path", a title "Path Tools" gets 0, "Flatten to path" gets 1, and
        // "Simplify" under "SVG Mode Bar > Path" gets 2.
        kept.push_back({title.starts_with(whole) ? 0 : (title.find(whole) != std::string::npos ? 1 : 2), &e, title});
    }
    std::stable_sort(kept.begin(), kept.end(), [](const Scored& a, const Scored& b) {
        if (a.Rank != b.Rank) return a.Rank < b.Rank;
        const size_t la = Utf16Length(a.Entry->Title), lb = Utf16Length(b.Entry->Title);
        if (la != lb) return la < lb;
        return a.Title < b.Title;
    });
    std::vector<CommandSearchEntry> result;
    for (size_t i = 0; i < kept.size() && i < count; ++i) result.push_back(*kept[i].Entry);
    return result;
}

}  // namespace CommandSearchIndex

void CommandPalette::SetIndex(std::vector<CommandSearchEntry> index) {
    index_ = std::move(index);
    Refresh();
}

void CommandPalette::SetText(std::string text) {
    if (text == text_) return;
    text_ = std::move(text);
    if (!text_.empty()) open_ = true;
    // Clearing the text of an open palette ranks again and so shows the first entries of the
    // index; a closed one is left without new rows.
    if (!text_.empty() || open_) Refresh();
    Changed.Emit();
}

// Changes the flag alone. After a Reset the rows are empty, and opening does not fill them;
// Refresh, SetIndex or a new text does.
void CommandPalette::SetOpen(bool open) {
    if (open == open_) return;
    open_ = open;
    Changed.Emit();
}

void CommandPalette::Refresh() {
    // Kept by value, since the rows are about to be replaced and the index may point at another
    // entry afterwards.
    std::optional<CommandSearchEntry> kept;
    if (selected_ && *selected_ < results_.size()) kept = results_[*selected_];
    // The limit applies before the recent entries are moved up, so these change the order of the
    // ranked rows but never add one.
    std::vector<CommandSearchEntry> ranked = CommandSearchIndex::Rank(index_, text_, ResultLimit);
    // Entries run earlier in this session come first, in the order of their last run.
    std::vector<CommandSearchEntry> ordered;
    // Ranked rows A, B, C, D with C and then A as the latest runs become C, A, B, D. Entries are
    // equal only if all fields are, so one whose title or gesture has since changed loses its
    // place in front.
    for (const CommandSearchEntry& r : recent_)
        if (std::find(ranked.begin(), ranked.end(), r) != ranked.end()) ordered.push_back(r);
    for (CommandSearchEntry& e : ranked)
        if (std::find(ordered.begin(), ordered.end(), e) == ordered.end()) ordered.push_back(std::move(e));
    results_ = std::move(ordered);
    selected_.reset();
    if (kept) {
        auto it = std::find(results_.begin(), results_.end(), *kept);
        if (it != results_.end()) selected_ = static_cast<size_t>(it - results_.begin());
    }
    if (!selected_ && !results_.empty()) selected_ = 0;
    Changed.Emit();
}

// Only the sign of delta counts, and the selection stops at both ends without wrapping: with three
// rows and the last selected, a delta of 5 stays on row 2.
void CommandPalette::MoveSelection(int delta) {
    if (results_.empty() || delta == 0) return;
    const long last = static_cast<long>(results_.size()) - 1;
    const long from = selected_ ? static_cast<long>(*selected_) : -1;
    selected_ = static_cast<size_t>(std::clamp(from + (delta > 0 ? 1 : -1), 0L, last));
    Changed.Emit();
}

void CommandPalette::InvokeSelected(const Runner& run) {
    if (selected_ && *selected_ < results_.size()) {
        Execute(CommandSearchEntry(results_[*selected_]), run);
        return;
    }
    Reset();
}

void CommandPalette::Execute(const CommandSearchEntry& entry, const Runner& run) {
    // The caller's entry may lie in the rows that Reset clears, so a copy has to be taken first.
    const CommandSearchEntry chosen = entry;
    // Comes before the run, so the command finds the palette closed and whatever it changes there
    // is not wiped afterwards.
    Reset();
    // Only a command that ran is remembered as recently used.
    if (!run || !run(chosen)) return;
    // Removing the entry before putting it in front keeps it in the list once, with the latest run
    // first.
    std::erase(recent_, chosen);
    recent_.insert(recent_.begin(), chosen);
}

// The index and the recent entries survive, so the palette can be used again without SetIndex.
void CommandPalette::Reset() {
    text_.clear();
    results_.clear();
    selected_.reset();
    open_ = false;
    Changed.Emit();
}

}  // namespace zamo
