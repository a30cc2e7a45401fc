/*
 * Carries the AI settings between the view model's fields and AiSettingsStorage, and keeps
 * dependent state in step when the fill method or the Comfy address changes. Restoring copies
 * stored values into the fields, while saving loads the stored record, replaces the values held
 * here and writes it back. The two change handlers save at once, after they have updated the state
 * that the save reads.
 */
#include <algorithm>

#include "shell/main/MainViewModel.h"
#include "shell/settings/AiSettingsStorage.h"

namespace zamo {

namespace {

// A stored text that is present and not empty.
const std::string* Stored(const NullableString& value) { return value && !value->empty() ? &*value : nullptr; }

}  // namespace

// Writes the fields directly instead of calling the setters. The change handlers save the settings
// and drop the Comfy model, so running them halfway through a restore could store a mix of
// restored and default values.
void MainViewModel::RestoreAiSettings() {
    const SettingsData stored = AiSettingsStorage::Load();
    // Each pair joins a stored value with the member it fills. Both halves are references, so the
    // assignment in the loop reaches the member itself, and stored has to outlive the table.
    const std::pair<const NullableString&, std::string&> texts[] = {
        {stored.GeminiApiKey, GeminiApiKey_},   {stored.OpenAiApiKey, OpenAiApiKey_},
        {stored.OpenAiBaseUrl, OpenAiBaseUrl_}, {stored.OllamaUrl, OllamaUrl_},
        {stored.ComfyUrl, ComfyUrl_},           {stored.GeminiModel, GeminiModel_},
        {stored.OpenAiModel, OpenAiModel_},     {stored.OllamaModel, OllamaVisionModel_},
    };
    // A missing or empty stored text leaves the member as it was, so a default address survives a
    // settings file that has none.
    for (const auto& [value, field] : texts)
        if (const std::string* text = Stored(value)) field = *text;
    SelectedInpaintMethodIndex_ = stored.SelectedInpaintMethodIndex;
    // Kept out of the table because this member is optional, not a plain string: no model chosen
    // is a state of its own.
    if (const std::string* model = Stored(stored.ComfyModel)) SelectedComfyModel_ = *model;
}

void MainViewModel::SaveAiSettings() {
    // Starts from the stored record, not an empty one, so that any value not assigned below
    // survives the save.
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
    // No chosen model is written as empty text. RestoreAiSettings skips empty text, so the
    // selection is not turned into an empty model name on the next start.
    data.ComfyModel = SelectedComfyModel().value_or(std::string());
    if (!AiSettingsStorage::Save(data)) SetStatusMessage("AI settings could not be saved");
}

void MainViewModel::RefreshAiProviderReadiness() {
    OnPropertyChanged("IsAiProviderReady");
    OnPropertyChanged("AreAiRetouchToolsAvailable");
}

void MainViewModel::OnSelectedInpaintMethodIndexChanged(int32_t value) {
    // An error left by the previous method's server would otherwise still be shown against the
    // newly chosen one.
    SetLastServerErrorMessage(std::nullopt);
    // These properties depend on the index but are not set themselves, so each must be announced
    // by name. A new property derived from the index belongs in this list.
    for (std::string_view name :
         {"SelectedInpaintMethod", "IsComfyInpaintSelected", "IsOpenAiSelected", "IsGeminiSelected", "IsOllamaSelected",
          "IsLaMaSelected", "IsAlgorithmicInpaintSelected"})
        OnPropertyChanged(name);
    // Clamped only to look up a name: -1 shows the first entry, and an index past the end shows
    // the last. The save below reads the property, not this value.
    const auto shown = std::clamp<int32_t>(value, 0, int32_t(InpaintMethodNames.size()) - 1);
    SetStatusMessage("Fill method: " + std::string(InpaintMethodNames[size_t(shown)]));
    // Comes after the status message, so that a failed save replaces the method name with its own
    // message.
    SaveAiSettings();
    RefreshAiProviderReadiness();
}

// Everything learnt from the server at the old address is dropped: connection state, model list,
// chosen model and inpaint support. The list is emptied before it is announced, so views that read
// it again find it empty.
void MainViewModel::OnComfyUrlChanged(const std::string&) {
    SetIsComfyConnected(false);
    SetComfyStatusText("Disconnected - reconnect after URL change");
    comfyModels_.clear();
    OnPropertyChanged("ComfyModels");
    SetSelectedComfyModel(std::nullopt);
    comfyOffersInpaint_ = false;
    // Saved last, when the selection is already cleared, so the old server's model is not stored
    // beside the new address.
    SaveAiSettings();
}

void MainViewModel::ForgetGeminiKey() {
    SetGeminiApiKey(std::string());
    SetStatusMessage("Gemini API key forgotten and cleared.");
}

void MainViewModel::ForgetOpenAiKey() {
    SetOpenAiApiKey(std::string());
    SetStatusMessage("OpenAI API key forgotten and cleared.");
}

}  // namespace zamo
