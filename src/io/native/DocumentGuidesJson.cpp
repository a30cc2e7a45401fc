#include "io/native/DocumentGuidesJson.h"

#include "io/native/NativeRecordJson.h"

namespace zamo::NativeJson {

template <>
struct JsonRecord<DocumentGuide> {
    static constexpr bool KeepsDefaults = false;
    template <typename Self, typename Visit>
    static void Members(Self& r, Visit&& visit) {
        visit("position", r.Position);
        visit("direction", r.Direction);
    }
};

template <>
struct JsonRecord<DocumentGuides> {
    static constexpr bool KeepsDefaults = false;
    template <typename Self, typename Visit>
    static void Members(Self& r, Visit&& visit) {
        visit("version", r.Version);
        visit("horizontal_grid_cycle", r.HorizontalGridCycle);
        visit("vertical_grid_cycle", r.VerticalGridCycle);
        visit("guides", r.Guides);
    }
};

void WriteGuides(JsonWriter& w, const DocumentGuides& guides) { WriteRecord<Forms::Stored>(w, guides); }

std::optional<DocumentGuides> ReadGuides(const JsonValue& v, const JsonPath& path) {
    return ReadRecordOrNull<Forms::Stored, DocumentGuides>(v, path);
}

}  // namespace zamo::NativeJson
