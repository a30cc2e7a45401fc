/*
 * Exercises Document on small in-memory canvases: what a new document holds, layer hierarchy
 * checks and lookups, id allocation, dirty rectangles, link groups, artboard checks and the global
 * light. Tests that need a particular layer list get it from WithLayers, which fills a document
 * from Spec entries with fixed ids; the others construct a Document directly. Layer ids come from
 * one counter shared by all documents in the process, so expectations on allocated ids are
 * relative to its current value, not absolute.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <thread>

#include "core/Errors.h"
#include "document/Document.h"
#include "document/DurvLayerHierarchyException.h"

namespace zamo {
namespace {

TEST(DocumentTest, NewDocumentHasABackgroundAndTheDefaultArtboard) {
    Document doc("Untitled", 800, 600, false);
    ASSERT_EQ(doc.Layers.size(), 1u);
    const Layer& background = *doc.Layers[0];
    EXPECT_EQ(background.Name, "Background");
    // Four bytes per pixel: 800 * 600 * 4 = 1920000. All bytes being 255 makes the background
    // opaque white.
    EXPECT_EQ(background.Pixels.size(), 1920000u);
    EXPECT_TRUE(std::all_of(background.Pixels.begin(), background.Pixels.end(), [](uint8_t b) { return b == 255; }));
    EXPECT_NE(background.Id, 0u);
    ASSERT_EQ(doc.Artboards.size(), 1u);
    EXPECT_EQ(doc.Artboards[0].Name, "Artboard");
    EXPECT_EQ(doc.Artboards[0].Width, 800);
    EXPECT_EQ(doc.DefaultArtboard(), &doc.Artboards[0]);
    EXPECT_EQ(doc.ActiveLayerIndex, 0);
    EXPECT_EQ(doc.SavedActiveLayerId, background.Id);
    EXPECT_EQ(doc.ActiveLayerRef(), doc.Layers[0].get());
    EXPECT_EQ(doc.ActiveLayerId(), background.Id);
    // A new document starts Dirty but not Modified; the two flags are independent, and the mark in
    // the tab label below follows Modified.
    EXPECT_TRUE(doc.Dirty);
    EXPECT_FALSE(doc.Modified);
    EXPECT_EQ(doc.ChangeCounter, 1u);
    EXPECT_EQ(doc.ResolutionPpi, 72.0f);
    EXPECT_EQ(doc.History.MaxEntries(), 128);
    EXPECT_EQ(doc.History.ByteBudget(), 536870912);
    EXPECT_EQ(doc.TabLabel(), "Untitled");
    doc.Modified = true;
    EXPECT_EQ(doc.TabLabel(), "Untitled \u25CF");

    Document clear("c", 2, 2, true);
    EXPECT_EQ(clear.Layers[0]->Pixels, std::vector<uint8_t>(16, 0));
    // The second document's layer gets a larger id than the first one's, because the counter is
    // not restarted per document.
    EXPECT_GT(clear.Layers[0]->Id, background.Id);
    EXPECT_THROW(Document("bad", -1, 5, false), ArgumentOutOfRangeError);
}

// One layer for WithLayers. A Parent left out, or given as {} to reach Type, means a top-level
// layer: {7, {}, Group} is a top-level group with id 7.
struct Spec {
    uint64_t Id;
    std::optional<uint64_t> Parent = std::nullopt;
    LayerType Type = LayerType::Raster;
};

// A 100 x 100 document holding exactly the given layers.
std::unique_ptr<Document> WithLayers(std::initializer_list<Spec> specs) {
    // The constructor adds a background layer, which is removed so that list indices match the
    // specs. ActiveLayerIndex stays 0, while SavedActiveLayerId still names the removed
    // background. Ids and parents are written straight into the layers and nothing is validated,
    // which is what lets the tests build broken hierarchies.
    auto doc = std::make_unique<Document>("d", 100, 100, true);
    doc->Layers.clear();
    for (const Spec& spec : specs) {
        auto layer = Layer::NewTransparent("L" + std::to_string(spec.Id), 4, 4);
        layer->Id = spec.Id;
        layer->ParentId = spec.Parent;
        layer->Type = spec.Type;
        doc->Layers.push_back(layer);
    }
    return doc;
}

constexpr LayerType Group = LayerType::Group;

// Valid order is postorder: a group's children stand directly before the group. Some cases hold
// two faults to fix which one wins: {1, 1} is a raster layer and its own parent, and SelfParent is
// reported; the two layers 5 share a missing parent 9, and the duplicate is reported. In the first
// case layer 4 splits child 2 from group 7; in the last, child 4 stands after its group 2.
// ParentId is 0 except for the two kinds whose message names a parent.
TEST(DocumentTest, HierarchyValidationReportsTheFirstFault) {
    struct Case {
        std::unique_ptr<Document> Doc;
        LayerHierarchyErrorKind Kind;
        uint64_t LayerId;
        uint64_t ParentId;
        const char* Message;
    };
    // A = 1, B = 2, C = 3, D = 4, G = 7.
    Case cases[] = {
        {WithLayers({{2, 7}, {4}, {7, {}, Group}}), LayerHierarchyErrorKind::NonContiguousSubtree, 2, 0,
         "layer subtree containing 2 is not contiguous postorder"},
        {WithLayers({{1, 1}}), LayerHierarchyErrorKind::SelfParent, 1, 0, "layer 1 is its own parent"},
        {WithLayers({{1, 2}, {2}}), LayerHierarchyErrorKind::ParentIsNotGroup, 1, 2, "layer 1 has non-group parent 2"},
        {WithLayers({{5, 9}, {5, 9}}), LayerHierarchyErrorKind::DuplicateLayerId, 5, 0, "layer ID 5 is duplicated"},
        {WithLayers({{1, 99}}), LayerHierarchyErrorKind::MissingParent, 1, 99, "layer 1 references missing parent 99"},
        {WithLayers({{1, 2, Group}, {2, 1, Group}}), LayerHierarchyErrorKind::Cycle, 1, 0,
         "layer hierarchy contains a cycle at 1"},
        {WithLayers({{18446744073709551615ull, 3}, {3, {}, Group}, {2, {}, Group}, {4, 2}}),
         LayerHierarchyErrorKind::NonContiguousSubtree, 2, 0, "layer subtree containing 2 is not contiguous postorder"},
    };
    for (Case& c : cases) {
        try {
            c.Doc->ValidateLayerHierarchy();
            // Reached when validation did not throw. The failure is non-fatal, so the remaining
            // cases still run.
            ADD_FAILURE() << "no fault for " << c.Message;
        } catch (const DurvLayerHierarchyException& e) {
            EXPECT_STREQ(e.what(), c.Message);
            EXPECT_EQ(e.Kind(), c.Kind) << c.Message;
            EXPECT_EQ(e.LayerId(), c.LayerId) << c.Message;
            EXPECT_EQ(e.ParentId(), c.ParentId) << c.Message;
        }
    }
    // Layers 2 and 3 stand directly before their group 7, with loose layers on both sides. The
    // next lists cover a group nested in a group and an empty list, which is valid too.
    EXPECT_NO_THROW(WithLayers({{1}, {2, 7}, {3, 7}, {7, {}, Group}, {4}})->ValidateLayerHierarchy());
    EXPECT_NO_THROW(WithLayers({{2, 6}, {6, 7, Group}, {7, {}, Group}})->ValidateLayerHierarchy());
    EXPECT_NO_THROW(WithLayers({})->ValidateLayerHierarchy());
    // The largest 64-bit id must print as unsigned; formatted as signed it would read -1.
    EXPECT_STREQ(DurvLayerHierarchyException::LayerNotFound(18446744073709551615ull).what(),
                 "layer 18446744073709551615 was not found");
}

TEST(DocumentTest, SubtreeRangesAndDescendants) {
    // [A, B (G), C (G), G, D]
    auto doc = WithLayers({{1}, {2, 7}, {3, 7}, {7, {}, Group}, {4}});
    // Ranges are half-open list indices. Group 7 stands at index 3 and its children at 1 and 2, so
    // its subtree is [1, 4), the group itself included.
    EXPECT_EQ(doc->SubtreeRange(7), (std::pair<int32_t, int32_t>{1, 4}));
    EXPECT_EQ(doc->SubtreeRange(2), (std::pair<int32_t, int32_t>{1, 2}));
    EXPECT_EQ(doc->SubtreeRange(4), (std::pair<int32_t, int32_t>{4, 5}));
    try {
        doc->SubtreeRange(99);
        ADD_FAILURE();
    } catch (const DurvLayerHierarchyException& e) {
        EXPECT_EQ(e.Kind(), LayerHierarchyErrorKind::LayerNotFound);
        EXPECT_STREQ(e.what(), "layer 99 was not found");
    }
    EXPECT_TRUE(doc->LayerIsDescendantOf(2, 7));
    // A layer counts as its own descendant, so callers looking for strict descendants have to
    // exclude equal ids themselves.
    EXPECT_TRUE(doc->LayerIsDescendantOf(7, 7));
    EXPECT_FALSE(doc->LayerIsDescendantOf(7, 2));
    EXPECT_FALSE(doc->LayerIsDescendantOf(4, 7));

    // A broken list with a cycle answers instead of looping.
    auto cyclic = WithLayers({{1, 2, Group}, {2, 1, Group}, {3}});
    // Parents run 1, 2, 1, 2 and never reach 3, so the walk needs a stop of its own besides
    // finding the ancestor or a top-level layer.
    EXPECT_FALSE(cyclic->LayerIsDescendantOf(1, 3));
    EXPECT_EQ(cyclic->SubtreeRange(3), (std::pair<int32_t, int32_t>{2, 3}));
}

TEST(DocumentTest, LookupsAndActiveLayer) {
    auto doc = WithLayers({{1}, {2}, {3}});
    EXPECT_EQ(doc->LayerIndexById(3), 2);
    EXPECT_EQ(doc->LayerIndexById(9), -1);
    EXPECT_EQ(doc->GetLayerById(9), nullptr);
    EXPECT_EQ(doc->GetLayerByIdMut(2), doc->Layers[1].get());

    doc->SetActiveLayer(2);
    EXPECT_EQ(doc->ActiveLayerIndex, 2);
    EXPECT_EQ(doc->SavedActiveLayerId, 3u);
    // Indices outside the list, here -1 and 3 for three layers, are ignored: both the index and
    // the saved id keep their values.
    doc->SetActiveLayer(-1);
    doc->SetActiveLayer(3);
    EXPECT_EQ(doc->ActiveLayerIndex, 2);
    EXPECT_EQ(doc->SavedActiveLayerId, 3u);

    doc->SetActiveLayerById(true, 2);
    EXPECT_EQ(doc->ActiveLayerIndex, 1);
    // An id that is not in the list falls back to index 0 rather than keeping the previous layer.
    doc->SetActiveLayerById(true, 42);
    EXPECT_EQ(doc->ActiveLayerIndex, 0);
    // With false the id is not selected: layer 3 stands at index 2, yet the index remains 0.
    doc->SetActiveLayerById(false, 3);
    EXPECT_EQ(doc->ActiveLayerIndex, 0);
    EXPECT_EQ(doc->SavedActiveLayerId, 3u);

    // The field is public and can be set past the end. The accessors then report no layer instead
    // of reading outside the list, and NormalizeActiveLayer brings 10 back to the last index, 2.
    // For an empty list it gives 0, where there is still no layer, so callers must handle null
    // even after normalizing.
    doc->ActiveLayerIndex = 10;
    EXPECT_EQ(doc->ActiveLayerRef(), nullptr);
    EXPECT_EQ(doc->ActiveLayerId(), std::nullopt);
    doc->NormalizeActiveLayer();
    EXPECT_EQ(doc->ActiveLayerIndex, 2);
    doc->Layers.clear();
    doc->NormalizeActiveLayer();
    EXPECT_EQ(doc->ActiveLayerIndex, 0);
    EXPECT_EQ(doc->ActiveLayerRef(), nullptr);
}

TEST(DocumentTest, AllocateLayerIdRaisesTheSharedCounterPastTheLargestId) {
    auto doc = WithLayers({{1}});
    // Placing the id 40 past the counter forces AllocateLayerId to look at the document's own
    // layers; handing out the plain next value would give a smaller id. It returns largest + 1 and
    // leaves the counter one further.
    const uint64_t largest = Document::PeekNextLayerId() + 40;
    doc->Layers[0]->Id = largest;
    EXPECT_EQ(doc->AllocateLayerId(), largest + 1);
    EXPECT_EQ(Document::PeekNextLayerId(), largest + 2);
    // Ids below the counter never lower it.
    doc->Layers[0]->Id = 3;
    EXPECT_EQ(doc->AllocateLayerId(), largest + 2);
    doc->Layers.clear();
    EXPECT_EQ(doc->AllocateLayerId(), largest + 3);
}

TEST(DocumentTest, LayerIdsStayUniqueAcrossThreads) {
    constexpr int kThreads = 4;
    constexpr int kPerThread = 200;
    // Sized before the threads start, and each thread appends to its own inner list, so the
    // collection needs no lock.
    std::vector<std::vector<uint64_t>> ids(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < kPerThread; ++i) {
                Document doc("t", 1, 1, true);
                ids[t].push_back(doc.Layers[0]->Id);
                // Pushes the layer's id past the counter so that the next allocation has to raise
                // it while other threads do the same. Peeking reserves nothing, and two threads
                // may pick the same number here, so this id is not recorded; the constructor's and
                // the allocated one are.
                doc.Layers[0]->Id = Document::PeekNextLayerId() + 3;
                ids[t].push_back(doc.AllocateLayerId());
            }
        });
    }
    for (auto& thread : threads) thread.join();
    std::set<uint64_t> all;
    for (const auto& list : ids) all.insert(list.begin(), list.end());
    // 4 threads * 200 rounds * 2 ids = 1600, and the set would be smaller if one id had been
    // handed out twice.
    EXPECT_EQ(all.size(), static_cast<size_t>(kThreads * kPerThread * 2));
}

TEST(DocumentTest, ExpandDirtyAroundADab) {
    Document doc("d", 100, 100, true);
    doc.ExpandDirty(0, 0, 0.4f);
    // A radius of 0.4 acts as 1. The right edge is exclusive, so it is 0 + 1 + 1 = 2, and the left
    // edge, -1, is clipped to 0.
    EXPECT_EQ(doc.DirtyRect, (PixelRect{0, 0, 2, 2}));
    doc.DirtyRect.reset();
    doc.ExpandDirty(99, 50, 3);
    // 99 - 3 = 96 and 50 - 3 = 47; the bottom is 50 + 3 + 1 = 54, while the right edge, 103, is
    // clipped to the canvas at 100.
    EXPECT_EQ(doc.DirtyRect, (PixelRect{96, 47, 100, 54}));
    doc.ExpandDirty(500, 0, 1);  // clamped to the last column
    EXPECT_EQ(doc.DirtyRect, (PixelRect{96, 0, 100, 54}));
    // A NaN radius acts as 1, so the dab starts at column 9 and the rectangle grows left by that
    // much.
    doc.ExpandDirty(10, 10, std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(doc.DirtyRect, (PixelRect{9, 0, 100, 54}));
    // A radius far beyond the integer range has to be bounded before it is converted, as such a
    // float to int conversion is undefined in C++.
    doc.ExpandDirty(10, 10, 1e30f);
    EXPECT_EQ(doc.DirtyRect, (PixelRect{0, 0, 100, 100}));
}

TEST(DocumentTest, ExpandDirtyRectWithPadding) {
    Document doc("d", 100, 100, true);
    // Left equals right, so the rectangle is empty and stays so: padding does not turn it into a
    // dirty area.
    doc.ExpandDirtyRect(10, 10, 10, 20, 5);
    EXPECT_EQ(doc.DirtyRect, std::nullopt);
    doc.ExpandDirtyRect(10, 10, 20, 20, 5);
    EXPECT_EQ(doc.DirtyRect, (PixelRect{5, 5, 25, 25}));
    doc.ExpandDirtyRect(200, 200, 300, 300, 0);  // off the canvas
    EXPECT_EQ(doc.DirtyRect, (PixelRect{5, 5, 25, 25}));
    // In unsigned 32-bit arithmetic 90 - 4000000000 would wrap to 294967386, beyond the canvas.
    // The edges must saturate instead, which makes the whole canvas dirty.
    doc.ExpandDirtyRect(90, 0, 4000000000u, 2, 4000000000u);
    EXPECT_EQ(doc.DirtyRect, (PixelRect{0, 0, 100, 100}));
}

TEST(DocumentTest, DirtyRectanglesReachTheActiveLayer) {
    Document doc("d", 100, 100, true);
    auto& layer = *doc.Layers[0];
    const uint64_t id = layer.Id;
    layer.OffsetX = 10.7f;  // whole pixels: 10
    layer.OffsetY = -5;
    doc.ExpandDirtyRect(20, 0, 30, 10, 2);
    // Layer rectangles are in the layer's own pixels. Padding gives canvas columns 18 to 32, less
    // the offset 10: 8 to 22. Rows -2 to 12, plus 5, give 3 to 17; clipping to the canvas first
    // would have given 5 as the top.
    EXPECT_EQ(doc.LayerDirtyRects.at(id), (PixelRect{8, 3, 22, 17}));
    doc.ExpandDirty(0, 0, 1);  // left of the layer: nothing of it
    EXPECT_EQ(doc.LayerDirtyRects.at(id), (PixelRect{8, 3, 22, 17}));
    doc.ExpandDirty(95, 95, 3);
    // The dab covers canvas pixels 92 to 99, exclusive end. That is layer columns 82 to 89 and
    // rows 97 to 104, cut at the layer's height of 100, then joined with the earlier rectangle.
    EXPECT_EQ(doc.LayerDirtyRects.at(id), (PixelRect{8, 3, 89, 100}));

    doc.ClearDirty();
    EXPECT_FALSE(doc.Dirty);
    EXPECT_TRUE(doc.LayerDirtyRects.empty());
    EXPECT_FALSE(doc.DirtyRect.has_value());
    EXPECT_FALSE(layer.Dirty);

    doc.MarkStructuralChange();
    EXPECT_TRUE(doc.Dirty);
    EXPECT_TRUE(doc.Modified);
    EXPECT_EQ(doc.DirtyRect, (PixelRect{0, 0, 100, 100}));
    doc.InvalidateFullEffectOutput();
    EXPECT_EQ(doc.EffectDirtyRect, (PixelRect{0, 0, 100, 100}));

    // Without an active layer only the canvas rectangle grows.
    doc.ActiveLayerIndex = 5;
    doc.ClearDirty();
    doc.ExpandDirtyRect(1, 1, 2, 2, 0);
    EXPECT_TRUE(doc.LayerDirtyRects.empty());
}

TEST(DocumentTest, LinkingMergesGroupsAndUnlinkingClearsTheLastPartner) {
    auto doc = WithLayers({{1}, {2}, {3}, {4}});
    const uint64_t none[] = {1, 9};
    // Id 9 does not exist, which leaves one layer to link. A group needs two, so nothing is
    // returned and layer 1 stays unlinked.
    EXPECT_EQ(doc->LinkLayers(none), std::nullopt);
    EXPECT_FALSE(doc->Layers[0]->LinkGroupId.has_value());

    const uint64_t first[] = {1, 2, 2};
    const auto g1 = doc->LinkLayers(first);
    ASSERT_TRUE(g1.has_value());
    const uint64_t second[] = {2, 3};
    // Layer 2 already belongs to the first group, so linking it to 3 brings layer 1 along: all
    // three end up under a new group id.
    const auto g2 = doc->LinkLayers(second);
    ASSERT_TRUE(g2.has_value());
    EXPECT_NE(*g1, *g2);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(doc->Layers[i]->LinkGroupId, g2);
    EXPECT_FALSE(doc->Layers[3]->LinkGroupId.has_value());

    EXPECT_TRUE(doc->UnlinkLayer(1));
    EXPECT_EQ(doc->Layers[2]->LinkGroupId, g2);
    // Removing layer 2 would leave layer 3 as a group of one, so its link is cleared as well. That
    // is why unlinking 3 afterwards returns false.
    EXPECT_TRUE(doc->UnlinkLayer(2));
    EXPECT_FALSE(doc->Layers[2]->LinkGroupId.has_value());
    EXPECT_FALSE(doc->UnlinkLayer(3));
    EXPECT_FALSE(doc->UnlinkLayer(99));
}

TEST(DocumentTest, ArtboardValidationMessages) {
    Document doc("d", 10, 10, true);
    EXPECT_NO_THROW(doc.ValidateArtboards());
    // Validation throws for one fault at a time, so the steps below undo or overwrite the previous
    // fault before expecting the next message.
    auto expectMessage = [&](const std::string& message) {
        try {
            doc.ValidateArtboards();
            ADD_FAILURE() << "no fault: " << message;
        } catch (const InvalidOperationError& e) {
            EXPECT_EQ(e.Message(), message);
        }
    };
    const Guid stray = *Guid::Parse("01234567-89ab-cdef-0123-456789abcdef");
    doc.Layers[0]->ArtboardId = stray;
    expectMessage("Layer " + std::to_string(doc.Layers[0]->Id) +
                  " references missing artboard 01234567-89ab-cdef-0123-456789abcdef.");
    doc.Layers[0]->ArtboardId.reset();

    doc.Artboards.push_back(doc.Artboards[0]);
    expectMessage("Duplicate or empty artboard identity " + doc.Artboards[0].Id.ToString() + ".");
    doc.Artboards[1].Id = Guid::Empty();
    expectMessage("Duplicate or empty artboard identity 00000000-0000-0000-0000-000000000000.");
    doc.Artboards[1] = Artboard::CreateDefault("Side", 0, 5);
    expectMessage("Artboard Side has zero bounds.");
    doc.Artboards.clear();
    expectMessage("Document must contain at least one artboard.");
}

TEST(DocumentTest, GlobalLightLivesOnTheFirstLayerThatCarriesIt) {
    auto doc = WithLayers({{1}, {2}, {3}});
    EXPECT_EQ(doc->GlobalLightAngle(), 120.0f);
    doc->SetGlobalLightAngle(-30);
    EXPECT_TRUE(doc->Layers[0]->HasGlobalLightAngle);
    // Angles are stored wrapped into one turn: -30 becomes 330, and 725 below becomes 725 - 720 =
    // 5. With no carrier yet, the first layer takes the value; until then the getter gives 120.
    EXPECT_EQ(doc->Layers[0]->GlobalLightAngle, 330.0f);
    doc->Layers[1]->HasGlobalLightAngle = true;
    doc->Layers[1]->GlobalLightAngle = 10;
    EXPECT_EQ(doc->GlobalLightAngle(), 330.0f);
    auto record = std::make_shared<const LayerEffectCache>();
    // Stores a record under each cache's current generation, so that the Dirty checks below test
    // invalidation of filled caches. Changing the light must reach all layers' caches, though just
    // the first carrier's angle is rewritten and layer 2 keeps its 10.
    for (const auto& layer : doc->Layers) layer->EffectCache.Store(record, layer->EffectCache.Generation());
    doc->SetGlobalLightAngle(725);
    EXPECT_EQ(doc->Layers[0]->GlobalLightAngle, 5.0f);
    EXPECT_EQ(doc->Layers[1]->GlobalLightAngle, 10.0f);
    for (const auto& layer : doc->Layers) EXPECT_TRUE(layer->EffectCache.Dirty());
}

}  // namespace
}  // namespace zamo
