/*
 * Maps icon source strings to resource paths, recolours SVG markup as plain text, and rounds
 * rectangles to device pixels. Nothing is kept between calls except one compiled regex. The text
 * edits rest on ReplaceIgnoreCase, which finds matches in an upper-cased copy and cuts the
 * original at the same offsets.
 */
#include "shell/widgets/SvgIconSource.h"

#include <cmath>
#include <regex>

#include <fmt/format.h>

#include "core/Unicode.h"

namespace zamo::SvgIconSource {
namespace {

bool StartsWithIgnoreCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && EqualsIgnoreCase(text.substr(0, prefix.size()), prefix);
}

bool EndsWithIgnoreCase(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() && EqualsIgnoreCase(text.substr(text.size() - suffix.size()), suffix);
}

bool ContainsIgnoreCase(std::string_view text, std::string_view part) {
    return ToUpperInvariant(text).find(ToUpperInvariant(part)) != std::string::npos;
}

// Replaces every occurrence of `from` (ASCII, compared ignoring case).
std::string ReplaceIgnoreCase(std::string_view text, std::string_view from, std::string_view to) {
    // `from` must not be empty: `pos` would then never advance and the loop would not end. Text
    // between matches keeps its own case.
    std::string result;
    const std::string upper = ToUpperInvariant(text);
    const std::string key = ToUpperInvariant(from);
    size_t pos = 0;
    for (;;) {
        const size_t hit = upper.find(key, pos);
        if (hit == std::string::npos) break;
        result.append(text.substr(pos, hit - pos));
        result.append(to);
        pos = hit + from.size();
    }
    result.append(text.substr(pos));
    return result;
}

// A path with no way out of the assets: no "..", no empty or "." parts.
bool IsPlainAssetPath(std::string_view rest) {
    // Walks the parts between slashes. "Assets/a.svg" passes with two parts, while "Assets/"
    // fails, because the turn with `start` equal to the size sees an empty last part.
    size_t start = 0;
    while (start <= rest.size()) {
        const size_t end = std::min(rest.find('/', start), rest.size());
        const std::string_view part = rest.substr(start, end - start);
        if (part.empty() || part == "." || part == ".." || part.find('\\') != std::string_view::npos) return false;
        start = end + 1;
    }
    return true;
}

}  // namespace

std::optional<std::string> ResolveResourcePath(std::string_view source) {
    std::string_view rest;
    // Both prefixes are 18 characters long, which is what the fixed cut below relies on.
    if (StartsWithIgnoreCase(source, "avares://Durv.App/") || StartsWithIgnoreCase(source, "avares://Zamo.App/"))
        rest = source.substr(18);
    else if (source.starts_with("/"))
        rest = source.substr(1);
    else
        return std::nullopt;
    if (!rest.starts_with("Assets/") || !IsPlainAssetPath(rest)) return std::nullopt;
    return ":/" + std::string(rest);
}

std::string TintHex(uint8_t r, uint8_t g, uint8_t b) { return fmt::format("#{:02X}{:02X}{:02X}", r, g, b); }

std::string Rewrite(std::string_view svg, std::string_view source, std::string_view tintHex) {
    std::string text = ReplaceIgnoreCase(svg, "<?xml version=\"1.0\" encoding=\"utf-8\"?>", "");
    if (ContainsIgnoreCase(source, "/Assets/Tooltips/")) {
        text = ReplaceIgnoreCase(text, "#4A9EFF", tintHex);
        if (EndsWithIgnoreCase(source, "/AiObjectRemoval.svg"))
            text = ReplaceIgnoreCase(text, "rgb(255, 255, 255)", tintHex);
    }
    // Static, so the pattern is compiled once, on first use.
    static const std::regex root("<svg\\b[^>]*>");
    std::smatch match;
    if (std::regex_search(text, match, root)) {
        const std::string tag = match.str();
        if (tag.find("color=") == std::string::npos) {
            // Index of the tag's closing ">", which is replaced by the attribute plus a new ">".
            // It is worked out before the replace, since changing `text` invalidates the iterators
            // held by `match`.
            const size_t close = static_cast<size_t>(match.position()) + tag.size() - 1;
            text.replace(close, 1, " color=\"" + std::string(tintHex) + "\">");
        }
    }
    return text;
}

std::string Reink(std::string_view svg, std::string_view inkHex) { return ReplaceIgnoreCase(svg, IconInk, inkHex); }

// Rounds the far edge itself instead of the width, so neighbours share an edge. At scale 1.5, x 10
// with width 5 gives 15 to 22 (22.5 goes to the even 22), and the next one at x 15 also starts at
// 22.
DeviceRect SnapToPhysicalPixels(double x, double y, double width, double height, double scale) {
    const int x0 = static_cast<int>(std::nearbyint(x * scale));
    const int y0 = static_cast<int>(std::nearbyint(y * scale));
    int x1 = static_cast<int>(std::nearbyint((x + width) * scale));
    int y1 = static_cast<int>(std::nearbyint((y + height) * scale));
    if (width > 0 && x1 <= x0) x1 = x0 + 1;
    if (height > 0 && y1 <= y0) y1 = y0 + 1;
    return {x0, y0, x1 - x0, y1 - y0};
}

}  // namespace zamo::SvgIconSource
