#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "shell/canvas/CropAspect.h"
#include "vector/CustomShapeLibrary.h"

namespace zamo {

// The options the canvas reads when the fill, gradient, red-eye and magic
// wand tools run; the defaults are what it uses without a workspace.
struct CanvasToolOptions {
    uint8_t FloodFillTolerance = 32;
    uint8_t MagicWandTolerance = 32;
    bool SelectionAntiAlias = true;
    // The wand takes only the pixels connected to the clicked one.
    bool SelectionContiguous = true;
    // 1 radial; every other value linear.
    int32_t GradientKind = 0;
    // Fractions 0..1.
    float GradientOpacity = 1;
    float RedEyeSize = 20;
    float RedEyeOpacity = 1;
    float RedEyeTolerance = 0.2f;
    // The shape tools; a stroke of 0 takes the brush size.
    float ShapeStrokeSize = 0;
    bool ShapeFill = true;
    // A drawn shape is painted into the active layer's pixels instead of
    // staying an editable vector shape.
    bool ShapeRaster = false;
    uint32_t PolygonSides = 6;
    uint32_t StarPoints = 5;
    // The template the custom-shape tool draws; none draws nothing.
    std::optional<vector::CustomShapeTemplate> CustomShape;
    // The retouch tools' own sizes, which their brush ring shows; none: the
    // canvas's stroke size.
    std::optional<float> RecolorSize;
    std::optional<float> SpotRemovalSize;
    // The eyedropper's square of sampled pixels, 1 for a single pixel.
    uint32_t EyedropperSampleSize = 1;
    // The font size and family a new text starts with; no family when none
    // is installed.
    float TextSize = 48;
    std::string TextFont;
    // The shape a crop rectangle keeps, and whether a drag with the crop
    // tool draws a horizon to straighten along instead of a rectangle.
    CropAspect CropRatio;
    bool CropStraighten = false;
};

}  // namespace zamo
