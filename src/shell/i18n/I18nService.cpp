/*
 * Loads a language's JSON table into dotted keys and answers lookups by key or by English text,
 * with the English table as fallback. Initialize loads English first, because the resources and
 * the source map are built by walking its entries. SetLanguage replaces the current table, derives
 * both again and then announces the change. GetString serves callers that have a key, and
 * Translate serves those that hold only the English words, filled in or not.
 */
#include "shell/i18n/I18nService.h"

#include <charconv>
#include <system_error>

#include "core/Files.h"
#include "core/Json.h"
#include "core/Unicode.h"
#include "shell/platform/EmbeddedAssetSource.h"
#include "shell/platform/SystemEnvironment.h"
#include "shell/platform/Trace.h"

namespace zamo {
namespace {

// A text with its placeholders filled, or as it is when they do not fit.
std::string Filled(std::string text, std::span<const std::string> arguments) {
    // Without arguments the text is not parsed at all, so doubled braces stay doubled.
    if (arguments.empty()) return text;
    auto formatted = FormatComposite(text, arguments);
    return formatted ? std::move(*formatted) : text;
}

// The code becomes part of a file name, so only two lower-case letters pass; "de-DE" or a code
// with a path separator is refused.
bool IsLanguageCode(std::string_view code) {
    return code.size() == 2 && code[0] >= 'a' && code[0] <= 'z' && code[1] >= 'a' && code[1] <= 'z';
}

// Leaves that are strings become entries under their dotted path; numbers,
// booleans, arrays and nulls are left out.
void FlattenElement(const JsonValue& element, const std::string& prefix, I18nService::StringTable& target) {
    // {"Ui": {"Ok": "Yes"}} gives the entry "Ui.Ok"; the empty prefix at the root keeps a leading
    // dot out of the key.
    if (element.IsObject()) {
        for (const JsonMember& member : element.Members())
            FlattenElement(member.Value, prefix.empty() ? member.Key : prefix + "." + member.Key, target);
    } else if (element.IsString()) {
        target.Set(prefix, element.GetString());
    }
}

I18nService::StringTable ParseTable(std::string_view text) {
    I18nService::StringTable table;
    FlattenElement(ParseJson(text), std::string(), table);
    return table;
}

void TraceLoadFailure(std::string_view code, std::string_view source, const std::exception_ptr& error) {
    Trace::Write("[i18n] Failed to load locale '" + std::string(code) + "' from '" + std::string(source) +
                 "': " + DescribeException(error));
}

}  // namespace

// Two names are split after \xA7 because a hex escape takes in every hex digit that follows, and
// the next letter, "e" or "a", is one.
I18nService::I18nService(const IEnvironment& environment, const IAssetSource& assets)
    : environment_(environment),
      assets_(assets),
      supportedLanguages_{{"en", "English"},
                          {"tr",
                           "T\xC3\xBCrk\xC3\xA7"
                           "e"},
                          {"es", "Espa\xC3\xB1ol"},
                          {"de", "Deutsch"},
                          {"fr",
                           "Fran\xC3\xA7"
                           "ais"},
                          {"it", "Italiano"}} {}

I18nService& I18nService::Instance() {
    // Built on the first call, so its environment and asset source are not asked for before they
    // are needed.
    static I18nService instance(SystemEnvironment::Instance(), EmbeddedAssetSource::Instance());
    return instance;
}

// A file in the program's "locales" folder comes before the embedded table and replaces it whole;
// the two are not merged. A key absent from that file is then answered in English.
I18nService::StringTable I18nService::LoadLanguageDictionary(std::string_view code) const {
    if (!IsLanguageCode(code)) return {};
    const std::string fileName = std::string(code) + ".json";
    if (auto programFolder = environment_.ExecutableDirectory()) {
        const auto path = *programFolder / "locales" / fileName;
        std::error_code ec;
        // The error_code overload reports a failed check as false instead of throwing, and the
        // search goes on to the embedded table.
        if (std::filesystem::is_regular_file(path, ec)) {
            try {
                auto bytes = ReadFileBytes(path, MaxTableBytes);
                return ParseTable(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
            } catch (...) {
                // A broken override must not take the language away: the embedded table follows.
                TraceLoadFailure(code, path.string(), std::current_exception());
            }
        }
    }
    // The addresses are tried in order until one gives a table that parses; a failure is traced
    // and the next address follows.
    for (std::string_view prefix : AssetAddresses) {
        const std::string address = std::string(prefix) + fileName;
        try {
            if (auto text = assets_.Read(address)) return ParseTable(*text);
        } catch (...) {
            TraceLoadFailure(code, address, std::current_exception());
        }
    }
    // An empty table is a valid result: lookups then fall through to English, or to the key
    // itself.
    return {};
}

void I18nService::LoadFallbackStrings() { fallbackStrings_ = LoadLanguageDictionary("en"); }

void I18nService::Initialize(std::string_view preferredLanguage) {
    LoadFallbackStrings();
    SetLanguage(IsNullOrWhiteSpace(preferredLanguage) ? std::string_view("en") : preferredLanguage);
}

void I18nService::SetLanguage(std::string_view code) {
    if (IsNullOrWhiteSpace(code)) code = "en";
    strings_ = LoadLanguageDictionary(code);
    SetCurrentLanguage(std::string(code));
    // Both derived tables must be rebuilt after strings_ has changed and before LanguageChanged
    // goes out, so that its handlers find them in the new language.
    ApplyToApplicationResources();
    RebuildSourceMap();
    LanguageChanged.Emit();
}

void I18nService::SetCurrentLanguage(std::string code) {
    // Setting the same code again raises no property notifications, though SetLanguage still
    // reloads the table and emits LanguageChanged.
    if (code == currentLanguage_) return;
    currentLanguage_ = std::move(code);
    OnPropertyChanged("CurrentLanguage");
    OnPropertyChanged("Item[]");
    OnPropertyChanged("Item");
}

void I18nService::ApplyToApplicationResources() {
    // Fills a new table and swaps it in at the end, so the published one is never seen half built.
    auto resources = std::make_shared<ResourceTable>();
    for (const auto& [key, english] : fallbackStrings_) {
        const std::string* current = strings_.Find(key);
        resources->Set(key, current ? *current : english);
    }
    // Keys that only the current language has are added too, making the result the union of both
    // tables.
    for (const auto& [key, value] : strings_)
        if (!fallbackStrings_.Contains(key)) resources->Set(key, value);
    localeResources_ = std::move(resources);
}

// Maps each English text to its translation: plain texts go into an exact map, texts with a brace
// into the templates.
void I18nService::RebuildSourceMap() {
    sourceToLocalized_.clear();
    filledTemplates_.Clear();
    for (const auto& [key, english] : fallbackStrings_) {
        // A counted text's forms are reached through the text they count.
        if (english.empty() || key.starts_with(CountedPrefix)) continue;
        const std::string* current = strings_.Find(key);
        const std::string& localized = current && !current->empty() ? *current : english;
        if (english.find('{') == std::string::npos) {
            // When several keys share the same English words, the one visited last decides the
            // translation.
            sourceToLocalized_.insert_or_assign(english, current ? *current : english);
            continue;
        }
        const std::string counted = std::string(CountedPrefix) + key;
        const std::string* one = fallbackStrings_.Find(counted + ".One");
        const std::string* other = fallbackStrings_.Find(counted + ".Other");
        // Both forms must exist in English for a text to be counted; otherwise it is an ordinary
        // template.
        if (!one || !other) {
            filledTemplates_.Add(english, localized);
            continue;
        }
        // Each form falls back to its English wording separately, so a language may translate just
        // one of them.
        const auto form = [&](const std::string& name, const std::string& fallback) {
            const std::string* text = strings_.Find(name);
            return text && !text->empty() ? *text : fallback;
        };
        filledTemplates_.AddCounted(english, {form(counted + ".One", *one), form(counted + ".Other", *other)});
    }
    filledTemplates_.Seal();
}

std::string I18nService::GetString(std::string_view key) const { return GetString(key, {}); }

std::string I18nService::GetString(std::string_view key, std::span<const std::string> arguments) const {
    if (IsNullOrWhiteSpace(key)) return {};
    // A counted text is filled in the form its number takes.
    if (!arguments.empty()) {
        const std::string counted = std::string(CountedPrefix) + std::string(key);
        // The counting placeholder is found in the English text, since the marks "(s)" and "(es)"
        // belong to its wording.
        const std::string* english = fallbackStrings_.Find(key);
        if (english && fallbackStrings_.Contains(counted + ".One") && fallbackStrings_.Contains(counted + ".Other")) {
            const size_t index = FilledTextTemplates::CountIndex(*english);
            int64_t count = 0;
            const std::string& number = index < arguments.size() ? arguments[index] : std::string();
            const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), count);
            const bool whole = !number.empty() && error == std::errc() && end == number.data() + number.size();
            // With "Finished with {0} error(s).", "1" asks for the ".One" key, while "3" or "many"
            // asks for ".Other". The form then goes through the same fallbacks as any key.
            return GetString(counted + (whole && SingleRule()(count) ? ".One" : ".Other"), arguments);
        }
    }
    std::string text;
    // An empty entry counts as missing, so the order is current language, English, then the key
    // itself, which callers can compare to detect a miss.
    if (const std::string* current = strings_.Find(key); current && !current->empty()) {
        text = *current;
    } else if (const std::string* english = fallbackStrings_.Find(key); english && !english->empty()) {
        text = *english;
    } else {
        text = std::string(key);
    }
    return Filled(std::move(text), arguments);
}

// Ignores the current language and does not choose a counted form; a missing text gives the key.
std::string I18nService::GetEnglishString(std::string_view key, std::span<const std::string> arguments) const {
    const std::string* english = fallbackStrings_.Find(key);
    return Filled(english && !english->empty() ? *english : std::string(key), arguments);
}

// The lambdas capture nothing, so they convert to the plain function pointer that
// FilledTextTemplates::Translate takes.
bool (*I18nService::SingleRule() const)(int64_t) {
    // French words none as one thing ("0 fichier"); the other languages only one.
    if (currentLanguage_ == "fr") return [](int64_t count) { return count == 0 || count == 1; };
    return [](int64_t count) { return count == 1; };
}

// The count only picks the form; to appear in the text it must be among the arguments as well.
std::string I18nService::GetPlural(std::string_view key, int64_t count, std::span<const std::string> arguments) const {
    const bool single = SingleRule()(count);
    return GetString(std::string(key) + (single ? ".One" : ".Other"), arguments);
}

std::string I18nService::Translate(std::string_view englishText) const {
    // A text with an open brace is returned as it is, since lookups here expect placeholders to be
    // filled already.
    if (englishText.empty() || englishText.find('{') != std::string_view::npos) return std::string(englishText);
    // An exact match comes before the templates, so a fixed text is never read as a filled one. A
    // text unknown to both comes back unchanged.
    if (auto it = sourceToLocalized_.find(std::string(englishText)); it != sourceToLocalized_.end()) return it->second;
    if (auto filled = filledTemplates_.Translate(englishText, SingleRule())) return std::move(*filled);
    return std::string(englishText);
}

}  // namespace zamo
