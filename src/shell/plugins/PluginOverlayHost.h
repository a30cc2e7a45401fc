#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace zamo {

// The drawing surface of overlay plugins, in document coordinates; colours
// are red, green, blue and an optional alpha byte.
class IOverlayCanvas {
public:
    virtual ~IOverlayCanvas() = default;
    virtual void FillRectangle(double x, double y, double width, double height, std::span<const uint8_t> color) = 0;
    virtual void DrawLine(double x1, double y1, double x2, double y2, std::span<const uint8_t> color,
                          double thickness) = 0;
    virtual void DrawEllipse(double cx, double cy, double radiusX, double radiusY, std::span<const uint8_t> color,
                             double thickness, bool filled) = 0;
    virtual void DrawText(double x, double y, const std::string& text, std::span<const uint8_t> color) = 0;
};

struct OverlayContext {
    IOverlayCanvas& Canvas;
    int32_t CanvasWidth = 0;
    int32_t CanvasHeight = 0;
    double Zoom = 1;
};

class IOverlayPlugin {
public:
    virtual ~IOverlayPlugin() = default;
    virtual std::string Id() const = 0;
    virtual void Draw(OverlayContext& context) = 0;
};

// A drawing call an overlay canvas refuses (a short colour, a coordinate
// that is not a finite number or lies far outside any document).
class OverlayDrawError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// An overlay that failed while drawing: its id, the error's text and whether
// that failure disabled it.
struct OverlayFailure {
    std::string Id;
    std::string Message;
    bool Disabled = false;
};

// The process-wide list of overlay plugins, in registration order, guarded
// by one lock that is never held while a plugin draws.
namespace PluginOverlayHost {

inline constexpr int FailuresBeforeDisabling = 3;

// Refuses none, a blank id and an id that is taken.
bool Register(std::shared_ptr<IOverlayPlugin> plugin);
bool Unregister(const std::string& id);
std::vector<std::shared_ptr<IOverlayPlugin>> Overlays();
// Draws every overlay in turn. A throwing overlay is counted (a successful
// draw clears its count) and the third failure in a row unregisters it; no
// failure reaches the caller, each is returned for reporting.
std::vector<OverlayFailure> DrawAll(OverlayContext& context);
void Clear();

}  // namespace PluginOverlayHost

// Checks of the overlay canvases: throw OverlayDrawError.
namespace OverlayCanvasChecks {

// Red, green, blue and alpha (255 without a fourth byte).
std::array<uint8_t, 4> Rgba(std::span<const uint8_t> color);
// Finite and within 2^24 of the origin, far beyond any document.
double Coordinate(double value);

}  // namespace OverlayCanvasChecks

}  // namespace zamo
