/*
 * Turns the current tool and a button's comma-separated tool names into button colours.
 * ToolMatches decides whether the button is active and feeds the two ToolActive conversions, while
 * AiToolForeground walks the list itself because it also needs the first AI tool in it. A theme
 * lookup that yields nothing falls back to a constant from the header. No state is kept between
 * calls.
 */
#include "shell/tools/ToolConverters.h"

#include <charconv>

#include "shell/mvvm/ValueConverters.h"
#include "shell/tools/ToolKinds.h"

namespace zamo::ToolConverters {

namespace {

using ValueConverters::ThemeBrush;

// Folds ASCII letters only, so the result does not depend on the locale; the member names compared
// are plain ASCII.
char Lower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (Lower(a[i]) != Lower(b[i])) return false;
    return true;
}

std::string_view Trim(std::string_view s) {
    const auto b = s.find_first_not_of(" \t\r\n");
    // A blank string has to leave here: substr would throw with npos as its start.
    if (b == std::string_view::npos) return {};
    return s.substr(b, s.find_last_not_of(" \t\r\n") - b + 1);
}

// Empty pieces are passed on too: "Pen,,Brush" calls f three times, and text without a comma calls
// it once with the whole text.
template <typename F>
void ForEachPart(std::string_view text, F&& f) {
    while (true) {
        const auto comma = text.find(',');
        f(text.substr(0, comma));
        if (comma == std::string_view::npos) return;
        text.remove_prefix(comma + 1);
    }
}

// A tool kind named by its member name (any letter case) or its number.
std::optional<ToolKind> ParseToolKind(std::string_view part) {
    int32_t number = 0;
    // from_chars accepts a minus sign but no plus, so a leading plus is dropped first. The number
    // must fill the whole part: "12a" goes on to the name search.
    std::string_view digits = part.starts_with('+') ? part.substr(1) : part;
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
    if (ec == std::errc() && end == digits.data() + digits.size() && !digits.empty()) return ToolKind(number);
    for (int32_t v = 0; v <= int32_t(ToolKind::LensCorrection); ++v)
        if (EqualsIgnoreCase(ToolKinds::MemberName(ToolKind(v)), part)) return ToolKind(v);
    return std::nullopt;
}

}  // namespace

bool ToolMatches(std::optional<ToolKind> tool, std::optional<std::string_view> parameter) {
    if (!tool || !parameter) return false;
    const std::string current = ToolKinds::MemberName(*tool);
    // A lone name is compared as written; only the parts of a list are trimmed.
    if (parameter->find(',') == std::string_view::npos) return EqualsIgnoreCase(*parameter, current);
    bool match = false;
    ForEachPart(*parameter, [&](std::string_view part) { match = match || EqualsIgnoreCase(Trim(part), current); });
    return match;
}

ThemeColor ToolActiveBrush(std::optional<ToolKind> tool, std::optional<std::string_view> parameter) {
    if (!ToolMatches(tool, parameter)) return TransparentColor;
    if (auto c = ThemeBrush("bg_active")) return *c;
    return ThemeBrush("accent").value_or(DefaultActiveBrush);
}

ThemeColor ToolActiveForeground(std::optional<ToolKind> tool, std::optional<std::string_view> parameter) {
    const bool match = ToolMatches(tool, parameter);
    return ThemeBrush("text_primary").value_or(match ? ActiveForeground : DefaultInactiveForeground);
}

ThemeColor AiToolForeground(std::optional<ToolKind> tool, std::optional<std::string_view> parameter) {
    const ThemeColor fallback = ThemeBrush("text_primary").value_or(AiDefaultBrush);
    if (!tool || !parameter) return fallback;
    const std::string current = ToolKinds::MemberName(*tool);
    std::optional<ToolKind> firstAi;
    bool active = false;
    ForEachPart(*parameter, [&](std::string_view raw) {
        const std::string_view part = Trim(raw);
        if (part.empty()) return;
        const std::optional<ToolKind> kind = ParseToolKind(part);
        if (!kind) return;
        // List order decides the colour while none of the tools is current:
        // "SpotRemoval,SmartPatch" gives pink, the reverse order blue.
        if (!firstAi && ToolKinds::IsAiFamilyTool(*kind)) firstAi = kind;
        active = active || EqualsIgnoreCase(part, current);
    });
    if (active) return AiActiveBrush;
    if (firstAi) return *firstAi == ToolKind::SpotRemoval ? PinkBrush : BlueBrush;
    return fallback;
}

}  // namespace zamo::ToolConverters
