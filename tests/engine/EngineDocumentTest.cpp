/*
 * Covers the life of an engine's document: what a new engine holds, what starting over resets, and
 * what a duplicate copies, shares or leaves behind. The tests fill the document, the history and
 * the brush with recognisable values, perform one operation and check which of them survive.
 * Smaller cases cover layer rows, the brush size limit and event publishing. The helpers for
 * document access and event listening let the tests reach state directly and see what is
 * published.
 */
#include <gtest/gtest.h>

#include "core/Errors.h"
#include "engine/Engine.h"
#include "engine/EngineTestAccess.h"
#include "engine/EngineTestSupport.h"

namespace zamo {
namespace {

TEST(EngineDocumentTest, ANewEngine) {
    Engine engine("Untitled", 320, 200, true);
    const Document& doc = engine.GetDocument();
    ASSERT_EQ(doc.Layers.size(), 1u);
    EXPECT_EQ(doc.Layers[0]->Name, "Background");
    EXPECT_EQ(engine.LayerList().ActiveLayerId(), doc.Layers[0]->Id);
    EXPECT_EQ(engine.GetCanvasSize(), (std::pair<int32_t, int32_t>{320, 200}));
    EXPECT_EQ(doc.ResolutionPpi, 72);
    EXPECT_EQ(engine.BrushColor, (std::array<uint8_t, 4>{0, 0, 0, 255}));
    EXPECT_FALSE(engine.Eraser);
    EXPECT_EQ(engine.Painting().GetBrushTip().Size, BrushTip().Size);
    // 268435456 is 256 * 1024 * 1024.
    EXPECT_EQ(engine.History().GetStrokeCache().Budget(), 268435456);
    EXPECT_FALSE(engine.Rendering().DocumentId().IsEmpty());

    const std::vector<LayerInfo> infos = engine.LayerList().LayerInfos();
    ASSERT_EQ(infos.size(), 1u);
    EXPECT_EQ(infos[0].Name, "Background");
    EXPECT_EQ(infos[0].Kind, LayerType::Raster);
    EXPECT_EQ(infos[0].Width, 320u);
    EXPECT_EQ(infos[0].Height, 200u);
    EXPECT_EQ(infos[0].Opacity, 1.0f);
    EXPECT_TRUE(infos[0].Visible);
}

TEST(EngineDocumentTest, LayerInfoFromCopiesTheRow) {
    // A null layer gives an empty optional, so callers can pass on a failed lookup without testing
    // it first.
    EXPECT_FALSE(EngineLayerList::LayerInfoFrom(nullptr).has_value());
    std::shared_ptr<Layer> layer = Layer::NewVector("Shapes", 3, 2);
    std::get<VectorData>(layer->Data).Shapes.resize(2);
    // A layer style alone is enough for HasEffects; no entry is put in the layer's effect list
    // here.
    layer->Styles.emplace_back(DropShadowStyle{});
    layer->ParentId = 9;
    layer->Adjustment = Adjustment{};
    layer->ColorLabel = LayerColorLabel::Green;
    layer->Locked = true;
    const LayerInfo info = *EngineLayerList::LayerInfoFrom(layer.get());
    EXPECT_EQ(info.Kind, LayerType::Vector);
    EXPECT_TRUE(info.IsVector);
    EXPECT_EQ(info.ShapeCount, 2);
    EXPECT_TRUE(info.HasEffects);
    EXPECT_TRUE(info.HasAdjustment);
    EXPECT_EQ(info.ParentId, 9u);
    EXPECT_EQ(info.ColorLabel, LayerColorLabel::Green);
    EXPECT_TRUE(info.Locked);
    // ShapeCount is 0 for a layer that holds no vector data, not an error.
    EXPECT_EQ(EngineLayerList::LayerInfoFrom(Layer::NewBlank("B", 1, 1).get())->ShapeCount, 0);
}

TEST(EngineDocumentTest, NewDocumentStartsOverButKeepsTheBrush) {
    Engine engine("Mine", 10, 10, false);
    BrushTip tip;
    tip.Size = 42;
    engine.Painting().SetBrushTip(tip);
    engine.BrushColor = {1, 2, 3, 4};
    Document& doc = EngineTestAccess::Doc(engine);
    // The snapshot takes 10 * 10 * 4 = 400 bytes, the whole layer. Together with the queued item
    // and the generation bump below, it gives NewDocument something to clear; without them the
    // zero checks would pass on an untouched engine.
    doc.PushDrawSnapshotFull(0, std::vector<uint8_t>(400), "Fill");
    PendingHistoryItem item;
    item.LayerId = doc.Layers[0]->Id;
    // Before and after each hold the four bytes of one pixel, matching the 1 by 1 rectangle.
    item.Before = {0, 0, 0, 0};
    item.After = {1, 1, 1, 1};
    item.Rect = PixelRect{0, 0, 1, 1};
    engine.History().EnqueueStrokeHistory(std::move(item));
    engine.Rendering().BumpTopologyGeneration();
    const Guid before = engine.Rendering().DocumentId();

    engine.NewDocument(30, 20);
    const Document& fresh = engine.GetDocument();
    EXPECT_EQ(fresh.Name, "Untitled");
    EXPECT_EQ(engine.GetCanvasSize(), (std::pair<int32_t, int32_t>{30, 20}));
    ASSERT_EQ(fresh.Layers.size(), 1u);
    // The first alpha byte is 0: the document made by NewDocument starts transparent, although the
    // engine was created with an opaque white background.
    EXPECT_EQ(fresh.Layers[0]->Pixels[3], 0);
    EXPECT_EQ(fresh.History.EntryCount(), 0);
    EXPECT_EQ(engine.History().GetStrokeCache().Count(), 0u);
    EXPECT_EQ(engine.Rendering().DocumentGeneration(), 0u);
    EXPECT_NE(engine.Rendering().DocumentId(), before);
    // The new background layer must already have its tile mirror, without a composite being asked
    // for first.
    ASSERT_NE(engine.Rendering().TileMirrorAt(0), nullptr);
    EXPECT_EQ(engine.Painting().GetBrushTip().Size, 42);
    EXPECT_EQ(engine.BrushColor, (std::array<uint8_t, 4>{1, 2, 3, 4}));
}

TEST(EngineDocumentTest, DuplicateDocumentCopiesLayersAndRecords) {
    Engine engine("Poster", 16, 8, false);
    Document& doc = EngineTestAccess::Doc(engine);
    std::shared_ptr<Layer> top = Layer::NewTransparent("Top", 16, 8);
    top->Id = doc.AllocateLayerId();
    doc.Layers.push_back(top);
    doc.SetActiveLayer(1);
    doc.Variables.emplace_back("title", "Sky");
    doc.Notes = std::make_shared<const PsdNotes>(std::vector<PsdNote>{PsdNote{1, 2, "Ann", "Sky", "", nullptr, true}});
    doc.Guides = DocumentGuides{};
    doc.Artboards.push_back(Artboard::CreateDefault("Second", 4, 4));
    doc.PushDrawSnapshotFull(0, std::vector<uint8_t>(16 * 8 * 4), "Fill");
    doc.ResolutionPpi = 300;
    doc.ColorMode = ColorMode::Cmyk;
    doc.BitsPerChannel = BitsPerChannel::Sixteen;
    // The listener is attached before duplicating, so the copy can take over the host the original
    // publishes to.
    auto events = Listen(engine);

    std::unique_ptr<Engine> copy = engine.DuplicateDocument();
    const Document& d = copy->GetDocument();
    EXPECT_EQ(d.Name, "Poster");
    EXPECT_TRUE(d.Modified);
    EXPECT_EQ(copy->LayerList().GetAllLayerIds(), engine.LayerList().GetAllLayerIds());
    EXPECT_EQ(copy->LayerList().ActiveLayerId(), top->Id);
    // Layer ids are the same in both documents, but the layer objects are not; an id alone doesn't
    // tell which of the two documents it belongs to.
    EXPECT_NE(d.Layers[1].get(), top.get());
    EXPECT_EQ(d.Variables, doc.Variables);
    // Notes are held through a pointer to const data, so the copy can share the same object
    // without either document changing the other's.
    EXPECT_EQ(d.Notes, doc.Notes);
    EXPECT_TRUE(d.Guides.has_value());
    // The artboard every new document starts with plus the one added above.
    ASSERT_EQ(d.Artboards.size(), 2u);
    EXPECT_EQ(d.Artboards[1].Name, "Second");
    // History is not copied: the fill recorded in the original can't be undone in the duplicate.
    EXPECT_EQ(d.History.EntryCount(), 0);
    // The same picture: its declared mode, depth and print size.
    EXPECT_EQ(d.ResolutionPpi, 300);
    EXPECT_EQ(d.ColorMode, ColorMode::Cmyk);
    EXPECT_EQ(d.BitsPerChannel, BitsPerChannel::Sixteen);
    EXPECT_EQ(copy->Rendering().DocumentGeneration(), 0u);
    EXPECT_NE(copy->Rendering().DocumentId(), engine.Rendering().DocumentId());
    ASSERT_NE(copy->Rendering().TileMirrorAt(1), nullptr);

    // Independent pixels; the copy publishes to the same plugin host.
    EngineTestAccess::Doc(*copy).Layers[0]->Pixels[0] = 1;
    EXPECT_EQ(doc.Layers[0]->Pixels[0], 255);
    copy->PublishEngineEvent("probe", JsonValue::Object({}));
    EXPECT_EQ(events->Names(), std::vector<std::string>{"probe"});

    // Once its resources are purged, the engine can no longer be copied and says so with an error
    // instead of returning an incomplete document.
    engine.PurgeResources();
    EXPECT_THROW(engine.DuplicateDocument(), ArgumentError);
}

TEST(EngineDocumentTest, SetBrushTipRaisesTheSize) {
    Engine engine("Untitled", 4, 4, true);
    BrushTip tip;
    tip.Size = 0.25f;
    engine.Painting().SetBrushTip(tip);
    // SetBrushTip takes the tip by reference and raises the caller's own object as well: 0.25
    // becomes 1 in both places, while 7 passes unchanged.
    EXPECT_EQ(tip.Size, 1);
    EXPECT_EQ(engine.Painting().GetBrushTip().Size, 1);
    tip.Size = 7;
    engine.Painting().SetBrushTip(tip);
    EXPECT_EQ(engine.Painting().GetBrushTip().Size, 7);
}

TEST(EngineDocumentTest, PublishingNeverFailsTheCaller) {
    Engine engine("Untitled", 4, 4, true);
    // No listener is attached yet, so this event goes nowhere and must not fail. It is missing
    // from the names checked at the end.
    engine.PublishEngineEvent("layer_added", JsonValue::Object({}));
    auto events = Listen(engine);
    events->Throw = true;
    EXPECT_NO_THROW(engine.PublishEngineEvent("undo", JsonValue::Object({})));
    // An event without a name is dropped before it reaches the listener. The "undo" event was
    // noted even though its listener threw, so it is the only name left.
    engine.PublishEngineEvent("", JsonValue::Object({}));
    EXPECT_EQ(events->Names(), std::vector<std::string>{"undo"});
}

}  // namespace
}  // namespace zamo
