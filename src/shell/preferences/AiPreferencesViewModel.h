#pragma once

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "shell/mvvm/ObservableObject.h"
#include "shell/mvvm/RelayCommand.h"
#include "shell/mvvm/Task.h"
#include "shell/settings/SettingsData.h"

namespace zamo {

// The AI & Vision page of Edit > Preferences: edits the AI settings record
// in place, hands every change to `apply` (which makes it take effect and
// saves it), and tests the configured provider. Held by shared pointer: the
// connection test outlives a call, and the dialog may close before it ends.
class AiPreferencesViewModel final : public ObservableObject,
                                     public std::enable_shared_from_this<AiPreferencesViewModel> {
public:
    // `test` and `apply` may be absent: testing then says it is unavailable,
    // and changes stay in the record. `status` shows a sentence in the
    // dialog's bottom bar.
    AiPreferencesViewModel(std::shared_ptr<SettingsData> record, std::function<void(const SettingsData&)> apply,
                           std::function<Task<std::string>()> test, std::function<void(const std::string&)> status);

    // OllamaUrl, OllamaVisionModel, ComfyUrl, OpenAiBaseUrl, OpenAiApiKey,
    // GeminiApiKey by name; an absent value is stored as "".
    static const std::array<std::string_view, 6>& AiFieldNames();
    std::string AiField(std::string_view name) const;
    void SetAiField(std::string_view name, const NullableString& value);
    // The locale key of the line under the keys: where they are kept, or
    // that without a keyring they last for this session only.
    std::string_view ApiKeyStorageNoticeKey() const;
    // The last connection test's sentence, else the configured summary.
    std::string AiProviderStatusText() const;
    void SetAiProviderStatusText(const std::string& text);
    RelayCommand<>& TestAiProviderConnectionCommand() { return testConnection_; }
    Task<> TestAiProviderConnectionAsync();

    const SettingsData& Record() const { return *record_; }

private:
    std::string BuildConfiguredProviderSummary() const;
    static Task<> RunConnectionTest(std::weak_ptr<AiPreferencesViewModel> self,
                                    std::function<Task<std::string>()> test);

    std::shared_ptr<SettingsData> record_;
    std::function<void(const SettingsData&)> apply_;
    std::function<Task<std::string>()> test_;
    std::function<void(const std::string&)> status_;
    // Asked once, when the page opens.
    bool keyringAvailable_ = false;
    std::optional<std::string> testedStatus_;
    RelayCommand<> testConnection_;
};

}  // namespace zamo
