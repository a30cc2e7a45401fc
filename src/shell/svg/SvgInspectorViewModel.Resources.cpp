// The pattern, marker and filter sections of the SVG inspector.
#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>

#include "core/NumberText.h"
#include "core/Unicode.h"
#include "engine/SvgEditSession.h"
#include "shell/startup/ApplicationDialogHost.h"
#include "shell/svg/SvgInspectorViewModel.h"
#include "svg/SvgPatternPaint.h"

namespace zamo {
namespace {

// Sorted ids of a resolved map (its keys compare ordinally already).
template <typename Map>
SharedStringList IdsOf(const Map& map) {
    std::vector<std::string> ids;
    for (const auto& [id, paint] : map) ids.push_back(id);
    return std::make_shared<const std::vector<std::string>>(std::move(ids));
}

// The chosen id when it is still listed, else the first one.
std::string KeepChoice(const std::string& chosen, const std::vector<std::string>& ids) {
    if (!chosen.empty() && std::find(ids.begin(), ids.end(), chosen) != ids.end()) return chosen;
    return ids.empty() ? std::string() : ids.front();
}

std::string Number(float value) { return FormatTrimmed(value, 2); }

// Four rows of five, one per output channel: weights for red, green, blue and alpha, then a
// constant. The last row passes alpha through. The same table builds the preset and recognises it.
constexpr std::array<float, 20> SepiaMatrix = {0.393f, 0.769f, 0.189f, 0, 0, 0.349f, 0.686f, 0.168f, 0, 0,
                                               0.272f, 0.534f, 0.131f, 0, 0, 0,      0,      0,      1, 0};

// The order must match the kind numbers used by BuildFilterForAssignment and
// DescribeAssignedFilter: 0 blur, 1 shadow, 2 matrix.
constexpr std::string_view KindOptions[] = {"Blur", "Drop shadow", "Color matrix"};
// Indexed by the marker slot index, in the same order as the cases of CurrentSvgMarkerSlot.
constexpr std::string_view SlotOptions[] = {"Start", "Mid", "End"};
// Indexed by the orientation index, which is also cast straight to SvgMarkerOrient, so the list
// and that enum must keep the same order.
constexpr std::string_view OrientationOptions[] = {"Auto", "Auto start-reverse", "Fixed angle"};

// The element kinds as the summary names them.
std::string_view PrimitiveKindName(svg::SvgFilterPrimitiveKind kind) {
    // The position in this table is the numeric value of the enum, so a reordered or inserted kind
    // needs the same change here. Values past the end read as "Unknown".
    static constexpr std::string_view names[] = {
        "GaussianBlur",   "DropShadow",  "Offset",          "Blend",
        "Composite",      "ColorMatrix", "Flood",           "ComponentTransfer",
        "Morphology",     "Turbulence",  "DiffuseLighting", "SpecularLighting",
        "ConvolveMatrix", "Tile",        "DisplacementMap", "Image",
        "Merge"};
    const auto index = static_cast<size_t>(kind);
    return index < std::size(names) ? names[index] : "Unknown";
}

}  // namespace

// Every index other than 1 means fill, including an unset or out-of-range one.
svg::SvgPaintRole SvgInspectorViewModel::CurrentSvgPatternRole() const {
    return SvgPatternAssignRoleIndex() == 1 ? svg::SvgPaintRole::Stroke : svg::SvgPaintRole::Fill;
}

svg::SvgMarkerSlot SvgInspectorViewModel::CurrentSvgMarkerSlot() const {
    switch (SvgMarkerSlotIndex()) {
        case 1: return svg::SvgMarkerSlot::Mid;
        case 2: return svg::SvgMarkerSlot::End;
        default: return svg::SvgMarkerSlot::Start;
    }
}

// ---- Pattern ----

void SvgInspectorViewModel::ReloadSvgPatternInspector(const svg::SvgNodePtr& only) {
    const auto session = OpenSceneSession();
    SetIsSvgPatternSectionVisible(only && session);
    auto clearTile = [this] {
        // Lowering the flag first matters: setting the tile fields to 0 can fire their change
        // hooks, and ApplySvgPatternTileEdit returns early once no tile is assigned. Otherwise
        // zeros could be written to the scene.
        SetHasAssignedPatternTile(false);
        SetSvgPatternTileWidth(0);
        SetSvgPatternTileHeight(0);
        SetSvgPatternTileOriginX(0);
        SetSvgPatternTileOriginY(0);
    };
    if (!session) {
        SetSvgPatternOptions(EmptyStringList());
        SetSvgSelectedPatternId("");
        clearTile();
        return;
    }
    const svg::SvgPatternMap patterns = svg::SvgPatternResolver::ResolveAll(session->Scene().get());
    SetSvgPatternOptions(IdsOf(patterns));
    // The options have to be set before this line, because KeepChoice looks for the old choice in
    // the new list. A choice that has vanished falls back to the first id, or to an empty string
    // when there are no patterns.
    SetSvgSelectedPatternId(KeepChoice(SvgSelectedPatternId(), *SvgPatternOptions()));
    std::optional<std::string> id;
    if (only)
        id = CurrentSvgPatternRole() == svg::SvgPaintRole::Stroke ? only->Style.Stroke.ResourceId
                                                                  : only->Style.Fill.ResourceId;
    // The tile counts as unassigned when there is no single object, when its paint has no resource
    // id, and when that id is not a pattern.
    const auto found = id ? patterns.find(*id) : patterns.end();
    if (found == patterns.end()) {
        clearTile();
        return;
    }
    // From here the flag no longer holds back the tile hooks, so suppressSync_ must be set while
    // the four values are loaded, or loading them would count as edits.
    SetHasAssignedPatternTile(true);
    SetSvgPatternTileWidth(found->second.Width);
    SetSvgPatternTileHeight(found->second.Height);
    SetSvgPatternTileOriginX(found->second.X);
    SetSvgPatternTileOriginY(found->second.Y);
}

void SvgInspectorViewModel::OnSvgPatternAssignRoleIndex(int32_t) {
    // The role decides which paint the tile fields describe, so they are read again. The guard
    // keeps a reload that touches this index from starting another one.
    if (!suppressSync_) ReloadSvgInspector();
}

void SvgInspectorViewModel::MakeSvgPatternFromSelection() {
    const auto session = OpenSceneSession();
    if (!session) {
        SetStatusMessage("Open an object in SVG edit mode to make a pattern");
        return;
    }
    std::string id, reason;
    if (!session->TryMakePatternFromSelection(id, reason)) {
        SetStatusMessage(reason);
        return;
    }
    Preview(*session);
    NotifySvgSessionEdited();
    ReloadSvgInspector();
    // Selected after the reload, when the refreshed options can already list the new id.
    SetSvgSelectedPatternId(id);
    SetStatusMessage("Created pattern '" + id + "' from the selection (the objects stay in place)");
}

void SvgInspectorViewModel::AssignSvgSelectedPattern() {
    const auto session = OpenSceneSession();
    if (!session) {
        SetStatusMessage("Open an object in SVG edit mode to assign a pattern");
        return;
    }
    const std::string id = SvgSelectedPatternId();
    // The map is resolved afresh because the scene may have changed since the option list was
    // filled; an id that no longer resolves is refused below.
    const svg::SvgPatternMap patterns = svg::SvgPatternResolver::ResolveAll(session->Scene().get());
    const auto found = id.empty() ? patterns.end() : patterns.find(id);
    if (found == patterns.end()) {
        SetStatusMessage("Select a pattern to assign");
        return;
    }
    std::string reason;
    // Taken once, before the reload, so that the paint that was changed and the one named in the
    // message agree.
    const svg::SvgPaintRole role = CurrentSvgPatternRole();
    if (!session->TryApplyPattern(role, found->second, reason)) {
        SetStatusMessage(reason);
        return;
    }
    Preview(*session);
    NotifySvgSessionEdited();
    ReloadSvgInspector();
    SetStatusMessage("Assigned pattern '" + id + "' to the " + (role == svg::SvgPaintRole::Stroke ? "stroke" : "fill"));
}

void SvgInspectorViewModel::OnSvgPatternTileWidth(float value) {
    // Each tile hook passes its own value and leaves the other three empty, so one field's edit
    // does not carry the values of its neighbours.
    ApplySvgPatternTileEdit(value, std::nullopt, std::nullopt, std::nullopt, "width to " + Number(value));
}

void SvgInspectorViewModel::OnSvgPatternTileHeight(float value) {
    ApplySvgPatternTileEdit(std::nullopt, value, std::nullopt, std::nullopt, "height to " + Number(value));
}

void SvgInspectorViewModel::OnSvgPatternTileOriginX(float value) {
    ApplySvgPatternTileEdit(std::nullopt, std::nullopt, value, std::nullopt, "origin x to " + Number(value));
}

void SvgInspectorViewModel::OnSvgPatternTileOriginY(float value) {
    ApplySvgPatternTileEdit(std::nullopt, std::nullopt, std::nullopt, value, "origin y to " + Number(value));
}

void SvgInspectorViewModel::ApplySvgPatternTileEdit(std::optional<float> width, std::optional<float> height,
                                                    std::optional<float> x, std::optional<float> y,
                                                    const std::string& what) {
    // Both tests are needed: the first stops writes while the fields are being loaded, the second
    // while they show zeros for a missing tile.
    if (suppressSync_ || !HasAssignedPatternTile()) return;
    const auto session = OpenSceneSession();
    if (!session) return;
    std::string reason;
    if (!session->TrySetPatternTile(CurrentSvgPatternRole(), width, height, x, y, reason)) {
        SetStatusMessage(reason);
        return;
    }
    // No reload follows, since the edited field already holds the value. After a refusal the field
    // keeps the rejected number and the status gives the reason.
    Preview(*session);
    NotifySvgSessionEdited();
    SetStatusMessage("Set pattern " + what);
}

// ---- Marker ----

void SvgInspectorViewModel::ReloadSvgMarkerInspector(const svg::SvgNodePtr& only) {
    const auto session = OpenSceneSession();
    SetIsSvgMarkerSectionVisible(only && session);
    if (!session) {
        SetSvgMarkerOptions(EmptyStringList());
        SetSvgSelectedMarkerId("");
        // Cleared before the shape fields are reset, so that their hooks find no assigned marker
        // and write nothing.
        SetHasAssignedMarker(false);
        ResetSvgMarkerShapeFields();
        RaiseSvgMarkerDerivedGates();
        return;
    }
    const svg::SvgMarkerMap markers = svg::SvgPatternResolver::ResolveAllMarkers(session->Scene().get());
    SetSvgMarkerOptions(IdsOf(markers));
    SetSvgSelectedMarkerId(KeepChoice(SvgSelectedMarkerId(), *SvgMarkerOptions()));
    ReloadSvgMarkerShapeFields(only, markers);
}

void SvgInspectorViewModel::ReloadSvgMarkerShapeFields(const svg::SvgNodePtr& only, const svg::SvgMarkerMap& markers) {
    std::optional<std::string> id;
    // Each slot has its own id on the node, so one object can carry different markers at its
    // start, middle and end. Without a single object the id stays empty.
    if (only) switch (CurrentSvgMarkerSlot()) {
            case svg::SvgMarkerSlot::Mid: id = only->MarkerMidId; break;
            case svg::SvgMarkerSlot::End: id = only->MarkerEndId; break;
            default: id = only->MarkerStartId; break;
        }
    // An empty id is treated like a missing one, so it is never looked up.
    const auto found = id && !id->empty() ? markers.find(*id) : markers.end();
    SetHasAssignedMarker(found != markers.end());
    if (found == markers.end()) {
        ResetSvgMarkerShapeFields();
    } else {
        const svg::SvgMarkerPaint& marker = found->second;
        SetSvgMarkerWidth(marker.MarkerWidth);
        SetSvgMarkerHeight(marker.MarkerHeight);
        SetSvgMarkerRefX(marker.RefX);
        SetSvgMarkerRefY(marker.RefY);
        // The enum value serves directly as the list index, and OnSvgMarkerOrientationIndex casts
        // it back. As HasAssignedMarker is already true here, suppressSync_ must be set to keep
        // these setters from writing back.
        SetSvgMarkerOrientationIndex(static_cast<int32_t>(marker.Orient));
        SetSvgMarkerAngleDegrees(marker.AngleDegrees);
        SetSvgMarkerScaleWithStroke(marker.ScalesWithStroke);
    }
    RaiseSvgMarkerDerivedGates();
}

// Both callers set HasAssignedMarker to false first; a new caller must do the same, or the zeros
// could be applied to a real marker.
void SvgInspectorViewModel::ResetSvgMarkerShapeFields() {
    SetSvgMarkerWidth(0);
    SetSvgMarkerHeight(0);
    SetSvgMarkerRefX(0);
    SetSvgMarkerRefY(0);
    SetSvgMarkerOrientationIndex(0);
    SetSvgMarkerAngleDegrees(0);
    SetSvgMarkerScaleWithStroke(false);
}

// Called whenever the marker, its slot data or the orientation may have changed, so that views
// read both properties again.
void SvgInspectorViewModel::RaiseSvgMarkerDerivedGates() {
    OnPropertyChanged("IsSvgMarkerAngleVisible");
    OnPropertyChanged("CanEditSvgMarkerShape");
}

void SvgInspectorViewModel::OnSvgMarkerSlotIndex(int32_t) {
    if (!suppressSync_) ReloadSvgInspector();
}

void SvgInspectorViewModel::OnHasAssignedMarker(bool) { RaiseSvgMarkerDerivedGates(); }

void SvgInspectorViewModel::AssignSvgSelectedMarker() {
    const auto session = OpenSceneSession();
    if (!session) {
        SetStatusMessage("Open an object in SVG edit mode to assign a marker");
        return;
    }
    const std::string id = SvgSelectedMarkerId();
    const svg::SvgMarkerMap markers = svg::SvgPatternResolver::ResolveAllMarkers(session->Scene().get());
    const auto found = id.empty() ? markers.end() : markers.find(id);
    if (found == markers.end()) {
        SetStatusMessage("Select a marker to assign");
        return;
    }
    std::string reason;
    // Read before the reload so the message names the slot that was chosen when the marker was
    // applied.
    const int32_t slotIndex = SvgMarkerSlotIndex();
    if (!session->TryApplyMarker(CurrentSvgMarkerSlot(), found->second, reason)) {
        SetStatusMessage(reason);
        return;
    }
    Preview(*session);
    NotifySvgSessionEdited();
    ReloadSvgInspector();
    // An index outside the list addresses the start slot, and says so.
    const std::string_view slot = slotIndex >= 0 && slotIndex < 3 ? SlotOptions[slotIndex] : SlotOptions[0];
    SetStatusMessage("Assigned marker '" + id + "' to the " + ToLowerInvariant(slot) + " slot");
}

void SvgInspectorViewModel::OnSvgMarkerWidth(float value) {
    // Just the named member is filled in, so the edit carries one change and the remaining members
    // keep their defaults.
    ApplySvgMarkerShapeEdit({.Width = value}, "width to " + Number(value));
}

void SvgInspectorViewModel::OnSvgMarkerHeight(float value) {
    ApplySvgMarkerShapeEdit({.Height = value}, "height to " + Number(value));
}

void SvgInspectorViewModel::OnSvgMarkerRefX(float value) {
    ApplySvgMarkerShapeEdit({.RefX = value}, "ref x to " + Number(value));
}

void SvgInspectorViewModel::OnSvgMarkerRefY(float value) {
    ApplySvgMarkerShapeEdit({.RefY = value}, "ref y to " + Number(value));
}

void SvgInspectorViewModel::OnSvgMarkerScaleWithStroke(bool value) {
    ApplySvgMarkerShapeEdit({.ScaleWithStroke = value}, value ? "stroke scaling on" : "stroke scaling off");
}

void SvgInspectorViewModel::OnSvgMarkerOrientationIndex(int32_t value) {
    if (suppressSync_) return;
    // Clamping keeps both the enum cast and the name lookup in range: 7 becomes 2, "Fixed angle",
    // and -1 becomes 0, "Auto".
    const int32_t o = std::clamp(value, 0, 2);
    // Raised before the edit, because the edit can return early or be refused while the index
    // itself has already changed.
    RaiseSvgMarkerDerivedGates();
    MarkerShapeEdit edit{.Orient = static_cast<svg::SvgMarkerOrient>(o)};
    // A fixed angle needs a number, so the one now in the angle field goes along in the same edit.
    // The two automatic modes send none.
    if (o == 2) edit.AngleDegrees = SvgMarkerAngleDegrees();
    ApplySvgMarkerShapeEdit(edit, "orientation to " + std::string(OrientationOptions[o]));
}

void SvgInspectorViewModel::OnSvgMarkerAngleDegrees(float value) {
    // An angle has meaning for index 2 alone; in the automatic modes a changed number stays in the
    // field and is sent when fixed angle is chosen.
    if (suppressSync_ || SvgMarkerOrientationIndex() != 2) return;
    // The two escaped bytes are the degree sign in UTF-8.
    ApplySvgMarkerShapeEdit({.AngleDegrees = value}, "angle to " + FormatTrimmed(value, 1) + "\xC2\xB0");
}

void SvgInspectorViewModel::ApplySvgMarkerShapeEdit(const MarkerShapeEdit& edit, const std::string& what) {
    // Every marker shape hook ends here, so this one test covers loading, resetting and editing
    // without a marker.
    if (suppressSync_ || !HasAssignedMarker()) return;
    const auto session = OpenSceneSession();
    if (!session) return;
    std::string reason;
    if (!session->TrySetMarkerShape(CurrentSvgMarkerSlot(), edit.Width, edit.Height, edit.RefX, edit.RefY, edit.Orient,
                                    edit.AngleDegrees, edit.ScaleWithStroke, reason)) {
        SetStatusMessage(reason);
        return;
    }
    Preview(*session);
    NotifySvgSessionEdited();
    SetStatusMessage("Set marker " + what);
}

// ---- Filter ----

std::optional<std::string> SvgInspectorViewModel::NormalizeHexColor(std::string_view text) {
    // Accepts three or six hex digits after '#', ignoring case and outer blanks: " #3AF " becomes
    // "#33aaff", while "3af" and "#12345" give no value.
    const std::string token = ToLowerInvariant(Trim(text));
    if (token.empty() || token[0] != '#' || (token.size() != 4 && token.size() != 7)) return std::nullopt;
    // The cast matters because isxdigit is undefined for negative values, which a plain char can
    // hold for bytes above 127.
    for (size_t i = 1; i < token.size(); ++i)
        if (!std::isxdigit(static_cast<unsigned char>(token[i]))) return std::nullopt;
    if (token.size() == 7) return token;
    // Each short digit is doubled, so '#' plus "3af" expands to 33, aa and ff.
    return std::string{'#', token[1], token[1], token[2], token[2], token[3], token[3]};
}

// Reverse of BuildColorMatrixPrimitive: the two must agree on index, type and values, or a preset
// just assigned would come back as -1, which stands for a matrix matching no preset.
int32_t SvgInspectorViewModel::ColorMatrixPresetIndex(const svg::SvgFilterPrimitive& p) {
    const std::string type = p.ColorMatrixType.value_or("");
    // Both the outer value and the list it holds are tested before the double dereference; without
    // a list the vector is empty and the size tests below fail.
    const std::vector<float> values =
        p.ColorMatrixValues && *p.ColorMatrixValues ? **p.ColorMatrixValues : std::vector<float>{};
    if (type == "saturate" && values.size() == 1) {
        if (values[0] == 0) return 0;
        if (values[0] == 2) return 2;
    }
    if (type == "matrix" && values.size() == 20) {
        // The tolerance lets values that went through text still match: 0.39305 passes for 0.393,
        // 0.394 does not. The negated comparison also rejects NaN.
        for (size_t i = 0; i < 20; ++i)
            if (!(std::abs(values[i] - SepiaMatrix[i]) <= 0.0001f)) return -1;
        return 1;
    }
    if (type == "hueRotate" && values.size() == 1 && values[0] == 90) return 3;
    if (type == "luminanceToAlpha") return 4;
    return -1;
}

// Starts from a blank primitive, so nothing of an earlier filter is carried over. Preset 0 and any
// unknown index, such as -1, give saturate 0, which is greyscale.
svg::SvgFilterPrimitive SvgInspectorViewModel::BuildColorMatrixPrimitive(int32_t preset) {
    svg::SvgFilterPrimitive p;
    p.Kind = svg::SvgFilterPrimitiveKind::ColorMatrix;
    switch (preset) {
        case 1:
            p.ColorMatrixType = "matrix";
            p.ColorMatrixValues = svg::MakeList(std::vector<float>(SepiaMatrix.begin(), SepiaMatrix.end()));
            break;
        case 2:
            p.ColorMatrixType = "saturate";
            p.ColorMatrixValues = svg::MakeList(std::vector<float>{2});
            break;
        case 3:
            p.ColorMatrixType = "hueRotate";
            p.ColorMatrixValues = svg::MakeList(std::vector<float>{90});
            break;
        // This type takes no values, so the list stays unset.
        case 4: p.ColorMatrixType = "luminanceToAlpha"; break;
        default:
            p.ColorMatrixType = "saturate";
            p.ColorMatrixValues = svg::MakeList(std::vector<float>{0});
            break;
    }
    return p;
}

// Yields the kind, the summary text and the matrix preset. Kind -1 means the parameter fields
// don't apply; the preset is -1 for everything but a recognised matrix.
SvgInspectorViewModel::FilterDescription SvgInspectorViewModel::DescribeAssignedFilter(
    const svg::SvgFilterDefinition& definition) {
    const auto& primitives = *definition.Primitives;
    // Just a single primitive can be mapped to the fields. Three give "Filter chain with 3
    // primitives (view only)", and an empty list takes this path too, which keeps front() below
    // valid.
    if (primitives.size() != 1)
        return {-1, "Filter chain with " + std::to_string(primitives.size()) + " primitives (view only)", -1};
    const svg::SvgFilterPrimitive& p = primitives.front();
    // The escaped bytes are a small Greek sigma in UTF-8. The horizontal deviation alone is shown,
    // and a missing one reads as 0.
    const std::string sigma = "\xCF\x83 " + Number(p.StdDeviationX.value_or(0));
    switch (p.Kind) {
        case svg::SvgFilterPrimitiveKind::GaussianBlur: return {0, "Gaussian blur, " + sigma, -1};
        // Opacity is stored from 0 to 1 and shown as a percentage: 0.5 reads "50%", and a missing
        // value counts as 1, so "100%".
        case svg::SvgFilterPrimitiveKind::DropShadow:
            return {1,
                    "Drop shadow, dx " + Number(p.Dx) + " dy " + Number(p.Dy) + ", " + sigma + ", opacity " +
                        FormatTrimmed(p.FloodOpacity.value_or(1) * 100.0, 0) + "%",
                    -1};
        case svg::SvgFilterPrimitiveKind::ColorMatrix:
            return {2, "Colour matrix, " + p.ColorMatrixType.value_or("matrix"), ColorMatrixPresetIndex(p)};
        default: return {-1, std::string(PrimitiveKindName(p.Kind)) + " primitive (view only)", -1};
    }
}

// Builds a fresh one-primitive filter from the fields. The limits are the same as in the
// single-field hooks, so assigning and editing accept the same ranges.
svg::SvgFilterDefinition SvgInspectorViewModel::BuildFilterForAssignment() const {
    svg::SvgFilterPrimitive p;
    switch (SvgFilterKindIndex()) {
        case 1:
            p.Kind = svg::SvgFilterPrimitiveKind::DropShadow;
            p.Dx = std::clamp(SvgFilterShadowDx(), -200.0f, 200.0f);
            p.Dy = std::clamp(SvgFilterShadowDy(), -200.0f, 200.0f);
            // One field drives both axes, so the blur is even in both directions.
            p.StdDeviationX = p.StdDeviationY = std::clamp(SvgFilterShadowBlur(), 0.0f, 64.0f);
            // Text that is no hex colour becomes black here, whereas OnSvgFilterShadowColor
            // refuses it with a message.
            p.FloodColor = NormalizeHexColor(SvgFilterShadowColor()).value_or("#000000");
            p.FloodOpacity = std::clamp(SvgFilterShadowOpacity(), 0.0f, 1.0f);
            break;
        case 2: p = BuildColorMatrixPrimitive(SvgColorMatrixPresetIndex()); break;
        default:
            p.Kind = svg::SvgFilterPrimitiveKind::GaussianBlur;
            p.StdDeviationX = p.StdDeviationY = std::clamp(SvgFilterBlurRadius(), 0.0f, 64.0f);
            break;
    }
    svg::SvgFilterDefinition definition;
    // The region reaches past the object's box so blur and shadow have room: a box 100 wide is
    // covered from -10 to 110. Anything spreading further is cut off.
    definition.Region = {{-10, true}, {-10, true}, {120, true}, {120, true}};
    definition.FilterUnits = svg::SvgFilterUnits::ObjectBoundingBox;
    // Offsets and deviations are therefore lengths in user space and not fractions of the object's
    // box.
    definition.PrimitiveUnits = svg::SvgPrimitiveUnits::UserSpaceOnUse;
    definition.Primitives = svg::MakeList(std::vector<svg::SvgFilterPrimitive>{p});
    return definition;
}

void SvgInspectorViewModel::ReloadSvgFilterInspector(const svg::SvgNodePtr& only) {
    const auto session = OpenSceneSession();
    SetIsSvgFilterSectionVisible(only && session);
    std::optional<svg::SvgFilterDefinition> definition;
    bool editable = false;
    std::string reason;
    // Visibility was set from the object and the session just above, so testing it first also
    // guards the session pointer used next.
    if (IsSvgFilterSectionVisible() && session->TryGetFilter(definition, editable, reason) && definition) {
        SetHasAssignedSvgFilter(true);
        SetSvgFilterParametersEditable(editable);
        // The draft is the base for later parameter edits. Without it ApplySvgFilterParameterEdit
        // does nothing, which keeps view-only filters unchanged.
        filterDraft_ = editable ? definition : std::nullopt;
        const FilterDescription description = DescribeAssignedFilter(*definition);
        SetSvgAssignedFilterKindIndex(description.Kind);
        SetSvgFilterSummary(description.Summary);
        // A view-only filter has kind -1 and leaves the kind picker where the user put it.
        if (description.Kind >= 0) SetSvgFilterKindIndex(description.Kind);
        if (editable && !definition->Primitives->empty()) {
            const svg::SvgFilterPrimitive& p = definition->Primitives->front();
            // A missing deviation takes the fallback, a negative one becomes 0 and a large one
            // stops at 64, so -2 shows as 0 and 100 as 64.
            auto sigma = [&](float fallback) {
                return std::min(p.StdDeviationX ? std::max(*p.StdDeviationX, 0.0f) : fallback, 64.0f);
            };
            switch (description.Kind) {
                case 0: SetSvgFilterBlurRadius(sigma(3)); break;
                case 1:
                    SetSvgFilterShadowDx(std::clamp(p.Dx, -200.0f, 200.0f));
                    SetSvgFilterShadowDy(std::clamp(p.Dy, -200.0f, 200.0f));
                    SetSvgFilterShadowBlur(sigma(2));
                    // Colours that are missing or not in hex form show as black; loading the field
                    // does not change the colour held in the draft.
                    SetSvgFilterShadowColor(NormalizeHexColor(p.FloodColor.value_or("")).value_or("#000000"));
                    SetSvgFilterShadowOpacity(std::min(p.FloodOpacity ? std::max(*p.FloodOpacity, 0.0f) : 1.0f, 1.0f));
                    break;
                case 2: SetSvgColorMatrixPresetIndex(description.Preset); break;
                default: break;
            }
        }
    } else {
        // Reached when nothing single is selected, when the session reports no filter and when it
        // returns no definition. The draft is dropped as well, so an edit cannot build on the
        // filter of an earlier selection.
        SetHasAssignedSvgFilter(false);
        SetSvgFilterParametersEditable(false);
        SetSvgAssignedFilterKindIndex(-1);
        SetSvgFilterSummary("No filter");
        filterDraft_.reset();
    }
    RaiseSvgFilterDerivedGates();
}

// Compares with the kind of the filter in place, not with the kind picker, so picking another kind
// doesn't open its parameters until that filter is assigned.
bool SvgInspectorViewModel::FilterParametersVisible(int32_t kind) const {
    return HasAssignedSvgFilter() && SvgFilterParametersEditable() && SvgAssignedFilterKindIndex() == kind;
}

void SvgInspectorViewModel::RaiseSvgFilterDerivedGates() {
    // These properties depend on several fields at once, so they are announced together after all
    // of those are set.
    for (std::string_view name : {"IsSvgFilterBlurParametersVisible", "IsSvgFilterShadowParametersVisible",
                                  "IsSvgFilterMatrixParametersVisible", "CanAssignSvgFilter"})
        OnPropertyChanged(name);
}

Task<> SvgInspectorViewModel::OpenSvgFilterSurface() {
    IApplicationDialogHost* const dialogs = Context().DialogHost();
    if (!dialogs) {
        SetStatusMessage("SVG filter surface needs a dialog host in this environment");
        co_return;
    }
    // Set before the wait, because co_await may not resume until the dialog call has finished.
    SetStatusMessage("SVG filter surface opened");
    co_await dialogs->ShowSvgFilters();
}

void SvgInspectorViewModel::AssignSvgFilter() {
    const auto session = OpenSceneSession();
    if (!session) {
        SetStatusMessage("Open an object in SVG edit mode to assign a filter");
        return;
    }
    // Kept before the reload, which can set the kind index from the filter it finds.
    const int32_t kind = SvgFilterKindIndex();
    std::string reason;
    if (!session->TryApplyFilter(BuildFilterForAssignment(), reason)) {
        SetStatusMessage(reason);
        return;
    }
    Preview(*session);
    NotifySvgSessionEdited();
    ReloadSvgInspector();
    // An index outside the list builds a blur, and says so.
    SetStatusMessage("Assigned " + ToLowerInvariant(KindOptions[kind >= 0 && kind < 3 ? kind : 0]) + " filter");
}

void SvgInspectorViewModel::RemoveSvgFilter() {
    const auto session = OpenSceneSession();
    if (!session) {
        SetStatusMessage("Open an object in SVG edit mode to remove a filter");
        return;
    }
    std::string reason;
    // The reason text is filled by the session and shown unchanged, so a refusal leaves the scene
    // and the fields alone.
    if (!session->TryRemoveFilter(reason)) {
        SetStatusMessage(reason);
        return;
    }
    Preview(*session);
    NotifySvgSessionEdited();
    ReloadSvgInspector();
    SetStatusMessage("Filter removed; the geometry is unchanged");
}

void SvgInspectorViewModel::OnSvgColorMatrixPresetIndex(int32_t value) {
    if (!FilterParametersVisible(2)) return;
    // A preset replaces the whole primitive, so the current one passed in is ignored. The other
    // filter hooks change a copy of it instead.
    ApplySvgFilterParameterEdit("colour matrix",
                                [value](svg::SvgFilterPrimitive) { return BuildColorMatrixPrimitive(value); });
}

void SvgInspectorViewModel::OnSvgFilterBlurRadius(float value) {
    if (!FilterParametersVisible(0)) return;
    // The change receives the primitive by value and alters the deviations alone; everything else
    // in it survives. The field may show 80 while 64 is written.
    ApplySvgFilterParameterEdit("radius", [value](svg::SvgFilterPrimitive p) {
        p.StdDeviationX = p.StdDeviationY = std::clamp(value, 0.0f, 64.0f);
        return p;
    });
}

void SvgInspectorViewModel::OnSvgFilterShadowDx(float value) {
    if (!FilterParametersVisible(1)) return;
    ApplySvgFilterParameterEdit("shadow", [value](svg::SvgFilterPrimitive p) {
        p.Dx = std::clamp(value, -200.0f, 200.0f);
        return p;
    });
}

void SvgInspectorViewModel::OnSvgFilterShadowDy(float value) {
    if (!FilterParametersVisible(1)) return;
    ApplySvgFilterParameterEdit("shadow", [value](svg::SvgFilterPrimitive p) {
        p.Dy = std::clamp(value, -200.0f, 200.0f);
        return p;
    });
}

void SvgInspectorViewModel::OnSvgFilterShadowBlur(float value) {
    if (!FilterParametersVisible(1)) return;
    ApplySvgFilterParameterEdit("shadow", [value](svg::SvgFilterPrimitive p) {
        p.StdDeviationX = p.StdDeviationY = std::clamp(value, 0.0f, 64.0f);
        return p;
    });
}

void SvgInspectorViewModel::OnSvgFilterShadowColor(const std::string& value) {
    // Loading has to be ruled out before the text is checked; otherwise a reload could raise the
    // colour message without any user input.
    if (suppressSync_ || !FilterParametersVisible(1)) return;
    const std::optional<std::string> color = NormalizeHexColor(value);
    if (!color) {
        SetStatusMessage("A drop shadow colour must be a hex token such as #3366ff");
        return;
    }
    // Capturing by reference is fine because the change runs inside this call, while the parsed
    // colour still exists.
    ApplySvgFilterParameterEdit("shadow colour", [&](svg::SvgFilterPrimitive p) {
        p.FloodColor = *color;
        return p;
    });
}

void SvgInspectorViewModel::OnSvgFilterShadowOpacity(float value) {
    if (!FilterParametersVisible(1)) return;
    ApplySvgFilterParameterEdit("shadow opacity", [value](svg::SvgFilterPrimitive p) {
        // Opacity is a fraction here: 0.4 stays 0.4 and 40 is cut to 1.
        p.FloodOpacity = std::clamp(value, 0.0f, 1.0f);
        return p;
    });
}

// Common path of the parameter hooks. The draft's single primitive goes through the change, and
// the result is offered to the session as a complete definition.
void SvgInspectorViewModel::ApplySvgFilterParameterEdit(
    const std::string& what, const std::function<svg::SvgFilterPrimitive(svg::SvgFilterPrimitive)>& change) {
    // The size test makes front() valid and stops a chain from being cut down to one primitive.
    if (suppressSync_ || !filterDraft_ || filterDraft_->Primitives->size() != 1) return;
    const auto session = OpenSceneSession();
    if (!session) return;
    // Copying the draft keeps its region and units; the list is then replaced by a new one,
    // leaving the draft's own list as it was.
    svg::SvgFilterDefinition next = *filterDraft_;
    next.Primitives = svg::MakeList(std::vector<svg::SvgFilterPrimitive>{change(filterDraft_->Primitives->front())});
    std::string reason;
    if (!session->TrySetFilterParameters(next, reason)) {
        SetStatusMessage(reason);
        return;
    }
    // The draft moves on after the session has accepted the change. A refused edit leaves it at
    // the last accepted state, so the next edit doesn't inherit the rejected value.
    filterDraft_ = next;
    Preview(*session);
    NotifySvgSessionEdited();
    // There is no reload on this path, so the summary is rebuilt by hand; after a radius change
    // from 3 to 5 it would otherwise still show 3.
    SetSvgFilterSummary(DescribeAssignedFilter(next).Summary);
    SetStatusMessage("Set filter " + what);
}

}  // namespace zamo
