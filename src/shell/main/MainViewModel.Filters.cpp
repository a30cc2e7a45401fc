#include <algorithm>
#include <array>
#include <exception>

#include "core/Unicode.h"
#include "engine/Engine.h"
#include "filter/FilterOps.h"
#include "shell/engine/EngineService.h"
#include "shell/main/MainViewModel.h"
#include "shell/mvvm/UiAwait.h"

namespace zamo {

namespace {

constexpr size_t RecentFilterCapacity = 3;

constexpr std::array<std::string_view, 30> BorderFilterIds{
    "border",
    "frame",
    "round_corners",
    "shadow_border",
    "bevel_border",
    "erode_border",
    "fade_border",
    "stitch_border",
    "dashed_border",
    "checker_border",
    "art_deco_border",
    "celtic_border",
    "filmstrip_border",
    "floral_border",
    "gold_frame",
    "greek_key_border",
    "halftone_border",
    "irregular_border",
    "lace_border",
    "marble_border",
    "metallic_border",
    "neon_border",
    "nature_motif_border",
    "ornate_corner_frame",
    "pearl_border",
    "pinstripe_border",
    "polka_dot_border",
    "vignette_border",
    "wave_border",
    "wood_frame",
};

}  // namespace

bool MainViewModel::IsBorderFilterId(std::string_view filterId) {
    return std::find(BorderFilterIds.begin(), BorderFilterIds.end(), filterId) != BorderFilterIds.end();
}

bool MainViewModel::HasParameterFilterDialog(std::string_view filterId) {
    return filterId == "gaussian_blur" || filterId == "unsharp_mask" || filterId == "oil_paint";
}

std::string MainViewModel::FilterLabelFor(std::string_view filterId) {
    for (const FilterOps::CatalogueEntry& entry : FilterOps::FilterIds())
        if (EqualsIgnoreCase(entry.Id, filterId)) return entry.Name;
    return std::string(filterId);
}

Task<> MainViewModel::ApplyFilterAsync(std::string filterId) {
    if (IsNullOrWhiteSpace(filterId)) co_return;
    if (!CheckCanEditActiveRasterLayer(false)) co_return;
    if (HasParameterFilterDialog(filterId)) {
        // These filters are never run with parameters the user did not choose.
        SetStatusMessage(std::string(FeatureUnavailableText(CommandFeature::FilterDialogs)));
        co_return;
    }
    // The filter and the refresh both go to this document, also when another
    // one becomes active meanwhile.
    const std::shared_ptr<EngineService> service = ActiveEngine();
    if (!service || !ui_) co_return;
    const std::vector<std::string> label{FilterLabelFor(filterId)};
    BeginAiBusy(i18n_.GetString("Code.Status.Applying0", label), false);
    const std::shared_ptr<bool> alive = alive_;
    std::optional<std::string> failure;
    // The worker filters a copy of the layer; the document itself is read
    // and changed only here, on the engine's thread.
    std::shared_ptr<Engine::FilterJob> job;
    try {
        job = std::make_shared<Engine::FilterJob>(
            service->ApplySilently([&](Engine& e) { return e.PrepareFilter(filterId); }));
        // Named, not a temporary of the await: the worker holds its own copies.
        auto work = [job] { Engine::RunFilter(*job, nullptr); };
        co_await RunInBackground(*ui_, std::move(work));
    } catch (const std::exception& error) {
        failure = error.what();
    }
    if (!*alive) co_return;
    if (!failure) {
        try {
            if (!service->Apply([&](Engine& e) { return e.CommitFilter(*job); }))
                failure = i18n_.GetString("Code.Status.TheLayerChangedWhileTheFilterRan");
        } catch (const std::exception& error) {
            failure = error.what();
        }
    }
    if (failure) {
        SetStatusMessage(i18n_.GetString("Code.Status.FilterFailed0", std::vector<std::string>{*failure}));
    } else {
        SetStatusMessage(i18n_.GetString("Code.Status.AppliedFilter0", std::vector<std::string>{filterId}));
        RecordRecentFilter(filterId);
    }
    EndAiBusy();
    RefreshHistory();
}

void MainViewModel::RecordRecentFilter(const std::string& filterId) {
    if (IsNullOrWhiteSpace(filterId)) return;
    if (auto it = std::find(recentFilterIds_.begin(), recentFilterIds_.end(), filterId); it != recentFilterIds_.end())
        recentFilterIds_.erase(it);
    recentFilterIds_.insert(recentFilterIds_.begin(), filterId);
    if (recentFilterIds_.size() > RecentFilterCapacity) recentFilterIds_.pop_back();
    RefreshRecentFilters();
}

void MainViewModel::RefreshRecentFilters() {
    recentFilters_.clear();
    for (const std::string& id : recentFilterIds_) {
        RecentFilterItem item{id, FilterLabelFor(id), &ApplyFilterCommand(), "ApplyFilterCommand", id};
        if (id == "melt" || id == "shear") {
            item.Command = &OpenDistortFilterDialogCommand();
            item.CommandName = "OpenDistortFilterDialogCommand";
        } else if (IsBorderFilterId(id)) {
            item.Command = &OpenBorderFilterDialogCommand();
            item.CommandName = "OpenBorderFilterDialogCommand";
        }
        recentFilters_.push_back(std::move(item));
    }
    OnPropertyChanged("RecentFilters");
    OnPropertyChanged("HasRecentFilters");
}

}  // namespace zamo
