/*
 * Builds small documents through Engine and checks what CreatePreviewSnapshot hands to a renderer:
 * tiles of 256 pixels a side, flags for features the GPU path lacks, and CPU-rendered fallback
 * tiles for some of those layers. The helpers push layers straight into the document, so a test
 * changes a layer through the returned reference and then takes a snapshot. Many checks compare
 * buffer pointers rather than bytes, because sharing unchanged buffers between snapshots is part
 * of what is tested. Later tests cover when a fallback is rendered again, how much memory the
 * fallbacks may hold together, and reading a snapshot on a second thread.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <functional>
#include <mutex>
#include <thread>

#include "engine/Engine.h"
#include "engine/EngineTestAccess.h"
#include "io/DocumentMemory.h"

namespace zamo {
namespace {

using Features = PreviewUnsupportedFeatures;

// Appends a layer of the given kind, all of it opaque grey.
Layer& AppendLayer(Engine& engine, LayerType type = LayerType::Raster) {
    Document& doc = EngineTestAccess::Doc(engine);
    // The returned reference outlives this local pointer because the document's list holds its
    // own. In a new engine, which starts with one layer, the first appended layer lands at index
    // 1.
    std::shared_ptr<Layer> layer =
        Layer::NewBlank("L", static_cast<uint32_t>(doc.Width), static_cast<uint32_t>(doc.Height));
    layer->Type = type;
    // Data has to hold the alternative that matches Type: std::get<TextData> on a text layer
    // throws if it holds another.
    if (type == LayerType::Text) layer->Data = TextData{};
    if (type == LayerType::Vector) layer->Data = VectorData{};
    layer->Id = doc.AllocateLayerId();
    doc.Layers.push_back(layer);
    return *layer;
}

// Appends a width x height layer at (x, y), all of it opaque in one colour.
Layer& AppendPlacedLayer(Engine& engine, uint32_t width, uint32_t height, float x, float y, Rgba colour) {
    Document& doc = EngineTestAccess::Doc(engine);
    std::shared_ptr<Layer> layer = Layer::NewBlank("L", width, height);
    // Pixels are set in the layer's own coordinates, from (0, 0). The offset set below alone
    // decides where they fall on the canvas, and it may put part of the layer outside.
    for (uint32_t py = 0; py < height; ++py)
        for (uint32_t px = 0; px < width; ++px)
            layer->SetPixel(static_cast<int32_t>(px), static_cast<int32_t>(py), colour);
    layer->OffsetX = x;
    layer->OffsetY = y;
    layer->Id = doc.AllocateLayerId();
    doc.Layers.push_back(layer);
    return *layer;
}

// The canvas a fallback's tiles draw, put back together.
std::vector<uint8_t> Reassembled(const std::vector<PreviewTileDescriptor>& tiles, int32_t width, int32_t height) {
    // The buffer starts zeroed, so a square without a tile reads as transparent. Tile rows are
    // packed at the tile's own width, not at 256: on a 600 pixel wide canvas, column 2 starts at
    // 512 and its tiles are 88 wide. Tiles must lie inside the canvas, as the copy does not clip.
    std::vector<uint8_t> canvas(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    for (const PreviewTileDescriptor& tile : tiles)
        for (uint32_t row = 0; row < tile.Height; ++row)
            std::memcpy(canvas.data() + ((tile.TileY * 256 + row) * static_cast<size_t>(width) + tile.TileX * 256) * 4,
                        tile.Pixels->data() + row * size_t{tile.Width} * 4, size_t{tile.Width} * 4);
    return canvas;
}

// A new LayerEffect is disabled and raises no flag, as the "disabled effect" case below checks, so
// it has to be switched on to count.
std::shared_ptr<LayerEffect> EnabledEffect() {
    auto effect = std::make_shared<LayerEffect>();
    effect->SetEnabled(true);
    return effect;
}

TEST(EnginePreviewTest, TilesOfALayer) {
    Engine engine("Untitled", 300, 200, false);
    const PreviewRenderSnapshot snapshot = engine.Rendering().CreatePreviewSnapshot();
    EXPECT_EQ(snapshot.CanvasWidth, 300u);
    EXPECT_EQ(snapshot.CanvasHeight, 200u);
    EXPECT_EQ(snapshot.DocumentId, engine.Rendering().DocumentId());
    EXPECT_EQ(snapshot.DocumentGeneration, engine.Rendering().DocumentGeneration());
    ASSERT_EQ(snapshot.Layers.size(), 1u);
    const PreviewLayerDescriptor& layer = snapshot.Layers[0];
    EXPECT_EQ(layer.UnsupportedFeatures, Features::None);
    EXPECT_FALSE(layer.CpuFallbackTiles.has_value());
    EXPECT_EQ(layer.ContentGeneration, 1u);
    ASSERT_TRUE(layer.TileDescriptors.has_value());
    // The width 300 splits into 256 + 44 and the height 200 fits one row, which gives two tiles.
    // Edge tiles are cut to the canvas, not padded to 256.
    ASSERT_EQ(layer.TileDescriptors->size(), 2u);
    const PreviewTileDescriptor& left = (*layer.TileDescriptors)[0];
    const PreviewTileDescriptor& right = (*layer.TileDescriptors)[1];
    EXPECT_EQ((std::array<uint32_t, 4>{left.TileX, left.TileY, left.Width, left.Height}),
              (std::array<uint32_t, 4>{0, 0, 256, 200}));
    EXPECT_EQ((std::array<uint32_t, 4>{right.TileX, right.TileY, right.Width, right.Height}),
              (std::array<uint32_t, 4>{1, 0, 44, 200}));
    EXPECT_EQ(right.Pixels->size(), 44u * 200 * 4);
    EXPECT_EQ(right.LayerId, layer.LayerId);
    // The generation belongs to the tile, not to the layer as a whole. KeyOf takes the column
    // first, so (1, 0) is the right-hand tile.
    EXPECT_EQ(right.ContentGeneration, engine.Rendering().TileGeneration(layer.LayerId, TiledLayer::KeyOf(1, 0)));
}

TEST(EnginePreviewTest, SnapshotsShareUnchangedTiles) {
    Engine engine("Untitled", 600, 600, false);
    const PreviewRenderSnapshot first = engine.Rendering().CreatePreviewSnapshot();
    const PreviewRenderSnapshot second = engine.Rendering().CreatePreviewSnapshot();
    const auto& a = *first.Layers[0].TileDescriptors;
    const auto& b = *second.Layers[0].TileDescriptors;
    // 600 pixels need three tiles a side (256 + 256 + 88), so nine in all.
    ASSERT_EQ(a.size(), 9u);
    EXPECT_EQ(a, b);
    EXPECT_EQ(first.DocumentGeneration, second.DocumentGeneration);

    // One painted pixel replaces exactly the one tile it lies in.
    EngineTestAccess::PaintPixel(engine, 0, 300, 10, {1, 2, 3, 255});
    const PreviewRenderSnapshot third = engine.Rendering().CreatePreviewSnapshot();
    const auto& c = *third.Layers[0].TileDescriptors;
    int replaced = 0;
    for (size_t i = 0; i < c.size(); ++i) {
        // This compares pointers, not bytes: an untouched tile must be the same buffer, not an
        // equal copy. Matching by index relies on both snapshots listing their tiles in the same
        // order.
        if (c[i].Pixels == b[i].Pixels) continue;
        ++replaced;
        EXPECT_EQ(c[i].TileX, 1u);
        EXPECT_EQ(c[i].TileY, 0u);
        EXPECT_GT(c[i].ContentGeneration, b[i].ContentGeneration);
        // Canvas pixel (300, 10) lies in tile (1, 0) at x = 300 - 256 = 44, y = 10. That tile is a
        // full 256 wide, so its first channel is at byte (10 * 256 + 44) * 4 = 10416.
        EXPECT_EQ((*c[i].Pixels)[(10 * 256 + 44) * 4], 1);
    }
    EXPECT_EQ(replaced, 1);
    EXPECT_GT(third.DocumentGeneration, second.DocumentGeneration);
    // The earlier snapshot still holds the old bytes.
    EXPECT_EQ((*b[1].Pixels)[(10 * 256 + 44) * 4], 255);
}

TEST(EnginePreviewTest, FeaturesTheGpuPathLacks) {
    struct Case {
        const char* Name;
        std::function<void(Layer&)> Setup;
        // Compared exactly, so an extra flag fails the case just as a missing one does.
        Features Expected;
        // Whether CPU tiles are expected. A fallback shows the layer composited alone, so it
        // cannot stand in for a layer whose look depends on others, as with blending, clipping or
        // grouping. An effect alone gets one, but the same effect inside a group does not.
        bool Fallback;
    };
    // The NaN case matters because NaN compares false with everything, so a test such as "depth >
    // 0" would miss it, yet it must be flagged.
    const std::vector<Case> cases{
        {"plain", [](Layer&) {}, Features::None, false},
        {"effect", [](Layer& l) { l.Effects.push_back(EnabledEffect()); }, Features::Effects, true},
        {"disabled effect", [](Layer& l) { l.Effects.push_back(std::make_shared<LayerEffect>()); }, Features::None,
         false},
        {"effect in a group",
         [](Layer& l) {
             l.Effects.push_back(EnabledEffect());
             // Having a parent is enough to raise the Group flag; the layer itself stays a raster
             // layer.
             l.ParentId = 1;
         },
         Features::Effects | Features::Group, false},
        {"style",
         [](Layer& l) {
             DropShadowStyle shadow;
             shadow.Enabled = true;
             l.Styles.push_back(shadow);
         },
         Features::Styles, true},
        {"blend", [](Layer& l) { l.BlendMode = BlendMode::Difference; }, Features::BlendMode, false},
        {"gpu blend", [](Layer& l) { l.BlendMode = BlendMode::LinearDodge; }, Features::None, false},
        {"clipping", [](Layer& l) { l.ClippingMask = true; }, Features::Clipping, false},
        {"adjustment", [](Layer& l) { l.Adjustment = Adjustment{}; }, Features::Adjustment, false},
        {"fill", [](Layer& l) { l.FillOpacity = 0.5f; }, Features::FillOpacity, true},
        {"impasto nan", [](Layer& l) { l.ImpastoDepth = NAN; }, Features::Impasto, true},
        {"heightmap", [](Layer& l) { l.Heightmap = std::vector<uint8_t>(4, 1); }, Features::Impasto, true},
        {"offset", [](Layer& l) { l.OffsetY = -0.5f; }, Features::Offset, true},
        {"mask",
         [](Layer& l) {
             l.Mask = std::vector<uint8_t>(4, 255);
             l.MaskBounds = LayerMaskBounds{0, 0, 2, 2};
         },
         Features::Mask, true},
        {"inverted mask bounds",
         [](Layer& l) {
             l.Mask = std::vector<uint8_t>(4, 255);
             // Bounds run top, left, bottom, right. Here the top 5 lies below the bottom 2, a
             // height of -3, so InvalidData joins Mask, and a fallback is still expected.
             l.MaskBounds = LayerMaskBounds{5, 1, 2, 3};
             l.MaskDefaultColor = 255;
         },
         Features::Mask | Features::InvalidData, true},
        {"group",
         [](Layer& l) {
             l.Type = LayerType::Group;
             l.IsGroup = true;
             l.BlendMode = BlendMode::PassThrough;
         },
         Features::NonRasterSource | Features::BlendMode | Features::Group, false},
    };
    for (const Case& c : cases) {
        // A new engine for each case keeps one setup from leaking into the next.
        Engine engine("Untitled", 4, 4, true);
        Layer& layer = AppendLayer(engine);
        c.Setup(layer);
        // Copied, not bound by reference: the snapshot is a temporary that is gone after this
        // statement.
        const PreviewLayerDescriptor d = engine.Rendering().CreatePreviewSnapshot().Layers[1];
        EXPECT_EQ(d.UnsupportedFeatures, c.Expected) << c.Name;
        EXPECT_EQ(d.CpuFallbackTiles.has_value(), c.Fallback) << c.Name;
        if (c.Fallback) {
            EXPECT_FALSE(d.CpuFallbackTiles->empty()) << c.Name;
        }
    }
}

TEST(EnginePreviewTest, LayerDescriptorValues) {
    Engine engine("Untitled", 4, 4, true);
    // These references stay valid while more layers are appended, because the list may move its
    // pointers but not the layers they point to.
    Layer& group = AppendLayer(engine);
    group.Type = LayerType::Group;
    group.IsGroup = true;
    Layer& text = AppendLayer(engine, LayerType::Text);
    std::get<TextData>(text.Data).OffsetX = 2;
    text.OffsetX = 1;
    Layer& vector = AppendLayer(engine, LayerType::Vector);
    vector.Effects = {EnabledEffect(), std::make_shared<LayerEffect>()};
    vector.Mask = std::vector<uint8_t>(6, 9);
    // Top 1, left 2, bottom 3, right 5: the width is 5 - 2 = 3 and the height 3 - 1 = 2, which
    // matches the six mask bytes. The origin is then x = 2, y = 1.
    vector.MaskBounds = LayerMaskBounds{1, 2, 3, 5};
    vector.MaskDefaultColor = 255;
    vector.Heightmap = std::vector<uint8_t>(16, 3);

    const PreviewRenderSnapshot snapshot = engine.Rendering().CreatePreviewSnapshot();
    const PreviewLayerDescriptor& g = snapshot.Layers[1];
    EXPECT_TRUE(g.IsGroup);
    EXPECT_EQ(g.GroupMode, PreviewGroupMode::Isolated);
    EXPECT_EQ(g.LayerIndex, 1);

    const PreviewLayerDescriptor& t = snapshot.Layers[2];
    // Text and vector layers both carry NonRasterSource, but only the vector layer here is given
    // tiles.
    EXPECT_FALSE(t.TileDescriptors.has_value());
    EXPECT_TRUE(HasAny(t.UnsupportedFeatures, Features::NonRasterSource));
    // The text's own offset 2 and the layer's offset 1 are added together.
    EXPECT_EQ(t.OffsetX, 3);

    const PreviewLayerDescriptor& v = snapshot.Layers[3];
    ASSERT_TRUE(v.TileDescriptors.has_value());
    EXPECT_FALSE(v.TileDescriptors->empty());
    EXPECT_TRUE(HasAny(v.UnsupportedFeatures, Features::NonRasterSource));
    // The disabled effect is left out. The one kept is a separate object, so later edits to the
    // document's effect do not reach a snapshot already handed out.
    ASSERT_EQ(v.Effects.size(), 1u);
    EXPECT_NE(v.Effects[0].get(), vector.Effects[0].get());
    EXPECT_TRUE(v.HasEffectPipeline);
    EXPECT_EQ(v.MaskWidth, 3u);
    EXPECT_EQ(v.MaskHeight, 2u);
    EXPECT_EQ(v.MaskOriginX, 2);
    EXPECT_EQ(v.MaskOriginY, 1);
    EXPECT_EQ(v.MaskDefaultValue, 255);
    EXPECT_EQ(*v.MaskPixels, *vector.Mask);
    EXPECT_EQ(*v.Heightmap, *vector.Heightmap);
    EXPECT_EQ(v.TopologyGeneration, engine.Rendering().TopologyGeneration());

    // Unchanged buffers are shared between snapshots; a changed one is copied
    // anew and the old copy stays as it was.
    const PreviewRenderSnapshot again = engine.Rendering().CreatePreviewSnapshot();
    EXPECT_EQ(again.Layers[3].MaskPixels, v.MaskPixels);
    (*vector.Mask)[0] = 10;
    // The mask byte was written directly, with no generation bumped, so the snapshot has to notice
    // the change from the buffer itself.
    const PreviewRenderSnapshot changed = engine.Rendering().CreatePreviewSnapshot();
    EXPECT_NE(changed.Layers[3].MaskPixels, v.MaskPixels);
    EXPECT_EQ((*v.MaskPixels)[0], 9);
    EXPECT_EQ((*changed.Layers[3].MaskPixels)[0], 10);
}

// The fallback rendering is kept until the layer, its properties or the
// layer list change.
TEST(EnginePreviewTest, FallbackTilesAreCachedOnThreeGenerations) {
    Engine engine("Untitled", 300, 8, true);
    Layer& layer = AppendLayer(engine);
    layer.FillOpacity = 0.5f;
    // The tile list is copied out, since the snapshot it comes from is a temporary.
    const auto first = *engine.Rendering().CreatePreviewSnapshot().Layers[1].CpuFallbackTiles;
    ASSERT_EQ(first.size(), 2u);
    EXPECT_EQ(first[1].Width, 44u);
    EXPECT_EQ(first[1].Height, 8u);
    const auto same = *engine.Rendering().CreatePreviewSnapshot().Layers[1].CpuFallbackTiles;
    EXPECT_EQ(same[0].Pixels, first[0].Pixels);
    // Nothing about the layer changes here: the bump alone must make the kept rendering stale. The
    // same goes for the topology bump below, which is compared with the newest rendering, not the
    // first.
    engine.Rendering().BumpLayerPropertyGeneration(layer.Id);
    const auto property = *engine.Rendering().CreatePreviewSnapshot().Layers[1].CpuFallbackTiles;
    EXPECT_NE(property[0].Pixels, first[0].Pixels);
    engine.Rendering().BumpTopologyGeneration();
    const auto topology = *engine.Rendering().CreatePreviewSnapshot().Layers[1].CpuFallbackTiles;
    EXPECT_NE(topology[0].Pixels, property[0].Pixels);
}

// A layer's fallback is the layer composited alone, wherever it lies: across
// squares, partly off the canvas, masked, or with a style reaching past it.
TEST(EnginePreviewTest, AFallbackHoldsTheLayerCompositedAlone) {
    struct Case {
        const char* Name;
        float X, Y;
        std::function<void(Layer&)> Setup;
        // Counts the 256 pixel squares the result touches; the canvas has six, and empty ones get
        // no tile.
        size_t Tiles;
    };
    // The first layer covers x 250 to 289 and y 240 to 279, crossing 256 both ways, hence four
    // squares. The second covers x -30 to 9 and y 280 to 319; what is left on the canvas lies in
    // column 0, row 1.
    const Case cases[] = {
        {"across four squares", 250, 240, [](Layer& l) { l.FillOpacity = 0.5f; }, 4},
        {"partly off the canvas", -30, 280, [](Layer& l) { l.FillOpacity = 0.25f; }, 1},
        {"masked", 300, 20,
         [](Layer& l) {
             l.Mask = std::vector<uint8_t>(40 * 40, 128);
             // Top 20, left 300, bottom 60, right 340: exactly the square the layer covers, in
             // canvas coordinates.
             l.MaskBounds = LayerMaskBounds{20, 300, 60, 340};
         },
         1},
        // The shadow falls 200 pixels to one side, into another square.
        {"with a shadow past it", 350, 100,
         [](Layer& l) {
             DropShadowStyle shadow;
             shadow.Enabled = true;
             shadow.Opacity = 1;
             shadow.Color = {0, 0, 0, 255};
             // The layer covers x 350 to 389, in column 1. Moved 200 pixels, its shadow covers 150
             // to 189 in column 0 or 550 to 589 in column 2, so either direction adds a second
             // tile.
             shadow.Distance = 200;
             l.Styles.push_back(shadow);
         },
         2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Engine engine("Untitled", 600, 300, true);
        Layer& layer = AppendPlacedLayer(engine, 40, 40, c.X, c.Y, {200, 100, 50, 255});
        c.Setup(layer);
        const PreviewLayerDescriptor d = engine.Rendering().CreatePreviewSnapshot().Layers[1];
        ASSERT_TRUE(d.CpuFallbackTiles.has_value());
        EXPECT_EQ(d.CpuFallbackTiles->size(), c.Tiles);
        // The set names the layers to leave out of the composite, here the one the engine started
        // with.
        const Engine::LayerIdSet others{EngineTestAccess::Doc(engine).Layers[0]->Id};
        std::vector<uint8_t> alone(600 * 300 * 4);
        engine.Rendering().CompositeInto(alone, 0, 0, 600, 300, &others);
        // The comparison is byte for byte over the whole canvas, so it also fails if a square left
        // without a tile should have held something.
        EXPECT_EQ(Reassembled(*d.CpuFallbackTiles, 600, 300), alone);
    }
}

// A one-pixel layer's fallback still takes a whole square of the canvas, so
// the fallbacks of many such layers are bounded by what the document weighs
// (its estimate before opening: three canvases and two copies of every
// layer): past it, a layer is left to the CPU renderer.
TEST(EnginePreviewTest, FallbacksTogetherHoldNoMoreThanTheDocumentWeighs) {
    Engine engine("Untitled", 1024, 1024, true);
    constexpr int count = 120;
    // Layers cycle through the 4 x 4 squares of the canvas, shifted one pixel further right every
    // four layers. For i = 21, x is 256 + 100 + 5 = 361 and y is 256 + 100 = 356. The largest
    // shift is 29, so no layer leaves its square. The offsets are what make these layers need a
    // fallback.
    for (int i = 0; i < count; ++i)
        AppendPlacedLayer(engine, 1, 1, static_cast<float>(i % 4 * 256 + 100 + i / 4),
                          static_cast<float>(i / 4 % 4 * 256 + 100), {9, 9, 9, 255});
    // By the formula above, at four bytes a pixel, this is 12,582,912 + 8,389,568 = 20,972,480
    // bytes. One square takes 262,144, so 80 fit, and 120 layers are enough to reach the limit.
    const uint64_t weighs = DocumentMemory::EstimateBytes(1024, 1024, 1024 * 1024 + count);
    const PreviewRenderSnapshot snapshot = engine.Rendering().CreatePreviewSnapshot();
    uint64_t held = 0;
    int rendered = 0;
    for (const PreviewLayerDescriptor& d : snapshot.Layers) {
        if (!d.CpuFallbackTiles) continue;
        ++rendered;
        ASSERT_EQ(d.CpuFallbackTiles->size(), 1u);
        held += d.CpuFallbackTiles->front().Pixels->size();
    }
    // An exact count: the allowance must be used up as far as whole squares fit, not merely
    // respected.
    EXPECT_EQ(rendered, static_cast<int>(weighs / (256 * 256 * 4)));
    EXPECT_LE(held, weighs);
    // The next snapshot keeps the same renderings and adds none.
    const PreviewRenderSnapshot again = engine.Rendering().CreatePreviewSnapshot();
    for (size_t i = 0; i < snapshot.Layers.size(); ++i) {
        // The choice of layers must be stable too; otherwise layers would switch between fallback
        // and CPU renderer from one snapshot to the next.
        ASSERT_EQ(again.Layers[i].CpuFallbackTiles.has_value(), snapshot.Layers[i].CpuFallbackTiles.has_value());
        if (again.Layers[i].CpuFallbackTiles) {
            EXPECT_EQ(again.Layers[i].CpuFallbackTiles->front().Pixels,
                      snapshot.Layers[i].CpuFallbackTiles->front().Pixels);
        }
    }
    // Deleting the rendered layers frees their share for the rest.
    for (const PreviewLayerDescriptor& d : snapshot.Layers)
        if (d.CpuFallbackTiles) engine.LayerList().DeleteLayer(d.LayerId);
    const PreviewRenderSnapshot rest = engine.Rendering().CreatePreviewSnapshot();
    // With 80 of the 120 gone, 40 remain plus the engine's first layer. Their 40 squares fit the
    // allowance, so each must now have a fallback; the loop skips index 0, which needs none.
    ASSERT_EQ(rest.Layers.size(), static_cast<size_t>(count - rendered + 1));
    for (size_t i = 1; i < rest.Layers.size(); ++i) EXPECT_TRUE(rest.Layers[i].CpuFallbackTiles.has_value()) << i;
}

// A renderer thread reads every buffer of the newest snapshot while the
// engine thread paints and builds new snapshots. Run under the tsan preset.
TEST(EnginePreviewTest, ASnapshotIsReadOnAnotherThreadWhileTheEnginePaints) {
    Engine engine("Untitled", 512, 512, false);
    Layer& top = AppendLayer(engine);
    top.Mask = std::vector<uint8_t>(512 * 512, 255);
    top.Effects.push_back(EnabledEffect());

    // Guards just the handed pointer. Snapshot contents are read without a lock, which works only
    // if nothing in them changes once they are built.
    std::mutex gate;
    // Filled before the thread starts, so the renderer never finds a null pointer.
    std::shared_ptr<const PreviewRenderSnapshot> handed =
        std::make_shared<PreviewRenderSnapshot>(engine.Rendering().CreatePreviewSnapshot());
    std::atomic<bool> done{false};
    std::atomic<uint64_t> reads{0};
    std::atomic<uint64_t> sum{0};
    std::thread renderer([&] {
        uint64_t checksum = 0;
        while (!done.load()) {
            std::shared_ptr<const PreviewRenderSnapshot> snapshot;
            {
                std::lock_guard lock(gate);
                // Copying the pointer keeps this snapshot alive for the whole pass, even if the
                // engine thread replaces it meanwhile.
                snapshot = handed;
            }
            for (const PreviewLayerDescriptor& layer : snapshot->Layers) {
                for (const auto* list : {&layer.TileDescriptors, &layer.CpuFallbackTiles})
                    if (*list)
                        for (const PreviewTileDescriptor& tile : **list) checksum += (*tile.Pixels)[0];
                if (layer.MaskPixels) checksum += layer.MaskPixels->back();
                for (const auto& effect : layer.Effects) checksum += static_cast<uint64_t>(effect->Opacity());
            }
            reads.fetch_add(1);
        }
        sum.store(checksum);
    });

    // Runs at least 40 rounds, and longer if the renderer thread starts late, so that painting and
    // reading do overlap.
    for (uint32_t i = 0; i < 40 || reads.load() < 3; ++i) {
        EngineTestAccess::PaintPixel(engine, 0, i % 512, (i * 7) % 512, {static_cast<uint8_t>(i), 0, 0, 255});
        EngineTestAccess::PaintPixel(engine, 1, (i * 3) % 512, i % 512, {0, static_cast<uint8_t>(i), 0, 255});
        (*top.Mask)[i % top.Mask->size()] = static_cast<uint8_t>(i);
        top.Effects[0]->SetOpacity(static_cast<float>(i % 2));
        // The mask and the effect were changed directly, so the bump is needed to have the layer's
        // fallback rendered again in the next snapshot.
        engine.Rendering().BumpLayerPropertyGeneration(top.Id);
        // Built before the lock is taken, so the renderer waits for a pointer swap at most, not
        // for a whole snapshot.
        auto next = std::make_shared<const PreviewRenderSnapshot>(engine.Rendering().CreatePreviewSnapshot());
        std::lock_guard lock(gate);
        handed = std::move(next);
    }
    // Has to come before the join, or the renderer would loop forever. The join in turn comes
    // before the locals it captured by reference go away, and makes the final sum available.
    done.store(true);
    renderer.join();
    EXPECT_GE(reads.load(), 3u);
    EXPECT_GT(sum.load(), 0u);
}

}  // namespace
}  // namespace zamo
