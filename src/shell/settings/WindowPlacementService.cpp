/*
 * Saves, restores and fits the main window's placement. Load and Save move a validated record
 * between the file and the caller, while Capture and Apply move it between the record and a
 * window. Apply and ApplyDefault both pick a screen, run FitToWorkingArea, then set the size
 * before the position. Sizes are in device-independent units and positions in screen pixels, so
 * each step that mixes them goes through the screen's scaling.
 */
#include "shell/settings/WindowPlacementService.h"

#include <algorithm>
#include <cmath>

#include "core/Files.h"
#include "core/Unicode.h"
#include "shell/platform/AppPaths.h"
#include "shell/settings/AppSettingsJsonContext.h"
#include "shell/settings/SettingsRecovery.h"

namespace zamo {
namespace {

constexpr int64_t IntMax = 2147483647;

// ceil(s * units) as pixels: at least 1, NaN as 0 before that, 2^31 or more
// as 2^31 - 1.
int64_t PixelSize(double scaling, double units) {
    // Rounds up so that a partly covered pixel counts: 1441 units at 1.25 are 1801.25, giving
    // 1802.
    const double pixels = std::ceil(scaling * units);
    if (std::isnan(pixels)) return 1;
    // Tested before the cast, because converting a double outside the integer's range is
    // undefined.
    if (pixels >= 2147483648.0) return IntMax;
    return std::max<int64_t>(1, static_cast<int64_t>(pixels));
}

// Shrinks the margin on tiny areas so that at least one pixel remains between both sides: an
// extent of 1040 gives 12, 11 gives 5 (leaving 1), and 0 gives 0.
int32_t Margin(int32_t extent) {
    return std::clamp((extent - 1) / 2, 0, WindowPlacementService::WorkingAreaMarginPixels);
}

void PlaceAt(IPlacementWindow& window, const WindowPlacementData& fitted) {
    if (window.CanSetPosition()) window.SetPosition(fitted.X, fitted.Y);
}

}  // namespace

// An empty path counts as no path and also selects the default file.
WindowPlacementService::WindowPlacementService(std::optional<std::filesystem::path> storagePath)
    : storagePath_(storagePath && !storagePath->empty() ? storagePath : GetDefaultStoragePath()) {}

std::optional<std::filesystem::path> WindowPlacementService::GetDefaultStoragePath() {
    return AppPaths::Process().GetConfigFile(FileName);
}

std::optional<WindowPlacementData> WindowPlacementService::Load() const {
    if (!storagePath_) return std::nullopt;
    std::optional<WindowPlacementData> placement;
    SettingsRecovery::ReadFile(*storagePath_, [&](std::string_view text) {
        placement = AppSettingsJsonContext::Deserialize<WindowPlacementData>(text);
    });
    // Validity is tested after ReadFile has accepted the text, so a file that parses but holds an
    // invalid placement is ignored and stays in place, without a notice.
    if (!placement || !IsValid(*placement)) return std::nullopt;
    return placement;
}

bool WindowPlacementService::Save(const WindowPlacementData& placement) const {
    if (!IsValid(placement) || !storagePath_) return false;
    try {
        // A bare file name has no parent folder to prepare, so this step is skipped for it.
        if (storagePath_->has_parent_path()) AppPaths::Process().PreparePrivateFolder(storagePath_->parent_path());
        const std::string text = AppSettingsJsonContext::Serialize(placement);
        AtomicWriteFile(*storagePath_, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

// X and Y are deliberately not limited: screens left of or above the primary one have negative
// coordinates, and Apply deals with positions that lie on no screen.
bool WindowPlacementService::IsValid(const WindowPlacementData& p) {
    return p.Version == CurrentVersion && std::isfinite(p.Width) && std::isfinite(p.Height) &&
           p.Width >= MinimumWidth && p.Width <= MaximumWindowDimension && p.Height >= MinimumHeight &&
           p.Height <= MaximumWindowDimension;
}

// Zero, negative, infinite and NaN scalings become 1, which lets callers divide by the result.
double WindowPlacementService::ResolveScreenCoordinateScaling(double screenScaling) {
    return std::isfinite(screenScaling) && screenScaling > 0 ? screenScaling : 1;
}

std::optional<ScreenInfo> WindowPlacementService::TryFindBestScreen(const IPlacementWindow& window,
                                                                    const WindowPlacementData& placement) {
    std::optional<ScreenInfo> best;
    int64_t bestArea = -1;
    for (const ScreenInfo& screen : window.Screens()) {
        const double s = ResolveScreenCoordinateScaling(screen.Scaling);
        // 64-bit edges, since a stored X near the int32 limit plus a width would overflow 32 bits.
        const int64_t left = placement.X, top = placement.Y;
        // The pixel size is worked out anew for each screen, as the same placement covers more
        // pixels on a screen with higher scaling.
        const int64_t right = left + PixelSize(s, placement.Width), bottom = top + PixelSize(s, placement.Height);
        const ScreenRect& area = screen.WorkingArea;
        const int64_t overlapWidth = std::max<int64_t>(
            0, std::min<int64_t>(right, int64_t{area.X} + area.Width) - std::max<int64_t>(left, area.X));
        const int64_t overlapHeight = std::max<int64_t>(
            0, std::min<int64_t>(bottom, int64_t{area.Y} + area.Height) - std::max<int64_t>(top, area.Y));
        // Both directions must show at least 32 pixels. On a 1920-wide screen at 0, a window at X
        // 1900 overlaps by 20 and the screen is passed over, however tall the overlap is.
        if (overlapWidth < MinimumVisiblePixels || overlapHeight < MinimumVisiblePixels) continue;
        // Strictly greater, so the first screen listed wins a tie.
        if (overlapWidth * overlapHeight > bestArea) {
            bestArea = overlapWidth * overlapHeight;
            best = screen;
        }
    }
    return best;
}

std::optional<ScreenInfo> WindowPlacementService::GetPrimaryOrFirstScreen(const IPlacementWindow& window) {
    const auto screens = window.Screens();
    for (const ScreenInfo& screen : screens)
        if (screen.IsPrimary) return screen;
    if (screens.empty()) return std::nullopt;
    return screens.front();
}

// Limits the size to the area less its margins, then centres it or clamps its position. For 1440 x
// 900 units in a 1920 x 1040 area at 1.5, the usable pixels are 1896 x 1016, so the size becomes
// 1264 x about 677.3 units.
WindowPlacementData WindowPlacementService::FitToWorkingArea(const WindowPlacementData& placement,
                                                             const ScreenRect& area, double scaling, bool center) {
    const double s = ResolveScreenCoordinateScaling(scaling);
    const int32_t mx = Margin(area.Width), my = Margin(area.Height);
    const int64_t aw = std::max<int64_t>(1, int64_t{area.Width} - 2 * mx);
    const int64_t ah = std::max<int64_t>(1, int64_t{area.Height} - 2 * my);
    WindowPlacementData fitted;
    fitted.Version = CurrentVersion;
    // std::fmin would drop a NaN; the placement's NaN stays NaN.
    fitted.Width = std::isnan(placement.Width) ? placement.Width : std::min(placement.Width, aw / s);
    fitted.Height = std::isnan(placement.Height) ? placement.Height : std::min(placement.Height, ah / s);
    // Dividing by the scaling and multiplying back can land just above the limit and round up by
    // one pixel; the min removes that excess.
    const int64_t pw = std::min(aw, PixelSize(s, fitted.Width));
    const int64_t ph = std::min(ah, PixelSize(s, fitted.Height));
    if (center) {
        // Centres within the whole area, since the size limit already leaves the margins free.
        fitted.X = static_cast<int32_t>(area.X + (area.Width - pw) / 2);
        fitted.Y = static_cast<int32_t>(area.Y + (area.Height - ph) / 2);
    } else {
        // maxX is never below minX, as std::clamp requires. With a 1920-wide area at 0 and a
        // window of 1000 pixels the range is 12 to 908, so a stored X of 1500 becomes 908.
        const int64_t minX = int64_t{area.X} + mx, maxX = std::max(minX, int64_t{area.X} + area.Width - mx - pw);
        const int64_t minY = int64_t{area.Y} + my, maxY = std::max(minY, int64_t{area.Y} + area.Height - my - ph);
        fitted.X = static_cast<int32_t>(std::clamp<int64_t>(placement.X, minX, maxX));
        fitted.Y = static_cast<int32_t>(std::clamp<int64_t>(placement.Y, minY, maxY));
    }
    return fitted;
}

ScreenRect WindowPlacementService::ConstrainWorkingArea(const ScreenRect& workingArea,
                                                        std::optional<std::pair<double, double>> hint,
                                                        double screenScaling) {
    // A missing, non-finite or non-positive hint sets no limit, and the area is returned
    // unchanged.
    if (!hint || !std::isfinite(hint->first) || !std::isfinite(hint->second) || hint->first <= 0 || hint->second <= 0)
        return workingArea;
    const double s = ResolveScreenCoordinateScaling(screenScaling);
    auto cap = [](double product) {
        // Rounds down, unlike PixelSize, so the cap does not exceed the hint: 1280.5 units at 1.5
        // are 1920.75, giving 1920. The origin of the area is kept.
        const double floored = std::floor(product);
        return floored >= static_cast<double>(IntMax) ? IntMax : std::max<int64_t>(1, static_cast<int64_t>(floored));
    };
    ScreenRect result = workingArea;
    result.Width = static_cast<int32_t>(std::min<int64_t>(workingArea.Width, cap(s * hint->first)));
    result.Height = static_cast<int32_t>(std::min<int64_t>(workingArea.Height, cap(s * hint->second)));
    return result;
}

void WindowPlacementService::ApplySize(IPlacementWindow& window, const WindowPlacementData& placement,
                                       const ScreenInfo& screen) {
    const double s = ResolveScreenCoordinateScaling(screen.Scaling);
    window.SetNormalState();
    // On a small screen the usual minimum would exceed the fitted size, so it is lowered before
    // SetSize. A 1366-wide area at scaling 2 gives (1366 - 24) / 2 = 671 units instead of 960.
    window.SetMinimumSize(std::min(MinimumWidth, std::max(1.0, (screen.WorkingArea.Width - 24) / s)),
                          std::min(MinimumHeight, std::max(1.0, (screen.WorkingArea.Height - 24) / s)));
    window.SetSize(placement.Width, placement.Height);
}

bool WindowPlacementService::Apply(IPlacementWindow& window, const WindowPlacementData& placement) {
    if (!IsValid(placement)) return false;
    auto screen = TryFindBestScreen(window, placement);
    // With no sufficiently overlapped screen the stored position is dropped and only the size is
    // used, centred on the fallback screen.
    const bool center = !screen;
    if (!screen) screen = GetPrimaryOrFirstScreen(window);
    // Up to here the window has only been queried, so a false result leaves it unchanged.
    if (!screen) return false;
    const auto fitted = FitToWorkingArea(placement, screen->WorkingArea, screen->Scaling, center);
    ApplySize(window, fitted, *screen);
    PlaceAt(window, fitted);
    return true;
}

bool WindowPlacementService::ApplyDefault(IPlacementWindow& window) {
    const auto screen = GetPrimaryOrFirstScreen(window);
    if (!screen) return false;
    // The position merely fills the record; centring ignores it.
    const WindowPlacementData first{CurrentVersion, DefaultWidth, DefaultHeight, screen->WorkingArea.X,
                                    screen->WorkingArea.Y};
    const auto fitted = FitToWorkingArea(first, screen->WorkingArea, screen->Scaling, true);
    ApplySize(window, fitted, *screen);
    PlaceAt(window, fitted);
    return true;
}

std::optional<WindowPlacementData> WindowPlacementService::Capture(const IPlacementWindow& window) {
    WindowPlacementData placement{CurrentVersion, window.ClientWidth(), window.ClientHeight(), window.PositionX(),
                                  window.PositionY()};
    // A window smaller than 960 x 600 yields none, so a caller has nothing to save for it.
    if (!IsValid(placement)) return std::nullopt;
    return placement;
}

bool WindowPlacementService::IsWaylandSession(const IEnvironment& environment) {
    // Another session type, such as "x11", does not settle the answer; WAYLAND_DISPLAY is still
    // consulted.
    if (auto session = environment.GetVariable("XDG_SESSION_TYPE");
        session && EqualsIgnoreCase(Trim(*session), "wayland"))
        return true;
    auto display = environment.GetVariable("WAYLAND_DISPLAY");
    return display && !IsNullOrWhiteSpace(*display);
}

}  // namespace zamo
