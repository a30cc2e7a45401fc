#pragma once

// The Filter menu's road to the engine: a filter id is checked against the
// active layer, applied off the user-interface thread while the window shows
// it busy, and remembered in the short list of recent filters.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/Event.h"
#include "core/Json.h"
#include "io/psd/PsdDialogRecords.h"
#include "shell/filters/IFilterTarget.h"
#include "shell/filters/RecentFilterItem.h"
#include "shell/main/FeatureViewModel.h"
#include "shell/scripting/ScriptPanelViewModel.h"

namespace zamo {

struct BorderRun;

// The Filter menu's commands.
#define ZAMO_FILTERS_COMMANDS(C)                                                                             \
    C(AsyncRelayCommand<std::string>, ApplyFilterCommand, ApplyFilterAsync, nullptr)                         \
    C(AsyncRelayCommand<>, OpenScriptPanelCommand, OpenScriptPanelAsync, nullptr)                            \
    C(AsyncRelayCommand<>, OpenMatchColorDialogCommand, OpenMatchColorDialogAsync, nullptr)                  \
    C(AsyncRelayCommand<>, OpenWaveletDialogCommand, OpenWaveletDialogAsync, nullptr)                        \
    C(AsyncRelayCommand<>, OpenVectorizeDialogCommand, OpenVectorizeDialogAsync, nullptr)                    \
    C(AsyncRelayCommand<std::string>, OpenAdjustmentsDialogCommand, OpenAdjustmentsDialogAsync, nullptr)     \
    C(AsyncRelayCommand<>, OpenCurvesDialogCommand, OpenCurvesDialogAsync, nullptr)                          \
    C(AsyncRelayCommand<std::string>, NewAdjustmentLayerCommand, NewAdjustmentLayerAsync, nullptr)           \
    C(AsyncRelayCommand<>, EditAdjustmentLayerCommand, EditAdjustmentLayerAsync, nullptr)                    \
    C(RelayCommand<>, FrequencySeparationCommand, FrequencySeparation, nullptr)                              \
    C(RelayCommand<std::string>, OpenBorderFilterDialogCommand, OpenBorderFilterDialog, nullptr)             \
    C(RelayCommand<std::string>, OpenDistortFilterDialogCommand, OpenDistortFilterDialog, nullptr)           \
    C(RelayCommand<>, OpenColorRangeCommand, OpenColorRange, nullptr)                                        \
    C(RelayCommand<>, ApplyRecentFilterCommand, ApplyRecentFilter, nullptr)                                  \
    C(AsyncRelayCommand<>, RepeatLastFilterCommand, RepeatLastFilterAsync, &FiltersViewModel::HasLastFilter) \
    C(RelayCommand<>, ResetFilterPanelCommand, ResetFilterPanel, nullptr)                                    \
    C(AsyncRelayCommand<>, OpenColorLookupDialogCommand, OpenColorLookupDialogAsync, nullptr)                \
    C(AsyncRelayCommand<>, OpenHdrToningDialogCommand, OpenHdrToningDialogAsync, nullptr)

// Whether a filter's parameter dialog previews on the layer as soon as it
// opens (the Filters panel's Preview box).
#define ZAMO_FILTERS_PROPERTIES(P) P(bool, FilterDialogPreview, true, NoHook, NoAction)

// The Filter menu: applying a filter to the active layer and the recent
// filters. It offers its check of the active layer (IFilterTarget), shows
// the editor's busy state while a worker filters (IAiBusy) and fills borders
// and ranges with the palette's colours (IPalette).
class FiltersViewModel final : public FeatureViewModel, public IFilterTarget {
public:
    explicit FiltersViewModel(EditorContext& context);
    ~FiltersViewModel() override;

    ZAMO_REGISTERED_PROPERTIES(ZAMO_FILTERS_PROPERTIES)
    ZAMO_COMMAND_PROPERTIES(ZAMO_FILTERS_COMMANDS, FiltersViewModel)

public:
    void Register(BindingRegistry& registry) override;

    // Applies the filter with its default parameters to the active layer of
    // the active document on a worker thread; every outcome ends in the
    // status line. A blank id does nothing; an id with a parameter dialog
    // applies what the dialog gives.
    Task<> ApplyFilterAsync(std::string filterId);
    // The slider dialog of the adjustment with that filter id, previewing
    // on the active layer and applying with one history entry; "curves"
    // opens the Curves dialog.
    Task<> OpenAdjustmentsDialogAsync(std::string schemaKey);
    // The Curves dialog over the composite's histogram; its points are
    // applied as the curves filter with one history entry.
    Task<> OpenCurvesDialogAsync();
    // Layer > New Adjustment Layer: a layer of the adjustment with that
    // filter id, at its neutral settings, above the active layer (one
    // entry), then its dialog over the layer's settings (another entry when
    // they change).
    Task<> NewAdjustmentLayerAsync(std::string filterId);
    // Layer > Edit Adjustment: the dialog of the active adjustment layer over
    // its own settings (Curves for a curves layer); the status says why not
    // for another layer or a kind without one.
    Task<> EditAdjustmentLayerAsync();
    // Splits the active layer into a blurred low-frequency copy and a
    // linear-light high-frequency copy above it (each copy one history
    // entry, the blur another).
    void FrequencySeparation();
    static constexpr float FrequencySeparationRadius = 4.0f;
    // The border and frame dialog for the id (any letter case; another id
    // opens the solid border) over the active layer, in the current colours.
    void OpenBorderFilterDialog(const std::string& filterId);
    // Melt, or shear for "shear".
    void OpenDistortFilterDialog(const std::string& filterId);
    // Select > Color Range, from the foreground colour.
    void OpenColorRange();
    // Image > Adjustments > Color Lookup: the confirmed table runs as the
    // "color_lookup" filter, one history entry.
    Task<> OpenColorLookupDialogAsync();
    // Image > Adjustments > HDR Toning: collects tone-mapping settings, which
    // the next opening starts from; the image itself is not changed.
    Task<> OpenHdrToningDialogAsync();
    // The script editor on the active document (or none), as a modal
    // dialog; each opening starts from the example script.
    Task<> OpenScriptPanelAsync();
    // Image > Adjustments > Match Color: the colour statistics of another
    // open document, picked in a dialog, matched on the active layer.
    Task<> OpenMatchColorDialogAsync();
    // Filter > Wavelet: denoises the active layer with the dialog's scales
    // and strength, one history entry.
    Task<> OpenWaveletDialogAsync();
    // Filter > Vectorize Bitmap: traces the active layer into a new vector
    // layer with the dialog's threshold and tolerance.
    Task<> OpenVectorizeDialogAsync();
    // Puts the id first in the recent filters (at most three, no id twice).
    void RecordRecentFilter(const std::string& filterId);
    void RefreshRecentFilters();
    // The Filters panel's Apply: the most recent filter again, through the
    // command its recent entry runs; nothing without one.
    void ApplyRecentFilter();
    // Filter > Repeat Last Filter (Ctrl+F): the filter last applied through
    // the Filter menu, the panel or a filter's dialog, again on the active
    // layer with the settings it was applied with, without its dialog.
    Task<> RepeatLastFilterAsync();
    bool HasLastFilter() const { return lastFilter_.has_value(); }
    // The Filters panel's Reset: forgets the recent filters and turns the
    // dialogs' opening preview back on.
    void ResetFilterPanel();
    const std::vector<RecentFilterItem>& RecentFilters() const { return recentFilters_; }
    bool HasRecentFilters() const { return !recentFilters_.empty(); }
    // The catalogue's name of the id (compared ignoring case), else the id.
    static std::string FilterLabelFor(std::string_view filterId);
    // The name the user knows the filter by in the status line: its menu
    // label in the current language, without the ellipsis that announces a
    // dialog; the catalogue's name for a filter the menu does not show.
    std::string FilterDisplayName(std::string_view filterId) const;
    // The simple and decorative border and frame filters.
    static bool IsBorderFilterId(std::string_view filterId);
    // The ids whose parameters come from a dialog of their own.
    static bool HasParameterFilterDialog(std::string_view filterId);
    // True when the active layer of the active document may be filtered;
    // otherwise says why in the status line (with a notice for a locked or
    // non-raster layer) and returns false. allowLockedIfNewLayer lets every
    // existing layer pass.
    bool CheckCanEditActiveRasterLayer(bool allowLockedIfNewLayer) override;
    void RememberAppliedFilter(std::string filterId, std::shared_ptr<const JsonValue> parameters) override {
        RememberLastFilter({std::move(filterId), std::move(parameters), true, nullptr});
    }

private:
    // The filter last applied and its parameters (none: its defaults), and
    // whether it goes among the recent filters; a border with the canvas
    // growth and the layer it was drawn with.
    struct AppliedFilter {
        std::string Id;
        std::shared_ptr<const JsonValue> Parameters;
        bool Recent = true;
        std::shared_ptr<const BorderRun> Border;
    };
    // Every filter applied, from the menu, the panel or any dialog, is
    // remembered here for Repeat Last Filter.
    void RememberLastFilter(AppliedFilter applied);
    // The filter with the given parameters through the engine's worker road:
    // busy state, status line, history, the last filter and, when recent,
    // the recent filters.
    Task<> RunFilterAsync(std::shared_ptr<EngineService> service, std::string filterId,
                          std::optional<JsonValue> parameters, bool recent = true);
    // The border again on the document as it is now, as one entry.
    void RepeatBorder(EngineService& service, const BorderRun& run);
    // The slider dialog over an adjustment layer's own settings; its status.
    Task<> EditLayerAdjustmentAsync(std::shared_ptr<EngineService> service, uint64_t layerId);
    // A notice the user acknowledges, in the current language (the title and
    // the message are locale keys), not awaited; nothing without a dialog
    // host.
    void ShowAlert(const std::string& titleKey, const std::string& messageKey);
    // The foreground and background colours (0xAARRGGBB), black and white
    // without a palette.
    std::pair<uint32_t, uint32_t> PaletteColors() const;
    // The chat model the script editor's writer asks.
    ScriptAssistantHooks scriptAssistant_;
    // The text the script editor was last closed with: the next one opens
    // with it, so closing the window does not throw a script away.
    std::optional<std::string> lastScript_;
    // The commands the recent filters' items run, found by name.
    const BindingRegistry* registry_ = nullptr;
    std::vector<std::string> recentFilterIds_;
    std::optional<AppliedFilter> lastFilter_;
    std::vector<RecentFilterItem> recentFilters_;
    // The recent filters' names follow the language.
    ScopedSubscription languageChanged_;
    // The HDR toning settings last confirmed.
    std::shared_ptr<const psd::PsdHdrToning::Data> hdrSettings_;
};

}  // namespace zamo
