#pragma once

// The AI pixel operations dialog: a ComfyUI server, its model, text encoder
// and VAE, a prompt, and Generative Fill or Object Removal on the active
// layer through the fill service. A running fill can be cancelled and then
// leaves the layer as it was.

#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <utility>
#include <vector>

#include "core/Event.h"
#include "shell/mvvm/AsyncRelayCommand.h"
#include "shell/mvvm/ObservableObject.h"
#include "shell/mvvm/RelayCommand.h"
#include "shell/mvvm/Task.h"
#include "shell/settings/SettingsValues.h"

namespace zamo {

class AiPixelService;
class EngineService;
class IAiPlugin;
class IUiDispatcher;

#define ZAMO_AI_PIXEL_PANEL_PROPERTIES(P)                                      \
    P(std::string, ComfyUrl, std::string(DefaultComfyUrl), NoHook, NoAction)   \
    P(std::string, StatusText, std::string("Not connected"), NoHook, NoAction) \
    P(std::string, Prompt, std::string(), NoHook, NoAction)                    \
    P(std::string, NegativePrompt, std::string(), NoHook, NoAction)            \
    P(double, Denoise, 100.0, NoHook, NoAction)                                \
    P(NullableString, SelectedModel, std::nullopt, NoHook, NoAction)           \
    P(NullableString, SelectedClip, std::nullopt, NoHook, NoAction)            \
    P(NullableString, SelectedVae, std::nullopt, NoHook, NoAction)             \
    P(bool, IsBusy, false, NoHook, OnBusyChanged)

class AiPixelPanelViewModel : public ObservableObject {
public:
    static constexpr std::string_view DefaultComfyUrl = "http://127.0.0.1:8188";
    static constexpr float StrokeRadius = 16.0f;
    using PixelPoints = std::vector<std::pair<uint32_t, uint32_t>>;

    // engine: the document active when the dialog opened, or none.
    AiPixelPanelViewModel(AiPixelService& ai, std::shared_ptr<EngineService> engine, IUiDispatcher* ui);
    ~AiPixelPanelViewModel() override;

    ZAMO_OBSERVABLE_PROPERTIES(ZAMO_AI_PIXEL_PANEL_PROPERTIES)

public:
    bool IsNotBusy() const { return !IsBusy(); }
    const std::vector<std::string>& Models() const { return models_; }
    const std::vector<std::string>& Clips() const { return clips_; }
    bool HasDocument() const { return engine_ != nullptr; }

    Task<> ConnectAsync();
    // The selection is the region.
    Task<> InpaintAsync();
    // The points last stored by SetRemovalPoints, else the selection.
    Task<> ObjectRemovalAsync();
    Task<> RunInpaintAsync(std::optional<PixelPoints> lassoPoints);
    // Stops the running fill or plugin; the layer stays as it was.
    void Cancel();
    // The lasso of the next Object Removal of any panel (document pixels).
    static void SetRemovalPoints(std::optional<PixelPoints> points);

    // The registered AI plugins, in registration order, as of the last
    // refresh.
    const std::vector<std::shared_ptr<IAiPlugin>>& AiPlugins() const { return plugins_; }
    bool HasAiPlugins() const { return !plugins_.empty(); }
    void RefreshAiPlugins();
    // Runs one plugin on a worker over a copy of the active raster layer
    // (busy meanwhile, Cancel ends it) and applies its image as one history
    // entry; a failing or cancelled plugin changes nothing.
    Task<> RunAiPluginAsync(std::string pluginId);

    AsyncRelayCommand<>& ConnectCommand() { return connect_; }
    AsyncRelayCommand<>& InpaintCommand() { return inpaint_; }
    AsyncRelayCommand<>& ObjectRemovalCommand() { return removal_; }
    RelayCommand<>& CancelCommand() { return cancel_; }
    RelayCommand<>& CloseCommand() { return close_; }
    AsyncRelayCommand<std::string>& RunAiPluginCommand() { return runPlugin_; }

    Event<> RequestClose;

private:
    void OnBusyChanged();

    AiPixelService& ai_;
    std::shared_ptr<EngineService> engine_;
    IUiDispatcher* ui_;
    std::vector<std::string> models_;
    std::vector<std::string> clips_;
    std::vector<std::shared_ptr<IAiPlugin>> plugins_;
    bool hasInpaintNodes_ = false;
    std::optional<std::stop_source> runStop_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    AsyncRelayCommand<> connect_;
    AsyncRelayCommand<> inpaint_;
    AsyncRelayCommand<> removal_;
    RelayCommand<> cancel_;
    RelayCommand<> close_;
    AsyncRelayCommand<std::string> runPlugin_;
};

}  // namespace zamo
