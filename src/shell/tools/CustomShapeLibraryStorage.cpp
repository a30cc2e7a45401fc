/*
 * Reads and writes the user's shape templates as a JSON file, guarding against a save that would
 * destroy entries a load could not use. Load checks the array item by item, collects the reasons
 * for refused items and has KeepAside move the damaged file away. If the file cannot be moved,
 * saveBlocked_ is set and Save throws before touching the disk. Load therefore has to run before
 * Save for that protection to apply.
 */
#include "shell/tools/CustomShapeLibraryStorage.h"

#include <chrono>
#include <span>
#include <system_error>

#include "core/Errors.h"
#include "core/Files.h"
#include "core/Json.h"
#include "core/JsonWriter.h"
#include "core/Unicode.h"
#include "shell/platform/AppPaths.h"
#include "shell/platform/IEnvironment.h"
#include "shell/settings/SettingsRecovery.h"

namespace zamo {

namespace {

using vector::CustomShapeTemplate;

// The path is passed both in the message and as the error's own argument, so a bad Top in the
// third item is reported at $[2].Top.
[[noreturn]] void Refuse(const std::string& at, const char* what) {
    throw JsonError("The value at " + at + " is not " + what + ".", at);
}

// Member names match exactly; the last of repeated names counts, absent
// strings are empty and absent integers 0.
std::string ReadString(const JsonValue& object, std::string_view name, const std::string& at) {
    const JsonValue* v = object.FindLast(name);
    if (v == nullptr || v->IsNull()) return {};
    if (!v->IsString()) Refuse(at + "." + std::string(name), "a string");
    return v->GetString();
}

int32_t ReadInt(const JsonValue& object, std::string_view name, const std::string& at) {
    const JsonValue* v = object.FindLast(name);
    // Only an absent name gives 0. There is no null exception here as there is in ReadString.
    if (v == nullptr) return 0;
    const std::optional<int32_t> value = v->TryGetInt32();
    if (!value) Refuse(at + "." + std::string(name), "a 32-bit integer");
    return *value;
}

CustomShapeTemplate ReadTemplate(const JsonValue& item, const std::string& at) {
    if (item.IsNull()) throw ZamoException("A custom shape template cannot be null.");
    if (!item.IsObject()) Refuse(at, "an object");
    CustomShapeTemplate t;
    t.Kind = ReadString(item, "Kind", at);
    t.Label = ReadString(item, "Label", at);
    t.Svg = ReadString(item, "Svg", at);
    // SourceId stays unset when absent or null, which keeps it distinct from an empty string.
    // Serialize writes null for the unset case, so the difference survives a round trip.
    if (const JsonValue* source = item.FindLast("SourceId"); source != nullptr && !source->IsNull()) {
        if (!source->IsString()) Refuse(at + ".SourceId", "a string");
        t.SourceId = source->GetString();
    }
    t.Top = ReadInt(item, "Top", at);
    t.Left = ReadInt(item, "Left", at);
    t.Bottom = ReadInt(item, "Bottom", at);
    t.Right = ReadInt(item, "Right", at);
    return t;
}

}  // namespace

CustomShapeLibraryStorage::CustomShapeLibraryStorage(std::filesystem::path storagePath)
    : storagePath_(std::move(storagePath)) {
    if (IsNullOrWhiteSpace(storagePath_.string()))
        throw ArgumentError("A custom shape library path is required.", "storagePath");
}

std::unique_ptr<CustomShapeLibraryStorage> CustomShapeLibraryStorage::CreateDefault(const IEnvironment& environment) {
    AppPaths paths(environment);
    const std::optional<std::filesystem::path> folder = paths.GetConfigDirectory();
    if (!folder) return nullptr;
    return std::make_unique<CustomShapeLibraryStorage>(*folder / FileName);
}

std::string CustomShapeLibraryStorage::Serialize(const vector::CustomShapeLibrary& library) {
    JsonWriter w(JsonWriteOptions{.Indented = true, .IndentSize = 2, .NamedFloatLiterals = false});
    w.StartArray();
    // Only the custom templates are walked. Writing the built-ins as well would make Load add them
    // a second time.
    for (const CustomShapeTemplate& t : library.CustomTemplates()) {
        w.StartObject();
        w.Key("Kind").String(t.Kind);
        w.Key("Label").String(t.Label);
        w.Key("Svg").String(t.Svg);
        w.Key("SourceId");
        if (t.SourceId)
            w.String(*t.SourceId);
        else
            w.Null();
        w.Key("Top").Int(t.Top);
        w.Key("Left").Int(t.Left);
        w.Key("Bottom").Int(t.Bottom);
        w.Key("Right").Int(t.Right);
        w.EndObject();
    }
    w.EndArray();
    return w.Take();
}

vector::CustomShapeLibrary CustomShapeLibraryStorage::Load() {
    lastLoad_ = {};
    vector::CustomShapeLibrary library;
    std::vector<std::string> skipped;
    // A file that is no array of templates at all is kept aside by the reader
    // (with its notice) and loads as the built-ins.
    const bool used = SettingsRecovery::ReadFile(storagePath_, [&](std::string_view text) {
        const JsonValue root = ParseJson(text);
        // A bare JSON null counts as an empty list: the built-ins are returned and nothing is
        // reported as skipped.
        if (root.IsNull()) return;
        if (!root.IsArray()) Refuse("$", "a list of custom shape templates");
        // Items are gathered in locals and moved out only at the end, so an exception that leaves
        // this callback cannot leave a half-filled library behind.
        vector::CustomShapeLibrary read;
        std::vector<std::string> refused;
        for (size_t i = 0; i < root.Items().size(); ++i) {
            try {
                const CustomShapeTemplate t = ReadTemplate(root.Items()[i], "$[" + std::to_string(i) + "]");
                // Each template is added on its own, so a refusal drops that one item and its
                // neighbours still load. With three items and a bad second one, the first and
                // third are kept and one reason is recorded.
                read.AddRange(std::span(&t, 1));
            } catch (const ZamoException& error) {
                refused.emplace_back(error.what());
            } catch (const JsonError& error) {
                refused.emplace_back(error.what());
            }
        }
        library = std::move(read);
        skipped = std::move(refused);
    });
    std::error_code ec;
    // An unused file that still exists was not moved aside, so it must not be overwritten. When no
    // file exists, as on a first run, saving stays allowed.
    if (!used && std::filesystem::exists(storagePath_, ec)) saveBlocked_ = true;
    if (!skipped.empty()) KeepAside(std::move(skipped));
    return library;
}

void CustomShapeLibraryStorage::KeepAside(std::vector<std::string> skipped) {
    const std::string aside =
        SettingsRecovery::AsideName(storagePath_.filename().string(), std::chrono::system_clock::now());
    // The file is moved within its own folder and never over an existing one. After a successful
    // move the original name is free, and the next Save creates a new file there.
    const bool kept = MoveWithoutOverwrite(storagePath_, storagePath_.parent_path() / aside) == MoveResult::Moved;
    if (!kept) saveBlocked_ = true;
    // An empty name tells the caller that the damaged file is still in its original place.
    lastLoad_ = {std::move(skipped), kept ? aside : std::string()};
}

void CustomShapeLibraryStorage::Save(const vector::CustomShapeLibrary& library) {
    if (saveBlocked_)
        throw IoError("The custom shape file " + storagePath_.string() +
                      " could not be used in full and could not be kept aside, so it is not replaced.");
    // The text is complete before any folder or file is touched, so a failure while serializing
    // leaves the disk as it was.
    const std::string text = Serialize(library);
    if (storagePath_.has_parent_path()) std::filesystem::create_directories(storagePath_.parent_path());
    AtomicWriteFile(storagePath_, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()),
                    AtomicWriteOptions{.PrivateMode = true});
    // A temporary file an older save left behind under the fixed name.
    std::error_code ec;
    // The new file is already in place, so an error from this removal is ignored instead of
    // turning a finished save into a failure.
    std::filesystem::remove(storagePath_.string() + ".tmp", ec);
}

}  // namespace zamo
