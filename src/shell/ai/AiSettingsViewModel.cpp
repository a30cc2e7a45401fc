/*
 * Holds the AI settings, loads them on construction, saves them again when they change, and hands
 * them to the fills as an AiPixelRequest. Changes of the fill method or the ComfyUI address run
 * handlers here that refresh dependent properties and save. Readiness is derived from the settings
 * and from what the last provider checks found. The destructor clears the shared alive_ flag,
 * which tells waiting coroutines to leave the object alone.
 */
#include <algorithm>
#include <random>

#include "ai/ComfyManager.h"
#include "ai/HttpClient.h"
#include "ai/VisionServices.h"
#include "core/Unicode.h"
#include "shell/ai/AiSettingsViewModel.h"
#include "shell/i18n/I18nService.h"
#include "shell/main/IAiBusy.h"
#include "shell/mvvm/BindingRegistry.h"
#include "shell/settings/AiSettingsStorage.h"

namespace zamo {

namespace {

// A stored text that is present and not empty.
const std::string* Stored(const NullableString& value) { return value && !value->empty() ? &*value : nullptr; }

}  // namespace

#define ZAMO_COMMAND_OWNER AiSettingsViewModel
ZAMO_DEFINE_COMMANDS(ZAMO_AI_SETTINGS_COMMANDS)
#undef ZAMO_COMMAND_OWNER

AiSettingsViewModel::AiSettingsViewModel(EditorContext& context) : FeatureViewModel(context) {
    context.Offer<AiSettingsViewModel>(*this);
    RestoreAiSettings();
}

// Does nothing when the context has no IAiBusy; nullopt takes a shown error away.
void AiSettingsViewModel::ShowServerError(std::optional<std::string> text) {
    if (IAiBusy* busy = Context().Find<IAiBusy>()) busy->SetServerError(std::move(text));
}

AiSettingsViewModel::~AiSettingsViewModel() { *alive_ = false; }

void AiSettingsViewModel::Register(BindingRegistry& registry) {
    using V = BindingValue;
    RegisterProperties(registry);
    registry.AddCommands(*this);
    const std::pair<const char*, bool (AiSettingsViewModel::*)() const> flags[] = {
        {"IsLaMaSelected", &AiSettingsViewModel::IsLaMaSelected},
        {"IsComfyInpaintSelected", &AiSettingsViewModel::IsComfyInpaintSelected},
        {"IsOpenAiSelected", &AiSettingsViewModel::IsOpenAiSelected},
        {"IsGeminiSelected", &AiSettingsViewModel::IsGeminiSelected},
        {"IsOllamaSelected", &AiSettingsViewModel::IsOllamaSelected},
        {"IsAlgorithmicInpaintSelected", &AiSettingsViewModel::IsAlgorithmicInpaintSelected},
    };
    // The member pointer is copied into the lambda because the flags table is gone once Register
    // returns. The lambdas also hold this, so they must not be evaluated after the view model is
    // destroyed.
    for (const auto& [name, flag] : flags)
        registry.AddComputed(name, [this, flag = flag] { return V((this->*flag)()); });
    registry.AddComputed("InpaintMethodNames", [] {
        return V(std::vector<std::string>(InpaintMethodNames.begin(), InpaintMethodNames.end()));
    });
    // These lists are computed entries, so code that changes one has to raise its name by hand, as
    // OnComfyUrlChanged does.
    registry.AddComputed("ComfyModels", [this] { return V(ComfyModels()); });
    registry.AddComputed("OpenAiModels", [this] { return V(OpenAiModels()); });
    registry.AddComputed("GeminiModels", [this] { return V(GeminiModels()); });
}

// Masks both keys, whichever provider the text came from. With the key "abcdefgh", the text "bad
// abcdefgh!" matches at 4 and becomes "bad ***!"; the search resumes at 7, behind the inserted
// stars, so it cannot match its own output.
std::string AiSettingsViewModel::RedactKeys(std::string text) const {
    for (const std::string* key : {&OpenAiApiKey(), &GeminiApiKey()}) {
        // A key of a few characters would blank ordinary words.
        if (key->size() < 8) continue;
        for (size_t at = text.find(*key); at != std::string::npos; at = text.find(*key, at + 3))
            text.replace(at, key->size(), "***");
    }
    return text;
}

void AiSettingsViewModel::RestoreAiSettings() {
    const SettingsData stored = AiSettingsStorage::Load();
    const std::pair<const NullableString&, std::string&> texts[] = {
        {stored.GeminiApiKey, GeminiApiKey_},   {stored.OpenAiApiKey, OpenAiApiKey_},
        {stored.OpenAiBaseUrl, OpenAiBaseUrl_}, {stored.OllamaUrl, OllamaUrl_},
        {stored.ComfyUrl, ComfyUrl_},           {stored.GeminiModel, GeminiModel_},
        {stored.OpenAiModel, OpenAiModel_},     {stored.OllamaModel, OllamaVisionModel_},
    };
    // The pairs hold references, so this assigns the view model's fields directly, past their
    // setters, and loading announces and saves nothing. An absent or empty text leaves the field's
    // default.
    for (const auto& [value, field] : texts)
        if (const std::string* text = Stored(value)) field = *text;
    // A hand-edited or damaged file may hold any number; an unknown method
    // falls back to the default rather than to whatever the index maps to.
    const int32_t method = stored.SelectedInpaintMethodIndex;
    SelectedInpaintMethodIndex_ = method >= 0 && method < int32_t(InpaintMethodNames.size()) ? method : 4;
    if (const std::string* model = Stored(stored.ComfyModel)) SelectedComfyModel_ = *model;
}

bool AiSettingsViewModel::SaveAiSettings() {
    // Starts from what is stored, so that fields not assigned below keep their values.
    SettingsData data = AiSettingsStorage::Load();
    data.GeminiApiKey = GeminiApiKey();
    data.OpenAiApiKey = OpenAiApiKey();
    data.OpenAiBaseUrl = OpenAiBaseUrl();
    data.OllamaUrl = OllamaUrl();
    data.ComfyUrl = ComfyUrl();
    data.SelectedInpaintMethodIndex = SelectedInpaintMethodIndex();
    data.GeminiModel = GeminiModel();
    data.OpenAiModel = OpenAiModel();
    data.OllamaModel = OllamaVisionModel();
    // No selection is stored as an empty text, which Stored rejects on loading, so it comes back
    // as no selection.
    data.ComfyModel = SelectedComfyModel().value_or(std::string());
    if (AiSettingsStorage::Save(data)) return true;
    SetStatusMessage(AiSettingsStorage::SecretsAreSessionOnly()
                         ? I18n::Get("Code.Ai.NoKeyringKeyLastsForThisSessionOnly")
                         : std::string("AI settings could not be saved"));
    return false;
}

// Sends no request: for ComfyUI and Ollama it relies on flags set by the last check, so the answer
// is as old as that check.
bool AiSettingsViewModel::IsAiProviderReady() const {
    switch (SelectedInpaintMethod()) {
        case InpaintMethod::AiComfy: return IsComfyConnected() && !comfyModels_.empty();
        case InpaintMethod::AiOpenAi:
            return !IsNullOrWhiteSpace(OpenAiApiKey()) && !IsNullOrWhiteSpace(OpenAiBaseUrl());
        case InpaintMethod::AiGemini: return !IsNullOrWhiteSpace(GeminiApiKey());
        case InpaintMethod::AiOllama: return OllamaReachable() && !IsNullOrWhiteSpace(OllamaVisionModel());
        default: return true;
    }
}

void AiSettingsViewModel::RefreshAiProviderReadiness() {
    OnPropertyChanged("IsAiProviderReady");
    OnPropertyChanged("AreAiRetouchToolsAvailable");
}

void AiSettingsViewModel::OnSelectedInpaintMethodIndexChanged(int32_t value) {
    // A new fill method starts without the last server's error.
    ShowServerError(std::nullopt);
    for (std::string_view name :
         {"SelectedInpaintMethod", "IsComfyInpaintSelected", "IsOpenAiSelected", "IsGeminiSelected", "IsOllamaSelected",
          "IsLaMaSelected", "IsAlgorithmicInpaintSelected"})
        OnPropertyChanged(name);
    // The name lookup below needs an index inside the array, whatever was set: -1 becomes 0.
    const auto shown = std::clamp<int32_t>(value, 0, int32_t(InpaintMethodNames.size()) - 1);
    SetStatusMessage(I18n::T("Code.Status.FillMethod0", I18n::Text(InpaintMethodNames[size_t(shown)])));
    // Saved after the status text is set, so that a failed save replaces it with its own message.
    SaveAiSettings();
    RefreshAiProviderReadiness();
}

// Drops what was learned from the old server, including comfyOffersInpaint_, which would otherwise
// go into the next request for the new one. A check still running notices the change by comparing
// addresses.
void AiSettingsViewModel::OnComfyUrlChanged(const std::string&) {
    SetIsComfyConnected(false);
    SetComfyStatusText("Disconnected - reconnect after URL change");
    comfyModels_.clear();
    OnPropertyChanged("ComfyModels");
    SetSelectedComfyModel(std::nullopt);
    comfyOffersInpaint_ = false;
    SaveAiSettings();
}

// The key is cleared in memory before saving, so the empty key is what gets written. The text set
// here replaces the one SaveAiSettings shows on failure.
void AiSettingsViewModel::ForgetKey(void (AiSettingsViewModel::*set)(const std::string&), const char* provider) {
    (this->*set)(std::string());
    // Saved again also when the key was already empty, so that no copy an
    // older file or store still holds survives; a failed save is said, not
    // covered by the success text.
    SetStatusMessage(SaveAiSettings()
                         ? I18n::T("Code.Status.0APIKeyForgottenAndCleared", provider)
                         : I18n::T("Code.Status.0APIKeyClearedInMemoryButTheSettingsFileCouldNot", provider));
}

void AiSettingsViewModel::ForgetGeminiKey() { ForgetKey(&AiSettingsViewModel::SetGeminiApiKey, "Gemini"); }

void AiSettingsViewModel::ForgetOpenAiKey() { ForgetKey(&AiSettingsViewModel::SetOpenAiApiKey, "OpenAI"); }

// Indexes 2 to 8 are cast straight to the enum, so the order of InpaintMethodNames, the enum
// values and the stored index have to stay in step. Index 0 and anything outside 1 to 8 mean
// PatchMatch.
InpaintMethod AiSettingsViewModel::SelectedInpaintMethod() const {
    const int32_t index = SelectedInpaintMethodIndex();
    if (index == 1) return InpaintMethod::Telea;
    if (index >= 2 && index <= 8) return static_cast<InpaintMethod>(index);
    return InpaintMethod::PatchMatch;
}

// Copies the settings by value, so later edits do not reach a request already made.
AiPixelRequest AiSettingsViewModel::CreateAiPixelRequest() const {
    AiPixelRequest request;
    request.ComfyUrl = ComfyUrl();
    request.Model = SelectedComfyModel().value_or(std::string());
    request.Method = SelectedInpaintMethod();
    request.Prompt = GenerativePrompt();
    request.NegativePrompt = NegativePrompt();
    request.OpenAiApiKey = OpenAiApiKey();
    request.OpenAiBaseUrl = OpenAiBaseUrl();
    request.OpenAiModel = OpenAiModel();
    request.GeminiApiKey = GeminiApiKey();
    request.GeminiModel = GeminiModel();
    request.OllamaUrl = OllamaUrl();
    request.OllamaModel = OllamaVisionModel();
    // The setting counts in percent and the request in fractions: 100 becomes 1.
    request.Denoise = static_cast<float>(ComfyDenoise() / 100);
    request.HasInpaintNodes = comfyOffersInpaint_;
    // Seeded once per thread and kept between calls, so repeated requests draw successive values;
    // both bounds are included.
    thread_local std::mt19937_64 seeds{std::random_device{}()};
    request.Seed = std::uniform_int_distribution<uint64_t>(0, 999999)(seeds);
    return request;
}

// Made on the first call and kept, so the Gemini address is the one in force at that moment. The
// OpenAI and Ollama clients are left absent here.
AiPixelService& AiSettingsViewModel::AiPixel() {
    if (!aiPixel_) {
        // The fills share the settings' ComfyUI client (its status and
        // assets) and reach Gemini where the endpoints say.
        if (!comfy_) comfy_ = std::make_shared<ComfyManager>();
        if (!http_) http_ = std::make_shared<HttpClient>();
        AiPixelClients clients;
        clients.Comfy = comfy_;
        clients.Gemini = std::make_shared<GeminiVisionService>(http_, endpoints_.GeminiApiRoot);
        aiPixel_ = std::make_unique<AiPixelService>(*Context().Ui(), Context().Translations(), std::move(clients));
    }
    return *aiPixel_;
}

}  // namespace zamo
