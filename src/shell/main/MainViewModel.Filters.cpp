/*
 * Takes a filter id to a finished edit: an optional parameter dialog, a busy state, the pixel work
 * in the background, then a commit and a status message. The engine is called twice, to prepare a
 * job and later to commit it; between the two, the worker has only the job and the parameter
 * values. Recent filters are stored as ids, and the items for display are rebuilt from them when
 * the ids change.
 */
#include <algorithm>
#include <exception>

#include "core/Unicode.h"
#include "engine/Engine.h"
#include "filter/FilterOps.h"
#include "filter/FilterRows.h"
#include "shell/engine/EngineService.h"
#include "shell/filters/FilterParametersDialogViewModel.h"
#include "shell/filters/FilterRowCommands.h"
#include "shell/main/MainViewModel.h"
#include "shell/mvvm/UiAwait.h"
#include "shell/panels/HistoryViewModel.h"
#include "shell/startup/ApplicationDialogHost.h"

namespace zamo {

namespace {

constexpr size_t RecentFilterCapacity = 3;

}  // namespace

std::string MainViewModel::FilterLabelFor(std::string_view filterId) {
    for (const FilterOps::CatalogueEntry& entry : FilterOps::FilterIds())
        if (EqualsIgnoreCase(entry.Id, filterId)) return entry.Name;
    return std::string(filterId);
}

bool MainViewModel::IsBorderFilterId(std::string_view filterId) {
    // Find gives null for an id without a row, so an unknown id is simply no border filter.
    const FilterRow* row = FilterRows::Find(filterId);
    return row && row->Dialog == FilterDialog::Border;
}

bool MainViewModel::HasParameterFilterDialog(std::string_view filterId) {
    const FilterRow* row = FilterRows::Find(filterId);
    return row && row->Dialog != FilterDialog::None;
}

Task<> MainViewModel::ApplyFilterAsync(std::string filterId) {
    if (IsNullOrWhiteSpace(filterId)) co_return;
    if (!CheckCanEditActiveRasterLayer(false)) co_return;
    // The filter and the refresh both go to this document, also when another
    // one becomes active meanwhile.
    const std::shared_ptr<EngineService> service = ActiveEngine();
    // A copy of the shared flag stays readable in the coroutine after this view model is gone. It
    // is tested after both waits, before any member is touched again.
    const std::shared_ptr<bool> alive = alive_;
    std::optional<JsonValue> parameters;
    if (service && HasParameterFilterDialog(filterId)) {
        // The pick counts as recent once its dialog opens. Until a filter's
        // own dialog is built, its parameter rows make one.
        RecordRecentFilter(filterId);
        // The dereference is sound because HasParameterFilterDialog has just found a row for this
        // id.
        const FilterRow& row = *FilterRows::Find(filterId);
        if (!appDialogs_) {
            SetStatusMessage(i18n_.GetString("Code.Status.0NeedsADialogHostInThisEnvironment",
                                             std::vector<std::string>{std::string(row.Name)}));
            co_return;
        }
        const auto dialog = std::make_shared<FilterParametersDialogViewModel>(row);
        co_await appDialogs_->ShowFilterParameters(dialog);
        // A cancelled dialog ends here with the document unchanged, though the id stays among the
        // recent filters.
        if (!*alive || !dialog->WasApplied()) co_return;
        parameters = dialog->Parameters();
    }
    if (!service || !ui_) co_return;
    const std::vector<std::string> label{FilterLabelFor(filterId)};
    BeginAiBusy(i18n_.GetString("Code.Status.Applying0", label), false);
    std::optional<std::string> failure;
    // The worker filters a copy of the layer; the document itself is read
    // and changed only here, on the engine's thread.
    std::shared_ptr<Engine::FilterJob> job;
    try {
        // Prepare runs inside the try, so an exception from it, like one from the worker, becomes
        // the failure text and the commit is skipped.
        job = std::make_shared<Engine::FilterJob>(
            service->ApplySilently([&](Engine& e) { return e.PrepareFilter(filterId); }));
        // Named, not a temporary of the await: the worker holds its own copies.
        auto values = parameters ? std::make_shared<const JsonValue>(std::move(*parameters)) : nullptr;
        // Both pointers are captured by value and so share ownership with the worker. Without a
        // dialog, values is null and RunFilter receives a null pointer.
        auto work = [job, values] { Engine::RunFilter(*job, values.get()); };
        co_await RunInBackground(*ui_, std::move(work));
    } catch (const std::exception& error) {
        failure = error.what();
    }
    if (!*alive) co_return;
    if (!failure) {
        try {
            // A false result from CommitFilter is reported as a failure too, with its own text.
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
    // Success and failure meet here, so the busy state begun above ends either way.
    EndAiBusy();
    HistoryFeature().RefreshHistory();
}

void MainViewModel::RecordRecentFilter(const std::string& filterId) {
    if (IsNullOrWhiteSpace(filterId)) return;
    // An id already listed is removed first and so moves to the front: with a, b, c stored,
    // picking b gives b, a, c.
    if (auto it = std::find(recentFilterIds_.begin(), recentFilterIds_.end(), filterId); it != recentFilterIds_.end())
        recentFilterIds_.erase(it);
    recentFilterIds_.insert(recentFilterIds_.begin(), filterId);
    // A call adds at most one id, so one removal is enough: a, b, c plus d becomes d, a, b, c and
    // then d, a, b.
    if (recentFilterIds_.size() > RecentFilterCapacity) recentFilterIds_.pop_back();
    RefreshRecentFilters();
}

void MainViewModel::RefreshRecentFilters() {
    recentFilters_.clear();
    for (const std::string& id : recentFilterIds_) {
        // Each goes back to the command that its menu item runs.
        const std::string name(FilterCommandName(id));
        recentFilters_.push_back({id, FilterLabelFor(id), FindCommand(name), name, id});
    }
    // Announced after the loop, so that listeners read the complete list.
    OnPropertyChanged("RecentFilters");
    OnPropertyChanged("HasRecentFilters");
}

}  // namespace zamo
