#pragma once

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include <QByteArray>

class QWidget;

namespace zamo {

class CanvasView;
class EngineService;
class EditorContext;

// A snapshot of how the canvas presents its document, to trace a wrong
// picture to the stage that made it: the engine's composite, the published
// bitmap or the screen rendering. Writes a text report and up to three PNG
// images into a new private folder and tells the user where.
namespace PresentationDiagnostics {

using CaptureFiles = std::vector<std::pair<std::string, QByteArray>>;

// "composite.png" (when the composite is usable), "bitmap.png" (when there
// is a bitmap), "screen.png" and "report.txt", in that order.
CaptureFiles BuildCapture(CanvasView& canvas, EngineService& engine);
// Writes the capture into a new folder root/<local time> (root defaults to
// "presentation-captures" in the user's state folder; it must be a private
// folder of the user, mode 0700, and no link), files mode 0600, never over
// an earlier capture; sets the status message and returns the folder, or an
// empty path when nothing was written.
std::filesystem::path Capture(CanvasView& canvas, EditorContext& editor, std::filesystem::path root = {});
// The capture of the canvas shown inside the window or view (the active
// document's when several are shown); says so when none is shown.
std::filesystem::path CaptureShownCanvas(QWidget& within, EditorContext& editor, std::filesystem::path root = {});

}  // namespace PresentationDiagnostics

}  // namespace zamo
