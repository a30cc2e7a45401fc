/*
 * Supplies the texts of the about dialog. SystemFacts::Probe mixes what uname reports at run time
 * with what the compiler's target macros fix at build time, and the view model turns those facts
 * into labels, each with a fallback when nothing matches.
 */
#include "shell/preferences/AboutDialogViewModel.h"

#include <sys/utsname.h>

#include "core/Unicode.h"
#include "shell/platform/BuildInfo.h"

namespace zamo {

namespace {

bool ContainsIgnoreCase(std::string_view text, std::string_view word) {
    // Both sides are lowered, so the case of either argument is irrelevant.
    return ToLowerInvariant(text).find(ToLowerInvariant(word)) != std::string::npos;
}

}  // namespace

SystemFacts SystemFacts::Probe() {
    SystemFacts facts;
    struct utsname name {};
    // On failure both texts keep their defaults, and the rest of the probe still runs.
    if (uname(&name) == 0) {
        // Gives a text such as "Linux 6.8.0": the system name, a space and the kernel release.
        facts.OperatingSystem = std::string(name.sysname) + " " + name.release;
        facts.Architecture = name.machine;
    }
#if defined(_WIN32)
    facts.IsWindows = true;
#elif defined(__APPLE__)
    facts.IsMacOs = true;
#elif defined(__linux__)
    facts.IsLinux = true;
#endif
#if defined(__x86_64__)
    // Every x86-64 processor has SSE2, whose 128-bit lanes the pixel kernels use.
    facts.HasVector128 = true;
    facts.HasSse2 = true;
#elif defined(__aarch64__)
    // ARM has 128-bit lanes but no SSE2, so the label there is "Vector128" alone.
    facts.HasVector128 = true;
#endif
    return facts;
}

std::string AboutDialogViewModel::BuildLabel() const {
    // Built on the first call and reused afterwards; callers get their own copy.
    static const std::string label = BuildInfo::Label();
    return label;
}

std::string AboutDialogViewModel::Description() const {
    return "A high-performance, deterministic image editor with layers, blend modes, vector shapes, brushes, filters, "
           "AI-assisted retouching, and a tile-based raster pipeline.";
}

std::string AboutDialogViewModel::FrameworkDescription() const {
    return std::string("C++20, GCC ") + __VERSION__ + ", Qt 6 Widgets";
}

std::string AboutDialogViewModel::PlatformHost() const {
    // The names are tested before the flags because Android builds also define __linux__ and would
    // otherwise be labelled as desktop Linux.
    if (ContainsIgnoreCase(facts_.OperatingSystem, "Browser")) return "Web (WebAssembly / Avalonia.Browser)";
    if (ContainsIgnoreCase(facts_.OperatingSystem, "Android")) return "Android";
    if (facts_.IsWindows) return "Desktop (Windows)";
    if (facts_.IsLinux) return "Desktop (Linux)";
    if (facts_.IsMacOs) return "Desktop (macOS)";
    return "Cross-Platform";
}

std::string AboutDialogViewModel::SimdAcceleration() const {
    std::string lanes;
    if (facts_.HasVector128) lanes = "Vector128";
    // The separator is added only after a first entry: both facts give "Vector128, SSE2", SSE2
    // alone gives "SSE2", and neither gives "Scalar Fallback".
    if (facts_.HasSse2) lanes += lanes.empty() ? "SSE2" : ", SSE2";
    return lanes.empty() ? "Scalar Fallback" : lanes;
}

// What actually draws here: the engine's own tiled compositor, shown through
// Qt's raster painter.
std::string AboutDialogViewModel::GraphicsEngine() const { return "Zamo tiled compositor / Qt raster painter"; }

}  // namespace zamo
