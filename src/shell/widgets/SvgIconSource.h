#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zamo {

// The text side of vector icons: where an icon's source is read from, and
// the rewrite that tints it before parsing.
namespace SvgIconSource {

// The resource path of an icon source: "/Assets/..." and the legacy
// "avares://Durv.App/..." or "avares://Zamo.App/..." forms (prefix compared
// ignoring case) become ":/Assets/..."-style resource paths. Anything else
// (a file path, a URL) names no resource and gives none, so an icon never
// reads an arbitrary file.
std::optional<std::string> ResolveResourcePath(std::string_view source);

// "#RRGGBB" in upper-case hexadecimal.
std::string TintHex(uint8_t r, uint8_t g, uint8_t b);

// The SVG text ready to parse: the XML declaration removed, tooltip
// illustrations' accent colour (and the object-removal illustration's white)
// replaced by the tint, and a color attribute with the tint added to the
// root element when it has none, so currentColor takes the tint.
std::string Rewrite(std::string_view svg, std::string_view source, std::string_view tintHex);

// The ink the interface's icon assets are drawn in, made to read on a dark
// background.
inline constexpr std::string_view IconInk = "#c8ccd4";
// The SVG text with the assets' ink replaced by `inkHex`, for a background
// the ink does not read on.
std::string Reink(std::string_view svg, std::string_view inkHex);

struct DeviceRect {
    int X = 0, Y = 0, Width = 0, Height = 0;
    friend bool operator==(const DeviceRect&, const DeviceRect&) = default;
};

// A logical rectangle in whole device pixels at a scale: each edge rounded
// half to even, a non-empty side at least one pixel.
DeviceRect SnapToPhysicalPixels(double x, double y, double width, double height, double scale);

}  // namespace SvgIconSource
}  // namespace zamo
