/*
 * Decides which rows of the layers panel are shown. A change of the kind filter or the search text
 * runs its hook, which announces the values derived from it and calls ApplyLayerFilters. That
 * tests each layer's record, marks the matches and their enclosing groups, and writes the result
 * to the rows. Records and rows are paired by index, so infos_ must be in step with the panel's
 * rows whenever the filter is applied.
 */
#include "shell/panels/LayerFilterViewModel.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <optional>

#include "shell/mvvm/BindingRegistry.h"
#include "shell/panels/LayerAncestors.h"
#include "shell/panels/LayersViewModel.h"

namespace zamo {

#define ZAMO_COMMAND_OWNER LayerFilterViewModel
ZAMO_DEFINE_COMMANDS(ZAMO_LAYER_FILTER_COMMANDS)
#undef ZAMO_COMMAND_OWNER

namespace {

std::string Lower(std::string_view text) {
    std::string out(text);
    // The cast matters: std::tolower is undefined for negative values other than EOF, which bytes
    // of non-ASCII names can be where char is signed.
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

std::string_view ColorLabelName(LayerColorLabel label) {
    switch (label) {
        case LayerColorLabel::Red: return "Red";
        case LayerColorLabel::Orange: return "Orange";
        case LayerColorLabel::Yellow: return "Yellow";
        case LayerColorLabel::Green: return "Green";
        case LayerColorLabel::Blue: return "Blue";
        case LayerColorLabel::Violet: return "Violet";
        case LayerColorLabel::Gray: return "Gray";
        default: return "";
    }
}

}  // namespace

LayerFilterViewModel::LayerFilterViewModel(EditorContext& context, LayersViewModel& layers,
                                           const std::vector<LayerInfo>& infos)
    : FeatureViewModel(context), layers_(layers), infos_(infos) {}

void LayerFilterViewModel::Register(BindingRegistry& registry) {
    RegisterProperties(registry);
    registry.AddCommands(*this);
}

bool LayerFilterViewModel::LayerKindMatches(LayerKindFilter filter, const LayerInfo& info) {
    switch (filter) {
        case LayerKindFilter::All: return true;
        // A raster layer that carries an adjustment counts as Adjustment and not as Pixel.
        case LayerKindFilter::Pixel: return info.Kind == LayerType::Raster && !info.HasAdjustment;
        case LayerKindFilter::Adjustment: return info.HasAdjustment;
        case LayerKindFilter::Type: return info.Kind == LayerType::Text;
        case LayerKindFilter::Shape: return info.Kind == LayerType::Vector;
        case LayerKindFilter::Group: return info.Kind == LayerType::Group;
        case LayerKindFilter::Mask: return info.Kind == LayerType::Mask;
    }
    return false;
}

// The query matches anywhere in the name or the colour label, ignoring case: "ree" finds a layer
// labelled Green.
bool LayerFilterViewModel::LayerMatchesSearch(const LayerInfo& info, std::string_view query) {
    const std::string q = Lower(query);
    if (Lower(info.Name).find(q) != std::string::npos) return true;
    if (info.ColorLabel != LayerColorLabel::None && Lower(ColorLabelName(info.ColorLabel)).find(q) != std::string::npos)
        return true;
    // Lock state is matched from the start of the word, because "unlocked" contains "locked":
    // "lock" finds locked layers only, and "un" finds unlocked ones.
    return std::string_view(info.Locked ? "locked" : "unlocked").starts_with(q);
}

// Strips whitespace at both ends but keeps it inside: "  sky blue " becomes "sky blue". Text of
// nothing but whitespace becomes empty, which counts as no search.
std::string LayerFilterViewModel::NormalizedLayerSearch() const {
    const auto first = LayerSearchText_.find_first_not_of(" \t\r\n\f\v");
    if (first == std::string::npos) return {};
    const auto last = LayerSearchText_.find_last_not_of(" \t\r\n\f\v");
    return LayerSearchText_.substr(first, last - first + 1);
}

void LayerFilterViewModel::OnSelectedLayerKindFilterChanged(LayerKindFilter) {
    // These values are computed from the filter and have no setter of their own, so their change
    // is announced here.
    OnPropertyChanged("SelectedLayerKindFilterOption");
    OnPropertyChanged("IsLayerKindFilterActive");
    ApplyLayerFilters();
}

void LayerFilterViewModel::OnLayerSearchTextChanged(const std::string&) {
    OnPropertyChanged("NormalizedLayerSearch");
    OnPropertyChanged("IsLayerSearchActive");
    ApplyLayerFilters();
}

void LayerFilterViewModel::ApplyLayerFilters() {
    const std::string query = NormalizedLayerSearch();
    const auto& rowsTopFirst = layers_.Layers();
    // With neither filter nor search the rows all stay true, which shows again what an earlier
    // filter hid.
    std::vector<bool> visible(rowsTopFirst.size(), true);
    if (IsLayerKindFilterActive() || !query.empty()) {
        const auto rows = layers_.BuildRowIndexMap();
        std::fill(visible.begin(), visible.end(), false);
        for (size_t i = 0; i < rowsTopFirst.size(); ++i) {
            const LayerInfo& info = infos_[i];
            // A layer has to pass both tests; an empty query passes every name.
            if (!LayerKindMatches(SelectedLayerKindFilter_, info) ||
                (!query.empty() && !LayerMatchesSearch(info, query)))
                continue;
            visible[i] = true;
            // A match keeps the groups it sits in visible, so it can be reached.
            WalkLayerAncestors(
                info.ParentId,
                [&](uint64_t id) -> std::optional<uint64_t> {
                    auto it = rows.find(id);
                    return it == rows.end() ? std::nullopt : infos_[static_cast<size_t>(it->second)].ParentId;
                },
                [&](uint64_t id) {
                    auto it = rows.find(id);
                    if (it == rows.end()) return false;
                    visible[static_cast<size_t>(it->second)] = true;
                    return true;
                });
        }
    }
    for (size_t i = 0; i < rowsTopFirst.size(); ++i) rowsTopFirst[i]->SetIsFilterVisible(visible[i]);
    // Announced after the rows are updated, since IsLayerFilterEmpty reads their visibility.
    OnPropertyChanged("IsLayerFilterEmpty");
}

bool LayerFilterViewModel::IsLayerFilterEmpty() const {
    if (!IsLayerKindFilterActive() && !IsLayerSearchActive()) return false;
    const auto& rows = layers_.Layers();
    // With a filter or search active, a panel without rows also counts as empty.
    return std::none_of(rows.begin(), rows.end(), [](const auto& row) { return row->IsRowVisible(); });
}

}  // namespace zamo
