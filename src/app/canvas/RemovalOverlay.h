#pragma once

#include <QPainter>

namespace zamo {

class RetouchController;

// The removal tools' brushed path: the stroke being brushed, and the AI
// area waiting for the panel's Apply, as a translucent pink band of the
// brush's width.
void PaintRemovalOverlay(QPainter& p, const RetouchController& retouch);

}  // namespace zamo
