/*
 * Reads and writes the custom brush library as JSON. Load passes the file text through
 * Deserialize, which builds each brush with ReadEntry and throws JsonError at the first value that
 * does not fit; Save runs Serialize and replaces the file. The two directions must agree on key
 * names and value types, so a new field needs a change in both. Load also decides whether Save may
 * write at all, through saveBlocked_, so it has to run before the first Save for that protection
 * to work.
 */
#include "shell/brush/BrushLibraryStorage.h"

#include <algorithm>
#include <cctype>
#include <span>
#include <system_error>

#include "core/Errors.h"
#include "core/Files.h"
#include "core/Json.h"
#include "core/JsonWriter.h"
#include "shell/brush/BrushTipJson.h"
#include "shell/platform/AppPaths.h"
#include "shell/platform/IEnvironment.h"
#include "shell/settings/SettingsRecovery.h"

namespace zamo {

namespace {

// An empty text counts as blank, since all_of is true for an empty range. The unsigned char
// parameter matters: std::isspace is undefined for negative values, which bytes of UTF-8 text can
// be where char is signed.
bool IsBlank(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isspace(c) != 0; });
}

// The path goes into the message and also separately into the error. For a numeric Title in the
// first brush the message reads "The value at $.CustomBrushes[0].Title is not a string."
[[noreturn]] void Refuse(const std::string& at, const char* what) {
    throw JsonError("The value at " + at + " is not " + what + ".", at);
}

// When a key occurs twice in an object, the last occurrence is the one used.
const JsonValue* Member(const JsonValue& object, std::string_view name) { return object.FindLast(name); }

// A missing key and an explicit null both give the fallback; a value of another type is refused
// rather than converted.
std::string ReadString(const JsonValue& object, std::string_view name, const std::string& at, std::string fallback) {
    const JsonValue* v = Member(object, name);
    if (v == nullptr || v->IsNull()) return fallback;
    if (!v->IsString()) Refuse(at + "." + std::string(name), "a string");
    return v->GetString();
}

// Missing and null both mean an empty list, but a null inside the list is refused like any other
// item that is not a string.
std::vector<std::string> ReadStrings(const JsonValue* v, const std::string& at) {
    std::vector<std::string> out;
    if (v == nullptr || v->IsNull()) return out;
    if (!v->IsArray()) Refuse(at, "a list of strings");
    for (const JsonValue& item : v->Items()) {
        if (!item.IsString()) Refuse(at, "a list of strings");
        out.push_back(item.GetString());
    }
    return out;
}

BrushLibraryStorage::CustomBrushData ReadEntry(const JsonValue& entry, const std::string& at) {
    BrushLibraryStorage::CustomBrushData data;
    data.Id = ReadString(entry, "Id", at, data.Id);
    data.DisplayName = ReadString(entry, "DisplayName", at, data.DisplayName);
    data.Title = ReadString(entry, "Title", at, data.Title);
    data.Description = ReadString(entry, "Description", at, data.Description);
    if (const JsonValue* style = Member(entry, "Style")) {
        const std::optional<int32_t> value = style->TryGetInt32();
        // FlatBrush is the upper bound of the accepted numbers, so a style added after it in the
        // enum would be refused until this check is moved along.
        if (!value || *value < 0 || *value > static_cast<int32_t>(BrushStyle::FlatBrush))
            Refuse(at + ".Style", "a defined brush style");
        data.Style = static_cast<BrushStyle>(*value);
    }
    // Three outcomes: a missing key keeps the new tip the entry was constructed with, an explicit
    // null clears it, and anything else is parsed, with errors reported under this entry's path.
    if (const JsonValue* tip = Member(entry, "Tip"))
        data.Tip = tip->IsNull() ? nullptr : std::make_shared<BrushTip>(BrushTipJson::Read(*tip, at + ".Tip"));
    data.Folder = ReadStrings(Member(entry, "Folder"), at + ".Folder");
    if (const JsonValue* builtin = Member(entry, "Builtin")) {
        if (!builtin->IsBool()) Refuse(at + ".Builtin", "true or false");
        data.Builtin = builtin->GetBool();
    }
    // Both timestamps go through one loop by pairing the key with a pointer to its field. A
    // missing key leaves the field at 0.
    for (auto [name, field] :
         {std::pair{"CreatedUnixMs", &data.CreatedUnixMs}, std::pair{"ModifiedUnixMs", &data.ModifiedUnixMs}}) {
        const JsonValue* v = Member(entry, name);
        if (v == nullptr) continue;
        const std::optional<int64_t> value = v->TryGetInt64();
        if (!value) Refuse(at + "." + name, "an integer");
        *field = *value;
    }
    return data;
}

}  // namespace

BrushLibraryStorage::BrushLibraryStorage(std::filesystem::path configPath) : configPath_(std::move(configPath)) {
    if (IsBlank(configPath_.string())) throw ArgumentError("A brush library path is required.", "configPath");
}

std::unique_ptr<BrushLibraryStorage> BrushLibraryStorage::CreateDefault(const IEnvironment& environment) {
    std::optional<std::string> value = environment.GetVariable("ZAMO_BRUSH_LIBRARY_PATH");
    if (!value) value = environment.GetVariable("DURV_BRUSH_LIBRARY_PATH");
    if (value && !IsBlank(*value)) return std::make_unique<BrushLibraryStorage>(*value);
    AppPaths paths(environment);
    const std::optional<std::filesystem::path> folder = paths.GetConfigDirectory();
    if (!folder) return nullptr;
    return std::make_unique<BrushLibraryStorage>(*folder / DefaultFileName);
}

std::string BrushLibraryStorage::Serialize(const LibraryData& data) {
    JsonWriter w(JsonWriteOptions{.Indented = true, .IndentSize = 2, .NamedFloatLiterals = false});
    w.StartObject();
    w.Key("CustomBrushes").StartArray();
    for (const CustomBrushData& entry : data.CustomBrushes) {
        w.StartObject();
        w.Key("Id").String(entry.Id);
        w.Key("DisplayName").String(entry.DisplayName);
        w.Key("Title").String(entry.Title);
        w.Key("Description").String(entry.Description);
        // The style is stored as its number, so reordering the enum would change the meaning of
        // files already written.
        w.Key("Style").Int(static_cast<int32_t>(entry.Style));
        w.Key("Tip");
        if (entry.Tip)
            BrushTipJson::Write(w, *entry.Tip);
        else
            w.Null();
        w.Key("Folder").StartArray();
        for (const std::string& part : entry.Folder) w.String(part);
        w.EndArray();
        w.Key("Builtin").Bool(entry.Builtin);
        w.Key("CreatedUnixMs").Int(entry.CreatedUnixMs);
        w.Key("ModifiedUnixMs").Int(entry.ModifiedUnixMs);
        w.EndObject();
    }
    w.EndArray();
    w.Key("PinnedIds").StartArray();
    for (const std::string& id : data.PinnedIds) w.String(id);
    w.EndArray();
    w.EndObject();
    return w.Take();
}

BrushLibraryStorage::LibraryData BrushLibraryStorage::Deserialize(std::string_view text) {
    const JsonValue root = ParseJson(text);
    LibraryData data;
    // A document that is just null reads as an empty library, not as an error.
    if (root.IsNull()) return data;
    if (!root.IsObject()) Refuse("$", "an object");
    if (const JsonValue* list = Member(root, "CustomBrushes"); list != nullptr && !list->IsNull()) {
        if (!list->IsArray()) Refuse("$.CustomBrushes", "a list");
        // The index is the position in the file, counting skipped nulls. For the list [null, 5]
        // the error therefore names $.CustomBrushes[1].
        for (size_t i = 0; i < list->Items().size(); ++i) {
            const JsonValue& entry = list->Items()[i];
            // A null entry carries nothing to keep.
            if (entry.IsNull()) continue;
            const std::string at = "$.CustomBrushes[" + std::to_string(i) + "]";
            if (!entry.IsObject()) Refuse(at, "an object");
            data.CustomBrushes.push_back(ReadEntry(entry, at));
        }
    }
    data.PinnedIds = ReadStrings(Member(root, "PinnedIds"), "$.PinnedIds");
    return data;
}

BrushLibraryStorage::LibraryData BrushLibraryStorage::Load() {
    LibraryData data;
    // The assignment happens only after Deserialize has returned, so a file that fails halfway
    // leaves no partly read brushes in data.
    const bool used = SettingsRecovery::ReadFile(configPath_, [&](std::string_view text) { data = Deserialize(text); });
    // The error_code overload keeps a failing existence check from throwing out of Load.
    std::error_code ec;
    // Refused and still in place: it could not be moved aside.
    if (!used && std::filesystem::exists(configPath_, ec)) saveBlocked_ = true;
    return used ? data : LibraryData{};
}

void BrushLibraryStorage::Save(const LibraryData& data) {
    if (saveBlocked_)
        throw IoError("The brush library file " + configPath_.string() +
                      " could not be read and could not be kept aside, so it is not replaced.");
    // The text is complete before the disk is touched, so an exception while serializing leaves
    // the file as it was.
    const std::string text = Serialize(data);
    // A bare file name has no parent, and create_directories would be handed an empty path.
    if (configPath_.has_parent_path()) std::filesystem::create_directories(configPath_.parent_path());
    AtomicWriteFile(configPath_, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
    // A temporary file an older save left behind under the fixed name.
    std::error_code ec;
    // The outcome is ignored on purpose: the library is already saved, and usually there is no
    // such file to remove.
    std::filesystem::remove(configPath_.string() + ".tmp", ec);
}

}  // namespace zamo
