#pragma once

#include "shell/platform/IEnvironment.h"

namespace zamo {

// Tells Qt the windowing back end and rendering mode chosen from the
// environment (Program::SelectDisplayBackend and the X11 rendering modes),
// before the application object exists. An explicit QT_QPA_PLATFORM is the
// user's own choice and is left alone.
namespace PlatformSetup {
void Configure(const IEnvironment& environment);
}

}  // namespace zamo
