#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

#include "shell/platform/IEnvironment.h"
#include "shell/settings/WindowPlacementData.h"

namespace zamo {

// A rectangle of screen pixels.
struct ScreenRect {
    int32_t X = 0;
    int32_t Y = 0;
    int32_t Width = 0;
    int32_t Height = 0;
    friend bool operator==(const ScreenRect&, const ScreenRect&) = default;
};

// One screen as the windowing toolkit reports it.
struct ScreenInfo {
    ScreenRect WorkingArea;  // the screen less panels and docks, in pixels
    double Scaling = 1;      // device pixels per device-independent unit
    bool IsPrimary = false;
};

// What placement needs of a window; the Qt layer implements it over a
// top-level widget.
class IPlacementWindow {
public:
    virtual ~IPlacementWindow() = default;
    // Every screen, in the toolkit's order.
    virtual std::vector<ScreenInfo> Screens() const = 0;
    // Whether the platform lets a client place its windows (not Wayland).
    virtual bool CanSetPosition() const = 0;
    virtual double ClientWidth() const = 0;
    virtual double ClientHeight() const = 0;
    virtual int32_t PositionX() const = 0;
    virtual int32_t PositionY() const = 0;
    virtual void SetNormalState() = 0;
    virtual void SetMinimumSize(double width, double height) = 0;
    virtual void SetSize(double width, double height) = 0;
    virtual void SetPosition(int32_t x, int32_t y) = 0;
};

// The main window's size and position between runs, kept in
// "window_placement.json" in the configuration folder: restored onto the
// screen it overlaps most (or centred on the primary screen when it lies on
// no current screen), fitted into the working area with a margin.
class WindowPlacementService {
public:
    static constexpr int32_t CurrentVersion = 1;
    static constexpr double MaximumWindowDimension = 16384;
    static constexpr int32_t MinimumVisiblePixels = 32;
    static constexpr int32_t WorkingAreaMarginPixels = 12;
    static constexpr double DefaultWidth = 1440;
    static constexpr double DefaultHeight = 900;
    static constexpr double MinimumWidth = 960;
    static constexpr double MinimumHeight = 600;
    static constexpr std::string_view FileName = "window_placement.json";

    // No path: the configuration folder's file (none without a folder:
    // nothing is loaded or saved).
    explicit WindowPlacementService(std::optional<std::filesystem::path> storagePath = std::nullopt);
    static std::optional<std::filesystem::path> GetDefaultStoragePath();

    // None when there is no file, it cannot be read or parsed (an unparsable
    // file is kept aside), or it holds an invalid placement.
    std::optional<WindowPlacementData> Load() const;
    // False for an invalid placement and when the write fails; the previous
    // file then stays as it was.
    bool Save(const WindowPlacementData& placement) const;

    static std::optional<WindowPlacementData> Capture(const IPlacementWindow& window);
    // False when the placement is invalid or there is no screen.
    static bool Apply(IPlacementWindow& window, const WindowPlacementData& placement);
    // 1440 x 900 centred on the primary screen, shrunk to fit.
    static bool ApplyDefault(IPlacementWindow& window);

    static bool IsValid(const WindowPlacementData& placement);
    static WindowPlacementData FitToWorkingArea(const WindowPlacementData& placement, const ScreenRect& workingArea,
                                                double scaling, bool center);
    static ScreenRect ConstrainWorkingArea(const ScreenRect& workingArea,
                                           std::optional<std::pair<double, double>> maxAutoSizeHint,
                                           double screenScaling);
    static double ResolveScreenCoordinateScaling(double screenScaling);
    static std::optional<ScreenInfo> TryFindBestScreen(const IPlacementWindow& window,
                                                       const WindowPlacementData& placement);
    static std::optional<ScreenInfo> GetPrimaryOrFirstScreen(const IPlacementWindow& window);
    static void ApplySize(IPlacementWindow& window, const WindowPlacementData& placement, const ScreenInfo& screen);
    // XDG_SESSION_TYPE is "wayland" (trimmed, any case) or WAYLAND_DISPLAY is
    // set and not blank.
    static bool IsWaylandSession(const IEnvironment& environment);

private:
    std::optional<std::filesystem::path> storagePath_;
};

}  // namespace zamo
