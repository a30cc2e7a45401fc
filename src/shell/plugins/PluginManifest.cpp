/*
 * Decides from a JSON file beside a plugin module whether the module needs a newer program than
 * the one running. Check finds and parses that file, hands its minAppVersion text to
 * PluginVersion::Parse and compares the result with AppVersion. Only a well-formed, higher version
 * yields a refusal; a manifest that is missing, broken or silent on the version does not block the
 * module and at most yields a note to log.
 */
#include "shell/plugins/PluginManifest.h"

#include <charconv>
#include <fstream>
#include <sstream>

#include "core/Json.h"

namespace zamo {

std::optional<PluginVersion> PluginVersion::Parse(std::string_view text) {
    PluginVersion version;
    size_t start = 0;
    while (true) {
        const size_t dot = std::min(text.find('.', start), text.size());
        const std::string_view piece = text.substr(start, dot - start);
        // Tested before the number is stored, so a fifth component cannot be written past Parts.
        // An empty text and a stray dot, as in "3..1" or "3.", fail here too.
        if (piece.empty() || version.Count == 4) return std::nullopt;
        int64_t value = 0;
        const auto [end, error] = std::from_chars(piece.data(), piece.data() + piece.size(), value);
        // from_chars stops at the first character that is no digit, so "6b" parses as 6 and only
        // the end pointer gives it away.
        if (error != std::errc() || end != piece.data() + piece.size() || value < 0 || value > INT32_MAX)
            return std::nullopt;
        version.Parts[version.Count++] = value;
        if (dot == text.size()) break;
        start = dot + 1;
    }
    if (version.Count < 2) return std::nullopt;
    return version;
}

std::string PluginVersion::ToString() const {
    std::string text;
    for (int i = 0; i < Count; ++i) text += (i ? "." : "") + std::to_string(Parts[i]);
    return text;
}

namespace PluginManifest {

ManifestVerdict Check(const std::filesystem::path& module) {
    const std::string file = module.filename().string();
    std::filesystem::path manifest = module;
    manifest.replace_filename(module.stem().string() + ".plugin.json");
    std::error_code error;
    if (!std::filesystem::exists(manifest, error)) return {};
    ManifestVerdict verdict;
    const auto unreadable = [&](const std::string& message) {
        verdict.Note = "[plugin] " + file + ": manifest unreadable (" + message + ") \u2014 manifest ignored";
        return verdict;
    };
    std::ifstream in(manifest, std::ios::binary);
    if (!in) return unreadable("the file cannot be read");
    std::ostringstream text;
    text << in.rdbuf();
    std::optional<JsonDocument> document;
    try {
        document.emplace(JsonDocument::Parse(text.str()));
    } catch (const std::exception& e) {
        return unreadable(e.what());
    }
    if (!document->Root().IsObject()) return unreadable("the root is not an object");
    const JsonValue* required = document->Root().Find("minAppVersion");
    // A missing or non-string minAppVersion counts as no requirement, and no note is made.
    if (!required || !required->IsString()) return verdict;
    const std::optional<PluginVersion> version = PluginVersion::Parse(required->GetString());
    if (!version) {
        verdict.Note = "[plugin] " + file + ": manifest minAppVersion unparsable \u2014 manifest ignored";
    } else if (*version > AppVersion) {
        verdict.Refusal = file + ": requires app >= " + version->ToString() + ", running " + AppVersion.ToString() +
                          " \u2014 skipped";
    }
    return verdict;
}

}  // namespace PluginManifest

}  // namespace zamo
