/*
 * Converts path, slice, placement, blend-if and artboard records to JSON objects and back through
 * one key table per record type. A table pairs each key with a member, and the tables of inner
 * records stand ahead of those of the records that embed them. The Write functions pass a whole
 * record to WriteRecord, the Read functions go through ReadRecordOrNull, and both name
 * Forms::Stored, which has to stay the same in the two directions for a saved record to read back.
 */
#include "io/native/NativeExtensionJson.h"

#include "io/native/NativeRecordJson.h"

namespace zamo::NativeJson {

// The quoted keys are what files hold, so a C++ member can be renamed freely but a key cannot:
// under a new key, the values in existing files would count as absent and read as zero. A knot
// keeps its three points as six flat numbers, unlike PlacedGraphicQuad, whose corners are nested
// objects.
ZAMO_JSON_RECORD(PathKnot, false, visit("anchor_x", r.AnchorX); visit("anchor_y", r.AnchorY);
                 visit("preceding_x", r.PrecedingX); visit("preceding_y", r.PrecedingY); visit("leaving_x", r.LeavingX);
                 visit("leaving_y", r.LeavingY);)

ZAMO_JSON_RECORD(PathContour, false, visit("closed", r.Closed); visit("operation", r.Operation);
                 visit("index", r.Index); visit("knots", r.Knots);)

ZAMO_JSON_RECORD(DocumentPath, false, visit("name", r.Name); visit("is_working_path", r.IsWorkingPath);
                 visit("initial_fill_all", r.InitialFillAll); visit("contours", r.Contours);)

ZAMO_JSON_RECORD(DocumentPaths, false, visit("paths", r.Paths); visit("clipping_path_name", r.ClippingPathName);
                 visit("clipping_flatness", r.ClippingFlatness);)

ZAMO_JSON_RECORD(DocumentSlice, false, visit("slice_id", r.SliceId); visit("group_id", r.GroupId);
                 visit("origin", r.Origin); visit("associated_id", r.AssociatedId); visit("name", r.Name);
                 visit("slice_type", r.SliceType); visit("left", r.Left); visit("top", r.Top); visit("right", r.Right);
                 visit("bottom", r.Bottom); visit("url", r.Url); visit("target", r.Target); visit("message", r.Message);
                 visit("alt_tag", r.AltTag); visit("cell_is_html", r.CellIsHtml); visit("cell_text", r.CellText);
                 visit("horizontal_align", r.HorizontalAlign); visit("vertical_align", r.VerticalAlign);)

ZAMO_JSON_RECORD(DocumentSlices, false, visit("version", r.Version); visit("group_name", r.GroupName);
                 visit("group_left", r.GroupLeft); visit("group_top", r.GroupTop); visit("group_right", r.GroupRight);
                 visit("group_bottom", r.GroupBottom); visit("slices", r.Slices);)

ZAMO_JSON_RECORD(PointD, false, visit("x", r.X); visit("y", r.Y);)

ZAMO_JSON_RECORD(PlacedGraphicQuad, false, visit("top_left", r.TopLeft); visit("top_right", r.TopRight);
                 visit("bottom_right", r.BottomRight); visit("bottom_left", r.BottomLeft);)

ZAMO_JSON_RECORD(PlacedGraphicWarpMeshPoint, false, visit("x", r.X); visit("y", r.Y); visit("column", r.Column);
                 visit("row", r.Row);)

ZAMO_JSON_RECORD(PlacedGraphicWarp, false, visit("mesh_points", r.MeshPoints); visit("value", r.Value);
                 visit("perspective", r.Perspective); visit("perspective_other", r.PerspectiveOther);
                 visit("left", r.Left); visit("top", r.Top); visit("right", r.Right); visit("bottom", r.Bottom);
                 visit("style", r.Style); visit("vertical", r.Vertical); visit("u_order", r.UOrder);
                 visit("v_order", r.VOrder);)

ZAMO_JSON_RECORD(PlacedGraphicPlacement, false, visit("source_id", r.SourceId); visit("quad", r.Quad);
                 visit("warp", r.Warp); visit("width", r.Width); visit("height", r.Height);)

ZAMO_JSON_RECORD(BlendIfRange, false, visit("black_start", r.BlackStart); visit("black_end", r.BlackEnd);
                 visit("white_start", r.WhiteStart); visit("white_end", r.WhiteEnd);)

ZAMO_JSON_RECORD(BlendIfRanges, false, visit("this_layer", r.ThisLayer); visit("underlying", r.Underlying);
                 visit("this_layer_channels", r.ThisLayerChannels); visit("underlying_channels", r.UnderlyingChannels);)

ZAMO_JSON_RECORD(ArtboardFrame, false, visit("left", r.Left); visit("top", r.Top); visit("right", r.Right);
                 visit("bottom", r.Bottom); visit("background", r.Background); visit("color", r.Color);)

void WritePaths(JsonWriter& w, const DocumentPaths& paths) { WriteRecord<Forms::Stored>(w, paths); }
// The record type is spelled out because it appears only in the result and cannot be deduced from
// the arguments; WriteRecord deduces it from its parameter.
std::optional<DocumentPaths> ReadPaths(const JsonValue& v, const JsonPath& path) {
    return ReadRecordOrNull<Forms::Stored, DocumentPaths>(v, path);
}

// Only members listed in the DocumentSlice and DocumentSlices tables reach the file, so a field
// added to either struct is lost on save until it gets a visit there.
void WriteSlices(JsonWriter& w, const DocumentSlices& slices) { WriteRecord<Forms::Stored>(w, slices); }
std::optional<DocumentSlices> ReadSlices(const JsonValue& v, const JsonPath& path) {
    return ReadRecordOrNull<Forms::Stored, DocumentSlices>(v, path);
}

// The tables nest here: a placement whose top left corner is at (10, 20) holds a "quad" object
// with a "top_left" object, in which "x" is 10 and "y" is 20.
void WritePlacement(JsonWriter& w, const PlacedGraphicPlacement& placement) {
    WriteRecord<Forms::Stored>(w, placement);
}
std::optional<PlacedGraphicPlacement> ReadPlacement(const JsonValue& v, const JsonPath& path) {
    return ReadRecordOrNull<Forms::Stored, PlacedGraphicPlacement>(v, path);
}

// Both ranges and both channel members go through the one BlendIfRange table, so a key changed
// there changes in all of them.
void WriteBlendIf(JsonWriter& w, const BlendIfRanges& ranges) { WriteRecord<Forms::Stored>(w, ranges); }
std::optional<BlendIfRanges> ReadBlendIf(const JsonValue& v, const JsonPath& path) {
    return ReadRecordOrNull<Forms::Stored, BlendIfRanges>(v, path);
}

void WriteArtboardFrame(JsonWriter& w, const ArtboardFrame& frame) { WriteRecord<Forms::Stored>(w, frame); }
// An empty result means there is no frame at all, which differs from a frame whose members are all
// zero.
std::optional<ArtboardFrame> ReadArtboardFrame(const JsonValue& v, const JsonPath& path) {
    return ReadRecordOrNull<Forms::Stored, ArtboardFrame>(v, path);
}

}  // namespace zamo::NativeJson
