#include <gtest/gtest.h>

#include "engine/SvgExportLosses.h"

namespace zamo {
namespace {

std::shared_ptr<Layer> Shapes(std::string name, std::vector<VectorShape> shapes, bool visible = true) {
    auto layer = Layer::NewVector(std::move(name), 2, 1);
    layer->Visible = visible;
    std::get<VectorData>(layer->Data).Shapes = std::move(shapes);
    return layer;
}

std::shared_ptr<Layer> Paint(std::string name, bool painted, bool visible = true) {
    auto layer = Layer::NewTransparent(std::move(name), 2, 1);
    if (painted) layer->Pixels[7] = 255;
    layer->Visible = visible;
    return layer;
}

SvgShape Art() {
    SvgShape s;
    s.Svg = "<svg xmlns=\"http://www.w3.org/2000/svg\"><path d=\"M0 0 L1 1\"/></svg>";
    return s;
}

FreePathShape Stroke(size_t points) {
    FreePathShape p;
    p.Pts.assign(points, PointF{1, 1});
    return p;
}

std::shared_ptr<Layer> Faded(std::shared_ptr<Layer> layer) {
    layer->Opacity = 0.5f;
    return layer;
}

std::shared_ptr<Layer> Multiplied(std::shared_ptr<Layer> layer) {
    layer->BlendMode = BlendMode::Multiply;
    return layer;
}

using Rows = std::vector<std::pair<std::string, std::vector<std::string>>>;

Rows Losses(const LayerList& layers) {
    Rows rows;
    for (const ConversionLoss& loss : SvgExportLosses::Collect(layers)) rows.emplace_back(loss.Key, loss.LayerNames);
    return rows;
}

// The file holds the SVG objects and free paths of visible vector layers,
// or the composite when there are none; everything else is named.
TEST(SvgExportLossesTest, NamesWhatTheFileLeavesOutByKindAndLayer) {
    struct Case {
        const char* Name;
        LayerList Layers;
        Rows Expected;
    };
    const Case cases[] = {
        {"an empty background under art", {Paint("Bg", false), Shapes("Art", {Art(), Stroke(2)})}, {}},
        {"one painted layer is the embedded picture", {Paint("Bg", true)}, {}},
        {"templates beside art",
         {Shapes("Art", {Art(), RectShape{}}), Shapes("Plain", {CircleShape{}}), Shapes("Lines", {Stroke(3)})},
         {{"SvgShapeTemplates", {"Art", "Plain"}}}},
        {"paint, text and hidden layers beside art",
         {Paint("Bg", true), Shapes("Art", {Art()}), Layer::NewText("Title", 2, 1), Paint("Off", true, false),
          Shapes("Gone", {Art()}, false), Paint("Clear", false, false)},
         {{"SvgPixelLayers", {"Bg", "Title"}}, {"SvgHiddenLayers", {"Off", "Gone"}}}},
        {"a faded or blended vector layer is drawn plainly",
         {Shapes("Art", {Art()}), Faded(Shapes("Faded", {Art()})), Multiplied(Shapes("Multiplied", {Stroke(2)})),
          Faded(Shapes("Hidden", {Art()}, false))},
         {{"SvgLayerLook", {"Faded", "Multiplied"}}, {"SvgHiddenLayers", {"Hidden"}}}},
        {"a one-point stroke writes nothing",
         {Paint("Bg", true), Shapes("Dot", {Stroke(1)})},
         {{"SvgEmbeddedPicture", {"Bg", "Dot"}}}},
        {"templates alone are flattened", {Shapes("Plain", {RectShape{}})}, {{"SvgEmbeddedPicture", {"Plain"}}}},
        {"a hidden layer is not in the picture",
         {Paint("Bg", true), Paint("Off", true, false)},
         {{"SvgEmbeddedPicture", {"Bg", "Off"}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(Losses(c.Layers), c.Expected);
    }
}

}  // namespace
}  // namespace zamo
