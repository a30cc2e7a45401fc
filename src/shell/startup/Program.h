#pragma once

#include <filesystem>
#include <string_view>
#include <vector>

#include "shell/platform/IEnvironment.h"

namespace zamo {

// The process's choice of windowing back end and rendering modes, made from
// the environment before the toolkit starts.
namespace Program {

// The application identifier handed to Wayland compositors.
inline constexpr std::string_view WaylandAppId = "Zamo";

enum class DisplayBackend : int32_t { X11 = 0, Wayland = 1 };
enum class X11RenderingMode : int32_t { Software = 1, Glx = 2, Egl = 3, Vulkan = 4 };
enum class Win32RenderingMode : int32_t { Software = 1, AngleEgl = 2, Wgl = 3, Vulkan = 4 };
enum class Win32CompositionMode : int32_t {
    WinUIComposition = 1,
    DirectComposition = 2,
    LowLatencyDxgiSwapChain = 3,
    RedirectionSurface = 4
};

// ZAMO_AVALONIA_BACKEND (or, only when that is not set at all, the legacy
// DURV_AVALONIA_BACKEND), trimmed: "x11" or "wayland" in any letter case
// decides. Otherwise WSL gives X11, then XDG_SESSION_TYPE "wayland" or a set
// WAYLAND_DISPLAY (even empty) gives Wayland, else X11.
DisplayBackend SelectDisplayBackend(const IEnvironment& environment, bool isWsl);
DisplayBackend SelectDisplayBackend(const IEnvironment& environment);

// Whether WSL_DISTRO_NAME is set or the kernel release names "microsoft" in
// any letter case; false when the release file cannot be read.
bool IsWsl(const IEnvironment& environment, const std::filesystem::path& osReleasePath = "/proc/sys/kernel/osrelease");

// The rendering modes to try in turn, from ZAMO_AVALONIA_RENDER_MODE (or the
// legacy DURV_AVALONIA_RENDER_MODE when that is not set at all).
std::vector<X11RenderingMode> SelectX11RenderingModes(const IEnvironment& environment);
std::vector<Win32RenderingMode> SelectWin32RenderingModes(const IEnvironment& environment);
inline constexpr Win32CompositionMode Win32CompositionModes[] = {Win32CompositionMode::WinUIComposition,
                                                                 Win32CompositionMode::DirectComposition,
                                                                 Win32CompositionMode::RedirectionSurface};

// The toolkit's GPU resource cache limit, 512 MiB.
inline constexpr int64_t MaxGpuResourceSizeBytes = 536'870'912;

}  // namespace Program
}  // namespace zamo
