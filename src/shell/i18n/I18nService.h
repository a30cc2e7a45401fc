#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/Event.h"
#include "shell/i18n/CompositeFormat.h"
#include "shell/i18n/FilledTextTemplates.h"
#include "shell/i18n/LanguageOption.h"
#include "shell/mvvm/ObservableObject.h"
#include "shell/mvvm/OrderedMap.h"
#include "shell/platform/IAssetSource.h"
#include "shell/platform/IEnvironment.h"

namespace zamo {

// The texts of the interface in the current language, with English as the
// fallback. Every text has a dotted key ("Ui.Accept", "Code.Panel.Brushes");
// a table is a JSON document whose nested objects give the key's parts.
// Status messages are written in English and translated by their exact text.
//
// Tables come from "locales/<code>.json" beside the program (never from the
// working folder), else from the embedded assets. A code is two lower-case
// letters; any other code has no table, so its texts stay English.
//
// Used on the user-interface thread.
class I18nService : public ObservableObject {
public:
    // Keys compared ignoring letter case, in table order.
    using StringTable = OrderedMap<std::string, IgnoreCaseKeys>;
    // Keys compared exactly, as views look their labels up.
    using ResourceTable = OrderedMap<std::string>;

    static constexpr std::string_view AssetAddresses[] = {"avares://Zamo.App/Assets/Locales/",
                                                          "avares://Zamo.Editor/Assets/Locales/"};
    // Larger override files are not read.
    static constexpr uint64_t MaxTableBytes = 16u << 20;

    I18nService(const IEnvironment& environment, const IAssetSource& assets);

    // The service of the process (the real environment, the embedded assets).
    static I18nService& Instance();

    // English, Turkish, Spanish, German, French, Italian, in this order.
    const std::vector<LanguageOption>& SupportedLanguages() const { return supportedLanguages_; }
    const std::string& CurrentLanguage() const { return currentLanguage_; }

    // Loads the English fallback table, then selects the language ("en" when blank).
    void Initialize(std::string_view preferredLanguage);
    void LoadFallbackStrings();
    // Loads the language's table (also when it is already current), replaces
    // the resource table and the status translations, and raises
    // LanguageChanged. A blank code means "en"; a code without a table keeps
    // every text English and is still reported as CurrentLanguage. When the
    // code changes, PropertyChanged is raised for "CurrentLanguage", "Item[]"
    // and "Item".
    void SetLanguage(std::string_view code);

    // "" for a blank key; else the current language's text when not empty,
    // else the English one when not empty, else the key itself. With
    // arguments the text is filled in as a composite format ({0}, {1}...),
    // and returned unformatted when its placeholders do not fit. A counted
    // key (one with forms under CountedPrefix, see Translate) is filled in
    // the form for its number.
    std::string GetString(std::string_view key) const;
    std::string GetString(std::string_view key, std::span<const std::string> arguments) const;
    std::string operator[](std::string_view key) const { return GetString(key); }
    // The English text of a key (the key itself when English has none),
    // filled in as GetString does: for a message a view shows through
    // Translate, so that it reads in whatever language is current then.
    std::string GetEnglishString(std::string_view key, std::span<const std::string> arguments) const;
    // The text of "<key>.One" when the current language words `count` as a
    // single thing (1; also 0 in French), else of "<key>.Other", filled in
    // as GetString does.
    std::string GetPlural(std::string_view key, int64_t count, std::span<const std::string> arguments) const;

    // The translation of an exact English text (case-sensitive), or of one
    // the code filled in from an English text with placeholders (see
    // FilledTextTemplates); a text that is empty, contains "{" or has no
    // translation comes back unchanged. A counted text ("Finished with 1
    // error(s).") whose key has forms under CountedPrefix comes back in the
    // form its number takes.
    std::string Translate(std::string_view englishText) const;

    // The texts that views bind their labels to: every English key with the
    // current language's value where it has the key (even an empty one),
    // else English, then the current language's extra keys. Replaced on
    // every SetLanguage.
    const std::shared_ptr<const ResourceTable>& LocaleResources() const { return localeResources_; }

    // Raised after every SetLanguage: listeners rebuild their localised lists.
    Event<> LanguageChanged;

    // One language's table, empty when there is none (or the code is not two
    // lower-case letters). A table that exists but fails to read is reported
    // on the trace output, and the next source is tried.
    StringTable LoadLanguageDictionary(std::string_view code) const;

    // Where the forms of a counted text are: "Counted.<key>.One" and ".Other".
    static constexpr std::string_view CountedPrefix = "Counted.";

private:
    // Whether the current language words a count as a single thing.
    bool (*SingleRule() const)(int64_t);
    void SetCurrentLanguage(std::string code);
    void ApplyToApplicationResources();
    void RebuildSourceMap();

    const IEnvironment& environment_;
    const IAssetSource& assets_;
    std::vector<LanguageOption> supportedLanguages_;
    StringTable fallbackStrings_;
    StringTable strings_;
    std::unordered_map<std::string, std::string> sourceToLocalized_;
    FilledTextTemplates filledTemplates_;
    std::shared_ptr<const ResourceTable> localeResources_ = std::make_shared<const ResourceTable>();
    std::string currentLanguage_ = "en";
};

// Shortcuts over I18nService::Instance().
namespace I18n {

inline std::string Get(std::string_view key) { return I18nService::Instance().GetString(key); }
inline std::string Text(std::string_view englishText) { return I18nService::Instance().Translate(englishText); }

// GetString with arguments: texts as they are, numbers in display form.
template <typename... Args>
std::string T(std::string_view key, Args&&... arguments) {
    const std::string texts[] = {FormatArgument(std::forward<Args>(arguments))..., std::string()};
    return I18nService::Instance().GetString(key, std::span<const std::string>(texts, sizeof...(Args)));
}

// GetEnglishString with arguments, as T fills them.
template <typename... Args>
std::string English(std::string_view key, Args&&... arguments) {
    const std::string texts[] = {FormatArgument(std::forward<Args>(arguments))..., std::string()};
    return I18nService::Instance().GetEnglishString(key, std::span<const std::string>(texts, sizeof...(Args)));
}

// GetPlural with arguments, as T fills them.
template <typename... Args>
std::string Plural(std::string_view key, int64_t count, Args&&... arguments) {
    const std::string texts[] = {FormatArgument(std::forward<Args>(arguments))..., std::string()};
    return I18nService::Instance().GetPlural(key, count, std::span<const std::string>(texts, sizeof...(Args)));
}

}  // namespace I18n
}  // namespace zamo
