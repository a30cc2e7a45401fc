/*
 * Keeps the list of recently used tools in memory and mirrors it to a JSON file. Record, LoadFrom,
 * TogglePin and Remove change the vector and then go through SaveAndNotify, which writes the whole
 * list before it raises Changed; the constructor fills the vector through Load. Tables of named
 * fields, one for each payload type, drive both writing and reading, so the two directions cannot
 * disagree on a name. Reading tells two failures apart: a malformed entry refuses the whole text,
 * while a well-formed one with an undefined tool or brush style is skipped alone. UpsertSnapshot
 * and TogglePin keep pinned entries ahead of the others, newest first after them.
 */
#include "shell/tools/RecentToolsService.h"

#include <algorithm>

#include "core/Base64.h"
#include "core/Errors.h"
#include "core/Files.h"
#include "core/Json.h"
#include "core/JsonWriter.h"
#include "core/Unicode.h"

namespace zamo {
namespace {

// The overload is picked by the member's declared type, so a payload member of a new type needs a
// WriteValue and a ReadValue here before it can be listed in a table.
void WriteValue(JsonWriter& w, float v) { w.Float(v); }
void WriteValue(JsonWriter& w, bool v) { w.Bool(v); }
void WriteValue(JsonWriter& w, const std::string& v) { w.String(v); }
// The casts give both branches the type void; an absent string is written as null, which the
// matching reader turns back into an absent one.
void WriteValue(JsonWriter& w, const std::optional<std::string>& v) { v ? (void)w.String(*v) : (void)w.Null(); }
void WriteValue(JsonWriter& w, BrushStyle v) { w.Int(static_cast<int32_t>(v)); }
void WriteValue(JsonWriter& w, int32_t v) { w.Int(v); }
void WriteValue(JsonWriter& w, uint32_t v) { w.UInt(v); }
void WriteValue(JsonWriter& w, uint8_t v) { w.UInt(v); }

// Each reader answers false when the value has another type or range.
bool ReadValue(const JsonValue& v, float& target) {
    // On failure the target keeps the value it had, as in the other readers.
    auto f = v.IsNumber() ? v.TryGetFloat() : std::nullopt;
    if (f) target = *f;
    return f.has_value();
}
bool ReadValue(const JsonValue& v, bool& target) {
    if (v.IsBool()) target = v.GetBool();
    return v.IsBool();
}
// Null is accepted for a plain string too, but leaves the target at its default; only the optional
// overload below stores the absence.
bool ReadValue(const JsonValue& v, std::string& target) {
    if (v.IsString()) target = v.GetString();
    return v.IsString() || v.IsNull();
}
bool ReadValue(const JsonValue& v, std::optional<std::string>& target) {
    if (v.IsNull())
        target.reset();
    else if (v.IsString())
        target = v.GetString();
    return v.IsString() || v.IsNull();
}
template <typename Integer>
bool ReadInteger(const JsonValue& v, Integer& target) {
    auto i = v.IsNumber() ? v.TryGetInt64() : std::nullopt;
    // The number is read at 64 bits and checked before it is narrowed, so it cannot wrap: 256 or
    // -1 for a uint8_t is refused instead of becoming 0 or 255.
    if (!i || *i < std::numeric_limits<Integer>::min() || *i > std::numeric_limits<Integer>::max()) return false;
    target = static_cast<Integer>(*i);
    return true;
}
bool ReadValue(const JsonValue& v, int32_t& target) { return ReadInteger(v, target); }
bool ReadValue(const JsonValue& v, uint32_t& target) { return ReadInteger(v, target); }
bool ReadValue(const JsonValue& v, uint8_t& target) { return ReadInteger(v, target); }
// Takes whatever fits an int32_t, defined or not. ReadPayload checks the style afterwards, so that
// an unknown one costs a single entry and not the whole list.
bool ReadValue(const JsonValue& v, BrushStyle& target) {
    int32_t value = 0;
    if (!ReadInteger(v, value)) return false;
    target = static_cast<BrushStyle>(value);
    return true;
}

// A payload member by its name in the file.
template <typename P>
struct Field {
    const char* Name;
    void (*Write)(JsonWriter&, const P&);
    bool (*Read)(const JsonValue&, P&);
};

// The member pointer is a template argument, not a captured value, so the lambdas capture nothing
// and convert to the plain function pointers that Field holds.
template <typename P, typename V, V P::*Member>
Field<P> MakeField(const char* name) {
    return {name, [](JsonWriter& w, const P& p) { WriteValue(w, p.*Member); },
            [](const JsonValue& v, P& p) { return ReadValue(v, p.*Member); }};
}

// The member's own name becomes the key in the file. Renaming a payload member therefore changes
// the format: the old key is no longer looked up, and the member keeps its default.
#define ZAMO_FIELD(P, name) MakeField<P, decltype(P::name), &P::name>(#name)

// The order here is the order of writing; reading looks the keys up by name and does not depend on
// it. A member left out of the table is neither saved nor restored.
const std::vector<Field<BrushPayload>>& BrushFields() {
    using P = BrushPayload;
    static const std::vector<Field<P>> fields{
        ZAMO_FIELD(P, Style),
        ZAMO_FIELD(P, Size),
        ZAMO_FIELD(P, Opacity),
        ZAMO_FIELD(P, Hardness),
        ZAMO_FIELD(P, Flow),
        ZAMO_FIELD(P, Spacing),
        ZAMO_FIELD(P, ColorVariant),
        ZAMO_FIELD(P, VariantAmount),
        ZAMO_FIELD(P, Angle),
        ZAMO_FIELD(P, SizeVariance),
        ZAMO_FIELD(P, AngleVariance),
        ZAMO_FIELD(P, CyclicColor),
        ZAMO_FIELD(P, CyclicSpeed),
        ZAMO_FIELD(P, Jitter),
        ZAMO_FIELD(P, Scatter),
        ZAMO_FIELD(P, Density),
        ZAMO_FIELD(P, DrawingAngle),
        ZAMO_FIELD(P, RotationRandom),
        ZAMO_FIELD(P, TimeEnabled),
        ZAMO_FIELD(P, TimeSizeStart),
        ZAMO_FIELD(P, TimeSizeEnd),
        ZAMO_FIELD(P, TimeOpacityStart),
        ZAMO_FIELD(P, TimeOpacityEnd),
        ZAMO_FIELD(P, TimeAngleStart),
        ZAMO_FIELD(P, TimeAngleEnd),
        ZAMO_FIELD(P, SmudgeRate),
        ZAMO_FIELD(P, ColorRate),
        ZAMO_FIELD(P, PaintThickness),
        ZAMO_FIELD(P, ImpastoDepth),
        ZAMO_FIELD(P, ImpastoAngle),
        ZAMO_FIELD(P, ImpastoAltitude),
        ZAMO_FIELD(P, WetnessDeposit),
        ZAMO_FIELD(P, PickupRate),
        ZAMO_FIELD(P, PigmentMix),
        ZAMO_FIELD(P, StreakPreservation),
        ZAMO_FIELD(P, DryingHalfLife),
        ZAMO_FIELD(P, PresetId),
        ZAMO_FIELD(P, PresetName),
    };
    return fields;
}

const std::vector<Field<VectorPayload>>& VectorFields() {
    using P = VectorPayload;
    static const std::vector<Field<P>> fields{
        ZAMO_FIELD(P, StrokeWidth), ZAMO_FIELD(P, Fill),  ZAMO_FIELD(P, Opacity),          ZAMO_FIELD(P, Radius),
        ZAMO_FIELD(P, Points),      ZAMO_FIELD(P, Sides), ZAMO_FIELD(P, CustomShapeIndex), ZAMO_FIELD(P, CreateMode),
    };
    return fields;
}

const std::vector<Field<FillPayload>>& FillFields() {
    static const std::vector<Field<FillPayload>> fields{ZAMO_FIELD(FillPayload, Tolerance)};
    return fields;
}

const std::vector<Field<GradientPayload>>& GradientFields() {
    static const std::vector<Field<GradientPayload>> fields{ZAMO_FIELD(GradientPayload, GradientType),
                                                            ZAMO_FIELD(GradientPayload, Opacity)};
    return fields;
}

const std::vector<Field<TextPayload>>& TextFields() {
    static const std::vector<Field<TextPayload>> fields{ZAMO_FIELD(TextPayload, Size), ZAMO_FIELD(TextPayload, Font)};
    return fields;
}

const std::vector<Field<SpecialPayload>>& SpecialFields() {
    static const std::vector<Field<SpecialPayload>> fields{ZAMO_FIELD(SpecialPayload, Size),
                                                           ZAMO_FIELD(SpecialPayload, Opacity)};
    return fields;
}

const std::vector<Field<NonePayload>>& NoFields() {
    static const std::vector<Field<NonePayload>> fields;
    return fields;
}

// Indexed by the variant's position, so the names must follow the order of SnapshotPayload's
// alternatives, and each must have its branch in ReadTaggedPayload.
const char* Discriminator(const SnapshotPayload& payload) {
    static constexpr const char* names[] = {"none", "brush", "vector", "fill", "gradient", "text", "special"};
    return names[payload.index()];
}

// Maps a payload type to its table at compile time. A type without a branch here does not compile,
// because NoFields returns fields of NonePayload.
template <typename P>
const std::vector<Field<P>>& FieldsOf() {
    if constexpr (std::is_same_v<P, BrushPayload>)
        return BrushFields();
    else if constexpr (std::is_same_v<P, VectorPayload>)
        return VectorFields();
    else if constexpr (std::is_same_v<P, FillPayload>)
        return FillFields();
    else if constexpr (std::is_same_v<P, GradientPayload>)
        return GradientFields();
    else if constexpr (std::is_same_v<P, TextPayload>)
        return TextFields();
    else if constexpr (std::is_same_v<P, SpecialPayload>)
        return SpecialFields();
    else
        return NoFields();
}

// Counts everything from 0 to FlatBrush as defined, so a style with a higher value is dropped on
// reading until this bound moves with it.
bool IsDefinedStyle(BrushStyle style) {
    const auto value = static_cast<int32_t>(style);
    return value >= 0 && value <= static_cast<int32_t>(BrushStyle::FlatBrush);
}

// Takes the wide integer as read from the file, and has the same kind of bound: a tool valued
// above LensCorrection counts as undefined.
bool IsDefinedTool(int64_t value) { return value >= 0 && value <= static_cast<int32_t>(ToolKind::LensCorrection); }

template <typename P>
void WriteFields(JsonWriter& w, const P& payload) {
    for (const auto& field : FieldsOf<P>()) {
        w.Key(field.Name);
        field.Write(w, payload);
    }
}

template <typename P>
std::optional<SnapshotPayload> ReadPayload(const JsonValue& object, bool& drop) {
    P payload;
    for (const auto& field : FieldsOf<P>()) {
        // A missing key is no error and leaves the member's default, so a file with fewer fields
        // still loads. Of duplicate keys the last one counts.
        if (const JsonValue* value = object.FindLast(field.Name)) {
            if (!field.Read(*value, payload)) return std::nullopt;
        }
    }
    if constexpr (std::is_same_v<P, BrushPayload>) {
        // Only ever adds to the flag: ReadSnapshot may have set it for the tool already, and a
        // valid style must not clear that.
        drop = drop || !IsDefinedStyle(payload.Style);
    }
    return SnapshotPayload(std::move(payload));
}

// Reads "$type" (which must come first) and the payload it names.
std::optional<SnapshotPayload> ReadTaggedPayload(const JsonValue& object, bool& drop) {
    const auto& members = object.Members();
    if (members.empty() || members.front().Key != "$type" || !members.front().Value.IsString()) {
        return std::nullopt;
    }
    const std::string& tag = members.front().Value.GetString();
    if (tag == "none") return ReadPayload<NonePayload>(object, drop);
    if (tag == "brush") return ReadPayload<BrushPayload>(object, drop);
    if (tag == "vector") return ReadPayload<VectorPayload>(object, drop);
    if (tag == "fill") return ReadPayload<FillPayload>(object, drop);
    if (tag == "gradient") return ReadPayload<GradientPayload>(object, drop);
    if (tag == "text") return ReadPayload<TextPayload>(object, drop);
    if (tag == "special") return ReadPayload<SpecialPayload>(object, drop);
    // An unknown tag counts as malformed, not as a dropped entry, so it makes Deserialize refuse
    // the whole list.
    return std::nullopt;
}

// A snapshot, std::nullopt when the entry is malformed. `drop` is set for a
// well-formed entry whose tool or brush style has no member: such values
// must never reach the tables indexed by kind or the brush engine.
std::optional<ToolSnapshot> ReadSnapshot(const JsonValue& object, bool& drop) {
    if (!object.IsObject()) return std::nullopt;
    ToolSnapshot s;
    if (const JsonValue* v = object.FindLast("Id")) {
        if (!v->IsString()) return std::nullopt;
        s.Id = v->GetString();
    }
    if (const JsonValue* v = object.FindLast("Tool")) {
        auto tool = v->IsNumber() ? v->TryGetInt64() : std::nullopt;
        // A value outside int32_t is malformed, one inside it but without a tool only sets the
        // flag: 3000000000 refuses the list, while -1 loses just this entry.
        if (!tool || *tool < INT32_MIN || *tool > INT32_MAX) return std::nullopt;
        // Assigns the flag outright, so this has to stay ahead of the payload, which adds its own
        // verdict to it.
        drop = !IsDefinedTool(*tool);
        s.Tool = static_cast<ToolKind>(*tool);
    }
    if (const JsonValue* v = object.FindLast("Label")) {
        if (!v->IsString()) return std::nullopt;
        s.Label = v->GetString();
    }
    for (auto [name, target] : {std::pair{"Fg", &s.Fg}, std::pair{"Bg", &s.Bg}}) {
        if (const JsonValue* v = object.FindLast(name)) {
            if (!v->IsString()) return std::nullopt;
            // Any decoded length is kept here; RestoreRecentTool applies a colour only when it has
            // exactly four bytes.
            auto bytes = Base64Decode(v->GetString());
            if (!bytes) return std::nullopt;
            *target = std::move(*bytes);
        }
    }
    if (const JsonValue* v = object.FindLast("Pinned")) {
        if (!v->IsBool()) return std::nullopt;
        s.Pinned = v->GetBool();
    }
    if (const JsonValue* v = object.FindLast("WhenUnix")) {
        auto when = v->IsNumber() ? v->TryGetUInt64() : std::nullopt;
        if (!when) return std::nullopt;
        s.WhenUnix = *when;
    }
    if (const JsonValue* v = object.FindLast("Payload")) {
        // A null payload is valid and stays distinct from a payload tagged "none", as Serialize
        // writes the two differently.
        if (v->IsNull()) {
            s.Payload.reset();
        } else {
            if (!v->IsObject()) return std::nullopt;
            s.Payload = ReadTaggedPayload(*v, drop);
            if (!s.Payload) return std::nullopt;
        }
    }
    return s;
}

}  // namespace

RecentToolsService::RecentToolsService(std::filesystem::path storagePath) : storagePath_(std::move(storagePath)) {
    // Tests the member, since the parameter has been moved from by now.
    if (IsNullOrWhiteSpace(storagePath_.string())) {
        throw ArgumentNullError("storagePath", "A recent-tools storage path is required.");
    }
    Load();
}

void RecentToolsService::Record(ToolSnapshot snapshot) {
    // Replaces whatever id the caller set, so that recording the same fingerprint again updates
    // the existing entry instead of adding a second.
    snapshot.Id = snapshot.Fingerprint();
    UpsertSnapshot(snapshots_, std::move(snapshot), MaxRecentTools);
    SaveAndNotify();
}

void RecentToolsService::LoadFrom(std::vector<ToolSnapshot> snapshots) {
    // Neither trims nor reorders, so the caller has to pass the pinned entries first, as the
    // insertion point in UpsertSnapshot relies on that.
    snapshots_ = std::move(snapshots);
    SaveAndNotify();
}

void RecentToolsService::TogglePin(const std::string& id) {
    auto found = std::find_if(snapshots_.begin(), snapshots_.end(), [&](const ToolSnapshot& s) { return s.Id == id; });
    if (found == snapshots_.end()) {
        return;
    }
    found->Pinned = !found->Pinned;
    // Restores the pinned-first order and otherwise keeps the sequence. With A and B pinned before
    // C and D, pinning D gives A, B, D, C; unpinning A instead gives B, A, C, D. Afterwards
    // `found` may point at another entry.
    std::stable_partition(snapshots_.begin(), snapshots_.end(), [](const ToolSnapshot& s) { return s.Pinned; });
    SaveAndNotify();
}

void RecentToolsService::Remove(const std::string& id) {
    const auto removed = std::erase_if(snapshots_, [&](const ToolSnapshot& s) { return s.Id == id; });
    // An unknown id neither rewrites the file nor raises Changed.
    if (removed > 0) {
        SaveAndNotify();
    }
}

void RecentToolsService::UpsertSnapshot(std::vector<ToolSnapshot>& list, ToolSnapshot snapshot, int32_t max) {
    if (max <= 0) {
        return;
    }
    // A lambda and not a stored iterator, because the erase below invalidates iterators. It gives
    // the end of the list when everything is pinned.
    const auto firstUnpinned = [&list] {
        return std::find_if(list.begin(), list.end(), [](const ToolSnapshot& s) { return !s.Pinned; });
    };
    auto found = std::find_if(list.begin(), list.end(), [&](const ToolSnapshot& s) { return s.Id == snapshot.Id; });
    if (found != list.end()) {
        // Recording a tool again must not unpin it, so the new snapshot takes over the old pin
        // state.
        snapshot.Pinned = found->Pinned;
        // A pinned entry is updated where it stands, an unpinned one moves up to the newest place:
        // with A pinned, recording C in A, B, C gives A, C, B. The count stays the same, so no
        // trimming follows.
        if (found->Pinned) {
            *found = std::move(snapshot);
        } else {
            list.erase(found);
            list.insert(firstUnpinned(), std::move(snapshot));
        }
        return;
    }
    list.insert(firstUnpinned(), std::move(snapshot));
    const auto pinned = std::count_if(list.begin(), list.end(), [](const ToolSnapshot& s) { return s.Pinned; });
    // Pinned entries use up the limit first: with max 10 and 3 pinned, 7 unpinned stay. With 10 or
    // more pinned none do, and the entry just inserted goes again at once.
    auto unpinnedLeft = std::max<int64_t>(0, max - pinned);
    // Counts down from front to back, so the entries at the end, the oldest, are the ones removed.
    // The counter is captured by reference to carry over between calls.
    std::erase_if(list, [&](const ToolSnapshot& s) {
        if (s.Pinned) return false;
        if (unpinnedLeft > 0) {
            --unpinnedLeft;
            return false;
        }
        return true;
    });
}

std::string RecentToolsService::Serialize(const std::vector<ToolSnapshot>& snapshots) {
    JsonWriter w;
    w.StartArray();
    for (const ToolSnapshot& s : snapshots) {
        w.StartObject();
        w.Key("Id").String(s.Id);
        w.Key("Tool").Int(static_cast<int32_t>(s.Tool));
        w.Key("Label").String(s.Label);
        w.Key("Fg").String(Base64Encode(s.Fg));
        w.Key("Bg").String(Base64Encode(s.Bg));
        w.Key("Pinned").Bool(s.Pinned);
        w.Key("WhenUnix").UInt(s.WhenUnix);
        w.Key("Payload");
        if (!s.Payload) {
            w.Null();
        } else {
            w.StartObject();
            // Has to be the first key of the object, because ReadTaggedPayload looks for it only
            // there.
            w.Key("$type").String(Discriminator(*s.Payload));
            std::visit([&](const auto& p) { WriteFields(w, p); }, *s.Payload);
            w.EndObject();
        }
        w.EndObject();
    }
    w.EndArray();
    return w.Take();
}

// All or nothing for malformed entries: one of them discards those already read. Exceptions thrown
// while parsing or reading end as nullopt too.
std::optional<std::vector<ToolSnapshot>> RecentToolsService::Deserialize(std::string_view json) {
    try {
        const JsonValue root = ParseJson(json);
        // A bare null stands for an empty list and is not an error.
        if (root.IsNull()) {
            return std::vector<ToolSnapshot>{};
        }
        if (!root.IsArray()) {
            return std::nullopt;
        }
        std::vector<ToolSnapshot> list;
        for (const JsonValue& item : root.Items()) {
            bool drop = false;
            auto snapshot = ReadSnapshot(item, drop);
            if (!snapshot) {
                return std::nullopt;
            }
            if (!drop) {
                list.push_back(std::move(*snapshot));
            }
        }
        return list;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// Starts from an empty list, so a missing, unreadable or refused file leaves it empty. Changed is
// not raised: whoever holds a copy, as RecentToolsViewModel does, has to refresh it after a later
// call.
void RecentToolsService::Load() {
    snapshots_.clear();
    try {
        if (!std::filesystem::exists(storagePath_)) {
            return;
        }
        const auto bytes = ReadFileBytes(storagePath_, 16u << 20);
        auto list = Deserialize(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
        if (list) {
            snapshots_ = std::move(*list);
        }
    } catch (const std::exception&) {
        snapshots_.clear();
    }
}

void RecentToolsService::Save() {
    try {
        // A bare file name has no parent path, and so no folder to create.
        if (storagePath_.has_parent_path()) {
            std::filesystem::create_directories(storagePath_.parent_path());
        }
        // The text is complete before the file is touched, so a failure in Serialize cannot affect
        // what is stored.
        const std::string text = Serialize(snapshots_);
        AtomicWriteFile(storagePath_, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
    } catch (const std::exception&) {
        // The list stays in memory; the file keeps what it had.
    }
}

// Save swallows its errors, so Changed is raised even when the file could not be written.
// Listeners then still see the list as it is in memory.
void RecentToolsService::SaveAndNotify() {
    Save();
    Changed.Emit();
}

}  // namespace zamo
