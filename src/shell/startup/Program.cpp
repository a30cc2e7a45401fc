/*
 * Turns environment variables into a display back end and an ordered list of rendering modes.
 * Nothing is cached: each call reads the variables again through the IEnvironment it is given. A
 * recognised request decides at once, while an unknown word raises no error and falls through to
 * detection or to the full list of modes.
 */
#include "shell/startup/Program.h"

#include <fstream>
#include <sstream>

#include "core/Unicode.h"

namespace zamo::Program {
namespace {

// The variable, or its legacy name only when the new one is not set at all.
std::string VariableWithLegacy(const IEnvironment& environment, std::string_view name, std::string_view legacy) {
    auto value = environment.GetVariable(name);
    // The test is for absence, not emptiness: a new name set to "" still hides the legacy one and
    // reads as no request.
    if (!value) value = environment.GetVariable(legacy);
    return value ? std::string(Trim(*value)) : std::string();
}

std::string RenderMode(const IEnvironment& environment) {
    return VariableWithLegacy(environment, "ZAMO_AVALONIA_RENDER_MODE", "DURV_AVALONIA_RENDER_MODE");
}

}  // namespace

DisplayBackend SelectDisplayBackend(const IEnvironment& environment, bool isWsl) {
    const std::string requested = VariableWithLegacy(environment, "ZAMO_AVALONIA_BACKEND", "DURV_AVALONIA_BACKEND");
    if (EqualsIgnoreCase(requested, "x11")) return DisplayBackend::X11;
    if (EqualsIgnoreCase(requested, "wayland")) return DisplayBackend::Wayland;
    if (isWsl) return DisplayBackend::X11;
    // Unlike the requested back end, this value is compared untrimmed.
    if (auto session = environment.GetVariable("XDG_SESSION_TYPE"); session && EqualsIgnoreCase(*session, "wayland"))
        return DisplayBackend::Wayland;
    if (environment.GetVariable("WAYLAND_DISPLAY")) return DisplayBackend::Wayland;
    return DisplayBackend::X11;
}

DisplayBackend SelectDisplayBackend(const IEnvironment& environment) {
    // IsWsl runs before the request is looked at, so the release file may be read even when the
    // variable then decides.
    return SelectDisplayBackend(environment, IsWsl(environment));
}

bool IsWsl(const IEnvironment& environment, const std::filesystem::path& osReleasePath) {
    if (environment.GetVariable("WSL_DISTRO_NAME")) return true;
    std::ifstream file(osReleasePath);
    if (!file) return false;
    std::ostringstream text;
    text << file.rdbuf();
    // Upper-casing first lets one search match both "microsoft" and "Microsoft"; an empty file
    // gives false.
    return ToUpperInvariant(text.str()).find("MICROSOFT") != std::string::npos;
}

std::vector<X11RenderingMode> SelectX11RenderingModes(const IEnvironment& environment) {
    const std::string mode = RenderMode(environment);
    if (EqualsIgnoreCase(mode, "software")) return {X11RenderingMode::Software};
    if (EqualsIgnoreCase(mode, "egl")) return {X11RenderingMode::Egl};
    if (EqualsIgnoreCase(mode, "glx")) return {X11RenderingMode::Glx};
    // A named mode yields a list of one, with nothing to fall back on; unset or unknown text
    // yields all three, software last.
    return {X11RenderingMode::Glx, X11RenderingMode::Egl, X11RenderingMode::Software};
}

std::vector<Win32RenderingMode> SelectWin32RenderingModes(const IEnvironment& environment) {
    const std::string mode = RenderMode(environment);
    if (EqualsIgnoreCase(mode, "software")) return {Win32RenderingMode::Software};
    if (EqualsIgnoreCase(mode, "egl") || EqualsIgnoreCase(mode, "angle")) return {Win32RenderingMode::AngleEgl};
    if (EqualsIgnoreCase(mode, "wgl")) return {Win32RenderingMode::Wgl};
    return {Win32RenderingMode::AngleEgl, Win32RenderingMode::Wgl, Win32RenderingMode::Software};
}

}  // namespace zamo::Program
