/*
 * Runs one brushed removal stroke as an AI inpaint on the active document and reports how it
 * ended. The run passes through fixed stages: check that it may start, enter the busy state, await
 * the request, then publish the outcome, leave the busy state and put the selection back.
 * Exceptions from the request are only noted where they are caught, and turned into messages after
 * the view model is known to be alive.
 */
#include <algorithm>
#include <random>

#include "core/Errors.h"
#include "shell/ai/AiSettingsViewModel.h"
#include "shell/brush/BrushViewModel.h"
#include "shell/engine/EngineService.h"
#include "shell/main/AiBusyState.h"
#include "shell/main/MainViewModel.h"
#include "shell/panels/HistoryViewModel.h"
#include "shell/tools/ToolsViewModel.h"

// The brushed removal tools' run and the fill request they share with the
// other AI fills.
namespace zamo {

Task<> MainViewModel::RunRemovalToolAsync(ToolKind tool, std::vector<std::pair<uint32_t, uint32_t>> points,
                                          std::optional<std::vector<uint8_t>> selectionToRestore) {
    const std::shared_ptr<EngineService> service = ActiveEngine();
    // The selection a spot removal set aside comes back however the run ends,
    // also when it does not start.
    const auto putBackSelection = [&] {
        // Only a spot removal sets a selection aside, so for the other tools this does nothing.
        if (tool != ToolKind::SpotRemoval || !service) return;
        service->RestoreSelection(selectionToRestore);
    };
    if (!service || points.empty() || Features().AiBusy().IsAiBusy() || !ui_) {
        // When the run does not start, the selection is touched only if one was handed in.
        if (selectionToRestore) putBackSelection();
        co_return;
    }
    const bool spot = tool == ToolKind::SpotRemoval;
    // Half the tool's size, but never below a floor of 2 for spot removal and 8 otherwise: a
    // stroke size of 10 gives 8, one of 40 gives 20.
    const float radius = spot ? std::max(2.0f, Features().ToolsFeature().SpotRemovalSize() * 0.5f)
                              : std::max(8.0f, Features().BrushFeature().StrokeSize() * 0.5f);
    AiPixelRequest request = Features().AiSettings().CreateAiPixelRequest();
    request.HistoryDescription = tool == ToolKind::SmartPatch ? "Smart Patch" : spot ? "Spot Removal" : "AI Inpaint";
    const std::string label = i18n_.GetString(tool == ToolKind::SmartPatch ? "Code.Status.SmartPatch"
                                              : spot                       ? "Code.Status.SpotRemoval"
                                                                           : "Code.Status.AIInpaint") +
                              "\xE2\x80\xA6";
    // Every path below that finds the view model alive must reach EndAiBusy, or IsAiBusy would go
    // on refusing further runs.
    const std::stop_token token = Features().AiBusy().BeginAiBusy(label, true);
    Features().AiBusy().SetLastServerErrorMessage(std::nullopt);
    // Taken before the await, because context_ may no longer exist when the coroutine resumes.
    const std::shared_ptr<const bool> alive = context_.Alive();
    std::optional<AiPixelResult> result;
    std::optional<std::string> failure;
    bool cancelled = false;
    try {
        result = co_await Features().AiSettings().AiPixel().RunInpaintAsync(service, std::move(request),
                                                                            std::move(points), radius, token);
    } catch (const OperationCanceledError&) {
        cancelled = true;
    } catch (const std::exception& error) {
        failure = error.what();
    }
    if (!*alive) co_return;
    if (result) {
        SetStatusMessage(result->Message);
        // A result can come back without having been applied; its error is then shown, or its
        // message when it names none.
        if (!result->Applied)
            Features().AiBusy().SetLastServerErrorMessage(result->Error.value_or(result->Message));
        else if (!spot)
            // The canvas recorded a spot removal's tool when the stroke ended.
            Features().ToolsFeature().Recent().RecordRecentTool();
    } else if (cancelled) {
        SetStatusMessage(i18n_.GetString("Code.Status.0Cancelled", std::vector<std::string>{label}));
        Features().AiBusy().SetLastServerErrorMessage(std::nullopt);
    } else {
        // Neither a result nor a cancellation means the general handler ran, so `failure` holds a
        // value here.
        Features().AiBusy().SetLastServerErrorMessage(*failure);
        SetStatusMessage(i18n_.GetString("Code.Status.Error0", std::vector<std::string>{*failure}));
    }
    Features().AiBusy().EndAiBusy();
    // Waits until the request is over, so the selection stays set aside for as long as the inpaint
    // works on the document.
    putBackSelection();
    Features().HistoryFeature().RefreshHistory();
}

}  // namespace zamo
