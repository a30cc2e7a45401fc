/*
 * Checks, through one table of layer lists, which layers an SVG export is reported to leave out or
 * change, and under which key. Small builders make 2 by 1 layers, and wrappers alter the layer
 * they receive and hand it back, so a whole document can be written as one nested expression.
 * Losses turns the collected records into plain pairs that gtest can compare and print. The
 * comparison is exact, so the order of the keys and of the names under a key counts too.
 */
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

// Byte 7 is the alpha of the second RGBA pixel (1 * 4 + 3). A painted layer thus differs from a
// clear one by a single byte, which is enough to count as content.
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

// All points lie on the same spot, because the table depends on their number alone: Stroke(2)
// counts as written art although it has no length, Stroke(1) does not.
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

// A transparent layer becomes a group through both Type and IsGroup. The caller picks the id so
// that In can name it as a parent.
std::shared_ptr<Layer> Group(std::string name, uint64_t id, bool visible = true) {
    auto group = Layer::NewTransparent(std::move(name), 2, 1);
    group->Type = LayerType::Group;
    group->IsGroup = true;
    group->Id = id;
    group->Visible = visible;
    return group;
}

// Nesting is expressed by ParentId alone; the child stays an entry of the same flat list as its
// group.
std::shared_ptr<Layer> In(uint64_t parent, std::shared_ptr<Layer> layer) {
    layer->ParentId = parent;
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
    // In these rows a layer appears under one key at most: "Hidden" is faded as well, yet is
    // listed as hidden alone, and "Clear" is hidden but has no paint, so nothing is lost with it.
    // In the group row the groups are named and the art in them is not. "Faded" (102) is named for
    // art two levels down, through "Inner" (103), while "Empty" is multiplied but contains nothing
    // and goes unnamed.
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
        // Groups are not written: what lies in them is written at the root.
        {"a hidden or faded group around art",
         {Group("Off", 101, false), In(101, Shapes("Inside", {Art()})), Faded(Group("Faded", 102)),
          In(102, Group("Inner", 103)), In(103, Shapes("Deep", {Stroke(2)})), Multiplied(Group("Empty", 104)),
          Group("Plain", 105), In(105, Shapes("Kept", {Art()}))},
         {{"SvgGroupLook", {"Off", "Faded"}}}},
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
