#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/i18n/I18nService.h"
#include "shell/main/FeatureViewModel.h"
#include "shell/mvvm/RelayCommand.h"

namespace zamo {

#define ZAMO_EDITOR_LANGUAGE_COMMANDS(C) C(RelayCommand<std::string>, SwitchLanguageCommand, SwitchLanguage, nullptr)

// The language of the interface: the supported languages, the current one
// and the menu's language entries, which switch it and keep it in the
// preferences.
class EditorLanguage final : public FeatureViewModel {
public:
    explicit EditorLanguage(EditorContext& context) : FeatureViewModel(context) {}
    ~EditorLanguage() override;

    ZAMO_COMMAND_PROPERTIES(ZAMO_EDITOR_LANGUAGE_COMMANDS, EditorLanguage)

public:
    // The command and the menu's radio flags (IsLanguageEn…).
    void Register(BindingRegistry& registry) override;

    const std::vector<LanguageOption>& SupportedLanguages() const {
        return Context().Translations().SupportedLanguages();
    }
    const std::string& CurrentLanguage() const { return Context().Translations().CurrentLanguage(); }
    // Selects the language, re-labels the interface and saves; nothing when
    // it is the current one.
    void SetCurrentLanguage(const std::string& code);
    // The supported option of the current code, else the first; none when
    // the list is empty.
    std::optional<LanguageOption> CurrentLanguageOption() const;
    void SetCurrentLanguageOption(const std::optional<LanguageOption>& option);
    // Whether the current language is the one of the code, in any case.
    bool IsLanguage(std::string_view code) const;
    // Posts the language change to the user-interface thread and returns
    // (at once without one).
    void SwitchLanguage(const std::string& code);
};

}  // namespace zamo
