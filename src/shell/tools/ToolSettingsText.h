#pragma once

// The texts and unit conversions of the tool settings panel's sections.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zamo {

namespace ToolSettingsText {

// The no-source value of the recolor source colour (ARGB).
inline constexpr uint32_t NoRecolorSource = 0x00FFFFFFu;

// A percentage as the engine's 0..1 fraction; NaN counts as nothing.
float PercentFraction(double percent);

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
