#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "document/ColorMode.h"
#include "document/DocumentTransform.h"
#include "document/Point2.h"

namespace zamo {

class Document;
class Engine;
class Layer;

// Changes of one whole document: its canvas geometry (crop, perspective
// crop, canvas and image size, the rotations and flips) and the colour mode
// it declares. Each geometry change changes the canvas and every layer with
// one history entry and rebuilds the tile mirror. The selection and the
// quick mask move, resample and turn with the content; the entry restores
// the selection with the canvas on undo and redo.
class EngineGeometry {
public:
    explicit EngineGeometry(Engine& engine) : engine_(engine) {}
    EngineGeometry(const EngineGeometry&) = delete;
    EngineGeometry& operator=(const EngineGeometry&) = delete;

    // ---- Document geometry (EngineGeometry.cpp) ----

    // False, with nothing changed or recorded, when the crop is refused or
    // would change nothing (DocumentTransforms::Crop).
    bool Crop(int32_t x, int32_t y, int32_t width, int32_t height);
    // Straightens the quad (top-left, top-right, bottom-right, bottom-left,
    // canvas pixels) into an upright canvas of width x height: every layer's
    // pixels and mask and the selection go through the same projective map,
    // vector shapes and text anchors are carried by it, all as one entry
    // ("Perspective Crop") that undo takes back whole
    // (EngineGeometry.PerspectiveCrop.cpp). False, with nothing changed, for
    // an unusable quad or size.
    bool PerspectiveCrop(std::span<const PointD> corners, int32_t width, int32_t height);
    // Turns the whole document clockwise by the angle about the canvas's
    // centre onto a canvas just large enough to hold all of it (its corners
    // left transparent), through the same map as the perspective crop, as
    // one entry ("Straighten"). False, with nothing changed, for no turn, an
    // angle that is not finite or a canvas too large.
    bool Straighten(double degrees);
    // An anchor's sign chooses the side that stays: negative the start,
    // zero the centre, positive the end. False, with nothing changed, for a
    // size refused or the canvas's own.
    bool ResizeCanvasAnchored(int32_t width, int32_t height, int32_t anchorX, int32_t anchorY, bool recordHistory);
    // Vector layers are redrawn from their shapes at the new size. False,
    // with nothing changed, for a size refused or the canvas's own.
    bool ResizeImage(int32_t width, int32_t height);
    bool RevealAll();
    void RotateDocument90Cw();
    void RotateDocument90Ccw();
    void RotateDocument180();
    void FlipDocumentHorizontal();
    void FlipDocumentVertical();

    // ---- Colour mode (EngineGeometry.ColorMode.cpp) ----

    // Declares another colour mode (pixels stay as they are); sets Modified
    // and publishes "color_mode_changed" unless the mode is the current one.
    void SetColorMode(ColorMode mode);
    // Image > Mode's conversions: the filter runs on every layer whose colour
    // is its own pixels (raster layers, not type, shapes, placed graphics or
    // adjustments), all as one history entry, and the mode is declared.
    // Refused with InvalidOperationError before anything changes while such
    // a layer is locked (LockedLayerForModeConversion names it); false when
    // no pixel changed, the mode then taking an entry of its own when it is
    // another.
    bool ConvertColorMode(ColorMode mode, const std::string& filterId);
    // Declares another mode as a step of its own (named after the mode's
    // filter) when no conversion recorded one; nothing when the mode is the
    // document's already.
    void DeclareColorModeStep(ColorMode mode, const std::string& filterId);
    const Layer* LockedLayerForModeConversion() const;

private:
    Document& Doc() const;
    // After a geometry change: the mirror rebuilt, and the fade state and a
    // transform preview's baseline dropped when the canvas changed.
    void AfterDocumentGeometry(bool changed);
    // A rotation or flip of the whole document.
    void TransformDocument(DocumentTransform kind);
    // Every layer, mask, shape, guide and the selection carried through the
    // projective map toNew (a row-major 3 x 3 of canvas points) onto a width x
    // height canvas as one entry; pixels are sampled pixelShift into their
    // squares (EngineGeometry.PerspectiveCrop.cpp).
    bool MapDocument(const std::array<double, 9>& toNew, int32_t width, int32_t height, double pixelShift,
                     const std::string& label);
    // Every vector layer drawn again from its shapes, once they were moved
    // with the canvas: what a later redraw (an undo or redo) gives too.
    void RedrawVectorLayers();

    Engine& engine_;
};

}  // namespace zamo
