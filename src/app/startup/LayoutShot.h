#pragma once

#include <functional>

class QWidget;

namespace zamo {

class IEnvironment;

// The layout-shot mode used for screenshots: with ZAMO_LAYOUT_SHOT=1 and a
// folder in ZAMO_LAYOUT_SHOT_DIR (the DURV_ names when those are unset), the
// window is written as "<folder>/<name>.png" once its first layout has been
// painted after ready() first holds (the documents named on the command line
// opened, say), and the application quits.
namespace LayoutShot {

void ScheduleIfRequested(QWidget* window, const char* name, const IEnvironment& environment,
                         std::function<bool()> ready = {});

}  // namespace LayoutShot

}  // namespace zamo
