#pragma once

// The options of the tool settings panel's tool sections on MainViewModel:
// shapes, transform, text, clone, recolor, gradient and selection. The
// property and command tables are spliced into the view model's own; the
// canvas and the engine read the values when the tool runs.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/CloneTool.h"
#include "engine/RecolorTool.h"
#include "shell/canvas/CanvasToolOptions.h"

namespace zamo {

// What a newly drawn shape becomes: an editable vector shape or pixels.
enum class ShapeCreateMode : int32_t { Vector = 0, Raster = 1 };

namespace ToolSettingsText {

// The no-source value of the recolor source colour (ARGB).
inline constexpr uint32_t NoRecolorSource = 0x00FFFFFFu;

// The 22 template kinds of the custom shape tool, in library order.
const std::array<std::string_view, 22>& CustomShapeNames();
// "Source: (x, y)" with whole pixels, then " · aligned target set" once the
// aligned offset is fixed; "No source selected" without a source.
std::string CloneSourceStatus(std::optional<std::pair<double, double>> source, bool alignedTargetSet);
// The notice of a failed clone operation by its error kind.
std::string CloneErrorMessage(int32_t kind);
// The notice of a failed recolor operation by its error kind.
std::string RecolorErrorMessage(int32_t kind);
// The recolor sample side: 0 gives 1, even sides are raised to the next odd
// one, anything above 31 (a negative value read as unsigned) gives 31.
uint32_t NormalizeRecolorSampleSize(int64_t size);
// The first of the preferred families that is installed (ignoring case),
// else the first in sorted order; "" for none.
std::string ResolveDefaultTextFont(const std::vector<std::string>& families);
// The families without empty names and case duplicates, sorted ignoring case.
std::vector<std::string> SortedFontFamilies(const std::vector<std::string>& families);

// The summary line of an SVG path being edited.
struct SvgPathSummary {
    int64_t SubPaths = 0;
    int64_t Nodes = 0;
    bool HasCurves = false;
    std::vector<std::string> FeatureTokens;
    bool FullySupported = true;
    int64_t LossCount = 0;
    int64_t SkippedCount = 0;
};
std::string SvgModeStatus(const SvgPathSummary& summary);

}  // namespace ToolSettingsText
}  // namespace zamo

// Colours are 0xAARRGGBB.
#define ZAMO_MAIN_VIEW_MODEL_TOOL_SETTINGS_PROPERTIES(P)                                                            \
    P(zamo::ShapeCreateMode, ShapeCreateMode, zamo::ShapeCreateMode::Vector, NoHook, NoAction)                      \
    P(double, ShapeHardness, 50.0, OnShapeStyleChanged, NoAction)                                                   \
    P(bool, ShapeFill, true, OnShapeStyleChanged, NoAction)                                                         \
    P(uint32_t, ShapeFillColor, 0x00FFFFFFu, OnShapeStyleChanged, NoAction)                                         \
    P(bool, TransformSelectionScope, true, OnTransformSelectionScopeChanged, NoAction)                              \
    P(bool, IsTransformSessionActive, false, NoHook, NoAction)                                                      \
    P(bool, TransformSelectionMode, false, NoHook, NoAction)                                                        \
    P(std::string, TextToolFont, std::string(), NoHook, NoAction)                                                   \
    P(std::vector<std::string>, TextFontOptions, std::vector<std::string>(), NoHook, NoAction)                      \
    P(double, CloneSourceAngle, 0.0, NoHook, NoAction)                                                              \
    P(double, CloneSourceScale, 100.0, NoHook, NoAction)                                                            \
    P(double, CloneSmooth, 0.0, NoHook, NoAction)                                                                   \
    P(bool, CloneAligned, true, NoHook, NoAction)                                                                   \
    P(bool, CloneMirrorX, false, NoHook, NoAction)                                                                  \
    P(bool, CloneMirrorY, false, NoHook, NoAction)                                                                  \
    P(bool, CloneColorMatch, false, NoHook, NoAction)                                                               \
    P(bool, CloneSnapshotOnCtrlAltOnly, false, OnCloneSnapshotOnCtrlAltOnlyChanged, NoAction)                       \
    P(bool, CloneColorVariation, false, NoHook, NoAction)                                                           \
    P(double, CloneVariationAmount, 0.0, NoHook, NoAction)                                                          \
    P(bool, CloneHasSource, false, OnCloneHasSourceChanged, NoAction)                                               \
    P(bool, CloneSourceArmed, false, NoHook, NoAction)                                                              \
    P(std::string, CloneNotice, std::string(), OnCloneNoticeChanged, NoAction)                                      \
    P(double, RecolorHardness, 45.0, NoHook, NoAction)                                                              \
    P(double, RecolorTolerance, 59.5, NoHook, NoAction)                                                             \
    P(int32_t, RecolorMode, 0, OnRecolorModeChanged, NoAction)                                                      \
    P(uint32_t, RecolorSampleSize, 3u, OnRecolorSampleSizeChanged, NoAction)                                        \
    P(bool, RecolorPreserveAlpha, true, NoHook, NoAction)                                                           \
    P(bool, RecolorContiguous, true, NoHook, NoAction)                                                              \
    P(bool, RecolorSingleSample, true, NoHook, NoAction)                                                            \
    P(bool, RecolorCompletePartial, true, NoHook, NoAction)                                                         \
    P(uint32_t, RecolorSourceColor, zamo::ToolSettingsText::NoRecolorSource, OnRecolorSourceColorChanged, NoAction) \
    P(std::string, RecolorNotice, std::string(), OnRecolorNoticeChanged, NoAction)                                  \
    P(int32_t, GradientKind, 0, OnGradientKindChanged, NoAction)                                                    \
    P(bool, SelectionAntiAlias, true, OnSelectionAntiAliasChanged, NoAction)

#define ZAMO_MAIN_VIEW_MODEL_TOOL_SETTINGS_COMMANDS(C)                                       \
    C(RelayCommand<>, FreeTransformCommand, FreeTransform, &MainViewModel::CanFreeTransform) \
    C(RelayCommand<>, ConfirmTransformCommand, ConfirmTransform, nullptr)                    \
    C(RelayCommand<>, CancelTransformCommand, CancelTransform, nullptr)                      \
    C(RelayCommand<>, CloneArmSourceSelectionCommand, CloneArmSourceSelection, nullptr)      \
    C(RelayCommand<>, CloneClearSourceCommand, CloneClearSource, nullptr)                    \
    C(RelayCommand<std::string>, RecolorSetSampleSizeCommand, RecolorSetSampleSize, nullptr) \
    C(RelayCommand<>, RecolorClearSourceCommand, RecolorClearSource, nullptr)
