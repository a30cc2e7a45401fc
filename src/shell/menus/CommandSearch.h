#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/Event.h"

namespace zamo {

class I18nService;

// One row of the command search: where a command sits in the menus.
struct CommandSearchEntry {
    std::string Title;
    std::string Path;
    std::string Command;
    std::string Parameter;
    std::string Gesture;

    bool operator==(const CommandSearchEntry&) const = default;
};

// One entry of the live menu tree as the front end reads it: its shown
// header (gesture text removed), its command and parameter, its gesture, and
// whether it lists a bound collection (whose items are not searched).
struct CommandSearchMenuNode {
    std::string Header;
    std::string Command;
    std::string Parameter;
    std::string Gesture;
    bool Generated = false;
    std::vector<CommandSearchMenuNode> Children;
};

namespace CommandSearchIndex {

// The header trimmed, without trailing "…" and "." and without leading
// characters that are neither letters nor digits (emoji, bullets).
std::string CleanTitle(std::string_view header);

// Every entry with a command, under the path of its ancestors' cleaned
// headers (" > ", "(menu)" at the top). The plugin, recent-file and recent
// filter headers are neither entries nor path parts (what they hold is found
// under their parent); generated lists are left out; duplicates of title and
// path dropped; sorted by title, then path, ignoring case.
std::vector<CommandSearchEntry> Build(const std::vector<CommandSearchMenuNode>& menuBar);

// Both lists in this order, without entries of a title and path already
// taken, sorted as Build sorts.
std::vector<CommandSearchEntry> Merge(std::vector<CommandSearchEntry> primary,
                                      const std::vector<CommandSearchEntry>& extra);

// The SVG editing commands that have no menu item, searched with the menus
// (their availability is their commands' own).
const std::vector<CommandSearchEntry>& ExtraEntries();
// The same entries as the current language of `i18n` shows them: titles and
// each step of their paths translated (a text without a translation stays
// as written).
std::vector<CommandSearchEntry> ExtraEntries(const I18nService& i18n);

// At most `limit` entries (at least 1) for the query: blank gives the first
// entries; otherwise every space-separated part must occur in the entry's
// lower-case title and path, and titles that start with the query come
// first, then titles that contain it, then the rest, each by title length
// (UTF-16 units) and title. Lower-casing is invariant (Unicode simple case
// mapping), so "ÖN" finds "Önizleme" and no locale turns "I" into a dotless "ı".
std::vector<CommandSearchEntry> Rank(const std::vector<CommandSearchEntry>& entries, std::string_view query, int limit);

}  // namespace CommandSearchIndex

// The state of the command palette: the index, the typed text, the ranked
// rows and the keyboard selection, with the entries run in this session
// listed first.
class CommandPalette {
public:
    static constexpr int ResultLimit = 40;

    const std::string& Text() const { return text_; }
    bool IsOpen() const { return open_; }
    const std::vector<CommandSearchEntry>& Results() const { return results_; }
    std::optional<size_t> Selected() const { return selected_; }

    // Raised after any of the above changed.
    Event<> Changed;

    void SetIndex(std::vector<CommandSearchEntry> index);
    // A non-empty text opens the palette; every change re-ranks.
    void SetText(std::string text);
    void SetOpen(bool open);
    void Refresh();
    // One row up (negative) or down, from before the first row when none is selected.
    void MoveSelection(int delta);
    // Runs an entry and answers whether it ran (its command could execute).
    using Runner = std::function<bool(const CommandSearchEntry&)>;
    // Resets, then runs the selected row through `run`; nothing to run only
    // resets. A row that ran is listed first from then on.
    void InvokeSelected(const Runner& run);
    void Execute(const CommandSearchEntry& entry, const Runner& run);
    void Reset();

private:
    std::vector<CommandSearchEntry> index_;
    std::vector<CommandSearchEntry> recent_;
    std::string text_;
    bool open_ = false;
    std::vector<CommandSearchEntry> results_;
    std::optional<size_t> selected_;
};

}  // namespace zamo
