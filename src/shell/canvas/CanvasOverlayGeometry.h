#pragma once

#include <optional>
#include <span>
#include <string>
#include <utility>

#include "composite/PreviewFrame.h"
#include "document/Artboard.h"
#include "document/DocumentGuides.h"
#include "shell/canvas/CanvasCamera.h"

namespace zamo {

// Where the canvas draws the document's guides, artboard frames and its
// debug badge: geometry only, so the widget just strokes what it gets.
namespace CanvasOverlayGeometry {

// The guide's line across the displayed document (not the whole viewport).
std::pair<PointD, PointD> GuideOverlaySegment(const DocumentGuide& guide, double scale, double panX, double panY,
                                              double canvasWidth, double canvasHeight);
// The bounding box of the artboards when there are two or more: a single
// default artboard is never framed and does not change the fit.
std::optional<CanvasRect> TryComputeArtboardUnion(std::span<const Artboard> artboards);
CanvasRect ArtboardScreenRect(const Artboard& artboard, double scale, double panX, double panY);
// The top-left of an artboard's name plate for a label of that height:
// above the frame, or inside it at the control's top edge.
PointD ArtboardLabelOrigin(const CanvasRect& frame, double textHeight);

// "backend=Cpu zoom=1.5 mode=Manual pan=(12.3,-40) pressure=1"; backend is
// none without an engine.
std::string DebugBadgeText(std::optional<PreviewBackendKind> backend, double zoom, CanvasCameraMode mode, double panX,
                           double panY, float pressure);

}  // namespace CanvasOverlayGeometry

}  // namespace zamo
