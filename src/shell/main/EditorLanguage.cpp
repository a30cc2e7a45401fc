/*
 * Changes the interface language and tells the bindings about it. Menu commands come in through
 * SwitchLanguage, which posts to the user-interface dispatcher when there is one, and a picked
 * option comes in through SetCurrentLanguageOption; both end in SetCurrentLanguage. The current
 * code is held by the translation service rather than here, so the menu flags and the option are
 * worked out from it at each read.
 */
#include "shell/main/EditorLanguage.h"

#include <utility>

#include "core/Unicode.h"
#include "shell/mvvm/BindingRegistry.h"
#include "shell/mvvm/IUiDispatcher.h"

namespace zamo {

#define ZAMO_COMMAND_OWNER EditorLanguage
ZAMO_DEFINE_COMMANDS(ZAMO_EDITOR_LANGUAGE_COMMANDS)
#undef ZAMO_COMMAND_OWNER

EditorLanguage::~EditorLanguage() = default;

namespace {

// The menu's language entries, each checked while its language is current.
constexpr std::pair<const char*, std::string_view> LanguageFlags[] = {
    {"IsLanguageEn", "en"}, {"IsLanguageTr", "tr"}, {"IsLanguageEs", "es"},
    {"IsLanguageDe", "de"}, {"IsLanguageFr", "fr"}, {"IsLanguageIt", "it"},
};

}  // namespace

void EditorLanguage::Register(BindingRegistry& registry) {
    registry.AddCommands(*this);
    // Each getter keeps its own copy of the code, a view of a string literal, so it stays valid
    // after the loop.
    for (const auto& [name, code] : LanguageFlags)
        registry.AddComputed(name, [this, code = code] { return BindingValue(IsLanguage(code)); });
}

bool EditorLanguage::IsLanguage(std::string_view code) const { return EqualsIgnoreCase(CurrentLanguage(), code); }

void EditorLanguage::SetCurrentLanguage(const std::string& code) {
    if (code == CurrentLanguage()) return;
    Context().Translations().SetLanguage(code);
    OnPropertyChanged("CurrentLanguage");
    OnPropertyChanged("CurrentLanguageOption");
    // Two flags turn with a switch, the old language's and the new one's, so the whole table is
    // announced rather than working out which.
    for (const auto& [name, _] : LanguageFlags) OnPropertyChanged(name);
    Context().SavePreferences();
}

std::optional<LanguageOption> EditorLanguage::CurrentLanguageOption() const {
    const auto& options = SupportedLanguages();
    for (const auto& option : options)
        if (EqualsIgnoreCase(option.Code, CurrentLanguage())) return option;
    if (options.empty()) return std::nullopt;
    return options.front();
}

void EditorLanguage::SetCurrentLanguageOption(const std::optional<LanguageOption>& option) {
    if (!option || EqualsIgnoreCase(option->Code, CurrentLanguage())) return;
    SetCurrentLanguage(option->Code);
}

void EditorLanguage::SwitchLanguage(const std::string& code) {
    IUiDispatcher* ui = Context().Ui();
    if (!ui) {
        SetCurrentLanguage(code);
        return;
    }
    // The task may run after this feature is gone: it holds its own copies of the alive flag and
    // the code, and tests the flag before touching this.
    ui->Post([this, alive = Context().Alive(), code] {
        if (*alive) SetCurrentLanguage(code);
    });
}

}  // namespace zamo
