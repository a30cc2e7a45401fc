#pragma once

class QWidget;

namespace zamo {

class IEnvironment;

// The layout-shot mode used for screenshots: with ZAMO_LAYOUT_SHOT=1 and a
// folder in ZAMO_LAYOUT_SHOT_DIR (the DURV_ names when those are unset), the
// window is written as "<folder>/<name>.png" once its first layout has been
// painted, and the application quits.
namespace LayoutShot {

void ScheduleIfRequested(QWidget* window, const char* name, const IEnvironment& environment);

}  // namespace LayoutShot

}  // namespace zamo
