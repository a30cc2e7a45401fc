#include <algorithm>

#include "document/VectorShapeExtensions.h"
#include "engine/Engine.h"
#include "engine/EnginePainting.Primitive.h"
#include "engine/EnginePainting.h"
#include "engine/LayerPixelOps.h"

namespace zamo {
namespace {

// The tile axis tiles the canvas as it is when the mirror is set.
void StoreCanvas(MirrorTool& tool, const Document& document) {
    tool.Config.CanvasWidth = static_cast<float>(document.Width);
    tool.Config.CanvasHeight = static_cast<float>(document.Height);
}

}  // namespace

void EnginePainting::SetMirrorEnabled(bool enabled) {
    StoreCanvas(mirrorTool_, Doc());
    mirrorTool_.Config.Enabled = enabled;
}

void EnginePainting::SetMirrorCount(int32_t count) {
    StoreCanvas(mirrorTool_, Doc());
    mirrorTool_.Config.Count = std::clamp(count, 1, MirrorTool::MaxCount);
}

void EnginePainting::SetMirrorCenter(float x, float y) {
    StoreCanvas(mirrorTool_, Doc());
    mirrorTool_.Config.CenterX = x;
    mirrorTool_.Config.CenterY = y;
}

void EnginePainting::SetMirrorAxis(MirrorAxis axis) {
    StoreCanvas(mirrorTool_, Doc());
    mirrorTool_.Config.Axis = axis;
}

// The shape and its mirror copies rasterised into the active raster layer
// (a new one when there is none to paint), through the primitives' frame:
// the layer grows to hold them, the selection clips their fills as well as
// their outlines, and the transparency lock holds. The rasteriser draws in
// the pixels of a layer that covers the canvas, so the copies move by the
// layer's offset. A layer added for the shape is part of its one history
// entry, and is taken back when the shape paints nothing on it.
void EnginePainting::DrawSymmetricVectorShape(const VectorShape& shape) {
    StoreCanvas(mirrorTool_, Doc());
    const std::string& name = ShapeBase(shape).Name;
    const std::string label = "Mirror Shape (" + name + ")";
    const bool added = !engine_.EditableActiveLayer();
    const int32_t first = engine_.RecordingDocument().History.NextNodeId();
    if (added) {
        engine_.LayerList().AddLayer("Symmetric " + name);
        if (!engine_.EditableActiveLayer()) return;
    }
    const std::vector<VectorShape> copies =
        engine_.vectorRasterizer_ ? mirrorTool_.TransformShape(shape) : std::vector<VectorShape>();
    bool painted = false;
    if (const std::optional<std::array<float, 4>> box = EngineVectors::ShapeListPaintedBox(copies)) {
        const std::array<float, 4> bounds{(*box)[0], (*box)[1], (*box)[2] + 1, (*box)[3] + 1};
        painted = DrawPrimitive(label, bounds, [&](Layer& layer, DrawOps::SelectionMask mask, float ox, float oy) {
            for (const VectorShape& copy : copies)
                engine_.vectorRasterizer_->RasterizeShape(layer, VectorShapeExtensions::Translate(copy, -ox, -oy),
                                                          mask);
            return LayerPixelOps::LayerRectOfCanvasBox(layer, bounds[0], bounds[1], bounds[2], bounds[3]);
        });
    }
    if (!added) return;
    Document& document = Doc();
    if (painted) {
        document.History.MergeSince(first, label);
    } else {
        engine_.History().Undo();
        engine_.History().TruncateHistoryTo(document.History.Current() + 1);
    }
    engine_.Rendering().ResetTileLayersFromDocument();
}

}  // namespace zamo
