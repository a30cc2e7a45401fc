#include "io/native/DocumentGuidesJson.h"

#include "io/native/NativeRecordJson.h"

namespace zamo::NativeJson {

ZAMO_JSON_RECORD(DocumentGuide, false, visit("position", r.Position); visit("direction", r.Direction);)

ZAMO_JSON_RECORD(DocumentGuides, false, visit("version", r.Version);
                 visit("horizontal_grid_cycle", r.HorizontalGridCycle);
                 visit("vertical_grid_cycle", r.VerticalGridCycle); visit("guides", r.Guides);)

void WriteGuides(JsonWriter& w, const DocumentGuides& guides) { WriteRecord<Forms::Stored>(w, guides); }

std::optional<DocumentGuides> ReadGuides(const JsonValue& v, const JsonPath& path) {
    return ReadRecordOrNull<Forms::Stored, DocumentGuides>(v, path);
}

}  // namespace zamo::NativeJson
