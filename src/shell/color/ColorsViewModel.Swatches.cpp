/*
 * Manages the named swatch sets, the selection among them and the swatches in the selected one.
 * swatchSets_ holds the sets and swatchSetNames_ mirrors them one place further on, because its
 * first entry is "All"; an edit that adds, renames or removes a set has to change both alike. The
 * commands check the selection or the name first, then change the lists, save the preferences and
 * report in the status line. Selecting a set runs a hook that looks its name up, so a set must be
 * in place under its name before it is selected.
 */
#include <algorithm>

#include "core/Unicode.h"
#include "shell/color/ColorsViewModel.h"
#include "shell/i18n/I18nService.h"
#include "shell/settings/AppPreferencesStorage.h"
#include "shell/settings/ColorText.h"

namespace zamo {

// The pointer leads into swatchSets_, so it holds only until a set is added or erased. Sets
// without a name never match, and the comparison is exact: "warm" does not find "Warm".
const SwatchSetData* ColorsViewModel::FindSwatchSet(std::string_view name) const {
    for (const SwatchSetData& set : swatchSets_)
        if (set.Name && *set.Name == name) return &set;
    return nullptr;
}

SwatchSetData* ColorsViewModel::FindSwatchSetMutable(std::string_view name) {
    return const_cast<SwatchSetData*>(FindSwatchSet(name));
}

void ColorsViewModel::RebuildSwatchSetNames() {
    swatchSetNames_.assign(1, std::string(AllSwatchSetsName));
    // A missing name becomes an empty entry instead of being skipped, which keeps every name at
    // its set's index plus one.
    for (const SwatchSetData& set : swatchSets_) swatchSetNames_.push_back(set.Name.value_or(""));
    OnPropertyChanged("SwatchSetNames");
}

void ColorsViewModel::RestoreSwatchSets(const std::optional<std::vector<std::optional<SwatchSetData>>>& stored) {
    swatchSets_.clear();
    // No stored list counts as an empty one. Null entries, nameless sets and a set called "All"
    // are dropped, since a lookup could not tell the last from the full palette.
    for (const auto& set : stored.value_or(std::vector<std::optional<SwatchSetData>>{}))
        if (set && set->Name && *set->Name != AllSwatchSetsName) swatchSets_.push_back(*set);
    RebuildSwatchSetNames();
    SetSelectedSwatchSet(std::string(AllSwatchSetsName));
}

void ColorsViewModel::OnSelectedSwatchSetChanged(const std::string& value) {
    if (value != AllSwatchSetsName && !FindSwatchSet(value)) {
        // This nested change runs the hook again with "All", and that inner run raises the
        // notices, so the outer one stops here.
        SetSelectedSwatchSet(std::string(AllSwatchSetsName));
        return;
    }
    OnPropertyChanged("IsSwatchSetSelected");
    // The revision also rises when a swatch is added or removed, so watching this one number
    // reveals both a new selection and new contents.
    SetSwatchSetRevision(SwatchSetRevision() + 1);
}

std::optional<std::string> ColorsViewModel::NormalizeSwatchHex(std::string_view hex) {
    const std::string_view trimmed = Trim(hex);
    if (trimmed.empty()) return std::nullopt;
    const std::optional<uint32_t> color = ParseColorText(trimmed);
    if (!color) return std::nullopt;
    return FormatRgbHex(*color);
}

bool ColorsViewModel::IsSwatchInActiveSet(const std::string& hex) const {
    if (!IsSwatchSetSelected()) return false;
    const std::optional<std::string> normalized = NormalizeSwatchHex(hex);
    const SwatchSetData* set = FindSwatchSet(SelectedSwatchSet());
    if (!normalized || !set || !set->Swatches) return false;
    // Matches the normalized text exactly, so two spellings of one colour count as the same
    // swatch; null entries never match.
    return std::find(set->Swatches->begin(), set->Swatches->end(), NullableString(*normalized)) != set->Swatches->end();
}

std::optional<std::string> ColorsViewModel::ValidateSwatchSetName(std::string_view name,
                                                                  const std::vector<std::string>& takenNames,
                                                                  std::string& normalized) {
    normalized = std::string(Trim(name));
    if (normalized.empty()) return std::string("Enter a name for the swatch set.");
    // Length counts UTF-16 units, not bytes: a character outside the basic plane, such as most
    // emoji, takes two of the 64.
    if (Utf16Length(normalized) > MaxSwatchSetNameLength)
        return "The name must be at most " + std::to_string(MaxSwatchSetNameLength) + " characters.";
    if (AppPreferencesStorage::HasControlCharacter(normalized, false))
        return std::string("The name cannot contain control characters.");
    // Tested ahead of the taken names, because the lists both callers pass contain "All" too and
    // would give the less fitting message.
    if (normalized == AllSwatchSetsName) return std::string("'All' is reserved for the full palette.");
    if (std::find(takenNames.begin(), takenNames.end(), normalized) != takenNames.end())
        return std::string("That name is already used by another swatch set.");
    return std::nullopt;
}

void ColorsViewModel::CreateSwatchSet(const std::string& name) {
    // Counts the sets without "All": with 63 sets one more is accepted, with 64 it is refused.
    if (swatchSets_.size() >= MaxSwatchSets) {
        SetStatusMessage(I18n::T("Code.Status.AtMost0SwatchSetsAreSupported", std::to_string(MaxSwatchSets)));
        return;
    }
    std::string normalized;
    if (const auto refusal = ValidateSwatchSetName(name, swatchSetNames_, normalized)) {
        SetStatusMessage(*refusal);
        return;
    }
    swatchSets_.push_back(SwatchSetData{normalized, std::vector<NullableString>{}});
    swatchSetNames_.push_back(normalized);
    OnPropertyChanged("SwatchSetNames");
    SetSelectedSwatchSet(normalized);
    Context().SavePreferences();
    SetStatusMessage(I18n::T("Code.Status.SwatchSetCreated0", normalized));
}

void ColorsViewModel::RenameSwatchSet(const std::string& name) {
    if (!IsSwatchSetSelected()) {
        SetStatusMessage("Select a swatch set to rename.");
        return;
    }
    const std::string current = SelectedSwatchSet();
    std::vector<std::string> taken;
    // The set's own name is left out of the taken ones, so renaming a set to the name it already
    // has is not refused as a duplicate.
    std::copy_if(swatchSetNames_.begin(), swatchSetNames_.end(), std::back_inserter(taken),
                 [&current](const std::string& n) { return n != current; });
    std::string normalized;
    if (const auto refusal = ValidateSwatchSetName(name, taken, normalized)) {
        SetStatusMessage(*refusal);
        return;
    }
    SwatchSetData* set = FindSwatchSetMutable(current);
    if (!set) {
        SetSelectedSwatchSet(std::string(AllSwatchSetsName));
        return;
    }
    // The set must carry the new name before it is selected, or the selection hook would not find
    // it and would fall back to "All".
    set->Name = normalized;
    // The pointer's distance from the start of swatchSets_ is the set's index: the second set has
    // index 1 and its name sits at 2, behind "All".
    swatchSetNames_[static_cast<size_t>(set - swatchSets_.data()) + 1] = normalized;
    OnPropertyChanged("SwatchSetNames");
    SetSelectedSwatchSet(normalized);
    Context().SavePreferences();
    SetStatusMessage(I18n::T("Code.Status.SwatchSetRenamed0", normalized));
}

void ColorsViewModel::DeleteSwatchSet() {
    if (!IsSwatchSetSelected()) {
        SetStatusMessage("Select a swatch set to delete.");
        return;
    }
    const std::string name = SelectedSwatchSet();
    const SwatchSetData* set = FindSwatchSet(name);
    // The 0 for a set that is not found is never used, as the method returns before erasing.
    const auto index = set ? static_cast<size_t>(set - swatchSets_.data()) : 0;
    // Leaving the set before erasing it means the selection never names a set that is already
    // gone.
    SetSelectedSwatchSet(std::string(AllSwatchSetsName));
    if (!set) return;
    swatchSets_.erase(swatchSets_.begin() + static_cast<ptrdiff_t>(index));
    swatchSetNames_.erase(swatchSetNames_.begin() + static_cast<ptrdiff_t>(index) + 1);
    OnPropertyChanged("SwatchSetNames");
    Context().SavePreferences();
    SetStatusMessage(I18n::T("Code.Status.SwatchSetDeleted0", name));
}

void ColorsViewModel::ToggleSwatchInActiveSet(const std::string& hex) {
    if (!IsSwatchSetSelected()) {
        SetStatusMessage("Select a swatch set, then Ctrl+click a swatch to add or remove it.");
        return;
    }
    const std::optional<std::string> normalized = NormalizeSwatchHex(hex);
    if (!normalized) {
        SetStatusMessage("Not a palette swatch.");
        return;
    }
    SwatchSetData* set = FindSwatchSetMutable(SelectedSwatchSet());
    if (!set) {
        SetSelectedSwatchSet(std::string(AllSwatchSetsName));
        return;
    }
    if (!set->Swatches) set->Swatches.emplace();
    auto& swatches = *set->Swatches;
    const std::string setName = set->Name.value_or("");
    const auto found = std::find(swatches.begin(), swatches.end(), NullableString(*normalized));
    // Remembered here because erase invalidates the iterator, while the status text below still
    // needs the answer.
    const bool removed = found != swatches.end();
    // Removal is tried before the limit, so a set holding the full 256 can still lose a swatch; a
    // refused addition neither saves nor raises the revision.
    if (removed) {
        swatches.erase(found);
    } else if (swatches.size() >= MaxSwatchesPerSet) {
        SetStatusMessage(
            I18n::T("Code.Status.SwatchSet0IsFullMax1Swatches", setName, std::to_string(MaxSwatchesPerSet)));
        return;
    } else {
        swatches.emplace_back(*normalized);
    }
    SetSwatchSetRevision(SwatchSetRevision() + 1);
    Context().SavePreferences();
    SetStatusMessage(removed ? I18n::T("Code.Status.0RemovedFrom1", *normalized, setName)
                             : I18n::T("Code.Status.0AddedTo1", *normalized, setName));
}

}  // namespace zamo
