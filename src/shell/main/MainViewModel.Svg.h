/*
 * Declares the panel state as one table that takes a macro P and applies it to each row, so the
 * same rows can generate different code depending on the P passed in. Starting values come from
 * the two colour constants and EmptyStringList(), which the rows name without a namespace; the
 * table must therefore be expanded where names from zamo are visible. Every row passes NoHook,
 * unlike the palette table, whose text and open state name change handlers. Code that sets one of
 * these properties must therefore update related ones itself, for example a selected pattern id
 * and the tile size shown with it.
 */
#pragma once

// The SVG edit mode's panel state on MainViewModel: sub-path and node
// selection, the geometry inspector, text runs, patterns, markers, filters,
// paint, gradients, the source view and arrange options. The property table
// is spliced into the view model's own.

#include <memory>
#include <string>
#include <vector>

#include "document/Rgba.h"

namespace zamo {

// A list the panels show; replaced, never changed in place, so each
// replacement notifies (lists compare by identity).
using SharedStringList = std::shared_ptr<const std::vector<std::string>>;
// The one empty list every list property starts with.
const SharedStringList& EmptyStringList();

// The colours are named constants because the table passes them as macro arguments. The
// preprocessor splits arguments at commas even inside braces, so writing Rgba{255, 255, 255, 255}
// directly in a row would hand P eight arguments instead of five. A new colour default with
// several components needs a constant of its own here, or parentheses around the whole expression.
// Being inline, the constants can be defined in this header and included by many source files
// without duplicate definitions at link time.
inline constexpr Rgba SvgOpaqueWhite{255, 255, 255, 255};
// The fourth component is alpha, so 255 there makes the black opaque, whereas {0, 0, 0, 0} would
// be fully transparent. It is the starting stroke colour, although SvgObjectStroke itself starts
// as false. The filter shadow also starts black but does not use this constant, because that
// property holds text, "#000000", rather than an Rgba.
inline constexpr Rgba SvgOpaqueBlack{0, 0, 0, 255};

}  // namespace zamo

// Each row gives type, name, starting value, change hook and action. Every row but the last needs
// its trailing backslash, and a // comment inside the table would swallow the rows after it,
// because lines are joined before comments are removed. Units differ between rows: fill and stroke
// opacity are percentages starting at 100, while the shadow opacity is a fraction starting at 0.5.
// Sub-path, node and assigned filter indices start at -1, outside any zero-based list; the other
// indices start at 0. Resetting a list with EmptyStringList() keeps the same identity, while a
// newly made empty list counts as a change.
#define ZAMO_MAIN_VIEW_MODEL_SVG_PROPERTIES(P)                                          \
    P(int32_t, SvgSelectedSubPathIndex, -1, NoHook, NoAction)                           \
    P(int32_t, SvgSelectedNodeIndex, -1, NoHook, NoAction)                              \
    P(float, SvgObjectX, 0.0f, NoHook, NoAction)                                        \
    P(float, SvgObjectY, 0.0f, NoHook, NoAction)                                        \
    P(float, SvgObjectWidth, 0.0f, NoHook, NoAction)                                    \
    P(float, SvgObjectHeight, 0.0f, NoHook, NoAction)                                   \
    P(float, SvgObjectRadiusX, 0.0f, NoHook, NoAction)                                  \
    P(float, SvgObjectRadiusY, 0.0f, NoHook, NoAction)                                  \
    P(int32_t, SvgObjectPointCount, 0, NoHook, NoAction)                                \
    P(float, SvgObjectStarInnerRatio, 1.0f, NoHook, NoAction)                           \
    P(bool, IsSvgTextSelected, false, NoHook, NoAction)                                 \
    P(std::string, SvgSelectedTextAnchor, std::string("start"), NoHook, NoAction)       \
    P(int32_t, SvgSelectedTextRunIndex, 0, NoHook, NoAction)                            \
    P(SharedStringList, SvgSelectedTextRunOptions, EmptyStringList(), NoHook, NoAction) \
    P(std::string, SvgSelectedTextRunFont, std::string(), NoHook, NoAction)             \
    P(float, SvgSelectedTextRunSize, 16.0f, NoHook, NoAction)                           \
    P(std::string, SvgSelectedTextRunWeight, std::string("normal"), NoHook, NoAction)   \
    P(int32_t, SvgPatternAssignRoleIndex, 0, NoHook, NoAction)                          \
    P(SharedStringList, SvgPatternOptions, EmptyStringList(), NoHook, NoAction)         \
    P(std::string, SvgSelectedPatternId, std::string(), NoHook, NoAction)               \
    P(bool, IsSvgPatternSectionVisible, false, NoHook, NoAction)                        \
    P(bool, HasAssignedPatternTile, false, NoHook, NoAction)                            \
    P(float, SvgPatternTileWidth, 0.0f, NoHook, NoAction)                               \
    P(float, SvgPatternTileHeight, 0.0f, NoHook, NoAction)                              \
    P(float, SvgPatternTileOriginX, 0.0f, NoHook, NoAction)                             \
    P(float, SvgPatternTileOriginY, 0.0f, NoHook, NoAction)                             \
    P(int32_t, SvgMarkerSlotIndex, 0, NoHook, NoAction)                                 \
    P(SharedStringList, SvgMarkerOptions, EmptyStringList(), NoHook, NoAction)          \
    P(std::string, SvgSelectedMarkerId, std::string(), NoHook, NoAction)                \
    P(bool, IsSvgMarkerSectionVisible, false, NoHook, NoAction)                         \
    P(bool, HasAssignedMarker, false, NoHook, NoAction)                                 \
    P(float, SvgMarkerWidth, 0.0f, NoHook, NoAction)                                    \
    P(float, SvgMarkerHeight, 0.0f, NoHook, NoAction)                                   \
    P(float, SvgMarkerRefX, 0.0f, NoHook, NoAction)                                     \
    P(float, SvgMarkerRefY, 0.0f, NoHook, NoAction)                                     \
    P(int32_t, SvgMarkerOrientationIndex, 0, NoHook, NoAction)                          \
    P(float, SvgMarkerAngleDegrees, 0.0f, NoHook, NoAction)                             \
    P(bool, SvgMarkerScaleWithStroke, false, NoHook, NoAction)                          \
    P(int32_t, SvgFilterKindIndex, 0, NoHook, NoAction)                                 \
    P(int32_t, SvgColorMatrixPresetIndex, 0, NoHook, NoAction)                          \
    P(bool, IsSvgFilterSectionVisible, false, NoHook, NoAction)                         \
    P(bool, HasAssignedSvgFilter, false, NoHook, NoAction)                              \
    P(bool, SvgFilterParametersEditable, false, NoHook, NoAction)                       \
    P(int32_t, SvgAssignedFilterKindIndex, -1, NoHook, NoAction)                        \
    P(std::string, SvgFilterSummary, std::string("No filter"), NoHook, NoAction)        \
    P(float, SvgFilterBlurRadius, 3.0f, NoHook, NoAction)                               \
    P(float, SvgFilterShadowDx, 4.0f, NoHook, NoAction)                                 \
    P(float, SvgFilterShadowDy, 4.0f, NoHook, NoAction)                                 \
    P(float, SvgFilterShadowBlur, 2.0f, NoHook, NoAction)                               \
    P(std::string, SvgFilterShadowColor, std::string("#000000"), NoHook, NoAction)      \
    P(float, SvgFilterShadowOpacity, 0.5f, NoHook, NoAction)                            \
    P(SharedStringList, SvgResourceUsers, EmptyStringList(), NoHook, NoAction)          \
    P(std::string, SvgResourceNewId, std::string(), NoHook, NoAction)                   \
    P(bool, SvgObjectFill, true, NoHook, NoAction)                                      \
    P(Rgba, SvgObjectFillColor, SvgOpaqueWhite, NoHook, NoAction)                       \
    P(bool, SvgObjectStroke, false, NoHook, NoAction)                                   \
    P(Rgba, SvgObjectStrokeColor, SvgOpaqueBlack, NoHook, NoAction)                     \
    P(double, SvgObjectStrokeWidth, 1.0, NoHook, NoAction)                              \
    P(double, SvgObjectFillOpacityPercent, 100.0, NoHook, NoAction)                     \
    P(double, SvgObjectStrokeOpacityPercent, 100.0, NoHook, NoAction)                   \
    P(std::string, SvgObjectDashArrayText, std::string(), NoHook, NoAction)             \
    P(int32_t, SvgObjectDashPresetIndex, 0, NoHook, NoAction)                           \
    P(double, SvgObjectDashOffset, 0.0, NoHook, NoAction)                               \
    P(int32_t, SvgObjectLineCapIndex, 0, NoHook, NoAction)                              \
    P(int32_t, SvgObjectLineJoinIndex, 0, NoHook, NoAction)                             \
    P(double, SvgObjectMiterLimit, 4.0, NoHook, NoAction)                               \
    P(bool, SvgObjectEvenOddFill, false, NoHook, NoAction)                              \
    P(int32_t, SvgGradientSlotIndex, 0, NoHook, NoAction)                               \
    P(int32_t, SvgGradientTypeIndex, 0, NoHook, NoAction)                               \
    P(bool, SvgGradientAvailable, false, NoHook, NoAction)                              \
    P(bool, SvgGradientCanCreate, false, NoHook, NoAction)                              \
    P(std::string, SvgSourceText, std::string(), NoHook, NoAction)                      \
    P(std::string, SvgSourceDiagnostics, std::string(), NoHook, NoAction)               \
    P(bool, SvgSourceEditing, false, NoHook, NoAction)                                  \
    P(std::string, SvgSourceSearch, std::string(), NoHook, NoAction)                    \
    P(std::string, SvgArrangeReferenceMode, std::string("Page"), NoHook, NoAction)      \
    P(bool, SvgArrangeNodeLevel, false, NoHook, NoAction)
