/*
 * Exercises capturing layer comps from a document and applying them back to it. The tests build
 * small documents in memory, capture chosen properties into a LayerCompCollection, alter the
 * layers, then compare the report and the layers after Apply. Entries find their layers by id, not
 * by list position, so ids must be distinct and deleting a layer only causes a skip. Refusals are
 * compared by exact message text. Shape and text layers have a second path: ContentPlacesOf
 * records where their content lies, and ContentShift works out the move that takes it back.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "core/Errors.h"
#include "document/LayerCompCapture.h"
#include "document/LayerCompCollection.h"
#include "document/VectorShapeExtensions.h"

namespace zamo {
namespace {

// Three 2 x 2 layers with ids 1, 2, 3.
std::unique_ptr<Document> ThreeLayers() {
    auto doc = std::make_unique<Document>("d", 2, 2, true);
    // Clearing first leaves exactly the ids 1, 2 and 3, whatever the constructor put in the list.
    doc->Layers.clear();
    for (uint64_t id = 1; id <= 3; ++id) {
        auto layer = Layer::NewTransparent("L" + std::to_string(id), 2, 2);
        layer->Id = id;
        // Offsets derived from the id give each layer its own position, and opposite signs tell
        // the axes apart: layer 2 sits at (2, -2).
        layer->OffsetX = static_cast<float>(id);
        layer->OffsetY = -static_cast<float>(id);
        layer->Opacity = 0.5f;
        doc->Layers.push_back(layer);
    }
    return doc;
}

// Returns the message of the ZamoException the action throws. Another exception type is not caught
// here and reaches the test, and a call that throws nothing shows up as a readable text mismatch.
std::string ZamoMessage(const std::function<void()>& action) {
    try {
        action();
    } catch (const ZamoException& e) {
        return e.what();
    }
    return "no exception";
}

TEST(LayerCompsTest, NamesCommentsAndTheCompLimit) {
    auto doc = ThreeLayers();
    LayerCompCollection comps;
    EXPECT_EQ(ZamoMessage([&] { comps.Capture("  \t", *doc, true, true, true); }),
              "a layer comp name must not be empty");
    EXPECT_EQ(ZamoMessage([&] { comps.Capture("", *doc, true, true, true); }), "a layer comp name must not be empty");
    // Lengths count UTF-16 code units: "é" is one, an emoji two.
    EXPECT_NO_THROW(comps.Capture(std::string(126, 'a') + "\u00e9\u00e9", *doc, true, false, false));
    // 127 + 2 = 129 units is refused although it is 128 code points, while the name above has 126
    // + 2 = 128 units and passes although it takes 130 bytes in UTF-8.
    EXPECT_EQ(ZamoMessage([&] { comps.Capture(std::string(127, 'a') + "\U0001F600", *doc, true, false, false); }),
              "a layer comp name must be at most 128 characters long");
    EXPECT_EQ(ZamoMessage([&] { comps.Capture(std::string(129, 'a'), *doc, true, false, false); }),
              "a layer comp name must be at most 128 characters long");
    // 253 + 2 = 255 units just fits. The text is kept as UTF-8, where the emoji takes four bytes,
    // hence the size of 257 expected below.
    EXPECT_NO_THROW(comps.Capture("c", *doc, true, false, false, std::string(253, 'x') + "\U0001F600"));
    EXPECT_EQ(ZamoMessage([&] { comps.Capture("c", *doc, true, false, false, std::string(256, 'x')); }),
              "layer comp comments support at most 255 UTF-16 code units");
    EXPECT_EQ(comps.Comps().size(), 2u);
    EXPECT_EQ(comps.Comps()[1]->Comment().size(), 257u);

    while (comps.Comps().size() < 64) comps.Capture("more", *doc, false, true, false);
    // The name is checked before the count, the count before the comment.
    EXPECT_EQ(ZamoMessage([&] { comps.Capture(" ", *doc, true, true, true); }), "a layer comp name must not be empty");
    EXPECT_EQ(ZamoMessage([&] { comps.Capture("65th", *doc, true, true, true, std::string(300, 'x')); }),
              "layer comps support at most 64 comps per document");
    EXPECT_EQ(comps.Comps().size(), 64u);

    // The comment limit is also enforced by the LayerComp constructor, so it holds for a comp
    // built without a collection.
    EXPECT_EQ(ZamoMessage([] { LayerComp("c", nullptr, nullptr, nullptr, std::string(256, 'x')); }),
              "layer comp comments support at most 255 UTF-16 code units");
}

TEST(LayerCompsTest, CaptureRecordsOnlyTheRequestedProperties) {
    auto doc = ThreeLayers();
    LayerCompCollection comps;
    auto positions = comps.Capture("pos", *doc, false, true, false);
    // Properties not asked for are represented differently: visibility is a shared empty map that
    // can be dereferenced, while opacity is null and must be tested first.
    EXPECT_TRUE(positions->Visibility()->empty());
    EXPECT_EQ(positions->Visibility(), LayerComp::EmptyVisibility());
    EXPECT_FALSE(positions->Opacity());
    ASSERT_TRUE(positions->Positions());
    EXPECT_EQ(positions->Positions()->at(2), (LayerCompPosition{2, -2}));
    EXPECT_EQ(positions->Comment(), "");

    auto all = comps.Capture("all", *doc, true, true, true, "note");
    EXPECT_EQ(all->Visibility()->size(), 3u);
    EXPECT_EQ(all->Opacity()->at(3), 0.5f);
    EXPECT_EQ(all->Name(), "all");
    EXPECT_EQ(all->Comment(), "note");

    // Two layers with one id cannot be captured, and nothing is appended.
    doc->Layers[2]->Id = 1;
    EXPECT_THROW(comps.Capture("dup", *doc, true, false, false), ArgumentError);
    EXPECT_EQ(comps.Comps().size(), 2u);
}

TEST(LayerCompsTest, ApplyCountsEntriesAndSkipsDeletedLayersOnce) {
    auto doc = ThreeLayers();
    LayerCompCollection comps;
    auto comp = comps.Capture("all", *doc, true, true, true);
    // Moves the properties away from their captured values, so that what Apply writes can be seen.
    for (const auto& layer : doc->Layers) {
        layer->Visible = false;
        layer->Opacity = 1;
        layer->OffsetX = 50;
    }
    // Removes the layer with id 2. The layer with id 3 moves to index 1, which is why the checks
    // below expect an x offset of 3 there.
    doc->Layers.erase(doc->Layers.begin() + 1);
    doc->ClearDirty();
    const uint64_t counter = doc->ChangeCounter;
    const int32_t entries = doc->History.EntryCount();

    const LayerCompApplyReport report = LayerCompCollection::Apply(*comp, *doc);
    // Each of the three properties has three entries, of which two still find their layer, so 2 +
    // 2 + 2 = 6 are applied. The missing layer has three entries but counts as one skip.
    EXPECT_EQ(report, (LayerCompApplyReport{2, 2, 2, 1}));
    EXPECT_EQ(report.Applied(), 6);
    EXPECT_EQ(report.Skipped(), 1);
    EXPECT_TRUE(doc->Layers[1]->Visible);
    EXPECT_EQ(doc->Layers[1]->Opacity, 0.5f);
    EXPECT_EQ(doc->Layers[1]->OffsetX, 3);
    EXPECT_TRUE(doc->Dirty);
    // One Apply raises the counter by one, however many values it writes. It marks the document
    // dirty without setting Modified or adding a history entry, so there is no undo step for it.
    EXPECT_EQ(doc->ChangeCounter, counter + 1);
    EXPECT_FALSE(doc->Modified);
    EXPECT_EQ(doc->History.EntryCount(), entries);

    // A document that already matches still counts every entry and is
    // marked dirty.
    doc->ClearDirty();
    EXPECT_EQ(LayerCompCollection::Apply(*comp, *doc), (LayerCompApplyReport{2, 2, 2, 1}));
    EXPECT_TRUE(doc->Dirty);

    // Positions only: visibility and opacity are left alone.
    auto positions = comps.Capture("pos", *doc, false, true, false);
    doc->Layers[0]->OffsetX = 9;
    doc->Layers[0]->Visible = false;
    // No skip this time: the comp was captured after layer 2 was erased, so it holds no entry for
    // it.
    EXPECT_EQ(LayerCompCollection::Apply(*positions, *doc), (LayerCompApplyReport{0, 0, 2, 0}));
    EXPECT_EQ(doc->Layers[0]->OffsetX, 1);
    EXPECT_FALSE(doc->Layers[0]->Visible);

    // Nothing applied: the document is not marked.
    doc->Layers.clear();
    doc->ClearDirty();
    EXPECT_EQ(LayerCompCollection::Apply(*positions, *doc), (LayerCompApplyReport{0, 0, 0, 2}));
    EXPECT_FALSE(doc->Dirty);
}

TEST(LayerCompsTest, CapturesFromFilesCompareByValue) {
    const LayerCompCapture a{"A", {{1, true}}, {{1, {2, 3}}}, "c"};
    LayerCompCapture b = a;
    EXPECT_EQ(a, b);
    // The 1 in brackets is the layer id used as the key, not a list index.
    b.Positions[1].OffsetY = 4;
    EXPECT_NE(a, b);
}

// A layer of shapes or a text is moved by its content: a comp moves it back
// when the whole content moved alike, and leaves a shape edited on its own.
TEST(LayerCompsTest, ContentIsMovedBackOnlyWhenItMovedWhole) {
    // The size is fixed at 4 x 3, so rects made here differ in place alone.
    const auto rect = [](float x, float y) {
        RectShape shape;
        shape.X1 = x, shape.Y1 = y, shape.X2 = x + 4, shape.Y2 = y + 3;
        return VectorShape(shape);
    };
    const auto shapes = [&](std::vector<VectorShape> list) {
        auto layer = Layer::NewTransparent("Shapes", 2, 2);
        layer->OffsetX = 1;
        layer->Data = VectorData{std::move(list), false};
        return layer;
    };
    const auto text = [](float x, float y) {
        auto layer = Layer::NewTransparent("Text", 2, 2);
        TextData data;
        data.Text = "a";
        data.X = x, data.Y = y;
        layer->Data = data;
        return layer;
    };
    struct Case {
        const char* Name;
        std::shared_ptr<Layer> Captured, Now;
        std::optional<LayerCompPosition> Shift;
    };
    // The shift is the captured place minus the present one. In the first row 2 - 7 = -5 and 3 - 5
    // = -2, and the second shape agrees with 10 - 15 and 1 - 3. When the shapes disagree, their
    // number differs or nothing moved, there is no shift.
    const Case cases[] = {
        {"shapes moved together", shapes({rect(2, 3), rect(10, 1)}), shapes({rect(7, 5), rect(15, 3)}),
         LayerCompPosition{-5, -2}},
        {"shapes where they were", shapes({rect(2, 3), rect(10, 1)}), shapes({rect(2, 3), rect(10, 1)}), std::nullopt},
        {"one shape moved alone", shapes({rect(2, 3), rect(10, 1)}), shapes({rect(7, 5), rect(10, 1)}), std::nullopt},
        {"a shape added", shapes({rect(2, 3)}), shapes({rect(7, 5), rect(8, 8)}), std::nullopt},
        {"a text moved", text(4, 4), text(1, 9), LayerCompPosition{3, -5}},
        {"a painted layer", Layer::NewTransparent("Paint", 2, 2), Layer::NewTransparent("Paint", 2, 2), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const auto captured = LayerCompCollection::ContentPlacesOf(*c.Captured);
        // A raster layer has no content places, so the line below must not dereference the result
        // before testing it.
        EXPECT_EQ(captured.has_value(), !std::holds_alternative<RasterData>(c.Captured->Data));
        EXPECT_EQ(captured ? LayerCompCollection::ContentShift(*captured, *c.Now) : std::nullopt, c.Shift);
    }

    // The capture keeps the places, and a comment saved keeps them too.
    auto doc = std::make_unique<Document>("d", 2, 2, true);
    doc->Layers = {shapes({rect(2, 3)}), text(4, 4)};
    // Capture refuses two layers with one id, so the second is given an id that differs from the
    // first.
    doc->Layers[1]->Id = doc->Layers[0]->Id + 1;
    LayerCompCollection comps;
    const LayerComp comp = comps.Capture("c", *doc, false, true, false)->WithComment("kept");
    ASSERT_NE(comp.ContentPlaces(), nullptr);
    // Places include the layer offset: the rect at (2, 3) on a layer offset by 1 is recorded at
    // (3, 3). The text layer keeps its (4, 4).
    EXPECT_EQ(*comp.ContentPlaces(),
              (LayerCompContentPlaces{{doc->Layers[0]->Id, {{3, 3}}}, {doc->Layers[1]->Id, {{4, 4}}}}));
    EXPECT_EQ(comps.Capture("d", *doc, true, false, true)->ContentPlaces(), nullptr) << "positions not asked for";
}

}  // namespace
}  // namespace zamo
