/*
 * Lets a page read and edit six AI settings by name and shows one sentence about the provider. An
 * edit goes through AiFieldOf into the shared record, is announced, and is then handed on with the
 * whole record. The sentence is built from the record until SetAiProviderStatusText stores one,
 * which then takes its place. A connection test runs as a coroutine that holds the model only
 * weakly, so its answer is dropped once the model is gone.
 */
#include "shell/preferences/AiPreferencesViewModel.h"

#include <exception>

#include "core/Errors.h"
#include "core/Unicode.h"
#include "shell/i18n/I18nService.h"
#include "shell/settings/AiSettingsStorage.h"

namespace zamo {

namespace {

// Blank text counts as not set, and so does an absent value, which is tested first because it must
// not be dereferenced.
bool IsSet(const NullableString& value) { return value && !IsNullOrWhiteSpace(*value); }

// Gives a pointer to the member, so reading and writing share one table of names. The names are
// the page's own: OllamaVisionModel stands for the record's OllamaModel. An unknown name throws.
NullableString SettingsData::*AiFieldOf(std::string_view name) {
    if (name == "OllamaUrl") return &SettingsData::OllamaUrl;
    if (name == "OllamaVisionModel") return &SettingsData::OllamaModel;
    if (name == "ComfyUrl") return &SettingsData::ComfyUrl;
    if (name == "OpenAiBaseUrl") return &SettingsData::OpenAiBaseUrl;
    if (name == "OpenAiApiKey") return &SettingsData::OpenAiApiKey;
    if (name == "GeminiApiKey") return &SettingsData::GeminiApiKey;
    throw ArgumentError("name", "No AI setting is called " + std::string(name));
}

}  // namespace

// A null record is replaced by a default one, so the other methods can use record_ unchecked.
AiPreferencesViewModel::AiPreferencesViewModel(std::shared_ptr<SettingsData> record,
                                               std::function<void(const SettingsData&)> apply,
                                               std::function<Task<std::string>()> test,
                                               std::function<void(const std::string&)> status)
    : record_(record ? std::move(record) : std::make_shared<SettingsData>()),
      apply_(std::move(apply)),
      test_(std::move(test)),
      status_(std::move(status)),
      keyringAvailable_(AiSettingsStorage::KeyringAvailable()),
      testConnection_([this] { TestAiProviderConnectionAsync(); }) {}

const std::array<std::string_view, 6>& AiPreferencesViewModel::AiFieldNames() {
    static constexpr std::array<std::string_view, 6> names{"OllamaUrl",     "OllamaVisionModel", "ComfyUrl",
                                                           "OpenAiBaseUrl", "OpenAiApiKey",      "GeminiApiKey"};
    return names;
}

std::string AiPreferencesViewModel::AiField(std::string_view name) const {
    return ((*record_).*AiFieldOf(name)).value_or("");
}

void AiPreferencesViewModel::SetAiField(std::string_view name, const NullableString& value) {
    NullableString& field = (*record_).*AiFieldOf(name);
    const std::string text = value.value_or("");
    // Absent and empty compare equal: setting "" on an absent field returns here, leaves it
    // absent, and neither announces nor applies anything.
    if (field.value_or("") == text) return;
    field = text;
    OnPropertyChanged(name);
    // The base address plays no part in the provider summary.
    if (name != "OpenAiBaseUrl") OnPropertyChanged("AiProviderStatusText");
    if (apply_) apply_(*record_);
    // A key typed without a keyring is not written anywhere: say so as it
    // is saved.
    if ((name == "OpenAiApiKey" || name == "GeminiApiKey") && !text.empty() &&
        AiSettingsStorage::SecretsAreSessionOnly()) {
        if (status_) status_(I18n::Get("Code.Ai.NoKeyringKeyLastsForThisSessionOnly"));
    }
}

// Goes by the answer taken at construction, so the line stays the same while the page lives;
// SetAiField asks the storage again when a key is entered.
std::string_view AiPreferencesViewModel::ApiKeyStorageNoticeKey() const {
    return keyringAvailable_ ? "Ui.APIKeysAreSentOnlyToTheEndpointYouConfigure"
                             : "Code.Ai.NoKeyringKeysForThisSessionOnly";
}

std::string AiPreferencesViewModel::AiProviderStatusText() const {
    return testedStatus_ ? *testedStatus_ : BuildConfiguredProviderSummary();
}

void AiPreferencesViewModel::SetAiProviderStatusText(const std::string& text) {
    // An unset optional equals no string, so the first text is stored and announced even when it
    // is empty.
    if (testedStatus_ == text) return;
    testedStatus_ = text;
    OnPropertyChanged("AiProviderStatusText");
}

// The keys are secrets: the summary says only whether one is set.
std::string AiPreferencesViewModel::BuildConfiguredProviderSummary() const {
    // Cloud keys come before the local endpoint: with a Gemini key and an Ollama address both set,
    // only the Gemini sentence shows.
    const bool gemini = IsSet(record_->GeminiApiKey), openAi = IsSet(record_->OpenAiApiKey);
    if (gemini && openAi) return "Gemini and OpenAI keys are set. Cloud providers are ready; the AI tools are enabled.";
    if (gemini) return "Google Gemini key is set. Cloud provider is ready; the AI tools are enabled.";
    if (openAi) return "OpenAI key is set. Cloud provider is ready; the AI tools are enabled.";
    if (!IsSet(record_->OllamaUrl))
        return "No AI provider is configured. The AI tools stay disabled; Spot Removal still works via its CPU "
               "fallback.";
    const std::string url = *record_->OllamaUrl;
    if (IsSet(record_->OllamaModel))
        return "Local endpoint " + url + " with model '" + *record_->OllamaModel +
               "' is configured. Use Test connection to verify the server is running and the model is installed.";
    return "Endpoint " + url +
           " is set but no vision model is named. Enter a model such as llava; the AI tools stay disabled until one "
           "is provided.";
}

Task<> AiPreferencesViewModel::TestAiProviderConnectionAsync() {
    if (!test_) {
        SetAiProviderStatusText("Connection testing is unavailable in this context.");
        co_return;
    }
    // Also makes a repeated result count as a change: the same answer twice in a row would
    // otherwise be dropped as equal text.
    SetAiProviderStatusText("Testing\xE2\x80\xA6");
    // Nothing of this frame is touched once the test has started.
    co_await RunConnectionTest(weak_from_this(), test_);
}

// A failed test says so rather than leaving "Testing…" up; the dialog may
// have closed by the time the answer comes.
Task<> AiPreferencesViewModel::RunConnectionTest(std::weak_ptr<AiPreferencesViewModel> self,
                                                 std::function<Task<std::string>()> test) {
    // The parameters are copies in this coroutine's frame, so the callable and what it captured by
    // value last until the test ends, even without the model.
    std::string result;
    try {
        result = co_await test();
    } catch (const std::exception& error) {
        result = std::string("Connection test failed: ") + error.what();
    }
    // The locked pointer keeps the model alive through the notification.
    if (const auto model = self.lock()) model->SetAiProviderStatusText(result);
}

}  // namespace zamo
