#pragma once

// The fill method of the retouch tools and the AI providers behind it:
// endpoints, keys, models, prompts and connection state. Every change of a
// key, endpoint, model or the fill method rewrites the AI settings file.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/Event.h"
#include "shell/ai/AiPixelService.h"
#include "shell/main/FeatureViewModel.h"
#include "shell/mvvm/AsyncRelayCommand.h"
#include "shell/settings/SettingsValues.h"

namespace zamo {

// The fill methods by index of SelectedInpaintMethodIndex.
inline constexpr std::array<std::string_view, 9> InpaintMethodNames{
    "PatchMatch (Content-Aware)",
    "Telea (Fast Marching)",
    "Criminisi 2004",
    "Annular Healing Brush",
    "LaMa Neural AI (Local Model - Tiled HD)",
    "ComfyUI Diffusion (Server)",
    "OpenAI Cloud (ChatGPT / DALL-E)",
    "Google Gemini (Cloud AI)",
    "Ollama Local (VLM + Neural)",
};

#define ZAMO_AI_SETTINGS_PROPERTIES(P)                                                                             \
    P(int32_t, SelectedInpaintMethodIndex, 4, OnSelectedInpaintMethodIndexChanged, NoAction)                       \
    P(std::string, ComfyUrl, std::string("http://127.0.0.1:8188"), OnComfyUrlChanged, NoAction)                    \
    P(std::string, ComfyStatusText, std::string("Disconnected"), NoHook, NoAction)                                 \
    P(bool, IsComfyConnected, false, RefreshAiProviderReadinessOnChange, NoAction)                                 \
    P(bool, IsComfyConnecting, false, NoHook, NoAction)                                                            \
    P(bool, OllamaReachable, false, RefreshAiProviderReadinessOnChange, NoAction)                                  \
    P(std::string, AiProviderStatusText,                                                                           \
      std::string("Not tested yet. Use Test connection to verify the configured provider."), NoHook, NoAction)     \
    P(NullableString, SelectedComfyModel, std::nullopt, SaveAiSettingsOnChange, NoAction)                          \
    P(double, ComfyDenoise, 100.0, NoHook, NoAction)                                                               \
    P(std::string, OpenAiApiKey, std::string(), SaveAiSettingsAndReadinessOnChange, NoAction)                      \
    P(std::string, OpenAiBaseUrl, std::string("https://api.openai.com/v1"), SaveAiSettingsAndReadinessOnChange,    \
      NoAction)                                                                                                    \
    P(std::string, GeminiApiKey, std::string(), SaveAiSettingsAndReadinessOnChange, NoAction)                      \
    P(std::string, GeminiModel, std::string("gemini-2.5-flash-image"), SaveAiSettingsOnChange, NoAction)           \
    P(std::string, OpenAiModel, std::string("gpt-image-1"), SaveAiSettingsOnChange, NoAction)                      \
    P(bool, IsListingGeminiModels, false, NoHook, NoAction)                                                        \
    P(bool, IsListingOpenAiModels, false, NoHook, NoAction)                                                        \
    P(std::string, OllamaUrl, std::string("http://localhost:11434"), SaveAiSettingsAndReadinessOnChange, NoAction) \
    P(std::string, OllamaVisionModel, std::string("llava"), SaveAiSettingsAndReadinessOnChange, NoAction)          \
    P(std::string, GenerativePrompt, std::string(), NoHook, NoAction)                                              \
    P(std::string, NegativePrompt, std::string(), NoHook, NoAction)

#define ZAMO_AI_SETTINGS_COMMANDS(C)                                                           \
    C(RelayCommand<>, ForgetGeminiKeyCommand, ForgetGeminiKey, nullptr)                        \
    C(RelayCommand<>, ForgetOpenAiKeyCommand, ForgetOpenAiKey, nullptr)                        \
    C(AsyncRelayCommand<>, ConnectComfyServerCommand, ConnectComfyServer, nullptr)             \
    C(AsyncRelayCommand<>, FetchGeminiModelsCommand, FetchGeminiModels, nullptr)               \
    C(AsyncRelayCommand<>, FetchOpenAiModelsCommand, FetchOpenAiModels, nullptr)               \
    C(AsyncRelayCommand<>, TestAiProviderConnectionCommand, TestAiProviderConnection, nullptr) \
    C(AsyncRelayCommand<>, VisionAnalyticsCommand, VisionAnalytics, nullptr)

class ComfyManager;
class HttpClient;

// The fixed service addresses, replaceable so that tests reach their own
// servers.
struct AiServiceEndpoints {
    std::string GeminiApiRoot = "https://generativelanguage.googleapis.com";
    // The ComfyUI server the vision overview asks, whatever ComfyUrl says.
    std::string LocalComfyUrl = "http://127.0.0.1:8188";
};

class AiSettingsViewModel final : public FeatureViewModel {
public:
    // Restores the stored settings without writing them.
    explicit AiSettingsViewModel(EditorContext& context);
    ~AiSettingsViewModel() override;

    ZAMO_REGISTERED_PROPERTIES(ZAMO_AI_SETTINGS_PROPERTIES)
    ZAMO_COMMAND_PROPERTIES(ZAMO_AI_SETTINGS_COMMANDS, AiSettingsViewModel)

public:
    void Register(BindingRegistry& registry) override;

    // Writes the provider settings to the AI settings file, keeping the chat
    // model and chat endpoint as they are stored; false when it could not.
    bool SaveAiSettings();
    // Whether the selected fill method can run: ComfyUI connected with a
    // model, an OpenAI key and endpoint, a Gemini key, Ollama reachable with
    // a vision model named; the local methods always.
    bool IsAiProviderReady() const;
    // Announces IsAiProviderReady, then AreAiRetouchToolsAvailable, again.
    void RefreshAiProviderReadiness();
    // Empty the key in memory and in the store, and say whether the settings
    // could be written.
    void ForgetGeminiKey();
    void ForgetOpenAiKey();
    // The fill method of SelectedInpaintMethodIndex: 1 Telea, 2 to 8 the
    // method of that number, anything else PatchMatch.
    InpaintMethod SelectedInpaintMethod() const;
    // LaMa, ComfyUI, OpenAI, Gemini and Ollama: the methods from index 4 on.
    bool IsAiInpaintMethod() const { return SelectedInpaintMethodIndex() >= 4; }
    // Which provider box the fill method shows; LaMa counts as both a
    // provider and one of the local methods.
    bool IsLaMaSelected() const { return SelectedInpaintMethod() == InpaintMethod::AiLaMa; }
    bool IsComfyInpaintSelected() const { return SelectedInpaintMethod() == InpaintMethod::AiComfy; }
    bool IsOpenAiSelected() const { return SelectedInpaintMethod() == InpaintMethod::AiOpenAi; }
    bool IsGeminiSelected() const { return SelectedInpaintMethod() == InpaintMethod::AiGemini; }
    bool IsOllamaSelected() const { return SelectedInpaintMethod() == InpaintMethod::AiOllama; }
    bool IsAlgorithmicInpaintSelected() const {
        return static_cast<int32_t>(SelectedInpaintMethod()) <= static_cast<int32_t>(InpaintMethod::AiLaMa);
    }
    // `text` with every stored API key blanked out, for failure texts that
    // may quote a request.
    std::string RedactKeys(std::string text) const;
    // A fill request from the current AI settings, with a random seed.
    AiPixelRequest CreateAiPixelRequest() const;
    // The fill service every AI fill of the application goes through.
    AiPixelService& AiPixel();

    // ---- Provider commands (blocking requests run off the UI thread) ----
    // Probes ComfyUrl and lists its models.
    Task<> ConnectComfyServer();
    Task<> FetchGeminiModels();
    Task<> FetchOpenAiModels();
    // Checks the provider of the selected fill method; AiProviderStatusText
    // tells the outcome.
    Task<> TestAiProviderConnection();
    // The same test for callers that show its final text elsewhere (the
    // preferences dialog).
    Task<std::string> TestAiProviderConnectionReport();
    // The local ComfyUI state and the installed Ollama vision models.
    Task<> VisionAnalytics();
    const std::vector<std::string>& ComfyModels() const { return comfyModels_; }
    const std::vector<std::string>& GeminiModels() const { return geminiModels_; }
    const std::vector<std::string>& OpenAiModels() const { return openAiModels_; }
    void SetServiceEndpoints(AiServiceEndpoints endpoints) { endpoints_ = std::move(endpoints); }
    // The endpoint of the selected fill method, for failure texts.
    std::string CurrentAiEndpoint() const;

private:
    // The server error banner's text (none clears it), through the editor's
    // AI busy state.
    void ShowServerError(std::optional<std::string> text);
    // Every stored value that is not empty goes straight into its field, so
    // the first save after start writes back what was stored, not the defaults.
    void RestoreAiSettings();
    void OnSelectedInpaintMethodIndexChanged(int32_t value);
    void OnComfyUrlChanged(const std::string&);
    void SaveAiSettingsOnChange(const auto&) { SaveAiSettings(); }
    // Empties one provider's key through its setter and reports the save.
    void ForgetKey(void (AiSettingsViewModel::*set)(const std::string&), const char* provider);
    void RefreshAiProviderReadinessOnChange(const auto&) { RefreshAiProviderReadiness(); }
    void SaveAiSettingsAndReadinessOnChange(const auto&) {
        SaveAiSettings();
        RefreshAiProviderReadiness();
    }
    // Puts `models` in `list` (announced as `name`) and keeps `selected`
    // when it is among them, else picks the first.
    void RefillModels(std::vector<std::string>& list, std::string_view name, std::vector<std::string> models,
                      std::string& selected, std::string_view selectedName);
    std::vector<std::string> comfyModels_;
    std::vector<std::string> comfyClips_;
    std::vector<std::string> geminiModels_;
    std::vector<std::string> openAiModels_;
    AiServiceEndpoints endpoints_;
    std::shared_ptr<HttpClient> http_;
    std::shared_ptr<ComfyManager> comfy_;
    // Flows check it after each wait: the feature may be gone by then.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    std::unique_ptr<AiPixelService> aiPixel_;
    bool comfyOffersInpaint_ = false;
};

}  // namespace zamo
