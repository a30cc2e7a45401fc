/*
 * Drives the pixel operations dialog: it checks the ComfyUI server and lists its models, runs
 * fills and object removal through the AI service, and runs AI plugins on the active layer. These
 * three operations share IsBusy, so one runs at a time. Fills and plugin runs also keep a stop
 * source in runStop_, which Cancel signals and the run itself clears when it ends. Each flow
 * checks its copy of alive_ after an await before it touches members or the document.
 */
#include "shell/ai/AiPixelPanelViewModel.h"

#include <mutex>
#include <random>

#include "ai/ComfyManager.h"
#include "core/Errors.h"
#include "core/Unicode.h"
#include "shell/ai/AiPixelService.h"
#include "shell/engine/EngineService.h"
#include "shell/i18n/I18nService.h"
#include "shell/mvvm/UiAwait.h"
#include "shell/plugins/AiPluginRegistry.h"

namespace zamo {
namespace {

// The points for object removal belong to the process and not to one panel, so they outlast the
// model made for each opening of the dialog. No value means no points were set. Lock guards every
// access to Points.
struct SharedRemovalPoints {
    std::mutex Lock;
    std::optional<AiPixelPanelViewModel::PixelPoints> Points;
};

SharedRemovalPoints& RemovalPoints() {
    static SharedRemovalPoints shared;
    return shared;
}

constexpr std::string_view CancelledText = "Cancelled \xE2\x80\x94 the layer is unchanged.";

// Gives a seed from 0 to 999999, both included. Each thread has its own generator, seeded once, so
// no lock is needed.
uint64_t RandomSeed() {
    thread_local std::mt19937_64 seeds{std::random_device{}()};
    return std::uniform_int_distribution<uint64_t>(0, 999'999)(seeds);
}

}  // namespace

// The AI service is held by reference and must outlive the panel, while the engine is shared.
// Cancel depends on runStop_ and not on IsBusy, because a connection check is busy without having
// anything to cancel.
AiPixelPanelViewModel::AiPixelPanelViewModel(AiPixelService& ai, std::shared_ptr<EngineService> engine,
                                             IUiDispatcher* ui)
    : ai_(ai),
      engine_(std::move(engine)),
      ui_(ui),
      connect_([this] { return ConnectAsync(); }, [this] { return !IsBusy(); }),
      inpaint_([this] { return InpaintAsync(); }, [this] { return !IsBusy(); }),
      removal_([this] { return ObjectRemovalAsync(); }, [this] { return !IsBusy(); }),
      cancel_([this] { Cancel(); }, [this] { return runStop_.has_value(); }),
      close_([this] {
          // Closing stops a running fill or plugin first; with nothing running, Cancel does
          // nothing.
          Cancel();
          RequestClose();
      }),
      runPlugin_([this](std::string id) { return RunAiPluginAsync(std::move(id)); }, [this] { return !IsBusy(); }) {}

AiPixelPanelViewModel::~AiPixelPanelViewModel() {
    *alive_ = false;
    if (runStop_) runStop_->request_stop();
}

// The command conditions read the busy state and runStop_, so each command is told to ask again.
void AiPixelPanelViewModel::OnBusyChanged() {
    OnPropertyChanged("IsNotBusy");
    connect_.NotifyCanExecuteChanged();
    inpaint_.NotifyCanExecuteChanged();
    removal_.NotifyCanExecuteChanged();
    cancel_.NotifyCanExecuteChanged();
    runPlugin_.NotifyCanExecuteChanged();
}

void AiPixelPanelViewModel::SetRemovalPoints(std::optional<PixelPoints> points) {
    SharedRemovalPoints& shared = RemovalPoints();
    const std::lock_guard lock(shared.Lock);
    shared.Points = std::move(points);
}

Task<> AiPixelPanelViewModel::ConnectAsync() {
    // A connection that ended during a fill or a plugin run would clear the
    // busy state under it: the buttons would wake and a second run would
    // take the first one's cancellation away.
    if (!ui_ || IsBusy()) co_return;
    SetIsBusy(true);
    const auto alive = alive_;
    // Pointer and address are fetched here, on the UI thread, so the worker does not reach through
    // this panel, which may be gone by then.
    ComfyManager* comfy = &ai_.Comfy();
    const std::string url = ComfyUrl();
    const std::string* where = &url;
    // Every failure ends in the status line: nothing escapes the command.
    std::string status;
    try {
        const ComfyConnectionStatus state =
            co_await RunInBackground(*ui_, [comfy, where] { return comfy->CheckStatus(*where); });
        if (!*alive) co_return;
        if (state != ComfyConnectionStatus::Ready) {
            status = "Disconnected \xE2\x80\x94 start ComfyUI, then check status. CPU fallback still works.";
        } else {
            ComfyAssets assets = co_await RunInBackground(*ui_, [comfy, where] { return comfy->FetchAssets(*where); });
            if (!*alive) co_return;
            models_ = std::move(assets.Models);
            clips_ = std::move(assets.Clips);
            OnPropertyChanged("Models");
            OnPropertyChanged("Clips");
            // Starts from the first model and prefers the first one without a FLUX: or SAM:
            // prefix. From "FLUX:a", "SAM:b", "c" it picks "c"; from "FLUX:a" alone it picks that;
            // an empty list gives no model.
            NullableString model = models_.empty() ? NullableString() : NullableString(models_.front());
            for (const std::string& name : models_)
                if (!name.starts_with("FLUX:") && !name.starts_with("SAM:")) {
                    model = name;
                    break;
                }
            SetSelectedModel(model);
            SetSelectedClip(clips_.empty() ? NullableString() : NullableString(clips_.front()));
            SetSelectedVae(clips_.empty() ? NullableString() : NullableString(clips_.back()));
            // Kept for later fills, which pass it on in their request.
            hasInpaintNodes_ = assets.HasInpaintNodes;
            status = "Connected \xE2\x80\x94 " + std::to_string(models_.size()) +
                     " models, inpaint nodes: " + (hasInpaintNodes_ ? "yes" : "no");
        }
    } catch (const ArgumentError&) {
        // Caught ahead of the general handler, so that a malformed address gets a message of its
        // own.
        status = "Invalid URL \xE2\x80\x94 must start with http:// or https://";
    } catch (const std::exception& error) {
        status = std::string("Connected, but asset discovery failed: ") + error.what();
    }
    if (!*alive) co_return;
    SetStatusText(status);
    SetIsBusy(false);
}

Task<> AiPixelPanelViewModel::InpaintAsync() { return RunInpaintAsync(std::nullopt); }

// Not a coroutine itself: it copies the points under the lock and lets go of it before the run
// starts, so the mutex is not held while a fill is waiting.
Task<> AiPixelPanelViewModel::ObjectRemovalAsync() {
    std::optional<PixelPoints> points;
    {
        SharedRemovalPoints& shared = RemovalPoints();
        const std::lock_guard lock(shared.Lock);
        points = shared.Points;
    }
    return RunInpaintAsync(std::move(points));
}

// The shared path of fill and object removal, which differ only in the lasso points. The request
// is filled from the panel's fields before the await, so changes made during the run do not affect
// it.
Task<> AiPixelPanelViewModel::RunInpaintAsync(std::optional<PixelPoints> lassoPoints) {
    if (!engine_) {
        SetStatusText("No open document");
        co_return;
    }
    if (IsBusy()) co_return;
    SetIsBusy(true);
    SetStatusText(I18n::T("Code.Status.Running"));
    const auto alive = alive_;
    AiPixelRequest request;
    request.ComfyUrl = ComfyUrl();
    request.Prompt = Prompt();
    request.NegativePrompt = NegativePrompt();
    request.Model = SelectedModel().value_or(std::string());
    request.Method = InpaintMethod::AiComfy;
    request.FluxClip1 = SelectedClip().value_or(std::string());
    request.FluxClip2 = SelectedVae().value_or(std::string());
    request.FluxVae = SelectedVae().value_or(std::string());
    // Without a prompt the region is painted anew whatever the slider says.
    request.Denoise = IsNullOrWhiteSpace(Prompt()) ? 1.0f : static_cast<float>(Denoise() / 100.0);
    request.HasInpaintNodes = hasInpaintNodes_;
    request.Seed = RandomSeed();
    const std::stop_token token = runStop_.emplace().get_token();
    // The busy state was set before the stop source existed, so the cancel command has to be told
    // separately that it can run now.
    cancel_.NotifyCanExecuteChanged();
    std::string status;
    try {
        const AiPixelResult result =
            co_await ai_.RunInpaintAsync(engine_, std::move(request), std::move(lassoPoints), StrokeRadius, token);
        status = result.Message;
    } catch (const OperationCanceledError&) {
        status = CancelledText;
    } catch (const std::exception& error) {
        status = std::string("AI fill failed: ") + error.what();
    }
    if (!*alive) co_return;
    // Removed before the busy state ends, so the cancel command finds nothing left to cancel when
    // it is asked again.
    runStop_.reset();
    SetStatusText(status);
    SetIsBusy(false);
}

void AiPixelPanelViewModel::RefreshAiPlugins() {
    plugins_ = AiPluginRegistry::Plugins();
    OnPropertyChanged("AiPlugins");
    OnPropertyChanged("HasAiPlugins");
}

// Takes the id by value: the coroutine keeps it, and the worker reads it through a pointer during
// the run.
Task<> AiPixelPanelViewModel::RunAiPluginAsync(std::string pluginId) {
    if (!engine_ || IsNullOrWhiteSpace(pluginId)) {
        SetStatusText("No open document");
        co_return;
    }
    if (IsBusy() || !ui_) co_return;
    const Layer* layer = engine_->Document().ActiveLayerRef();
    // Only a raster layer the user may paint on takes a plugin's pixels.
    if (!layer || !EngineService::CanEditRasterLayer(layer) || layer->Pixels.empty()) {
        SetStatusText(I18n::T("Code.Status.NoEditableLayer"));
        co_return;
    }
    // The layer pointer is not used after the await, since the user may delete the layer
    // meanwhile. The id finds it again when the result is applied.
    const uint64_t layerId = layer->Id;
    // The plugin works on a copy of its own: whatever it does to it, the
    // document only changes through the one recorded step below, and the
    // user may go on working meanwhile.
    const std::vector<uint8_t> start = layer->Pixels.Bytes();
    const std::stop_token token = runStop_.emplace().get_token();
    // The request gets a second copy of the pixels, so start keeps the state before the run even
    // if the plugin writes into its buffer.
    const AiPluginRequest request{
        Prompt(), std::make_shared<std::vector<uint8_t>>(start), layer->Width, layer->Height, std::nullopt, token};
    // The label names the run in the status and is passed on when the result is applied. A plugin
    // that is not in the list, or whose label is blank, goes by its id.
    std::string label = pluginId;
    for (const auto& plugin : plugins_)
        if (plugin->Id() == pluginId && !IsNullOrWhiteSpace(plugin->Label())) label = plugin->Label();
    SetIsBusy(true);
    SetStatusText(I18n::T("Code.Ai.RunningPlugin0", label));
    const auto alive = alive_;
    // Only pointers to the flow's own locals go into the worker lambda, as
    // in ConnectAsync.
    const AiPluginRequest* asked = &request;
    const std::string* id = &pluginId;
    std::string status;
    try {
        const std::optional<std::vector<uint8_t>> result =
            co_await RunInBackground(*ui_, [asked, id] { return AiPluginRegistry::TryRun(*id, *asked); });
        // Leaving here drops the result: a panel closed during the run changes nothing in the
        // document.
        if (!*alive) co_return;
        // A plugin may finish in spite of the stop request; its result is then thrown away as
        // cancelled.
        if (token.stop_requested()) throw OperationCanceledError();
        if (!result) {
            status = I18n::T("Code.Ai.Plugin0MadeNoChanges", pluginId);
        } else {
            // One mask byte for each pixel of four bytes, all fully selected: a layer of 2 by 2
            // has 16 bytes and gets 4 entries of 255.
            const std::vector<uint8_t> everywhere(result->size() / 4, 255);
            // The pixels from before the run go along with the result; a refusal is reported as a
            // layer that changed in the meantime.
            const bool applied = engine_->ApplyMaskedInpaintResult(layerId, *result, everywhere, start, &label);
            status = applied ? I18n::T("Code.Ai.Plugin0Applied", pluginId)
                             : I18n::T("Code.Ai.Plugin0MadeNoChangesTheLayerChangedMeanwhile", pluginId);
        }
    } catch (const OperationCanceledError&) {
        status = CancelledText;
    } catch (const ZamoException& error) {
        // The program's own errors are shown as they are worded; others get a lead-in that says
        // the plugin failed.
        status = error.what();
    } catch (const std::exception& error) {
        status = I18n::T("Code.Ai.PluginFailed0", error.what());
    }
    if (!*alive) co_return;
    runStop_.reset();
    SetStatusText(status);
    SetIsBusy(false);
}

// Only asks for the stop. The stop source and the busy state stay until the run has ended and
// cleans up after itself, so no new run can start in between.
void AiPixelPanelViewModel::Cancel() {
    if (!runStop_) return;
    runStop_->request_stop();
    SetStatusText("Cancelling\xE2\x80\xA6");
}

}  // namespace zamo
