/*
 * Converts the settings records to and from JSON text, driven by one table of key names and member
 * pointers per record type. Serializing walks that table and picks a WriteValue overload by each
 * member's type, recursing through optionals, lists, maps and nested records. Deserializing parses
 * the text into a JsonValue tree first, then a Reader walks the tree with a matching set of Read
 * overloads and throws at the first value that does not fit. Because both directions share the
 * table, a member left out of it is neither saved nor loaded.
 */
#include "shell/settings/AppSettingsJsonContext.h"

#include <tuple>
#include <type_traits>

#include "core/Json.h"
#include "core/JsonWriter.h"

namespace zamo::AppSettingsJsonContext {
namespace {

// ---- The contract: each record's members in file order ----------------------

template <typename R, typename T>
struct Field {
    // The JSON key, compared exactly when reading. Changing it makes values stored under the
    // former key count as unknown, so they are skipped and the member keeps its default.
    std::string_view name;
    T R::*member;
};

// Deduces the record and member types from the pointer, so the tables below need not spell them
// out.
template <typename R, typename T>
constexpr Field<R, T> F(std::string_view name, T R::*member) {
    return {name, member};
}

// Declared but not defined: only the specialisations have Fields(), which is what the
// ContractRecord concept tests. A new record type needs its own specialisation before it can be
// written or read.
template <typename R>
struct Contract;

template <>
struct Contract<SwatchSetData> {
    // Only used in the message when a value that should be this record is not a JSON object.
    static constexpr std::string_view Name = "SwatchSetData";
    // A tuple rather than an array, because each Field has its own member type. Its order is the
    // order in the file.
    static constexpr auto Fields() {
        return std::tuple(F("Name", &SwatchSetData::Name), F("Swatches", &SwatchSetData::Swatches));
    }
};

template <>
struct Contract<TemporaryToolPreference> {
    static constexpr std::string_view Name = "TemporaryToolPreference";
    static constexpr auto Fields() {
        return std::tuple(F("Tool", &TemporaryToolPreference::Tool), F("Modifier", &TemporaryToolPreference::Modifier));
    }
};

template <>
struct Contract<AppPreferencesData> {
    using D = AppPreferencesData;
    static constexpr std::string_view Name = "AppPreferencesData";
    static constexpr auto Fields() {
        // Reading goes by name, so the order here affects only the written file. Adding a member
        // to the record has no effect on the file until it is also listed here.
        return std::tuple(
            F("Version", &D::Version), F("ThemePreset", &D::ThemePreset), F("UiFontFamily", &D::UiFontFamily),
            F("UiFontSize", &D::UiFontSize), F("PanelFontSize", &D::PanelFontSize),
            F("CanvasBackdropKind", &D::CanvasBackdropKind), F("AutoSaveMinutes", &D::AutoSaveMinutes),
            F("ShowLayerNames", &D::ShowLayerNames), F("SelectionAntiAlias", &D::SelectionAntiAlias),
            F("ScrollInvert", &D::ScrollInvert), F("SpeedDynamics", &D::SpeedDynamics), F("Stabilizer", &D::Stabilizer),
            F("PressureSensitivity", &D::PressureSensitivity), F("DebugOverlay", &D::DebugOverlay),
            F("PrimaryColorHex", &D::PrimaryColorHex), F("SecondaryColorHex", &D::SecondaryColorHex),
            F("CompactToolboxHeaders", &D::CompactToolboxHeaders),
            F("IsColorPaletteExpanded", &D::IsColorPaletteExpanded),
            F("ColorPaletteCollapsed", &D::ColorPaletteCollapsed), F("CustomShortcuts", &D::CustomShortcuts),
            F("UiDensity", &D::UiDensity), F("UiScale", &D::UiScale), F("SwatchSets", &D::SwatchSets),
            F("LastExportDirectory", &D::LastExportDirectory),
            F("CustomLargeCanvasPixels", &D::CustomLargeCanvasPixels),
            F("CustomLargeLayerCount", &D::CustomLargeLayerCount), F("CalibratedBaselineMs", &D::CalibratedBaselineMs),
            F("HasCalibratedPerformance", &D::HasCalibratedPerformance), F("StrokePreviewMode", &D::StrokePreviewMode),
            F("Language", &D::Language), F("TemporaryTools", &D::TemporaryTools),
            F("PressureCurvePoints", &D::PressureCurvePoints), F("CropRatio", &D::CropRatio),
            F("CropRatioWidth", &D::CropRatioWidth), F("CropRatioHeight", &D::CropRatioHeight),
            F("CropRatioSwapped", &D::CropRatioSwapped));
    }
};

template <>
struct Contract<SettingsData> {
    using D = SettingsData;
    static constexpr std::string_view Name = "SettingsData";
    static constexpr auto Fields() {
        return std::tuple(F("GeminiApiKey", &D::GeminiApiKey), F("OpenAiApiKey", &D::OpenAiApiKey),
                          F("OpenAiBaseUrl", &D::OpenAiBaseUrl), F("OllamaUrl", &D::OllamaUrl),
                          F("ComfyUrl", &D::ComfyUrl), F("SelectedInpaintMethodIndex", &D::SelectedInpaintMethodIndex),
                          F("GeminiModel", &D::GeminiModel), F("OpenAiModel", &D::OpenAiModel),
                          F("OllamaModel", &D::OllamaModel), F("ComfyModel", &D::ComfyModel),
                          F("AiChatModel", &D::AiChatModel), F("AiChatBaseUrl", &D::AiChatBaseUrl),
                          F("AiChatProvider", &D::AiChatProvider));
    }
};

template <>
struct Contract<LayoutSettingsData> {
    using D = LayoutSettingsData;
    static constexpr std::string_view Name = "LayoutSettingsData";
    static constexpr auto Fields() {
        return std::tuple(F("Version", &D::Version), F("PanelWidth", &D::PanelWidth),
                          F("LeftPanelWidth", &D::LeftPanelWidth), F("RightPanelWidth", &D::RightPanelWidth),
                          F("LeftColumnSplit", &D::LeftColumnSplit), F("RightColumnSplit", &D::RightColumnSplit),
                          F("PanelZones", &D::PanelZones), F("WorkspacePresets", &D::WorkspacePresets));
    }
};

template <>
struct Contract<RecoveryDraftMetadata> {
    using D = RecoveryDraftMetadata;
    static constexpr std::string_view Name = "RecoveryDraftMetadata";
    static constexpr auto Fields() {
        return std::tuple(F("DocumentName", &D::DocumentName), F("OriginalFilePath", &D::OriginalFilePath),
                          F("CanvasWidth", &D::CanvasWidth), F("CanvasHeight", &D::CanvasHeight),
                          F("LayerCount", &D::LayerCount), F("TimestampUtc", &D::TimestampUtc), F("Format", &D::Format),
                          F("ByteCount", &D::ByteCount));
    }
};

template <>
struct Contract<SaveSettingsData> {
    using D = SaveSettingsData;
    static constexpr std::string_view Name = "SaveSettingsData";
    static constexpr auto Fields() {
        return std::tuple(F("BackupsEnabled", &D::BackupsEnabled),
                          F("PermanentOriginalEnabled", &D::PermanentOriginalEnabled),
                          F("MaxRingBackups", &D::MaxRingBackups), F("BackupDirectory", &D::BackupDirectory));
    }
};

template <>
struct Contract<WindowPlacementData> {
    using D = WindowPlacementData;
    static constexpr std::string_view Name = "WindowPlacementData";
    static constexpr auto Fields() {
        return std::tuple(F("Version", &D::Version), F("Width", &D::Width), F("Height", &D::Height), F("X", &D::X),
                          F("Y", &D::Y));
    }
};

// Limits the record overloads of WriteValue and Read to types with a table, so they do not compete
// for numbers, strings or containers.
template <typename R>
concept ContractRecord = requires {
    Contract<R>::Fields();
};

// ---- Writing -----------------------------------------------------------------

void WriteValue(JsonWriter& w, bool v) { w.Bool(v); }
// Each number type has its own overload. Without this one, an int32_t would convert equally well
// to several of the others and the call would be ambiguous.
void WriteValue(JsonWriter& w, int32_t v) { w.Int(v); }
void WriteValue(JsonWriter& w, uint32_t v) { w.UInt(v); }
void WriteValue(JsonWriter& w, int64_t v) { w.Int(v); }
void WriteValue(JsonWriter& w, double v) { w.Double(v); }
void WriteValue(JsonWriter& w, const std::string& v) { w.String(v); }
// Stored as its number, so renumbering the enumerators changes the meaning of existing files.
void WriteValue(JsonWriter& w, StrokePreviewMode v) { w.Int(static_cast<int32_t>(v)); }
// Time stamps are written as formatted, without the HTML-safe escapes ("+00:00").
void WriteValue(JsonWriter& w, const DateTimeOffset& v) { w.PlainString(v.ToIsoString()); }
// The four templates are declared before any is defined because they call each other for nested
// types, such as an optional list of optional records. For purely standard types such as an
// optional string, argument-dependent lookup searches only std, so a later overload in this
// namespace would not be found.
template <typename T>
void WriteValue(JsonWriter& w, const std::optional<T>& v);
template <typename T>
void WriteValue(JsonWriter& w, const std::vector<T>& v);
template <typename V>
void WriteValue(JsonWriter& w, const OrderedMap<V>& v);
template <ContractRecord R>
void WriteValue(JsonWriter& w, const R& record);

// Writes the members without the surrounding braces, so that a caller can add further keys to the
// same object. The comma fold runs left to right, which keeps each key directly before its value
// and the fields in table order.
template <ContractRecord R>
void WriteMembers(JsonWriter& w, const R& record) {
    std::apply([&](const auto&... field) { ((w.Key(field.name), WriteValue(w, record.*(field.member))), ...); },
               Contract<R>::Fields());
}

template <typename T>
void WriteValue(JsonWriter& w, const std::optional<T>& v) {
    // An empty optional still writes null, since its key has already been written and needs a
    // value. In a list, the null keeps the element's place.
    if (v) {
        WriteValue(w, *v);
    } else {
        w.Null();
    }
}

template <typename T>
void WriteValue(JsonWriter& w, const std::vector<T>& v) {
    w.StartArray();
    for (const auto& item : v) WriteValue(w, item);
    w.EndArray();
}

template <typename V>
void WriteValue(JsonWriter& w, const OrderedMap<V>& v) {
    w.StartObject();
    for (const auto& [key, value] : v) {
        w.Key(key);
        WriteValue(w, value);
    }
    w.EndObject();
}

template <ContractRecord R>
void WriteValue(JsonWriter& w, const R& record) {
    w.StartObject();
    WriteMembers(w, record);
    w.EndObject();
}

// The single place for the output format, shared by the plain records and the recovery draft.
JsonWriter MakeWriter() { return JsonWriter({.Indented = true, .IndentSize = 2, .NamedFloatLiterals = false}); }

template <ContractRecord R>
std::string SerializeRecord(const R& record) {
    JsonWriter w = MakeWriter();
    WriteValue(w, record);
    return w.Take();
}

// ---- Reading -----------------------------------------------------------------

class Reader {
public:
    // Keeps only a view of the text, which must outlive the reader. The values come from the
    // parsed tree; the text is there for error positions.
    explicit Reader(std::string_view text) : text_(text) {}

    void Read(const JsonValue& v, bool& out, const std::string& path) {
        if (!v.IsBool()) Refuse(v, "System.Boolean", path);
        out = v.GetBool();
    }
    void Read(const JsonValue& v, int32_t& out, const std::string& path) {
        // The typed getter gives an empty optional when the value does not fit, and Number turns
        // that into a refusal naming the expected type.
        out = Number(v.TryGetInt32(), v, "System.Int32", path);
    }
    void Read(const JsonValue& v, uint32_t& out, const std::string& path) {
        out = Number(v.TryGetUInt32(), v, "System.UInt32", path);
    }
    void Read(const JsonValue& v, int64_t& out, const std::string& path) {
        out = Number(v.TryGetInt64(), v, "System.Int64", path);
    }
    void Read(const JsonValue& v, double& out, const std::string& path) {
        out = Number(v.TryGetDouble(), v, "System.Double", path);
    }
    void Read(const JsonValue& v, StrokePreviewMode& out, const std::string& path) {
        // Any 32-bit integer is accepted, whether or not it matches an enumerator.
        out = static_cast<StrokePreviewMode>(Number(v.TryGetInt32(), v, "StrokePreviewMode", path));
    }
    void Read(const JsonValue& v, std::string& out, const std::string& path) {
        if (!v.IsString()) Refuse(v, "System.String", path);
        out = v.GetString();
    }
    void Read(const JsonValue& v, DateTimeOffset& out, const std::string& path) {
        // Stays empty both for a value that is not a string and for a string that does not parse,
        // so both are refused alike.
        std::optional<DateTimeOffset> time;
        if (v.IsString()) time = DateTimeOffset::ParseIso(v.GetString());
        if (!time) Refuse(v, "System.DateTimeOffset", path);
        out = *time;
    }

    // The only overload that accepts null, so whether a member may be null depends on its being
    // declared optional. The path is passed on unchanged, since an optional adds no level to the
    // document.
    template <typename T>
    void Read(const JsonValue& v, std::optional<T>& out, const std::string& path) {
        if (v.IsNull()) {
            out.reset();
            return;
        }
        // Reads into a fresh value, not the one already held. A nested record therefore starts
        // from its own defaults, and a repeated key replaces the earlier value instead of merging
        // with it.
        T value{};
        Read(v, value, path);
        out = std::move(value);
    }

    template <typename T>
    void Read(const JsonValue& v, std::vector<T>& out, const std::string& path) {
        if (!v.IsArray()) Refuse(v, "a list", path);
        // Drops default elements, or those of an earlier duplicate key, which would otherwise stay
        // in front of the new ones.
        out.clear();
        for (size_t i = 0; i < v.Items().size(); ++i) {
            T item{};
            // The path grows by one step per level: the name of the third swatch set is reported
            // as $.SwatchSets[2].Name.
            Read(v.Items()[i], item, path + "[" + std::to_string(i) + "]");
            out.push_back(std::move(item));
        }
    }

    template <typename V>
    void Read(const JsonValue& v, OrderedMap<V>& out, const std::string& path) {
        if (!v.IsObject()) Refuse(v, "a map", path);
        out.Clear();
        for (const JsonMember& member : v.Members()) {
            V value{};
            Read(member.Value, value, path + "." + member.Key);
            out.Set(member.Key, std::move(value));
        }
    }

    // Loops over the members in the document, not over the table. A field the document lacks is
    // thus never touched and keeps its default, while a key given twice is read twice: Width 800
    // followed by Width 900 ends as 900.
    template <ContractRecord R>
    void Read(const JsonValue& v, R& out, const std::string& path) {
        if (!v.IsObject()) Refuse(v, Contract<R>::Name, path);
        for (const JsonMember& member : v.Members()) {
            auto readIfNamed = [&](const auto& field) {
                // Names within a table are distinct, so at most one field matches. A key without a
                // match, such as TimeAgoText in a recovery draft, falls through and its value is
                // not looked at.
                if (field.name == member.Key) Read(member.Value, out.*(field.member), path + "." + member.Key);
            };
            // Compares the key with every field in turn. The member types differ, so the fold
            // compiles a separate Read call for each.
            std::apply([&](const auto&... field) { (readIfNamed(field), ...); }, Contract<R>::Fields());
        }
    }

private:
    template <typename T>
    T Number(const std::optional<T>& value, const JsonValue& v, std::string_view typeName, const std::string& path) {
        if (!value) Refuse(v, typeName, path);
        return *value;
    }

    // Must not return: callers go on to use the value straight after calling it, for instance
    // Number dereferences its optional.
    [[noreturn]] void Refuse(const JsonValue& v, std::string_view typeName, const std::string& path) {
        throw MakeJsonError("The JSON value could not be converted to " + std::string(typeName) + ".", path, text_,
                            v.SourceOffset());
    }

    std::string_view text_;
};

template <ContractRecord R>
std::optional<R> DeserializeRecord(std::string_view json) {
    const JsonValue root = ParseJson(json);
    // A literal null is a valid document without a record, which callers can tell apart from an
    // empty object: that gives a record full of defaults.
    if (root.IsNull()) return std::nullopt;
    R record;
    // "$" stands for the document root and begins every reported path.
    Reader(json).Read(root, record, "$");
    return record;
}

}  // namespace

std::string Serialize(const AppPreferencesData& record) { return SerializeRecord(record); }
std::string Serialize(const SettingsData& record) { return SerializeRecord(record); }
std::string Serialize(const LayoutSettingsData& record) { return SerializeRecord(record); }
std::string Serialize(const SaveSettingsData& record) { return SerializeRecord(record); }
std::string Serialize(const WindowPlacementData& record) { return SerializeRecord(record); }

// Opens and closes the object itself instead of using SerializeRecord, so that the extra key lands
// inside the same braces. The text is passed in because the record has no member for it.
std::string Serialize(const RecoveryDraftMetadata& record, std::string_view timeAgoText) {
    JsonWriter w = MakeWriter();
    w.StartObject();
    WriteMembers(w, record);
    w.Key("TimeAgoText").String(timeAgoText);
    w.EndObject();
    return w.Take();
}

// Defined here and not in the header, which keeps the Reader and the tables private to this source
// file.
template <typename Record>
std::optional<Record> Deserialize(std::string_view json) {
    return DeserializeRecord<Record>(json);
}

// Callers see only the declaration, so each record type they read must be instantiated here. One
// missing from this list still compiles at the call but fails to link.
template std::optional<AppPreferencesData> Deserialize<AppPreferencesData>(std::string_view);
template std::optional<SettingsData> Deserialize<SettingsData>(std::string_view);
template std::optional<LayoutSettingsData> Deserialize<LayoutSettingsData>(std::string_view);
template std::optional<RecoveryDraftMetadata> Deserialize<RecoveryDraftMetadata>(std::string_view);
template std::optional<SaveSettingsData> Deserialize<SaveSettingsData>(std::string_view);
template std::optional<WindowPlacementData> Deserialize<WindowPlacementData>(std::string_view);

}  // namespace zamo::AppSettingsJsonContext
