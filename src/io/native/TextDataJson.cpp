/*
 * Maps TextData and the runs, warp and effects inside it to JSON through the record tables of
 * NativeRecordJson.h. Each table names its keys once, and the same list drives both writing and
 * reading, so the two directions cannot drift apart. WriteTextData and ReadTextData only start the
 * walk at the outer record with the stored forms; nested records are then reached through their
 * own tables, which have to be declared before those calls.
 */
#include "io/native/TextDataJson.h"

#include "io/native/NativeRecordJson.h"

namespace zamo::NativeJson {

// The keys are the file format: after a rename, the value in an existing file would be skipped as
// unknown. A member missing from a table is neither written nor read. The flag after the type
// counts for that record alone, so a run inside a TextData is zeroed first although the text
// around it keeps its defaults: a run holding just "length": 3 starts at 0.
ZAMO_JSON_RECORD(TextStyleRun, false, visit("start", r.Start); visit("length", r.Length); visit("font", r.Font);
                 visit("style", r.Style); visit("size", r.Size); visit("color", r.Color); visit("tracking", r.Tracking);
                 visit("baseline_shift", r.BaselineShift); visit("stroke_color", r.StrokeColor);
                 visit("stroke_width", r.StrokeWidth);)

ZAMO_JSON_RECORD(TextParagraphRun, false, visit("start", r.Start); visit("length", r.Length);
                 visit("alignment", r.Alignment); visit("left_indent", r.LeftIndent);
                 visit("right_indent", r.RightIndent); visit("first_line_indent", r.FirstLineIndent);
                 visit("space_before", r.SpaceBefore); visit("space_after", r.SpaceAfter); visit("leading", r.Leading);)

ZAMO_JSON_RECORD(TextWarpData, false, visit("kind", r.Kind); visit("bend", r.Bend); visit("horizontal", r.Horizontal);
                 visit("vertical", r.Vertical);)

ZAMO_JSON_RECORD(TextEffect, true, visit("kind", r.Kind); visit("angle", r.Angle); visit("warp_kind", r.WarpKind);
                 visit("amount", r.Amount); visit("depth", r.Depth); visit("light_x", r.LightX);
                 visit("light_y", r.LightY); visit("light_z", r.LightZ);)

ZAMO_JSON_RECORD(TextData, true, visit("text", r.Text); visit("font", r.Font); visit("script", r.Script);
                 visit("size", r.Size); visit("color", r.Color); visit("x", r.X); visit("y", r.Y);
                 visit("angle", r.Angle); visit("alignment", r.Alignment); visit("orientation", r.Orientation);
                 visit("effects", r.Effects); visit("offset_x", r.OffsetX); visit("offset_y", r.OffsetY);
                 visit("unrotated_w", r.UnrotatedW); visit("unrotated_h", r.UnrotatedH);
                 visit("layout_kind", r.LayoutKind); visit("box_width", r.BoxWidth); visit("box_height", r.BoxHeight);
                 visit("font_style", r.FontStyle); visit("leading", r.Leading); visit("tracking", r.Tracking);
                 visit("baseline_shift", r.BaselineShift); visit("stroke_color", r.StrokeColor);
                 visit("stroke_width", r.StrokeWidth); visit("style_runs", r.StyleRuns);
                 visit("paragraph_runs", r.ParagraphRuns); visit("warp", r.Warp);
                 visit("font_fallback_used", r.FontFallbackUsed); visit("is_editable", r.IsEditable);
                 visit("parse_diagnostics", r.ParseDiagnostics); visit("ty_sh_raw", r.TyShRaw);)

void WriteTextData(JsonWriter& w, const TextData& text) { WriteRecord<Forms::Stored>(w, text); }

// Only null gives nothing. An empty object gives a TextData with a new record's values, and a
// value that is neither fails.
std::optional<TextData> ReadTextData(const JsonValue& v, const JsonPath& path) {
    return ReadRecordOrNull<Forms::Stored, TextData>(v, path);
}

}  // namespace zamo::NativeJson
