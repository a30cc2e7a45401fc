#pragma once

#include <QCursor>
#include <QImage>
#include <QPoint>

#include "shell/canvas/CanvasCursor.h"

namespace zamo::CanvasCursors {

// The cursor shown for the canvas's cursor kind; the eyedropper and the
// paint bucket are drawn once and kept.
QCursor For(CanvasCursor cursor);
// The 32 x 32 pictures of the two drawn cursors and their hotspots.
QImage EyedropperImage(QPoint& hotspot);
QImage BucketImage(QPoint& hotspot);

}  // namespace zamo::CanvasCursors
