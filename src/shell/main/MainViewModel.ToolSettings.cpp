/*
 * Turns the settings of the drawing, clone, recolor, gradient and selection tools into values the
 * engine and canvas can use, and into the labels and notices shown beside them. The helpers at the
 * top and in ToolSettingsText hold no state; the MainViewModel methods feed them with property
 * values. BuildCloneConfig, BuildRecolorConfig and CurrentCanvasToolOptions take a fresh reading
 * of the settings on each call, bounding many of them on the way. In the other direction, outcomes
 * come back through the Report methods and CloneSourceSelectionFinished, and change hooks announce
 * the derived properties that have no stored value of their own.
 */
#include <algorithm>
#include <cmath>

#include "core/NumberText.h"
#include "core/Numerics.h"
#include "core/Unicode.h"
#include "shell/engine/EngineService.h"
#include "shell/main/MainViewModel.h"
#include "shell/tools/CustomShapesViewModel.h"
#include "shell/tools/ToolKinds.h"
#include "shell/tools/ToolsViewModel.h"

namespace zamo {
namespace {

// Maps a percentage to 0..1: 45 gives 0.45, 250 gives 1 and -5 gives 0. The NaN test has to come
// first, because a clamp works by comparisons and cannot bound a NaN.
float Fraction(double percent) {
    // NaN counts as nothing rather than reaching the engine.
    if (std::isnan(percent)) return 0.0f;
    return static_cast<float>(std::clamp(percent / 100.0, 0.0, 1.0));
}

// Clamps before narrowing, so 300 becomes 255; a bare cast would wrap it to 44.
uint8_t ToleranceByte(int32_t value) { return static_cast<uint8_t>(std::clamp(value, 0, 255)); }

// Only the low eight bits count, so a caller may pass a shifted colour without masking it: 0x12AB
// gives "AB".
std::string Hex2(uint32_t byte) {
    static constexpr char digits[] = "0123456789ABCDEF";
    return {digits[(byte >> 4) & 0xF], digits[byte & 0xF]};
}

}  // namespace

namespace ToolSettingsText {

// The views point at string literals in static storage, so callers may keep them. The count is
// part of the type here and in the declaration: a longer list fails to compile, while a shorter
// one compiles and leaves empty names at the end.
const std::array<std::string_view, 22>& CustomShapeNames() {
    static constexpr std::array<std::string_view, 22> names = {
        "arrow",     "star",           "rhombus",  "diamond",  "cylinder", "heart",
        "bubble",    "gear",           "cross",    "crescent", "bolt",     "arrow4",
        "triangle",  "right-triangle", "pentagon", "hexagon",  "octagon",  "parallelogram",
        "trapezoid", "semicircle",     "oval",     "ring"};
    return names;
}

// A source at (12, 40) reads "Source: (12, 40)". Without a source the aligned flag is ignored.
std::string CloneSourceStatus(std::optional<std::pair<double, double>> source, bool alignedTargetSet) {
    if (!source) return "No source selected";
    return "Source: (" + FormatFixed(source->first, 0) + ", " + FormatFixed(source->second, 0) + ")" +
           (alignedTargetSet ? " \u00B7 aligned target set" : "");
}

// The error kind is the index into this table, so the order of the messages has to follow the
// numbering of the kinds; an insertion in the middle would shift the later texts.
std::string CloneErrorMessage(int32_t kind) {
    static constexpr std::array<std::string_view, 7> messages = {"Select a source before painting",
                                                                 "Source point is outside the canvas",
                                                                 "Active layer is not an editable raster layer",
                                                                 "Clone Stamp does not support editing layer masks",
                                                                 "A Clone Stamp stroke is already active",
                                                                 "Clone Stamp stroke is not active",
                                                                 "Canvas and raster layer dimensions differ"};
    // The lower bound matters as much as the upper one: a negative kind cast to size_t would index
    // far outside the table. Both -1 and 7 end in the general message.
    if (kind < 0 || kind >= static_cast<int32_t>(messages.size())) return "Engine library failure";
    return std::string(messages[static_cast<size_t>(kind)]);
}

std::string RecolorErrorMessage(int32_t kind) {
    static constexpr std::array<std::string_view, 4> messages = {
        "Recolor needs an unlocked raster layer.", "Layer size does not match the canvas.",
        "A recolor stroke is already in progress.", "No recolor stroke is active."};
    // A kind outside the table is shown as its bare number, so 4 gives "4", where the clone
    // counterpart gives a general sentence.
    if (kind < 0 || kind >= static_cast<int32_t>(messages.size())) return std::to_string(kind);
    return std::string(messages[static_cast<size_t>(kind)]);
}

uint32_t NormalizeRecolorSampleSize(int64_t size) {
    // The wide signed parameter lets both int32_t and uint32_t values arrive unchanged, so -1 is
    // still negative here and gives 31.
    if (size < 0 || size > 31) return 31;
    if (size == 0) return 1;
    // An even size is at most 30 at this point, so adding one cannot pass the limit: 4 gives 5 and
    // 30 gives 31.
    return static_cast<uint32_t>(size % 2 == 0 ? size + 1 : size);
}

std::vector<std::string> SortedFontFamilies(const std::vector<std::string>& families) {
    std::vector<std::string> sorted;
    for (const std::string& family : families) {
        if (family.empty()) continue;
        // Compares with the names kept so far, so the first spelling met wins: "arial", "Inter",
        // "Arial" keeps "arial" and "Inter". The duplicates are dropped before sorting, so the
        // input order decides which spelling stays.
        const bool seen = std::any_of(sorted.begin(), sorted.end(),
                                      [&](const std::string& kept) { return EqualsIgnoreCase(kept, family); });
        if (!seen) sorted.push_back(family);
    }
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const std::string& a, const std::string& b) { return CompareIgnoreCase(a, b) < 0; });
    return sorted;
}

std::string ResolveDefaultTextFont(const std::vector<std::string>& families) {
    const std::vector<std::string> sorted = SortedFontFamilies(families);
    // The preferences form the outer loop, so their order beats the alphabet: with Arial and
    // Roboto installed the result is Roboto. The installed spelling is returned, not the one in
    // this list, so it matches an item of the sorted families.
    for (std::string_view preferred : {"Inter", "Segoe UI", "Roboto", "Helvetica", "Arial", "DejaVu Sans"})
        for (const std::string& family : sorted)
            if (EqualsIgnoreCase(family, preferred)) return family;
    return sorted.empty() ? std::string() : sorted.front();
}

// Builds the line from left to right, with optional parts at the end: 2 subpaths, 14 nodes, curves
// and 1 skipped item give "2 path(s) · 14 node(s) · curves · 1 skipped".
std::string SvgModeStatus(const SvgPathSummary& s) {
    static constexpr std::string_view separator = " \u00B7 ";
    std::string text = std::to_string(s.SubPaths) + " path(s)" + std::string(separator) + std::to_string(s.Nodes) +
                       " node(s)" + std::string(separator) + (s.HasCurves ? "curves" : "straight");
    if (!s.FeatureTokens.empty()) {
        text += separator;
        for (size_t i = 0; i < s.FeatureTokens.size(); ++i) text += (i ? ", " : "") + s.FeatureTokens[i];
    }
    // FullySupported decides whether losses are mentioned, not the count itself, whereas the
    // skipped part depends on its own count being above zero.
    if (!s.FullySupported) text += std::string(separator) + std::to_string(s.LossCount) + " loss(es)";
    if (s.SkippedCount > 0) text += std::string(separator) + std::to_string(s.SkippedCount) + " skipped";
    return text;
}

}  // namespace ToolSettingsText

// ---- Which sections the current tool shows ----

bool MainViewModel::IsCurrentTool(ToolKind kind) const { return ToolsFeature().CurrentTool() == kind; }
bool MainViewModel::IsVectorDrawingTool() const { return ToolKinds::IsShape(ToolsFeature().CurrentTool()); }
bool MainViewModel::IsPolygonTool() const {
    return ToolsFeature().CurrentTool() == ToolKind::Polygon || ToolsFeature().CurrentTool() == ToolKind::VectorPolygon;
}
bool MainViewModel::IsStarTool() const {
    return ToolsFeature().CurrentTool() == ToolKind::Star || ToolsFeature().CurrentTool() == ToolKind::VectorStar;
}
// A tool kind counts as classic only when listed here; a newly added selection tool falls to the
// default branch until it gets a case.
bool MainViewModel::IsClassicSelectTool() const {
    switch (ToolsFeature().CurrentTool()) {
        case ToolKind::Select:
        case ToolKind::Lasso:
        case ToolKind::PolygonSelect:
        case ToolKind::MagicWand:
        case ToolKind::EllipseSelect:
        case ToolKind::MagneticLasso: return true;
        default: return false;
    }
}

// Built on the first call and kept for the rest of the run, so the returned reference stays valid.
const std::vector<zamo::ShapeCreateMode>& MainViewModel::ShapeCreateModeOptions() {
    static const std::vector<zamo::ShapeCreateMode> options = {ShapeCreateMode::Vector, ShapeCreateMode::Raster};
    return options;
}

// ---- Transform ----

void MainViewModel::OnTransformSelectionScopeChanged(bool) { OnPropertyChanged("IsTransformWholeLayerScope"); }

// Checks the condition itself although the command has the same check, so a direct call without a
// movable layer leaves the current tool alone.
void MainViewModel::FreeTransform() {
    if (CanFreeTransform()) ToolsFeature().SetCurrentTool(ToolKind::Transform);
}

bool MainViewModel::CanFreeTransform() const {
    const auto engine = ActiveEngine();
    if (!engine) return false;
    const Document& doc = engine->Engine().GetDocument();
    // Covers a negative index and an empty layer list as well as an index past the end. The sign
    // is tested before the cast, which would turn -1 into a huge value.
    if (doc.ActiveLayerIndex < 0 || static_cast<size_t>(doc.ActiveLayerIndex) >= doc.Layers.size()) return false;
    const Layer& layer = *doc.Layers[static_cast<size_t>(doc.ActiveLayerIndex)];
    const bool kind = layer.Type == LayerType::Raster || layer.Type == LayerType::Vector;
    // Lock flags are a bit set and only the Position bit blocks a transform here; a layer with
    // other locks alone still passes.
    return kind &&
           (static_cast<int32_t>(layer.EffectiveLockFlags()) & static_cast<int32_t>(LayerLockFlags::Position)) == 0;
}

// Passes the request on through TransformConfirmRequested and alters no view model state here;
// CancelTransform does the same with its own request.
void MainViewModel::ConfirmTransform() { TransformConfirmRequested(); }

void MainViewModel::CancelTransform() { TransformCancelRequested(); }

// ---- Text ----

void MainViewModel::RefreshTextFontOptions() {
    std::vector<std::string> families;
    // Without an engine or a font source the list stays empty, and the steps below still run on
    // it.
    if (ActiveEngine() && TextFontFamilies) families = ToolSettingsText::SortedFontFamilies(TextFontFamilies());
    SetTextFontOptions(families);
    // A stored name that differs only in case takes the listed spelling, so
    // the font box finds its item.
    const auto listed = std::find_if(families.begin(), families.end(), [&](const std::string& family) {
        return EqualsIgnoreCase(family, TextToolFont());
    });
    // A stored "arial" becomes the listed "Arial", and a font that is not listed gives way to the
    // default. With an empty list the name becomes empty too.
    SetTextToolFont(listed != families.end() ? *listed : ToolSettingsText::ResolveDefaultTextFont(families));
}

// ---- Clone stamp ----

CloneConfig MainViewModel::BuildCloneConfig() const {
    CloneConfig config;
    // Brush sizes below 1 are raised to 1; there is no upper bound here.
    config.Size = std::max(1.0f, ToolsFeature().CloneSize());
    config.Opacity = Fraction(ToolsFeature().CloneOpacity());
    config.Smooth = Fraction(CloneSmooth());
    // Switching variation off sends 0 whatever the amount says, and the stored amount survives for
    // when it is switched on again.
    config.VariationAmount = CloneColorVariation() ? Fraction(CloneVariationAmount()) : 0.0f;
    config.Aligned = CloneAligned();
    config.MirrorX = CloneMirrorX();
    config.MirrorY = CloneMirrorY();
    config.ColorMatch = CloneColorMatch();
    config.SnapshotOnSourceOnly = CloneSnapshotOnCtrlAltOnly();
    config.SourceAngle = static_cast<float>(CloneSourceAngle());
    // Fraction does not fit here because it stops at 1, while a scale may enlarge. The range is
    // 0.1 to 10: 250 percent gives 2.5 and 5 percent gives 0.1. NaN means unscaled.
    config.SourceScale =
        static_cast<float>(std::isnan(CloneSourceScale()) ? 1.0 : std::clamp(CloneSourceScale() / 100.0, 0.1, 10.0));
    return config;
}

std::string MainViewModel::CloneSourceStatus() const {
    // The point is asked from the engine on each call rather than stored here, so the text changes
    // only for listeners told to read it again; hence the CloneSourceStatus announcements in the
    // methods below.
    const auto engine = ActiveEngine();
    const std::optional<CloneSourceInfo> source = engine ? engine->GetCloneSourceInfo() : std::nullopt;
    if (!source) return ToolSettingsText::CloneSourceStatus(std::nullopt, false);
    return ToolSettingsText::CloneSourceStatus(std::pair<double, double>{source->X, source->Y},
                                               source->HasAlignedTarget);
}

void MainViewModel::RefreshCloneSourceState() {
    const auto engine = ActiveEngine();
    SetCloneHasSource(engine && engine->GetCloneSourceInfo());
    // Also when the flag stays: a new point or an aligned target changes the line.
    OnPropertyChanged("CloneSourceStatus");
}

std::string MainViewModel::CloneSourceActionLabel() const {
    return CloneHasSource() ? "Reselect Source" : "Choose Source";
}

std::string MainViewModel::CloneSnapshotHint() const {
    return CloneSnapshotOnCtrlAltOnly() ? "The frozen source updates only when Ctrl+Alt is pressed."
                                        : "The merged source snapshot refreshes on every target click.";
}

void MainViewModel::OnCloneSnapshotOnCtrlAltOnlyChanged(bool) { OnPropertyChanged("CloneSnapshotHint"); }

// The button label follows this flag and the status line depends on the same source, so both are
// announced.
void MainViewModel::OnCloneHasSourceChanged(bool) {
    OnPropertyChanged("CloneSourceActionLabel");
    OnPropertyChanged("CloneSourceStatus");
}

void MainViewModel::OnCloneNoticeChanged(const std::string&) { OnPropertyChanged("CloneHasNotice"); }

// Only arms the pick. CloneSourceSelectionFinished or CloneClearSource disarms it again.
void MainViewModel::CloneArmSourceSelection() {
    SetCloneSourceArmed(true);
    SetStatusMessage("Click a clean area to set the clone source");
}

void MainViewModel::CloneClearSource() {
    // The engine is cleared before CloneHasSource is set, because that property's hook announces
    // CloneSourceStatus, which reads the engine; the other order could show the old point.
    if (const auto engine = ActiveEngine()) engine->ClearCloneSource();
    SetCloneSourceArmed(false);
    SetCloneHasSource(false);
    SetCloneNotice(std::string());
    SetStatusMessage("Clone source cleared");
}

void MainViewModel::CloneSourceSelectionFinished(std::optional<int32_t> refusal) {
    // Disarmed on a refusal too, so another attempt needs a new CloneArmSourceSelection. A refused
    // pick leaves CloneHasSource as it was.
    SetCloneSourceArmed(false);
    if (!refusal) RefreshCloneSourceState();
    ReportCloneResult(refusal);
}

void MainViewModel::ReportCloneResult(std::optional<int32_t> errorKind) {
    // An empty optional means success. Kind 0 is a real error, the missing source, so the test
    // must be on the optional and not on its value.
    if (!errorKind) {
        SetCloneNotice(std::string());
        // The first stroke after a source fixes the aligned target.
        OnPropertyChanged("CloneSourceStatus");
        return;
    }
    const std::string message = ToolSettingsText::CloneErrorMessage(*errorKind);
    SetCloneNotice(message);
    SetStatusMessage(message);
}

// ---- Recolor ----

RecolorConfig MainViewModel::BuildRecolorConfig() const {
    // Percentages become fractions through Fraction, so the default tolerance of 59.5 arrives as
    // 0.595. The mode goes through as its number, 0 for brush and 1 for flood.
    RecolorConfig config;
    config.Size = std::max(1.0f, ToolsFeature().RecolorSize());
    config.Opacity = Fraction(ToolsFeature().RecolorOpacity());
    config.Hardness = Fraction(RecolorHardness());
    config.Tolerance = Fraction(RecolorTolerance());
    config.Mode = RecolorMode();
    config.SampleSize = RecolorSampleSize();
    config.PreserveAlpha = RecolorPreserveAlpha();
    config.Contiguous = RecolorContiguous();
    config.SingleSample = RecolorSingleSample();
    config.CompletePartial = RecolorCompletePartial();
    return config;
}

// Only true has an effect: the two mode flags are views of one RecolorMode number, and clearing
// one does not say which mode should follow. The flood setter and the gradient setters work the
// same way.
void MainViewModel::SetRecolorBrushMode(bool value) {
    if (value) SetRecolorMode(0);
}

void MainViewModel::SetRecolorFloodMode(bool value) {
    if (value) SetRecolorMode(1);
}

// A mode change turns one flag on and the other off, so both are announced.
void MainViewModel::OnRecolorModeChanged(int32_t) {
    OnPropertyChanged("RecolorBrushMode");
    OnPropertyChanged("RecolorFloodMode");
}

void MainViewModel::SetRecolorSampleSizeDisplay(double value) {
    // An entry that is not a number or lies below 1 is ignored and the old size stays.
    if (std::isnan(value) || value < 1) return;
    // The fraction is cut before the odd rule applies: 4.7 becomes 4 and then 5, and 40 ends at
    // 31.
    const int32_t whole = SaturatingCast<int32_t>(std::trunc(value));
    SetRecolorSampleSize(ToolSettingsText::NormalizeRecolorSampleSize(std::min(whole, 31)));
}

void MainViewModel::OnRecolorSampleSizeChanged(uint32_t) { OnPropertyChanged("RecolorSampleSizeDisplay"); }

void MainViewModel::RecolorSetSampleSize(const std::string& parameter) {
    // Text that does not parse leaves the size unchanged. Unlike the display setter, this path
    // normalises low values: "0" gives 1 and "-3" gives 31.
    if (const std::optional<int32_t> value = ParseInt32Invariant(parameter))
        SetRecolorSampleSize(ToolSettingsText::NormalizeRecolorSampleSize(*value));
}

bool MainViewModel::RecolorHasSource() const { return RecolorSourceColor() != ToolSettingsText::NoRecolorSource; }

std::string MainViewModel::RecolorSourceLabel() const {
    if (!RecolorHasSource()) return "auto (click point)";
    const uint32_t c = RecolorSourceColor();
    // Alpha is left out: 0xFF1A2B3C reads "#1A2B3C".
    return "#" + Hex2(c >> 16) + Hex2(c >> 8) + Hex2(c);
}

void MainViewModel::OnRecolorSourceColorChanged(uint32_t) {
    OnPropertyChanged("RecolorHasSource");
    OnPropertyChanged("RecolorSourceLabel");
}

void MainViewModel::OnRecolorNoticeChanged(const std::string&) { OnPropertyChanged("RecolorHasNotice"); }

void MainViewModel::RecolorClearSource() {
    SetRecolorSourceColor(ToolSettingsText::NoRecolorSource);
    SetStatusMessage("Recolor source cleared");
}

void MainViewModel::LockRecolorSource(uint32_t argb) {
    // Forcing full alpha keeps a picked colour apart from NoRecolorSource, whose alpha is 0. White
    // passed as 0x00FFFFFF would otherwise read as no source.
    SetRecolorSourceColor(argb | 0xFF000000u);
    SetRecolorNotice(std::string());
    // The label is built from the stored property, so the colour has to be set first.
    SetStatusMessage("Recolor source set to " + RecolorSourceLabel());
}

void MainViewModel::ReportRecolorResult(std::optional<int32_t> errorKind) {
    // Unlike the clone notice, the status line is left as it is.
    SetRecolorNotice(errorKind ? ToolSettingsText::RecolorErrorMessage(*errorKind) : std::string());
}

// ---- Gradient ----

void MainViewModel::SetIsGradientLinear(bool value) {
    if (value) SetGradientKind(0);
}

void MainViewModel::SetIsGradientRadial(bool value) {
    if (value) SetGradientKind(1);
}

void MainViewModel::OnGradientKindChanged(int32_t) {
    OnPropertyChanged("IsGradientLinear");
    OnPropertyChanged("IsGradientRadial");
}

// ---- Selection ----

void MainViewModel::OnSelectionAntiAliasChanged(bool) { SaveAppPreferences(); }

// ---- What the canvas reads when a tool runs ----

CanvasToolOptions MainViewModel::CurrentCanvasToolOptions() const {
    // Gathers current values into one struct, so a later property change does not reach options
    // already handed out.
    CanvasToolOptions options;
    options.FloodFillTolerance = ToleranceByte(ToolsFeature().FloodFillTolerance());
    options.MagicWandTolerance = ToleranceByte(ToolsFeature().MagicWandTolerance());
    options.SelectionAntiAlias = SelectionAntiAlias();
    options.GradientKind = GradientKind();
    options.GradientOpacity = Fraction(ToolsFeature().GradientOpacity());
    options.RedEyeSize = ToolsFeature().RedEyeSize();
    options.RedEyeOpacity = static_cast<float>(ToolsFeature().RedEyeOpacity() / 100.0);
    options.RedEyeTolerance = static_cast<float>(ToolsFeature().RedEyeTolerance() / 100.0);
    options.ShapeStrokeSize = static_cast<float>(ToolsFeature().ShapeStrokeSize());
    options.ShapeFill = ShapeFill();
    // Three is the fewest corners a polygon can have. Raising the value before the cast also keeps
    // a negative count from turning into a huge unsigned one. The star points below follow suit.
    options.PolygonSides = static_cast<uint32_t>(std::max(3, ToolsFeature().PolygonSides()));
    options.StarPoints = static_cast<uint32_t>(std::max(3, ToolsFeature().StarPoints()));
    // An index that is negative or past the end of the templates leaves CustomShape at its default
    // value.
    if (const auto& templates = CustomShapesFeature().CustomShapes().Templates();
        ToolsFeature().SelectedCustomShapeIndex() >= 0 &&
        static_cast<size_t>(ToolsFeature().SelectedCustomShapeIndex()) < templates.size())
        options.CustomShape = templates[static_cast<size_t>(ToolsFeature().SelectedCustomShapeIndex())];
    options.RecolorSize = ToolsFeature().RecolorSize();
    options.SpotRemovalSize = ToolsFeature().SpotRemovalSize();
    options.EyedropperSampleSize = ToolsFeature().EyedropperSampleSize();
    return options;
}

}  // namespace zamo
