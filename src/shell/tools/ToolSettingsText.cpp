/*
 * Turns raw tool settings and error kinds into panel texts, and numbers into the ranges the engine
 * takes. The functions hold no state beyond constant tables, so they can be called in any order.
 * ResolveDefaultTextFont chooses from the list SortedFontFamilies builds. SvgModeStatus takes its
 * wording from the I18n translations, while the clone and recolor messages are fixed English.
 */
#include "shell/tools/ToolSettingsText.h"

#include "shell/i18n/I18nService.h"

#include <algorithm>
#include <cmath>

#include "core/NumberText.h"
#include "core/Unicode.h"

namespace zamo {

namespace ToolSettingsText {

float PercentFraction(double percent) {
    // NaN counts as nothing rather than reaching the engine.
    if (std::isnan(percent)) return 0.0f;
    // std::clamp would hand NaN back, since each comparison with it is false, so the check above
    // has to come first. 35 gives 0.35, 250 gives 1 and -5 gives 0.
    return static_cast<float>(std::clamp(percent / 100.0, 0.0, 1.0));
}

const std::array<std::string_view, 22>& CustomShapeNames() {
    // Static storage keeps the returned reference valid after the call. The size is part of the
    // return type, so a new name also means a new count here and in the header.
    static constexpr std::array<std::string_view, 22> names = {
        "arrow",     "star",           "rhombus",  "diamond",  "cylinder", "heart",
        "bubble",    "gear",           "cross",    "crescent", "bolt",     "arrow4",
        "triangle",  "right-triangle", "pentagon", "hexagon",  "octagon",  "parallelogram",
        "trapezoid", "semicircle",     "oval",     "ring"};
    return names;
}

std::string CloneSourceStatus(std::optional<std::pair<double, double>> source, bool alignedTargetSet) {
    // Without a source the aligned flag is ignored.
    if (!source) return "No source selected";
    return "Source: (" + FormatFixed(source->first, 0) + ", " + FormatFixed(source->second, 0) + ")" +
           (alignedTargetSet ? " \u00B7 aligned target set" : "");
}

std::string CloneErrorMessage(int32_t kind) {
    static constexpr std::array<std::string_view, 7> messages = {"Select a source before painting",
                                                                 "Source point is outside the canvas",
                                                                 "Active layer is not an editable raster layer",
                                                                 "Clone Stamp does not support editing layer masks",
                                                                 "A Clone Stamp stroke is already active",
                                                                 "Clone Stamp stroke is not active",
                                                                 "Canvas and raster layer dimensions differ"};
    // The kind is the position in the table, so the messages must stay in the order of the error
    // kinds. Testing for a negative value first matters because the cast to size_t would make it a
    // huge index.
    if (kind < 0 || kind >= static_cast<int32_t>(messages.size())) return "Engine library failure";
    return std::string(messages[static_cast<size_t>(kind)]);
}

std::string RecolorErrorMessage(int32_t kind) {
    static constexpr std::array<std::string_view, 4> messages = {
        "Recolor needs an unlocked raster layer.", "Layer size does not match the canvas.",
        "A recolor stroke is already in progress.", "No recolor stroke is active."};
    // An unknown kind is shown as its number, so 9 gives "9", where the clone notice falls back to
    // a general text.
    if (kind < 0 || kind >= static_cast<int32_t>(messages.size())) return std::to_string(kind);
    return std::string(messages[static_cast<size_t>(kind)]);
}

uint32_t NormalizeRecolorSampleSize(int64_t size) {
    // Testing the range first leaves 0 to 31 for the steps below. The largest even side is then
    // 30, which becomes 31, so rounding up cannot pass the limit.
    if (size < 0 || size > 31) return 31;
    if (size == 0) return 1;
    return static_cast<uint32_t>(size % 2 == 0 ? size + 1 : size);
}

std::vector<std::string> SortedFontFamilies(const std::vector<std::string>& families) {
    std::vector<std::string> sorted;
    for (const std::string& family : families) {
        if (family.empty()) continue;
        // The first spelling met is the one kept: "Inter" followed by "INTER" leaves "Inter".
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
    // The preferred names form the outer loop, so their order beats the alphabet: with Arial and
    // Roboto installed the result is Roboto. The installed spelling is returned, not the one in
    // this list.
    for (std::string_view preferred : {"Inter", "Segoe UI", "Roboto", "Helvetica", "Arial", "DejaVu Sans"})
        for (const std::string& family : sorted)
            if (EqualsIgnoreCase(family, preferred)) return family;
    return sorted.empty() ? std::string() : sorted.front();
}

std::string SvgModeStatus(const SvgPathSummary& s) {
    static constexpr std::string_view separator = " \u00B7 ";
    std::string text = I18n::T("Code.SvgSummary.Paths", s.SubPaths) + std::string(separator) +
                       I18n::T("Code.SvgSummary.Nodes", s.Nodes) + std::string(separator) +
                       I18n::Get(s.HasCurves ? "Code.SvgSummary.Curves" : "Code.SvgSummary.Straight");
    if (!s.FeatureTokens.empty()) {
        text += separator;
        for (size_t i = 0; i < s.FeatureTokens.size(); ++i) text += (i ? ", " : "") + s.FeatureTokens[i];
    }
    // The flag decides here, not the count, so a path that is not fully supported shows this part
    // even with a LossCount of 0. Skipped items appear only when there are some.
    if (!s.FullySupported) text += std::string(separator) + I18n::T("Code.SvgSummary.Losses", s.LossCount);
    if (s.SkippedCount > 0) text += std::string(separator) + I18n::T("Code.SvgSummary.Skipped", s.SkippedCount);
    return text;
}

}  // namespace ToolSettingsText

}  // namespace zamo
