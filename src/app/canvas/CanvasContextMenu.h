#pragma once

#include <QPoint>

#include <vector>

#include "shell/canvas/CanvasContextMenu.h"

class QMenu;
class QWidget;

namespace zamo {

// Opens the canvas's right-click menu of these entries at a point of the
// canvas, without waiting for it: texts from the locale tables, gestures
// shown beside them, bound commands enabled as they can run at the opening. The menu is a
// child of the canvas and deletes itself when it closes.
QMenu* OpenCanvasContextMenu(QWidget& canvas, std::vector<CanvasMenuItem> items, QPoint at);

}  // namespace zamo
