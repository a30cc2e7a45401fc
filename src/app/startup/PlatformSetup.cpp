#include "app/startup/PlatformSetup.h"

#include <cstdlib>

#include "shell/startup/Program.h"

namespace zamo::PlatformSetup {

void Configure(const IEnvironment& environment) {
    if (environment.GetVariable("QT_QPA_PLATFORM")) return;
    if (Program::SelectDisplayBackend(environment) == Program::DisplayBackend::Wayland) {
        // X11 (XWayland) still serves when the Wayland plugin cannot start.
        ::setenv("QT_QPA_PLATFORM", "wayland;xcb", 1);
        return;
    }
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    // Qt tries GLX, then EGL, then software by itself; only a single mode
    // needs saying.
    const auto modes = Program::SelectX11RenderingModes(environment);
    if (modes.size() != 1 || environment.GetVariable("QT_XCB_GL_INTEGRATION")) return;
    switch (modes.front()) {
        case Program::X11RenderingMode::Glx: ::setenv("QT_XCB_GL_INTEGRATION", "xcb_glx", 1); break;
        case Program::X11RenderingMode::Egl: ::setenv("QT_XCB_GL_INTEGRATION", "xcb_egl", 1); break;
        default: ::setenv("QT_XCB_GL_INTEGRATION", "none", 1); break;
    }
}

}  // namespace zamo::PlatformSetup
