#include "shell/i18n/I18nService.h"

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
    if (arguments.empty()) return text;
    auto formatted = FormatComposite(text, arguments);
    return formatted ? std::move(*formatted) : text;
}

bool IsLanguageCode(std::string_view code) {
    return code.size() == 2 && code[0] >= 'a' && code[0] <= 'z' && code[1] >= 'a' && code[1] <= 'z';
}

// Leaves that are strings become entries under their dotted path; numbers,
// booleans, arrays and nulls are left out.
void FlattenElement(const JsonValue& element, const std::string& prefix, I18nService::StringTable& target) {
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
    static I18nService instance(SystemEnvironment::Instance(), EmbeddedAssetSource::Instance());
    return instance;
}

I18nService::StringTable I18nService::LoadLanguageDictionary(std::string_view code) const {
    if (!IsLanguageCode(code)) return {};
    const std::string fileName = std::string(code) + ".json";
    if (auto programFolder = environment_.ExecutableDirectory()) {
        const auto path = *programFolder / "locales" / fileName;
        std::error_code ec;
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
    for (std::string_view prefix : AssetAddresses) {
        const std::string address = std::string(prefix) + fileName;
        try {
            if (auto text = assets_.Read(address)) return ParseTable(*text);
        } catch (...) {
            TraceLoadFailure(code, address, std::current_exception());
        }
    }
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
    ApplyToApplicationResources();
    RebuildSourceMap();
    LanguageChanged.Emit();
}

void I18nService::SetCurrentLanguage(std::string code) {
    if (code == currentLanguage_) return;
    currentLanguage_ = std::move(code);
    OnPropertyChanged("CurrentLanguage");
    OnPropertyChanged("Item[]");
    OnPropertyChanged("Item");
}

void I18nService::ApplyToApplicationResources() {
    auto resources = std::make_shared<ResourceTable>();
    for (const auto& [key, english] : fallbackStrings_) {
        const std::string* current = strings_.Find(key);
        resources->Set(key, current ? *current : english);
    }
    for (const auto& [key, value] : strings_)
        if (!fallbackStrings_.Contains(key)) resources->Set(key, value);
    localeResources_ = std::move(resources);
}

void I18nService::RebuildSourceMap() {
    sourceToLocalized_.clear();
    filledTemplates_.Clear();
    for (const auto& [key, english] : fallbackStrings_) {
        if (english.empty()) continue;
        const std::string* current = strings_.Find(key);
        const std::string& localized = current && !current->empty() ? *current : english;
        if (english.find('{') != std::string::npos)
            filledTemplates_.Add(english, localized);
        else
            sourceToLocalized_.insert_or_assign(english, current ? *current : english);
    }
    filledTemplates_.Seal();
}

std::string I18nService::GetString(std::string_view key) const { return GetString(key, {}); }

std::string I18nService::GetString(std::string_view key, std::span<const std::string> arguments) const {
    if (IsNullOrWhiteSpace(key)) return {};
    std::string text;
    if (const std::string* current = strings_.Find(key); current && !current->empty()) {
        text = *current;
    } else if (const std::string* english = fallbackStrings_.Find(key); english && !english->empty()) {
        text = *english;
    } else {
        text = std::string(key);
    }
    return Filled(std::move(text), arguments);
}

std::string I18nService::GetEnglishString(std::string_view key, std::span<const std::string> arguments) const {
    const std::string* english = fallbackStrings_.Find(key);
    return Filled(english && !english->empty() ? *english : std::string(key), arguments);
}

std::string I18nService::GetPlural(std::string_view key, int64_t count, std::span<const std::string> arguments) const {
    const bool single = count == 1 || (count == 0 && currentLanguage_ == "fr");
    return GetString(std::string(key) + (single ? ".One" : ".Other"), arguments);
}

std::string I18nService::Translate(std::string_view englishText) const {
    if (englishText.empty() || englishText.find('{') != std::string_view::npos) return std::string(englishText);
    if (auto it = sourceToLocalized_.find(std::string(englishText)); it != sourceToLocalized_.end()) return it->second;
    if (auto filled = filledTemplates_.Translate(englishText)) return std::move(*filled);
    return std::string(englishText);
}

}  // namespace zamo
