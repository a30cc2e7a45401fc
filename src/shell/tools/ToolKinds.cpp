/*
 * Holds the fixed facts about the tool kinds: a table of names, labels, shortcuts, symbols and
 * icon files, and the predicates that sort kinds into groups. The text getters go through Row,
 * which indexes the table by the enum's numeric value, and each supplies its own fallback when the
 * value has no row. Most group tests compare numeric ranges, so both halves depend on the order of
 * the enum: inserting or moving a kind means updating the table and checking every range.
 * Everything is constant data, with no state to set up first.
 */
#include "shell/tools/ToolKinds.h"

#include <array>
#include <string_view>

#include "core/NumberText.h"

namespace zamo::ToolKinds {
namespace {

// A row does not store its kind; its position in the table is the kind's value. The views point at
// string literals, so they stay valid for the whole run.
struct KindRow {
    std::string_view Member;
    std::string_view Label;
    std::string_view Shortcut;
    std::string_view Symbol;
    std::string_view IconFile;
};

// Stands in for a glyph in the rows that have none of their own, and is also what Symbol returns
// for a value outside the table.
constexpr std::string_view kBullet = "\u2022";

// One row per ToolKind value, in value order.
constexpr std::array<KindRow, 66> kKinds{{
    {"Move", "Move", "T", "\u2725", "move"},
    {"Select", "Rect Selection", "M", "\u2B1A", "rect_select"},
    {"Lasso", "Lasso", "L", "\U0001FAA2", "lasso"},
    {"PolygonSelect", "Polygon Select", "", "\u2B21", "lasso"},
    {"MagicWand", "Magic Wand", "", "\U0001FA84", "magic_wand"},
    {"Eyedropper", "Eyedropper", "I", "\U0001F4A7", "eyedropper"},
    {"Pen", "Pencil / Pen", "P", "\u270E", "pen"},
    {"Brush", "Art Brush", "B", "\U0001F58C", "brush"},
    {"Eraser", "Eraser", "E", "\u232B", "eraser"},
    {"Spray", "Spray", "", "\u2591", "spray"},
    {"FloodFill", "Flood Fill", "F", "\U0001FAA3", "bucket"},
    {"Gradient", "Gradient", "G", "\u25E9", "gradient"},
    {"Crop", "Crop", "C", "\u2BD0", "crop"},
    {"Text", "Text", "V", "T", "text"},
    {"VectorSelect", "Vector Select", "", "\u2196", "vector_select"},
    {"Line", "Line", "", "\u2571", "line"},
    {"Rectangle", "Rectangle", "", "\u25AD", "vector_rect"},
    {"Ellipse", "Ellipse", "", "\u2B58", "circle"},
    {"Polygon", "Polygon", "", "\u2B1F", "vector_polygon"},
    {"Star", "Star", "", "\u2605", "star"},
    {"Recolor", "Recolor", "", kBullet, "recolor"},
    {"VectorArrow", "Arrow", "", kBullet, "vector_arrow"},
    {"VectorStar", "Star", "", kBullet, "star"},
    {"VectorPolygon", "Polygon", "", kBullet, "vector_polygon"},
    {"VectorRhombus", "Rhombus", "", kBullet, "vector_rhombus"},
    {"VectorCylinder", "Cylinder", "", kBullet, "vector_cylinder"},
    {"VectorHeart", "Heart", "", kBullet, "vector_heart"},
    {"VectorBubble", "Speech Bubble", "", kBullet, "vector_bubble"},
    {"VectorGear", "Gear", "", kBullet, "vector_gear"},
    {"VectorCross", "Cross", "", kBullet, "vector_cross"},
    {"VectorCrescent", "Crescent", "", kBullet, "vector_crescent"},
    {"VectorBolt", "Bolt", "", kBullet, "vector_bolt"},
    {"VectorArrow4", "4-Way Arrow", "", kBullet, "vector_arrow4"},
    {"RedEyeRemoval", "Red-eye Removal", "", kBullet, "redeye"},
    {"SpotRemoval", "Spot Removal", "", kBullet, "spot"},
    {"SmartPatch", "Smart Patch", "", kBullet, "patch"},
    {"AiObjectRemoval", "AI Object Removal", "", kBullet, "patch"},
    {"SmartSelect", "Smart Select", "", kBullet, "smart_select"},
    {"VisionSelect", "Vision Tools", "", kBullet, "eye_closed"},
    {"CloneStamp", "Clone Stamp", "", kBullet, "clone_stamp"},
    {"CustomShape", "Custom Shape", "", kBullet, "custom_shape"},
    {"EllipseSelect", "Ellipse Select", "", "\u2B2D", "circle"},
    {"OrthogonalConnector", "Orthogonal Connector", "", "\u22BE", "line"},
    {"SmoothConnector", "Smooth Connector", "", "\u223F", "line"},
    {"FlowchartStartEnd", "Start/End", "", "\u2B2D", "circle"},
    {"FlowchartProcess", "Process", "", "\u25AD", "vector_rect"},
    {"FlowchartDecision", "Decision", "", "\u25C7", "vector_rhombus"},
    {"FlowchartInputOutput", "Input/Output", "", "\u25B1", "vector_rhombus"},
    {"FlowchartPredefinedProcess", "Predefined Process", "", "\u25AD", "vector_rect"},
    {"FlowchartDocument", "Document", "", "\u25AD", "vector_rect"},
    {"FlowchartDatabase", "Database", "", "\u2307", "vector_cylinder"},
    {"FlowchartManualInput", "Manual Input", "", "\u25B1", "vector_rhombus"},
    {"FlowchartPreparation", "Preparation", "", "\u2B21", "vector_polygon"},
    {"FlowchartDelay", "Delay", "", "\u25D7", "circle"},
    {"FlowchartDisplay", "Display", "", "\u25AD", "vector_rect"},
    {"FlowchartOffPageConnector", "Off-Page Connector", "", "\u23F7", "vector_arrow"},
    {"Transform", "Transform", "Ctrl+T", "\u26F6", "transform"},
    {"SvgAddAnchor", "Add Anchor", "A", "+", "pen"},
    {"SvgDeleteAnchor", "Delete Anchor", "D", "\u2212", "eraser"},
    {"SvgConvertAnchor", "Convert Anchor", "C", "\u2304", "vector_select"},
    {"SvgFreeform", "Freeform Path", "F", "\u223F", "pen"},
    {"PerspectiveCrop", "Perspective Crop", "", "\u26F6", "crop"},
    {"PuppetWarp", "PuppetWarp", "", kBullet, "star"},
    {"MagneticLasso", "Magnetic Lasso", "", "\U0001F9F2", "lasso"},
    {"Symmetry", "Symmetry", "", "\u21CB", "mirror"},
    {"LensCorrection", "Lens Correction", "", "\u25C9", "panel-filters"},
}};

// A ToolKind can hold a number with no row, since code such as ParseToolKind in ToolConverters
// casts integers without a range check. Such a value gives null, which the callers must test
// before reading the row.
const KindRow* Row(ToolKind tool) {
    const auto value = static_cast<int32_t>(tool);
    if (value < 0 || value >= static_cast<int32_t>(kKinds.size())) {
        return nullptr;
    }
    return &kKinds[static_cast<size_t>(value)];
}

int32_t V(ToolKind tool) { return static_cast<int32_t>(tool); }

// Both ends are included.
bool InRange(ToolKind tool, ToolKind first, ToolKind last) { return V(tool) >= V(first) && V(tool) <= V(last); }

// The size is fixed by hand: values 0 to 56 (Move to Transform) give 57 entries and the tail adds
// 4, making 61. The four Svg anchor and path kinds and PuppetWarp are left out. Change the count
// together with the list: one entry too many stops compilation, because kAll is evaluated as a
// constant, but one too few leaves a trailing zero entry, which reads as a second Move.
constexpr std::array<ToolKind, 61> BuildAll() {
    std::array<ToolKind, 61> all{};
    size_t n = 0;
    for (int32_t value = 0; value <= static_cast<int32_t>(ToolKind::Transform); ++value) {
        all[n++] = static_cast<ToolKind>(value);
    }
    for (ToolKind tail :
         {ToolKind::PerspectiveCrop, ToolKind::MagneticLasso, ToolKind::Symmetry, ToolKind::LensCorrection}) {
        all[n++] = tail;
    }
    return all;
}

constexpr std::array<ToolKind, 61> kAll = BuildAll();

constexpr std::string_view kIconPrefix = "avares://Zamo.App/Assets/Icons/";
constexpr std::string_view kTooltipPrefix = "avares://Zamo.App/Assets/Tooltips/";

}  // namespace

// A value without a row becomes its decimal number, so 70 gives "70". Member names are unique in
// the table, unlike labels, which makes them the text to use as a key.
std::string MemberName(ToolKind tool) {
    const KindRow* row = Row(tool);
    return row != nullptr ? std::string(row->Member) : std::to_string(V(tool));
}

// Names are tried first and must match in letter case; only then is the text read as a number.
// "Symmetry" and "64" both give Symmetry, while "symmetry", "-1" and "66" give nothing.
std::optional<ToolKind> Parse(std::string_view text) {
    constexpr int32_t count = static_cast<int32_t>(ToolKind::LensCorrection) + 1;
    for (int32_t v = 0; v < count; ++v)
        if (MemberName(static_cast<ToolKind>(v)) == text) return static_cast<ToolKind>(v);
    const std::optional<int32_t> value = ParseInt32Invariant(text);
    if (!value || *value < 0 || *value >= count) return std::nullopt;
    return static_cast<ToolKind>(*value);
}

// Meant for display, not lookup: Star and VectorStar are both labelled "Star", and Polygon and
// VectorPolygon share a label too.
std::string Label(ToolKind tool) {
    const KindRow* row = Row(tool);
    return row != nullptr ? std::string(row->Label) : std::to_string(V(tool));
}

// Empty both for a kind without a shortcut and for an unknown value. A shortcut does not identify
// one kind: "C" belongs to Crop and to SvgConvertAnchor, "F" to FloodFill and to SvgFreeform.
std::string Shortcut(ToolKind tool) {
    const KindRow* row = Row(tool);
    return row != nullptr ? std::string(row->Shortcut) : std::string();
}

std::string Symbol(ToolKind tool) {
    const KindRow* row = Row(tool);
    return std::string(row != nullptr ? row->Symbol : kBullet);
}

// Gives the bare name without folder or extension, ready for IconSource. Several kinds share a
// file, for example Line and both connectors use "line".
std::string IconFile(ToolKind tool) {
    const KindRow* row = Row(tool);
    return std::string(row != nullptr ? row->IconFile : "star");
}

bool IsDrawTool(ToolKind tool) { return InRange(tool, ToolKind::Pen, ToolKind::Spray); }

// The second range is Line, Rectangle and Ellipse; Polygon and Star come right after it and are
// not included.
bool UsesStrokeSize(ToolKind tool) { return IsDrawTool(tool) || InRange(tool, ToolKind::Line, ToolKind::Ellipse); }

// Separate ranges are needed because other kinds sit between the shapes: Recolor (20) lies between
// Star and VectorArrow, and EllipseSelect (41) between CustomShape and OrthogonalConnector.
bool IsShape(ToolKind tool) {
    return InRange(tool, ToolKind::Line, ToolKind::Star) ||
           InRange(tool, ToolKind::VectorArrow, ToolKind::VectorArrow4) || tool == ToolKind::CustomShape ||
           InRange(tool, ToolKind::OrthogonalConnector, ToolKind::FlowchartOffPageConnector);
}

bool IsTransform(ToolKind tool) { return tool == ToolKind::Transform; }

bool IsStrokeTool(ToolKind tool) { return UsesStrokeSize(tool) || tool == ToolKind::FloodFill; }

// Covers SpotRemoval, SmartPatch and AiObjectRemoval, values 34 to 36. RequiresAiProvider takes
// the last two of them, without SpotRemoval.
bool IsRemovalTool(ToolKind tool) { return InRange(tool, ToolKind::SpotRemoval, ToolKind::AiObjectRemoval); }

bool RequiresAiProvider(ToolKind tool) { return tool == ToolKind::SmartPatch || tool == ToolKind::AiObjectRemoval; }

// Runs from 34 to 38, so it adds SmartSelect and VisionSelect to the removal tools. RedEyeRemoval
// (33) and CloneStamp (39) lie just outside.
bool IsAiFamilyTool(ToolKind tool) { return InRange(tool, ToolKind::SpotRemoval, ToolKind::VisionSelect); }

bool IsClassicSelectionTool(ToolKind tool) {
    switch (tool) {
        case ToolKind::Select:
        case ToolKind::Lasso:
        case ToolKind::PolygonSelect:
        case ToolKind::MagicWand:
        case ToolKind::EllipseSelect: return true;
        default: return false;
    }
}

bool IsSelectionTool(ToolKind tool) {
    return IsClassicSelectionTool(tool) || tool == ToolKind::SmartSelect || tool == ToolKind::VisionSelect;
}

// CloneStamp is tested on its own because SmartSelect and VisionSelect, which do not count as
// raster tools, stand between it and AiObjectRemoval. The first range also takes in FloodFill and
// Gradient.
bool IsRasterTool(ToolKind tool) {
    return InRange(tool, ToolKind::Pen, ToolKind::Gradient) || tool == ToolKind::Recolor ||
           InRange(tool, ToolKind::RedEyeRemoval, ToolKind::AiObjectRemoval) || tool == ToolKind::CloneStamp;
}

// The span views a compile-time constant, so it can be kept, and read even while other statics are
// being initialised.
std::span<const ToolKind> All() { return kAll; }

std::string IconSource(const std::string& iconFile) { return std::string(kIconPrefix) + iconFile + ".svg"; }

// Built from the member name rather than the icon file, so kinds that share an icon still get
// separate images: Line and SmoothConnector differ here.
std::string FeaturedImage(ToolKind tool) { return std::string(kTooltipPrefix) + MemberName(tool) + ".svg"; }

}  // namespace zamo::ToolKinds
