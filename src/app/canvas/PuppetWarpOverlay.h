#pragma once

#include <QPainter>

namespace zamo {

class PuppetWarpController;

// The puppet-warp session on the canvas: the mesh over the pins' targets
// and a gold disc at every pin, drawn where the hit test finds them.
void PaintPuppetWarpOverlay(QPainter& p, const PuppetWarpController& puppetWarp);

}  // namespace zamo
