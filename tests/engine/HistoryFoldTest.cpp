// Many recorded edits folded into one history entry: the entry undoes and
// redoes them whole, and holds what the edits changed rather than copies of
// every layer made again at each step, which made a long script on a large
// picture copy the whole document twice per action; edits that change more
// than such copies hold are kept as the layers before and after.
#include "engine/HistoryFold.h"

#include <gtest/gtest.h>

#include "document/LayerOps.h"
#include "engine/Engine.h"

namespace zamo {
namespace {

TEST(HistoryFoldTest, ARunOfEditsIsOneEntryHoldingWhatTheyChanged) {
    const struct {
        const char* Name;
        float Size;  // the side of each drawn square
        int Edits;
    } cases[] = {{"small squares", 4, 60}, {"squares over the whole layer", 400, 12}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Engine engine("doc", 400, 300, false);
        const Document& doc = engine.GetDocument();
        const std::vector<uint8_t> start = doc.Layers[0]->Pixels;
        const int32_t before = doc.History.Current();
        const int64_t layers = LayerOps::EstimateLayerListSnapshotBytes(doc.Layers);
        HistoryFold fold(engine, "Script");
        for (int i = 0; i < c.Edits; ++i) {
            const auto x = static_cast<float>(i * 5 % 390);
            const Rgba colour{static_cast<uint8_t>(i * 20), 0, 255, 255};
            fold.Record([&] { engine.Painting().DrawRect(x, 0, x + c.Size, c.Size, colour, true, 1); });
        }
        const std::vector<uint8_t> painted = doc.Layers[0]->Pixels;
        ASSERT_NE(painted, start);
        ASSERT_EQ(doc.History.Current(), before + 1);
        EXPECT_EQ(doc.History.EntryDescription(before + 1), "Script");
        EXPECT_LE(doc.History.EntryBytes(before + 1), 2 * layers + layers / 4) << "bounded by two copies";
        if (c.Size < 10) EXPECT_LT(doc.History.EntryBytes(before + 1), layers / 4) << "no copies of the layer";
        engine.History().Undo();
        EXPECT_EQ(doc.Layers[0]->Pixels, start);
        engine.History().Redo();
        EXPECT_EQ(doc.Layers[0]->Pixels, painted);
    }
}

}  // namespace
}  // namespace zamo
