/*
 * Shows the filter of the selected SVG object as editable fields and writes changes to those
 * fields back to the edit session. Reload reads the filter from the session, fills the fields and
 * keeps an editable definition in filterDraft_. The field handlers pass a small change to
 * ApplySvgFilterParameterEdit, which applies it to a copy of the draft and offers the result to
 * the session. Assigning builds a whole new filter from the fields, removing drops it, and both
 * then reload the inspector. While reloading_ is set, field writes do not come back as edits.
 */
#include "shell/svg/SvgFilterInspectorViewModel.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <memory>
#include <utility>
#include <vector>

#include "core/NumberText.h"
#include "core/Unicode.h"
#include "engine/SvgEditSession.h"
#include "shell/i18n/I18nService.h"
#include "shell/mvvm/BindingRegistry.h"
#include "shell/startup/ApplicationDialogHost.h"
#include "shell/svg/SvgInspectorSelection.h"

namespace zamo {
namespace {

// Four rows of five, for red, green, blue and alpha; the fifth column is an offset. White gives a
// red of 0.393 + 0.769 + 0.189 = 1.351, which is above full intensity, and the last row passes
// alpha through unchanged.
constexpr std::array<float, 20> SepiaMatrix = {0.393f, 0.769f, 0.189f, 0, 0, 0.349f, 0.686f, 0.168f, 0, 0,
                                               0.272f, 0.534f, 0.131f, 0, 0, 0,      0,      0,      1, 0};

// The position is the filter kind used throughout: 0 blur, 1 drop shadow, 2 colour matrix.
// KindAssigned, BuildFilterForAssignment, DescribeAssignedFilter and the FilterParametersVisible
// calls rely on the same numbers, so a new kind has to be added to all of them.
constexpr std::string_view KindOptions[] = {"Blur", "Drop shadow", "Color matrix"};
constexpr const char* KindAssigned[] = {"Code.Status.AssignedBlurFilter", "Code.Status.AssignedDropShadowFilter",
                                        "Code.Status.AssignedColorMatrixFilter"};

// The element kinds as the summary names them.
std::string_view PrimitiveKindName(svg::SvgFilterPrimitiveKind kind) {
    // Indexed by the enum's numeric value, so the order here has to follow the enum. A value past
    // the end gives "Unknown" instead of reading outside the array.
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

#define ZAMO_COMMAND_OWNER SvgFilterInspectorViewModel
ZAMO_DEFINE_COMMANDS(ZAMO_SVG_FILTER_INSPECTOR_COMMANDS)
#undef ZAMO_COMMAND_OWNER

SvgFilterInspectorViewModel::SvgFilterInspectorViewModel(EditorContext& context, const SvgInspectorSelection& selection)
    : FeatureViewModel(context), selection_(selection) {}

SvgFilterInspectorViewModel::~SvgFilterInspectorViewModel() = default;

void SvgFilterInspectorViewModel::Register(BindingRegistry& registry) {
    using V = BindingValue;
    // The stored properties and commands are registered first, then the values computed from them.
    // Computed values have no setter that notifies, so RaiseDerivedGates announces the ones that
    // can change.
    RegisterProperties(registry);
    registry.AddCommands(*this);
    // Static, so the option lambdas need no capture and all instances share one list.
    static const std::vector<std::string> kinds(std::begin(KindOptions), std::end(KindOptions));
    // The order is the preset index that ColorMatrixPresetIndex returns and
    // BuildColorMatrixPrimitive takes, for example 1 for sepia and 3 for the hue rotation.
    // Reordering the labels alone would make the picker apply a different matrix than it names.
    static const std::vector<std::string> presetOptions = {"Grayscale", "Sepia", "High saturation",
                                                           "Hue rotate 90\xC2\xB0", "Luminance to alpha"};
    registry.AddComputed("SvgFilterKindOptions", [] { return V(kinds); });
    registry.AddComputed("SvgColorMatrixPresetOptions", [] { return V(presetOptions); });
    registry.AddComputed("IsSvgFilterBlurParametersVisible", [this] { return V(FilterParametersVisible(0)); });
    registry.AddComputed("IsSvgFilterShadowParametersVisible", [this] { return V(FilterParametersVisible(1)); });
    registry.AddComputed("IsSvgFilterMatrixParametersVisible", [this] { return V(FilterParametersVisible(2)); });
    registry.AddComputed("CanAssignSvgFilter", [this] { return V(IsSvgFilterSectionVisible()); });
}

// Accepts #rgb and #rrggbb with surrounding blanks and any letter case, and returns the long
// lowercase form: " #36F " becomes "#3366ff". Colour names, a missing # and forms with alpha
// digits give nullopt, and the caller decides whether that means black or a refusal.
std::optional<std::string> SvgFilterInspectorViewModel::NormalizeHexColor(std::string_view text) {
    const std::string token = ToLowerInvariant(Trim(text));
    if (token.empty() || token[0] != '#' || (token.size() != 4 && token.size() != 7)) return std::nullopt;
    // The cast matters because isxdigit is undefined for negative values, which a plain char can
    // hold for non-ASCII bytes.
    for (size_t i = 1; i < token.size(); ++i)
        if (!std::isxdigit(static_cast<unsigned char>(token[i]))) return std::nullopt;
    if (token.size() == 7) return token;
    return std::string{'#', token[1], token[1], token[2], token[2], token[3], token[3]};
}

// The reverse of BuildColorMatrixPrimitive: finds the preset whose type and values match, or -1
// for a custom matrix. A saturate of 0 is preset 0 and of 2 is preset 2, while 1.5 matches
// neither.
int32_t SvgFilterInspectorViewModel::ColorMatrixPresetIndex(const svg::SvgFilterPrimitive& p) {
    const std::string type = p.ColorMatrixType.value_or("");
    // The values are an optional that may itself hold a null list; both cases count as no values.
    const std::vector<float> values =
        p.ColorMatrixValues && *p.ColorMatrixValues ? **p.ColorMatrixValues : std::vector<float>{};
    if (type == "saturate" && values.size() == 1) {
        if (values[0] == 0) return 0;
        if (values[0] == 2) return 2;
    }
    if (type == "matrix" && values.size() == 20) {
        // Compared with a tolerance because the numbers may have been through text: 0.39305 still
        // matches 0.393, but 0.3935 does not. The negated form makes a NaN count as a mismatch.
        for (size_t i = 0; i < 20; ++i)
            if (!(std::abs(values[i] - SepiaMatrix[i]) <= 0.0001f)) return -1;
        return 1;
    }
    if (type == "hueRotate" && values.size() == 1 && values[0] == 90) return 3;
    if (type == "luminanceToAlpha") return 4;
    return -1;
}

svg::SvgFilterPrimitive SvgFilterInspectorViewModel::BuildColorMatrixPrimitive(int32_t preset) {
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
        // Preset 0 and any index outside the list, -1 included, build the grayscale matrix.
        default:
            p.ColorMatrixType = "saturate";
            p.ColorMatrixValues = svg::MakeList(std::vector<float>{0});
            break;
    }
    return p;
}

// Returns the kind index, the summary line and the colour matrix preset. Kind -1 marks a filter
// the fields cannot express: a chain, an empty list or another primitive. Preset is -1 except for
// a recognised colour matrix. The definition's primitive list must not be null.
SvgFilterInspectorViewModel::FilterDescription SvgFilterInspectorViewModel::DescribeAssignedFilter(
    const svg::SvgFilterDefinition& definition) {
    const auto& primitives = *definition.Primitives;
    if (primitives.size() != 1)
        return {-1, "Filter chain with " + std::to_string(primitives.size()) + " primitives (view only)", -1};
    const svg::SvgFilterPrimitive& p = primitives.front();
    const std::string sigma = "\xCF\x83 " + FormatTrimmed(p.StdDeviationX.value_or(0), 2);
    switch (p.Kind) {
        case svg::SvgFilterPrimitiveKind::GaussianBlur: return {0, "Gaussian blur, " + sigma, -1};
        // Opacity is stored as a fraction and shown as a percentage, so 0.35 reads "opacity 35%";
        // a missing one counts as 1.
        case svg::SvgFilterPrimitiveKind::DropShadow:
            return {1,
                    "Drop shadow, dx " + FormatTrimmed(p.Dx, 2) + " dy " + FormatTrimmed(p.Dy, 2) + ", " + sigma +
                        ", opacity " + FormatTrimmed(p.FloodOpacity.value_or(1) * 100.0, 0) + "%",
                    -1};
        case svg::SvgFilterPrimitiveKind::ColorMatrix:
            return {2, "Colour matrix, " + p.ColorMatrixType.value_or("matrix"), ColorMatrixPresetIndex(p)};
        default: return {-1, std::string(PrimitiveKindName(p.Kind)) + " primitive (view only)", -1};
    }
}

// Builds a one-primitive filter from the current fields, whatever the object has now. Values are
// clamped here because the fields may hold numbers outside the range, such as a blur of 100, which
// becomes 64.
svg::SvgFilterDefinition SvgFilterInspectorViewModel::BuildFilterForAssignment() const {
    svg::SvgFilterPrimitive p;
    switch (SvgFilterKindIndex()) {
        case 1:
            p.Kind = svg::SvgFilterPrimitiveKind::DropShadow;
            p.Dx = std::clamp(SvgFilterShadowDx(), -200.0f, 200.0f);
            p.Dy = std::clamp(SvgFilterShadowDy(), -200.0f, 200.0f);
            p.StdDeviationX = p.StdDeviationY = std::clamp(SvgFilterShadowBlur(), 0.0f, 64.0f);
            // Text that is not a hex colour turns into black here, whereas OnSvgFilterShadowColor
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
    // The region reaches 10% past the bounding box on each side, so a box 200 wide gets a region
    // 240 wide. Blur or shadow beyond that is cut off.
    definition.Region = {{-10, true}, {-10, true}, {120, true}, {120, true}};
    definition.FilterUnits = svg::SvgFilterUnits::ObjectBoundingBox;
    // Offsets and deviations are in user units, not fractions of the object's box, so a dx of 4
    // moves the shadow by 4 whatever the object's size.
    definition.PrimitiveUnits = svg::SvgPrimitiveUnits::UserSpaceOnUse;
    definition.Primitives = svg::MakeList(std::vector<svg::SvgFilterPrimitive>{p});
    return definition;
}

// Brings the fields in line with the object's filter. A null node or no scene session hides the
// section and takes the "No filter" branch.
void SvgFilterInspectorViewModel::Reload(const svg::SvgNodePtr& only) {
    // Has to come before the first setter: the setters below can run the On... handlers, which
    // would otherwise write the loaded values back as new edits.
    const SvgFieldReload reload(reloading_);
    const auto session = selection_.SceneSession();
    SetIsSvgFilterSectionVisible(only && session);
    std::optional<svg::SvgFilterDefinition> definition;
    bool editable = false;
    std::string reason;
    // The section is visible only with a session, so testing it first also keeps a null session
    // from being used. A failed read is treated like an object without a filter.
    if (IsSvgFilterSectionVisible() && session->TryGetFilter(definition, editable, reason) && definition) {
        SetHasAssignedSvgFilter(true);
        SetSvgFilterParametersEditable(editable);
        // No draft is kept for a view-only filter, which makes ApplySvgFilterParameterEdit return
        // at once.
        filterDraft_ = editable ? definition : std::nullopt;
        const FilterDescription description = DescribeAssignedFilter(*definition);
        SetSvgAssignedFilterKindIndex(description.Kind);
        SetSvgFilterSummary(description.Summary);
        // For a filter of kind -1 the picker keeps its earlier choice, ready for the next
        // assignment.
        if (description.Kind >= 0) SetSvgFilterKindIndex(description.Kind);
        if (editable && !definition->Primitives->empty()) {
            const svg::SvgFilterPrimitive& p = definition->Primitives->front();
            // A missing deviation shows as the fallback, a negative one as 0, and anything above
            // 64 as 64.
            auto sigma = [&](float fallback) {
                return std::min(p.StdDeviationX ? std::max(*p.StdDeviationX, 0.0f) : fallback, 64.0f);
            };
            switch (description.Kind) {
                case 0: SetSvgFilterBlurRadius(sigma(3)); break;
                case 1:
                    SetSvgFilterShadowDx(std::clamp(p.Dx, -200.0f, 200.0f));
                    SetSvgFilterShadowDy(std::clamp(p.Dy, -200.0f, 200.0f));
                    SetSvgFilterShadowBlur(sigma(2));
                    SetSvgFilterShadowColor(NormalizeHexColor(p.FloodColor.value_or("")).value_or("#000000"));
                    SetSvgFilterShadowOpacity(std::min(p.FloodOpacity ? std::max(*p.FloodOpacity, 0.0f) : 1.0f, 1.0f));
                    break;
                case 2: SetSvgColorMatrixPresetIndex(description.Preset); break;
                default: break;
            }
        }
    } else {
        // The parameter fields are left alone here, so the last values used are offered when a
        // filter is assigned next.
        SetHasAssignedSvgFilter(false);
        SetSvgFilterParametersEditable(false);
        SetSvgAssignedFilterKindIndex(-1);
        SetSvgFilterSummary("No filter");
        filterDraft_.reset();
    }
    // Comes last because the gates are computed from the properties set above.
    RaiseDerivedGates();
}

// Goes by the kind of the assigned filter, not by the picker: with a blur assigned and "Drop
// shadow" picked, the blur fields stay visible. The handlers use the same gate, so a field changed
// while it is false is merely stored until AssignSvgFilter reads it.
bool SvgFilterInspectorViewModel::FilterParametersVisible(int32_t kind) const {
    return HasAssignedSvgFilter() && SvgFilterParametersEditable() && SvgAssignedFilterKindIndex() == kind;
}

// These names must match the ones given to AddComputed in Register, or the bound controls keep
// their old state.
void SvgFilterInspectorViewModel::RaiseDerivedGates() {
    for (std::string_view name : {"IsSvgFilterBlurParametersVisible", "IsSvgFilterShadowParametersVisible",
                                  "IsSvgFilterMatrixParametersVisible", "CanAssignSvgFilter"})
        OnPropertyChanged(name);
}

Task<> SvgFilterInspectorViewModel::OpenSvgFilterSurface() {
    IApplicationDialogHost* const dialogs = Context().DialogHost();
    if (!dialogs) {
        SetStatusMessage("SVG filter surface needs a dialog host in this environment");
        co_return;
    }
    // Set before the wait, since the coroutine resumes only when the dialog's task has finished.
    SetStatusMessage("SVG filter surface opened");
    co_await dialogs->ShowSvgFilters();
}

// Replaces the object's filter with one built from the fields. If the session refuses, its reason
// becomes the status and nothing is previewed or reloaded.
void SvgFilterInspectorViewModel::AssignSvgFilter() {
    const auto session = selection_.SceneSession();
    if (!session) {
        SetStatusMessage("Open an object in SVG edit mode to assign a filter");
        return;
    }
    // Read before the reload, which can move the picker, so that the final message names the kind
    // that was built.
    const int32_t kind = SvgFilterKindIndex();
    std::string reason;
    if (!session->TryApplyFilter(BuildFilterForAssignment(), reason)) {
        SetStatusMessage(reason);
        return;
    }
    selection_.Preview(*session);
    selection_.NotifyEdited();
    // The reload picks up the new filter as the draft; until then the parameter handlers would
    // still work from the old one.
    selection_.ReloadInspector();
    // An index outside the list builds a blur, and says so.
    SetStatusMessage(I18n::T(KindAssigned[kind >= 0 && kind < 3 ? kind : 0]));
}

void SvgFilterInspectorViewModel::RemoveSvgFilter() {
    const auto session = selection_.SceneSession();
    if (!session) {
        SetStatusMessage("Open an object in SVG edit mode to remove a filter");
        return;
    }
    std::string reason;
    if (!session->TryRemoveFilter(reason)) {
        SetStatusMessage(reason);
        return;
    }
    selection_.Preview(*session);
    selection_.NotifyEdited();
    selection_.ReloadInspector();
    SetStatusMessage("Filter removed; the geometry is unchanged");
}

// A preset replaces the whole primitive, unlike the other handlers, which copy it and change one
// value.
void SvgFilterInspectorViewModel::OnSvgColorMatrixPresetIndex(int32_t value) {
    if (!FilterParametersVisible(2)) return;
    ApplySvgFilterParameterEdit("Code.Status.SetFilterColourMatrix",
                                [value](svg::SvgFilterPrimitive) { return BuildColorMatrixPrimitive(value); });
}

void SvgFilterInspectorViewModel::OnSvgFilterBlurRadius(float value) {
    if (!FilterParametersVisible(0)) return;
    ApplySvgFilterParameterEdit("Code.Status.SetFilterRadius", [value](svg::SvgFilterPrimitive p) {
        // Both axes get the same value, so a blur of 2 by 6 becomes 4 by 4 when the radius is set
        // to 4.
        p.StdDeviationX = p.StdDeviationY = std::clamp(value, 0.0f, 64.0f);
        return p;
    });
}

void SvgFilterInspectorViewModel::OnSvgFilterShadowDx(float value) {
    if (!FilterParametersVisible(1)) return;
    ApplySvgFilterParameterEdit("Code.Status.SetFilterShadow", [value](svg::SvgFilterPrimitive p) {
        // The limits are the same as in BuildFilterForAssignment, so editing and assigning give
        // the same result: 250 ends up as 200 either way.
        p.Dx = std::clamp(value, -200.0f, 200.0f);
        return p;
    });
}

void SvgFilterInspectorViewModel::OnSvgFilterShadowDy(float value) {
    if (!FilterParametersVisible(1)) return;
    ApplySvgFilterParameterEdit("Code.Status.SetFilterShadow", [value](svg::SvgFilterPrimitive p) {
        p.Dy = std::clamp(value, -200.0f, 200.0f);
        return p;
    });
}

void SvgFilterInspectorViewModel::OnSvgFilterShadowBlur(float value) {
    if (!FilterParametersVisible(1)) return;
    ApplySvgFilterParameterEdit("Code.Status.SetFilterShadow", [value](svg::SvgFilterPrimitive p) {
        p.StdDeviationX = p.StdDeviationY = std::clamp(value, 0.0f, 64.0f);
        return p;
    });
}

void SvgFilterInspectorViewModel::OnSvgFilterShadowColor(const std::string& value) {
    // reloading_ is tested here as well as in ApplySvgFilterParameterEdit so that a reload ends
    // before the text is parsed or a status is set.
    if (reloading_ || !FilterParametersVisible(1)) return;
    const std::optional<std::string> color = NormalizeHexColor(value);
    if (!color) {
        SetStatusMessage("A drop shadow colour must be a hex token such as #3366ff");
        return;
    }
    // Capturing by reference works because the change is called before ApplySvgFilterParameterEdit
    // returns.
    ApplySvgFilterParameterEdit("Code.Status.SetFilterShadowColour", [&](svg::SvgFilterPrimitive p) {
        p.FloodColor = *color;
        return p;
    });
}

void SvgFilterInspectorViewModel::OnSvgFilterShadowOpacity(float value) {
    if (!FilterParametersVisible(1)) return;
    ApplySvgFilterParameterEdit("Code.Status.SetFilterShadowOpacity", [value](svg::SvgFilterPrimitive p) {
        p.FloodOpacity = std::clamp(value, 0.0f, 1.0f);
        return p;
    });
}

// The shared path of the parameter handlers: change a copy of the draft's single primitive, offer
// it to the session, then update the draft, canvas and summary. It does not reload the inspector,
// so the field being edited is not rewritten. doneKey is the translation key of the status shown
// on success.
void SvgFilterInspectorViewModel::ApplySvgFilterParameterEdit(
    const char* doneKey, const std::function<svg::SvgFilterPrimitive(svg::SvgFilterPrimitive)>& change) {
    if (reloading_ || !filterDraft_ || filterDraft_->Primitives->size() != 1) return;
    const auto session = selection_.SceneSession();
    if (!session) return;
    // Copying the draft keeps its region and units; only the primitive list is replaced. A new
    // list is built instead of altering the draft's, so a refused edit leaves the draft as it was.
    svg::SvgFilterDefinition next = *filterDraft_;
    next.Primitives = svg::MakeList(std::vector<svg::SvgFilterPrimitive>{change(filterDraft_->Primitives->front())});
    std::string reason;
    if (!session->TrySetFilterParameters(next, reason)) {
        SetStatusMessage(reason);
        return;
    }
    // Stored only after the session has accepted it, so the next edit builds on this one.
    filterDraft_ = next;
    selection_.Preview(*session);
    selection_.NotifyEdited();
    // The summary is the only description to refresh, because no parameter edit changes the
    // primitive's kind.
    SetSvgFilterSummary(DescribeAssignedFilter(next).Summary);
    SetStatusMessage(I18n::T(doneKey));
}

}  // namespace zamo
