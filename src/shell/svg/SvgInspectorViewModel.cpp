#include "shell/svg/SvgInspectorViewModel.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "core/Unicode.h"
#include "engine/SvgEditSession.h"
#include "shell/engine/EngineService.h"
#include "shell/mvvm/BindingRegistry.h"
#include "svg/SvgSceneOps.h"
#include "svg/SvgTextOutliner.h"

namespace zamo {
namespace {

constexpr std::string_view Separator = " \xC2\xB7 ";

// A run label: its number and its text, cut to 16 characters.
std::string RunLabel(size_t index, const svg::SvgTextRun& run) {
    const std::string text = run.Text.value_or("");
    std::string shown = text.empty() ? "(empty)" : text;
    if (Utf16Length(text) > 16) shown = Utf16Substring(text, 0, 16) + "\xE2\x80\xA6";
    return std::to_string(index + 1) + ": " + shown;
}

svg::SvgTextAnchor AnchorFromToken(const std::string& token) {
    if (token == "middle") return svg::SvgTextAnchor::Middle;
    if (token == "end") return svg::SvgTextAnchor::End;
    return svg::SvgTextAnchor::Start;
}

std::string AnchorToken(svg::SvgTextAnchor anchor) {
    switch (anchor) {
        case svg::SvgTextAnchor::Middle: return "middle";
        case svg::SvgTextAnchor::End: return "end";
        default: return "start";
    }
}

// The polygon's centroid distances: the largest of the even points and the
// largest and smallest of the odd ones.
struct StarRadii {
    float Outer = 0, InnerLargest = 0, InnerSmallest = std::numeric_limits<float>::max();
    bool AnyOdd = false;
};

StarRadii MeasureStar(const svg::SvgPolySceneNode& poly) {
    StarRadii radii;
    const auto& points = *poly.Points;
    if (points.empty()) return radii;
    float cx = 0, cy = 0;
    for (const svg::SvgPoint& p : points) cx += p.X, cy += p.Y;
    cx /= static_cast<float>(points.size());
    cy /= static_cast<float>(points.size());
    for (size_t i = 0; i < points.size(); ++i) {
        const float d = std::hypot(points[i].X - cx, points[i].Y - cy);
        if (i % 2 == 0) {
            radii.Outer = std::max(radii.Outer, d);
        } else {
            radii.AnyOdd = true;
            radii.InnerLargest = std::max(radii.InnerLargest, d);
            radii.InnerSmallest = std::min(radii.InnerSmallest, d);
        }
    }
    return radii;
}

bool IsStarElement(const svg::SvgPolySceneNode& poly) {
    const size_t n = poly.Points->size();
    if (n < 6 || n % 2 != 0) return false;
    const StarRadii radii = MeasureStar(poly);
    return radii.Outer > 0 && radii.InnerLargest < radii.Outer * 0.98f;
}

float CurrentStarInnerRatio(const svg::SvgPolySceneNode& poly) {
    if (poly.Points->size() < 2) return 1;
    const StarRadii radii = MeasureStar(poly);
    if (radii.Outer <= 0 || !radii.AnyOdd) return 1;
    return std::clamp(radii.InnerSmallest / radii.Outer, 0.05f, 1.0f);
}

}  // namespace

#define ZAMO_COMMAND_OWNER SvgInspectorViewModel
ZAMO_DEFINE_COMMANDS(ZAMO_SVG_INSPECTOR_COMMANDS)
#undef ZAMO_COMMAND_OWNER

SvgInspectorViewModel::SvgInspectorViewModel(EditorContext& context) : FeatureViewModel(context) {
    Follow(Svg().ObjectPaintReloaded(), [this] { ReloadSvgInspector(); });
}

ISvgEditing& SvgInspectorViewModel::Svg() const { return Context().Get<ISvgEditing>(); }

void SvgInspectorViewModel::RefreshSvgInspector() { Svg().NotifySessionEdited(); }

SvgInspectorViewModel::~SvgInspectorViewModel() = default;

void SvgInspectorViewModel::Register(BindingRegistry& registry) {
    using V = BindingValue;
    RegisterProperties(registry);
    registry.AddCommands(*this);
    auto list = [](std::vector<std::string> items) {
        return std::make_shared<const std::vector<std::string>>(std::move(items));
    };
    static const SharedStringList anchors = list({"start", "middle", "end"});
    static const SharedStringList weights =
        list({"normal", "bold", "100", "200", "300", "400", "500", "600", "700", "800", "900"});
    static const SharedStringList roles = list({"Fill", "Stroke"});
    static const SharedStringList slots = list({"Start", "Mid", "End"});
    static const SharedStringList orientations = list({"Auto", "Auto start-reverse", "Fixed angle"});
    static const SharedStringList kinds = list({"Blur", "Drop shadow", "Color matrix"});
    static const SharedStringList gradientTypes = list({"Linear", "Radial"});
    static const SharedStringList presets =
        list({"Grayscale", "Sepia", "High saturation", "Hue rotate 90\xC2\xB0", "Luminance to alpha"});
    for (const auto& [name, value] :
         {std::pair{"SvgTextAnchorOptions", &anchors}, std::pair{"SvgTextWeightOptions", &weights},
          std::pair{"SvgPatternRoleOptions", &roles}, std::pair{"SvgMarkerSlotOptions", &slots},
          std::pair{"SvgMarkerOrientationOptions", &orientations}, std::pair{"SvgFilterKindOptions", &kinds},
          std::pair{"SvgGradientTypeOptions", &gradientTypes}, std::pair{"SvgColorMatrixPresetOptions", &presets}})
        registry.AddComputed(name, [value = value] { return V(**value); });
    registry.AddComputed("SvgHasObjectSelection", [this] {
        const auto session = Svg().ActiveSvgSession();
        return V(session && session->Scene() && !session->SelectedObjects().empty());
    });
    registry.AddComputed("SvgSelectedTextRunCount",
                         [this] { return V(static_cast<double>(SvgSelectedTextRunOptions()->size())); });
    registry.AddComputed("CanConvertSvgTextToPath", [this] { return V(CanConvertSvgTextToPath()); });
    registry.AddComputed("IsSvgRectSelected", [this] {
        return V(dynamic_cast<const svg::SvgRectSceneNode*>(SingleSelectedNode().get()) != nullptr);
    });
    registry.AddComputed("IsSvgPolygonSelected", [this] {
        return V(dynamic_cast<const svg::SvgPolySceneNode*>(SingleSelectedNode().get()) != nullptr);
    });
    registry.AddComputed("IsSvgStarSelected", [this] {
        const auto* poly = dynamic_cast<const svg::SvgPolySceneNode*>(SingleSelectedNode().get());
        return V(poly && IsStarElement(*poly));
    });
    registry.AddComputed("SvgHasShapeGeometry", [this] {
        const svg::SvgNodePtr only = SingleSelectedNode();
        return V(dynamic_cast<const svg::SvgRectSceneNode*>(only.get()) ||
                 dynamic_cast<const svg::SvgPolySceneNode*>(only.get()));
    });
    registry.AddComputed("CanEditSvgMarkerShape", [this] { return V(HasAssignedMarker()); });
    registry.AddComputed("IsSvgMarkerAngleVisible",
                         [this] { return V(HasAssignedMarker() && SvgMarkerOrientationIndex() == 2); });
    registry.AddComputed("IsSvgFilterBlurParametersVisible", [this] { return V(FilterParametersVisible(0)); });
    registry.AddComputed("IsSvgFilterShadowParametersVisible", [this] { return V(FilterParametersVisible(1)); });
    registry.AddComputed("IsSvgFilterMatrixParametersVisible", [this] { return V(FilterParametersVisible(2)); });
    registry.AddComputed("CanAssignSvgFilter", [this] { return V(IsSvgFilterSectionVisible()); });
    static const SharedStringList blendModes = [] {
        std::vector<std::string> tokens;
        for (int32_t mode = 0; mode < 16; ++mode)
            tokens.emplace_back(svg::SvgBlendModeToken(static_cast<svg::SvgBlendMode>(mode)));
        return std::make_shared<const std::vector<std::string>>(std::move(tokens));
    }();
    registry.AddComputed("SvgBlendModeOptions", [] { return V(*blendModes); });
    registry.AddComputed("CanEditSvgObjectCompositing", [this] {
        const auto session = OpenSceneSession();
        return V(session && session->SelectedObjects().size() == 1);
    });
    auto text = [](const BindingValue& value) {
        const auto* s = std::get_if<std::string>(&value);
        return s ? *s : std::string();
    };
    registry.AddComputed(
        "SvgObjectClipPath",
        [this] {
            const svg::SvgNodePtr node = SingleSelectedNode();
            return V(node ? node->ClipPathId.value_or("") : std::string());
        },
        {}, [this, text](const BindingValue& value) { SetSingleSelectedNodeReference(text(value), true); });
    registry.AddComputed(
        "SvgObjectMask",
        [this] {
            const svg::SvgNodePtr node = SingleSelectedNode();
            return V(node ? node->MaskId.value_or("") : std::string());
        },
        {}, [this, text](const BindingValue& value) { SetSingleSelectedNodeReference(text(value), false); });
    registry.AddComputed(
        "SvgObjectBlendMode",
        [this] {
            const svg::SvgNodePtr node = SingleSelectedNode();
            return V(std::string(svg::SvgBlendModeToken(node ? node->BlendMode : svg::SvgBlendMode::Normal)));
        },
        {}, [this, text](const BindingValue& value) { SetSingleSelectedBlendMode(text(value)); });
    registry.AddComputed("SvgGradientSectionActive", [this] { return V(SvgGradientSectionActive()); });
    // The number of stop rows; announced whenever the rows are rebuilt.
    registry.AddComputed("SvgGradientStops", [this] { return V(static_cast<double>(gradientStops_.size())); });
}

std::shared_ptr<SvgEditSession> SvgInspectorViewModel::OpenSceneSession() const {
    auto session = Svg().ActiveSvgSession();
    if (!session || session->IsClosed() || !session->Scene()) return nullptr;
    return session;
}

svg::SvgNodePtr SvgInspectorViewModel::SingleSelectedNode() const {
    const auto session = OpenSceneSession();
    if (!session || session->SelectedObjects().size() != 1) return nullptr;
    return session->Scene()->FindNode(session->SelectedObjects().front());
}

void SvgInspectorViewModel::Preview(SvgEditSession& session) {
    if (const auto service = Context().ActiveDocument()) service->PreviewSvgEditSession(session);
}

void SvgInspectorViewModel::ApplySceneElementEdit(SvgEditSession& session, const svg::SvgScenePtr& next,
                                                  const std::string& label) {
    if (!session.ReplaceScene(next, label)) return;
    Preview(session);
    NotifySvgSessionEdited();
}

void SvgInspectorViewModel::NotifySvgSessionEdited() {
    if (!Svg().ActiveSvgSession()) return;
    // The edit mode's own refresh reloads the inspector.
    Svg().NotifySessionEdited();
}

void SvgInspectorViewModel::ReloadSvgInspector() {
    svg::SvgNodePtr only;
    {
        suppressSync_ = true;
        struct Clear {
            bool& flag;
            ~Clear() { flag = false; }
        } clear{suppressSync_};
        const auto session = Svg().ActiveSvgSession();
        OnPropertyChanged("SvgHasObjectSelection");
        if (session && session->Scene() && !session->SelectedObjects().empty()) {
            const svg::SvgBounds box = SvgEditViewModel::SvgSelectionBounds(*session);
            // A difference that is not a number passes through.
            auto extent = [](float d) { return d > 0 || std::isnan(d) ? d : 0.0f; };
            SetSvgObjectX(box.MinX);
            SetSvgObjectY(box.MinY);
            SetSvgObjectWidth(extent(box.MaxX - box.MinX));
            SetSvgObjectHeight(extent(box.MaxY - box.MinY));
            if (session->SelectedObjects().size() == 1)
                only = session->Scene()->FindNode(session->SelectedObjects().front());
            const auto* rect = dynamic_cast<const svg::SvgRectSceneNode*>(only.get());
            SetSvgObjectRadiusX(rect ? rect->RadiusX : 0.0f);
            SetSvgObjectRadiusY(rect ? rect->RadiusY : 0.0f);
            const auto* poly = dynamic_cast<const svg::SvgPolySceneNode*>(only.get());
            SetSvgObjectPointCount(poly ? static_cast<int32_t>(poly->Points->size()) : 0);
            SetSvgObjectStarInnerRatio(poly && IsStarElement(*poly) ? CurrentStarInnerRatio(*poly) : 1.0f);
        } else {
            SetSvgObjectX(0);
            SetSvgObjectY(0);
            SetSvgObjectWidth(0);
            SetSvgObjectHeight(0);
            SetSvgObjectRadiusX(0);
            SetSvgObjectRadiusY(0);
            SetSvgObjectPointCount(0);
            SetSvgObjectStarInnerRatio(1);
        }
        ReloadSvgTextInspector(only);
        ReloadSvgPatternInspector(only);
        ReloadSvgMarkerInspector(only);
        ReloadSvgFilterInspector(only);
    }
    for (std::string_view name :
         {"CanEditSvgObjectCompositing", "SvgObjectClipPath", "SvgObjectMask", "SvgObjectBlendMode",
          "SvgHasShapeGeometry", "IsSvgRectSelected", "IsSvgPolygonSelected", "IsSvgStarSelected"})
        OnPropertyChanged(name);
    ReloadSvgGradient();
}

// ---- Compositing ----

void SvgInspectorViewModel::SetSingleSelectedNodeReference(const std::string& value, bool assignClip) {
    const auto session = OpenSceneSession();
    const svg::SvgNodePtr node = SingleSelectedNode();
    if (!session || !node) return;
    std::optional<std::string> id;
    if (!Trim(value).empty()) id = std::string(Trim(value));
    const std::string what = assignClip ? "Clip path" : "Mask";
    // Only a definition of the scene may be named: a typed id would
    // otherwise dangle, or carry markup into the written file.
    if (id) {
        const svg::SvgClipResource* definition = session->Scene()->Clips->Find(*id);
        if (!definition || definition->IsMask == assignClip) {
            SetStatusMessage("No " + ToLowerInvariant(what) + " named '" + *id + "' in this document");
            return;
        }
    }
    const std::shared_ptr<svg::SvgSceneNode> copy = node->Clone();
    (assignClip ? copy->ClipPathId : copy->MaskId) = id;
    if (!session->ReplaceScene(svg::SvgSceneOps::ReplaceNode(session->Scene(), node->NodeId, copy),
                               assignClip ? "Set clip path" : "Set mask")) {
        SetStatusMessage("Nothing changed");
        return;
    }
    Preview(*session);
    NotifySvgSessionEdited();
    SetStatusMessage(id ? what + " set to #" + *id : what + " cleared");
}

void SvgInspectorViewModel::SetSingleSelectedBlendMode(const std::string& value) {
    const auto session = OpenSceneSession();
    if (!session || session->SelectedObjects().size() != 1) return;
    const std::string token = ToLowerInvariant(Trim(value));
    const std::optional<svg::SvgBlendMode> mode = svg::SvgBlendModeFromToken(token);
    if (!mode) {
        SetStatusMessage("'" + value + "' is not a supported blend mode");
        return;
    }
    const svg::SvgNodePtr node = SingleSelectedNode();
    if (!node) return;
    const std::shared_ptr<svg::SvgSceneNode> copy = node->Clone();
    copy->BlendMode = *mode;
    if (!session->ReplaceScene(svg::SvgSceneOps::ReplaceNode(session->Scene(), node->NodeId, copy),
                               "Set blend mode to " + token)) {
        SetStatusMessage("Nothing changed");
        return;
    }
    Preview(*session);
    NotifySvgSessionEdited();
    SetStatusMessage("Blend mode " + token);
}

// ---- Geometry ----

void SvgInspectorViewModel::OnSvgObjectX(float value) {
    if (suppressSync_) return;
    const auto session = OpenSceneSession();
    if (!session || session->SelectedObjects().empty()) return;
    Svg().TranslateSelection(value - SvgEditViewModel::SvgSelectionBounds(*session).MinX, 0);
}

void SvgInspectorViewModel::OnSvgObjectY(float value) {
    if (suppressSync_) return;
    const auto session = OpenSceneSession();
    if (!session || session->SelectedObjects().empty()) return;
    Svg().TranslateSelection(0, value - SvgEditViewModel::SvgSelectionBounds(*session).MinY);
}

void SvgInspectorViewModel::OnSvgObjectWidth(float value) {
    if (!suppressSync_) Svg().ScaleSelection(value, std::nullopt);
}

void SvgInspectorViewModel::OnSvgObjectHeight(float value) {
    if (!suppressSync_) Svg().ScaleSelection(std::nullopt, value);
}

void SvgInspectorViewModel::OnSvgObjectPointCount(int32_t value) {
    const int32_t count = std::clamp(value, 3, 64);
    ApplySelectedPolygonPoints(
        [count](const svg::SvgPolySceneNode& poly, float x, float y, float w, float h) {
            if (IsStarElement(poly))
                return svg::SvgSceneOps::BuildStarPoints(std::max(count / 2, 3), x, y, w, h,
                                                         CurrentStarInnerRatio(poly));
            return svg::SvgSceneOps::BuildRegularPolygon(count, x, y, w, h);
        },
        false, "Set point count");
}

void SvgInspectorViewModel::OnSvgObjectStarInnerRatio(float value) {
    // A ratio that is not a number passes unchanged, as the generator takes it.
    const float ratio = std::isnan(value) ? value : std::clamp(value, 0.05f, 1.0f);
    ApplySelectedPolygonPoints(
        [ratio](const svg::SvgPolySceneNode& poly, float x, float y, float w, float h) {
            const int32_t arms = std::max(static_cast<int32_t>(poly.Points->size() / 2), 3);
            return svg::SvgSceneOps::BuildStarPoints(arms, x, y, w, h, ratio);
        },
        true, "Set star inner ratio");
}

void SvgInspectorViewModel::ApplySelectedPolygonPoints(
    const std::function<std::vector<svg::SvgPoint>(const svg::SvgPolySceneNode&, float, float, float, float)>& build,
    bool starsOnly, const std::string& label) {
    if (suppressSync_) return;
    const auto session = OpenSceneSession();
    const svg::SvgNodePtr only = SingleSelectedNode();
    const auto* poly = dynamic_cast<const svg::SvgPolySceneNode*>(only.get());
    if (!session || !poly || poly->Points->empty() || (starsOnly && !IsStarElement(*poly))) return;
    float minX = std::numeric_limits<float>::max(), minY = minX, maxX = std::numeric_limits<float>::lowest(),
          maxY = maxX;
    for (const svg::SvgPoint& p : *poly->Points) {
        minX = std::min(minX, p.X), minY = std::min(minY, p.Y);
        maxX = std::max(maxX, p.X), maxY = std::max(maxY, p.Y);
    }
    const float w = maxX - minX, h = maxY - minY;
    if (!(w > 0) || !(h > 0)) return;
    auto copy = std::make_shared<svg::SvgPolySceneNode>(*poly);
    copy->Points = svg::MakeList(build(*poly, minX, minY, w, h));
    if (*copy->Points == *poly->Points) {
        // The field shows what the shape has, not what was typed.
        ReloadSvgInspector();
        return;
    }
    ApplySceneElementEdit(*session, svg::SvgSceneOps::ReplaceNode(session->Scene(), poly->NodeId, copy), label);
}

void SvgInspectorViewModel::OnSvgObjectRadiusX(float value) { ApplySelectedRectRadius(value, std::nullopt); }

void SvgInspectorViewModel::OnSvgObjectRadiusY(float value) { ApplySelectedRectRadius(std::nullopt, value); }

void SvgInspectorViewModel::ApplySelectedRectRadius(std::optional<float> radiusX, std::optional<float> radiusY) {
    if (suppressSync_) return;
    const auto session = OpenSceneSession();
    const svg::SvgNodePtr only = SingleSelectedNode();
    const auto* rect = dynamic_cast<const svg::SvgRectSceneNode*>(only.get());
    if (!session || !rect) return;
    const float maxR = std::max(0.0f, std::min(std::abs(rect->Width), std::abs(rect->Height)) * 0.5f);
    const float rx = std::clamp(radiusX.value_or(rect->RadiusX), 0.0f, maxR);
    const float ry = std::clamp(radiusY.value_or(rect->RadiusY), 0.0f, maxR);
    if (rx == rect->RadiusX && ry == rect->RadiusY) return;
    auto copy = std::make_shared<svg::SvgRectSceneNode>(*rect);
    copy->RadiusX = rx;
    copy->RadiusY = ry;
    ApplySceneElementEdit(*session, svg::SvgSceneOps::ReplaceNode(session->Scene(), rect->NodeId, copy),
                          "Set corner radius");
}

// ---- Text ----

void SvgInspectorViewModel::ReloadSvgTextInspector(const svg::SvgNodePtr& only) {
    const auto* text = dynamic_cast<const svg::SvgTextSceneNode*>(only.get());
    if (text && !text->Runs->empty()) {
        SetIsSvgTextSelected(true);
        SetSvgSelectedTextAnchor(AnchorToken(text->TextAnchor));
        const int32_t index = std::clamp(SvgSelectedTextRunIndex(), 0, static_cast<int32_t>(text->Runs->size()) - 1);
        std::vector<std::string> labels;
        for (size_t i = 0; i < text->Runs->size(); ++i) labels.push_back(RunLabel(i, (*text->Runs)[i]));
        SetSvgSelectedTextRunOptions(std::make_shared<const std::vector<std::string>>(std::move(labels)));
        SetSvgSelectedTextRunIndex(index);
        const svg::SvgTextRun& run = (*text->Runs)[static_cast<size_t>(index)];
        SetSvgSelectedTextRunFont(run.FontFamily.value_or(text->FontFamily));
        SetSvgSelectedTextRunSize(run.FontSize.value_or(text->FontSize));
        SetSvgSelectedTextRunWeight(run.FontWeight.value_or(text->FontWeight));
    } else {
        SetIsSvgTextSelected(false);
        SetSvgSelectedTextAnchor("start");
        SetSvgSelectedTextRunOptions(EmptyStringList());
        SetSvgSelectedTextRunIndex(0);
        SetSvgSelectedTextRunFont("");
        SetSvgSelectedTextRunSize(16);
        SetSvgSelectedTextRunWeight("normal");
    }
    OnPropertyChanged("SvgSelectedTextRunCount");
    OnPropertyChanged("CanConvertSvgTextToPath");
}

void SvgInspectorViewModel::OnSvgSelectedTextAnchor(const std::string& token) {
    if (suppressSync_) return;
    const auto session = OpenSceneSession();
    const svg::SvgNodePtr only = SingleSelectedNode();
    const auto* text = dynamic_cast<const svg::SvgTextSceneNode*>(only.get());
    if (!session || !text) return;
    const svg::SvgTextAnchor anchor = AnchorFromToken(token);
    if (anchor == text->TextAnchor) return;
    auto copy = std::make_shared<svg::SvgTextSceneNode>(*text);
    copy->TextAnchor = anchor;
    ApplySceneElementEdit(*session, svg::SvgSceneOps::ReplaceNode(session->Scene(), text->NodeId, copy),
                          "Set text anchor");
}

void SvgInspectorViewModel::OnSvgSelectedTextRunIndex(int32_t) {
    if (!suppressSync_) ReloadSvgInspector();
}

void SvgInspectorViewModel::OnSvgSelectedTextRunFont(const std::string& font) {
    ApplySvgTextRunEdit("Set run font", [&](svg::SvgTextRun run) {
        run.FontFamily = font;
        return run;
    });
}

void SvgInspectorViewModel::OnSvgSelectedTextRunSize(float size) {
    if (suppressSync_) return;
    const float clamped = std::clamp(size, 0.1f, 512.0f);
    if (std::abs(clamped - size) > 0.001f) {
        // The field shows the size the run gets; that write makes the edit.
        SetSvgSelectedTextRunSize(clamped);
        return;
    }
    ApplySvgTextRunEdit("Set run size", [&](svg::SvgTextRun run) {
        run.FontSize = clamped;
        return run;
    });
}

void SvgInspectorViewModel::OnSvgSelectedTextRunWeight(const std::string& weight) {
    ApplySvgTextRunEdit("Set run weight", [&](svg::SvgTextRun run) {
        run.FontWeight = weight;
        return run;
    });
}

void SvgInspectorViewModel::ApplySvgTextRunEdit(const std::string& label,
                                                const std::function<svg::SvgTextRun(svg::SvgTextRun)>& change) {
    if (suppressSync_) return;
    const auto session = OpenSceneSession();
    const svg::SvgNodePtr only = SingleSelectedNode();
    const auto* text = dynamic_cast<const svg::SvgTextSceneNode*>(only.get());
    const int32_t index = SvgSelectedTextRunIndex();
    if (!session || !text || index < 0 || static_cast<size_t>(index) >= text->Runs->size()) return;
    std::vector<svg::SvgTextRun> runs = *text->Runs;
    runs[static_cast<size_t>(index)] = change(runs[static_cast<size_t>(index)]);
    auto copy = std::make_shared<svg::SvgTextSceneNode>(*text);
    copy->Runs = svg::MakeList(std::move(runs));
    // The session refuses a scene equal to its own: an unchanged run adds nothing.
    ApplySceneElementEdit(*session, svg::SvgSceneOps::ReplaceNode(session->Scene(), text->NodeId, copy), label);
}

bool SvgInspectorViewModel::CanConvertSvgTextToPath() const {
    return dynamic_cast<const svg::SvgTextSceneNode*>(SingleSelectedNode().get()) != nullptr;
}

void SvgInspectorViewModel::ConvertSvgTextToPath() {
    const auto session = OpenSceneSession();
    if (!session) {
        SetStatusMessage("Open an object in SVG edit mode to convert text");
        return;
    }
    const svg::SvgNodePtr only = SingleSelectedNode();
    if (!dynamic_cast<const svg::SvgTextSceneNode*>(only.get())) {
        SetStatusMessage("Select a single text object to convert");
        return;
    }
    const svg::SvgScenePtr& scene = session->Scene();
    // The text alone in a scene of the same viewport, under a copy of the root.
    auto temporary = std::make_shared<svg::SvgSceneDocument>();
    temporary->ViewBox = scene->ViewBox;
    temporary->Width = scene->Width;
    temporary->Height = scene->Height;
    auto root = std::make_shared<svg::SvgGroupSceneNode>(*scene->Root);
    root->Children = svg::MakeList<svg::SvgNodePtr>({only});
    temporary->Root = root;
    std::vector<std::string> warnings;
    const svg::SvgScenePtr converted = svg::SvgTextOutliner::ConvertTextToPaths(temporary, &warnings);
    if (converted && converted != temporary && converted->Root->Children->size() == 1 &&
        converted->Root->Children->front() != only) {
        const svg::SvgScenePtr next =
            svg::SvgSceneOps::ReplaceNode(scene, only->NodeId, converted->Root->Children->front());
        if (!next || next == scene) {
            SetStatusMessage("Text could not be converted");
            return;
        }
        session->ReplaceScene(next, "Convert text to paths");
        Preview(*session);
        NotifySvgSessionEdited();
        SetStatusMessage(warnings.empty() ? std::string("Text converted to paths")
                                          : "Text converted to paths" + std::string(Separator) + warnings.front());
        return;
    }
    SetStatusMessage(warnings.empty() ? std::string("Text could not be converted") : warnings.front());
}

}  // namespace zamo
