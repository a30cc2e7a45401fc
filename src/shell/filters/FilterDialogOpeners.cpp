// The Filter and Image menus' small dialogs: Match Color, Wavelet and
// Vectorize Bitmap. Each opener checks what its dialog needs, shows it, and
// acts once it has closed with OK.
#include <exception>
#include <optional>

#include "core/Json.h"
#include "filter/ColorTransferOps.h"
#include "shell/documents/DocumentViewModel.h"
#include "shell/engine/EngineService.h"
#include "shell/filters/FilterValueDialogs.h"
#include "shell/filters/FiltersViewModel.h"
#include "shell/i18n/I18nService.h"
#include "shell/startup/ApplicationDialogHost.h"

namespace zamo {

// Gathers the other open documents, lets the dialog pick one by index, and applies that document's
// colour statistics to the target as a filter.
Task<> FiltersViewModel::OpenMatchColorDialogAsync() {
    IApplicationDialogHost* const dialogs = Context().DialogHost();
    if (!dialogs) {
        SetStatusMessage("Match Color needs a dialog host in this environment");
        co_return;
    }
    if (!CheckCanEditActiveRasterLayer(false)) co_return;
    // Taken before the dialog opens, so the filter goes to this document even if another one is
    // active when the dialog closes. The shared pointer keeps the engine alive through the wait.
    const std::shared_ptr<EngineService> target = Context().ActiveDocument();
    std::vector<std::shared_ptr<EngineService>> sources;
    std::vector<std::string> titles;
    for (const auto& tab : Context().OpenTabs()) {
        // Tabs without an engine and the target itself are left out. Sources and titles grow
        // together, so an index into one fits the other: with the target in the first of three
        // tabs, index 1 means the third tab.
        if (!tab || !tab->Engine() || tab->Engine() == target) continue;
        sources.push_back(tab->Engine());
        titles.push_back(tab->TabTitle());
    }
    if (sources.empty()) {
        SetStatusMessage("Match Color needs another open document as the source.");
        co_return;
    }
    // Held by its own pointer, so that it can still be read after the wait, when this view model
    // may be gone.
    const std::shared_ptr<const bool> alive = Context().Alive();
    auto model = std::make_shared<MatchColorDialogViewModel>(std::move(titles));
    std::optional<int32_t> chosen;
    {
        // The subscription ends with this block, before chosen is read; a dialog closed without
        // Confirmed leaves chosen empty.
        const ScopedSubscription confirmed(model->Confirmed, [&chosen](int32_t index) { chosen = index; });
        co_await dialogs->ShowMatchColor(model);
    }
    // The alive flag comes first, as nothing of this object may be touched once it is false. The
    // range check guards the index into sources.
    if (!*alive || !chosen || *chosen < 0 || static_cast<size_t>(*chosen) >= sources.size()) co_return;
    // Read after the dialog closes, so the statistics describe the source as it is now, not as it
    // was at opening.
    const std::shared_ptr<const std::vector<uint8_t>> composite =
        sources[static_cast<size_t>(*chosen)]->CompositeBytes();
    if (!composite || composite->empty()) {
        SetStatusMessage("The source document has no pixels to sample.");
        co_return;
    }
    // A named local, because ApplyFilter receives a pointer into this document.
    const JsonDocument parameters =
        JsonDocument::Parse(MatchColorDialogViewModel::ParametersJson(ColorTransferOps::ComputeLabStats(*composite)));
    I18nService& i18n = Context().Translations();
    try {
        target->ApplyFilter("match_color", &parameters.Root());
    } catch (const std::exception& error) {
        SetStatusMessage(i18n.GetString("Code.Status.FilterFailed0", std::vector<std::string>{error.what()}));
        co_return;
    }
    SetStatusMessage(
        i18n.GetString("Code.Status.AppliedFilter0", std::vector<std::string>{FilterDisplayName("match_color")}));
}

// Takes scales and strength from the dialog, then denoises the document that was active when it
// opened.
Task<> FiltersViewModel::OpenWaveletDialogAsync() {
    IApplicationDialogHost* const dialogs = Context().DialogHost();
    if (!dialogs) {
        SetStatusMessage("Wavelet needs a dialog host in this environment");
        co_return;
    }
    if (!CheckCanEditActiveRasterLayer(false)) co_return;
    const std::shared_ptr<EngineService> target = Context().ActiveDocument();
    const std::shared_ptr<const bool> alive = Context().Alive();
    auto model = std::make_shared<WaveletDialogViewModel>();
    std::optional<std::pair<int32_t, float>> chosen;
    {
        const ScopedSubscription confirmed(
            model->Confirmed, [&chosen](int32_t scales, float strength) { chosen.emplace(scales, strength); });
        co_await dialogs->ShowWavelet(model);
    }
    // Ends quietly on cancel, and before any member is used if the editor has gone.
    if (!*alive || !chosen) co_return;
    bool changed = false;
    try {
        // The result tells a run that altered pixels from one that altered none; a failure arrives
        // as an exception instead.
        changed = target->ApplyWaveletDenoise(chosen->first, chosen->second);
    } catch (const std::exception& error) {
        SetStatusMessage(I18n::T("Code.Status.WaveletDenoiseFailed0", std::string(error.what())));
        co_return;
    }
    // No change is said as such, not as a failure.
    SetStatusMessage(changed ? "Wavelet denoise applied" : "Wavelet denoise changed no pixels");
}

// Asks only for an open document, with no check for an editable raster layer, unlike the two
// openers above.
Task<> FiltersViewModel::OpenVectorizeDialogAsync() {
    IApplicationDialogHost* const dialogs = Context().DialogHost();
    if (!dialogs) {
        SetStatusMessage("Vectorize Bitmap needs a dialog host in this environment");
        co_return;
    }
    const std::shared_ptr<EngineService> target = Context().ActiveDocument();
    if (!target) {
        SetStatusMessage("No open document");
        co_return;
    }
    const std::shared_ptr<const bool> alive = Context().Alive();
    auto model = std::make_shared<VectorizeDialogViewModel>();
    std::optional<std::pair<uint8_t, float>> chosen;
    {
        // The lambda writes to a local of this coroutine by reference, which holds because the
        // subscription ends before the local does.
        const ScopedSubscription confirmed(
            model->Confirmed, [&chosen](uint8_t threshold, float tolerance) { chosen.emplace(threshold, tolerance); });
        co_await dialogs->ShowVectorize(model);
    }
    if (!*alive || !chosen) co_return;
    // A false result is reported as no contours, and the success message is skipped.
    if (!target->VectorizeActiveLayer(chosen->first, chosen->second)) {
        SetStatusMessage("No contours found");
        co_return;
    }
    SetStatusMessage("Vector contours extracted to new vector layer");
}

}  // namespace zamo
