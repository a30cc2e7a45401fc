#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/LayerInfo.h"
#include "shell/main/FeatureViewModel.h"

namespace zamo {

class LayersViewModel;

// The layers panel's filter by layer kind.
enum class LayerKindFilter { All = 0, Pixel = 1, Adjustment = 2, Type = 3, Shape = 4, Group = 5, Mask = 6 };

// The layers panel's kind filter and search, one row each:
//     P(Type, Name, Default, Hook, AfterChanged)
#define ZAMO_LAYER_FILTER_PROPERTIES(P)                                                                           \
    P(LayerKindFilter, SelectedLayerKindFilter, LayerKindFilter::All, OnSelectedLayerKindFilterChanged, NoAction) \
    P(std::string, LayerSearchText, std::string(), OnLayerSearchTextChanged, NoAction)

#define ZAMO_LAYER_FILTER_COMMANDS(C)                                                        \
    C(RelayCommand<LayerKindFilter>, SetLayerKindFilterCommand, SetLayerKindFilter, nullptr) \
    C(RelayCommand<>, ClearLayerKindFilterCommand, ClearLayerKindFilter, nullptr)            \
    C(RelayCommand<>, ClearLayerSearchCommand, ClearLayerSearch, nullptr)

// Which of the layers panel's rows the kind filter and the search show: a
// match keeps the groups it sits in shown, so it can be reached.
class LayerFilterViewModel final : public FeatureViewModel {
public:
    // Filters the rows of layers, whose records infos holds in the same order.
    LayerFilterViewModel(EditorContext& context, LayersViewModel& layers, const std::vector<LayerInfo>& infos);

    ZAMO_REGISTERED_PROPERTIES(ZAMO_LAYER_FILTER_PROPERTIES)
    ZAMO_COMMAND_PROPERTIES(ZAMO_LAYER_FILTER_COMMANDS, LayerFilterViewModel)

public:
    void Register(BindingRegistry& registry) override;

    void SetLayerKindFilter(LayerKindFilter filter) { SetSelectedLayerKindFilter(filter); }
    void ClearLayerKindFilter() { SetSelectedLayerKindFilter(LayerKindFilter::All); }
    void ClearLayerSearch() { SetLayerSearchText(std::string()); }
    std::string NormalizedLayerSearch() const;
    bool IsLayerKindFilterActive() const { return SelectedLayerKindFilter() != LayerKindFilter::All; }
    bool IsLayerSearchActive() const { return !NormalizedLayerSearch().empty(); }
    bool IsLayerFilterEmpty() const;
    static bool LayerKindMatches(LayerKindFilter filter, const LayerInfo& info);
    static bool LayerMatchesSearch(const LayerInfo& info, std::string_view query);
    // Shows and hides the rows by the filter and search, after they changed.
    void ApplyLayerFilters();

private:
    void OnSelectedLayerKindFilterChanged(LayerKindFilter filter);
    void OnLayerSearchTextChanged(const std::string& text);

    LayersViewModel& layers_;
    const std::vector<LayerInfo>& infos_;
};

}  // namespace zamo
