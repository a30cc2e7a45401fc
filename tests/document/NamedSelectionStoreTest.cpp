#include <gtest/gtest.h>

#include "document/NamedSelectionStore.h"

namespace zamo {
namespace {

TEST(NamedSelectionStoreTest, NamesAreTrimmedCaseSensitiveAndListedOrdinally) {
    NamedSelectionStore store;
    const std::vector<uint8_t> sky{255, 0, 255};
    EXPECT_TRUE(store.Save("  Sky \t", {sky, 3, 1}));
    ASSERT_TRUE(store.Find("Sky"));
    EXPECT_EQ(store.Find(" Sky")->Mask, sky);
    EXPECT_TRUE(store.Find("Sky")->Fits(3, 1));
    EXPECT_FALSE(store.Find("Sky")->Fits(1, 3)) << "the same area turned";
    EXPECT_FALSE(store.Find("sky"));
    EXPECT_FALSE(store.Save("   ", {sky, 3, 1}));

    EXPECT_TRUE(store.Save("Sky", {{1}, 1, 1}));  // replaces
    EXPECT_EQ(store.Find("Sky")->Mask, std::vector<uint8_t>{1});

    NamedSelectionStore names;
    for (const char* name : {"b", "B", "a"}) names.Save(name, {});
    EXPECT_EQ(names.Names(), (std::vector<std::string>{"B", "a", "b"}));
}

// Through a change of the canvas, the masks made on the old one are mapped
// onto the new one; one of another canvas stays as it is. An undo's store
// replaces the masks it holds and keeps those saved since.
TEST(NamedSelectionStoreTest, MasksOfTheCanvasAreCarriedAndRestoreKeepsLaterOnes) {
    NamedSelectionStore store;
    store.Save("Wide", {{1, 2, 3, 4, 5, 6}, 3, 2});
    store.Save("Other", {{9, 9}, 2, 1});
    const auto reverse = [](std::span<const uint8_t> mask) { return std::vector<uint8_t>(mask.rbegin(), mask.rend()); };
    const NamedSelectionStore turned = store.Carried(3, 2, 2, 3, reverse);
    EXPECT_EQ(turned.Find("Wide")->Mask, (std::vector<uint8_t>{6, 5, 4, 3, 2, 1}));
    EXPECT_TRUE(turned.Find("Wide")->Fits(2, 3));
    EXPECT_EQ(turned.Find("Other")->Mask, (std::vector<uint8_t>{9, 9}));
    EXPECT_TRUE(turned.Find("Other")->Fits(2, 1));
    // A map whose result does not fit the new canvas leaves the mask alone.
    const NamedSelectionStore kept =
        store.Carried(3, 2, 4, 4, [](std::span<const uint8_t>) { return std::vector<uint8_t>(3, 0); });
    EXPECT_TRUE(kept.Find("Wide")->Fits(3, 2));
    EXPECT_EQ(store.Bytes(), std::string("Wide").size() + 6 + std::string("Other").size() + 2);

    NamedSelectionStore now = turned;
    now.Save("Since", {{7}, 1, 1});
    now.Restore(store);
    EXPECT_EQ(now.Names(), (std::vector<std::string>{"Other", "Since", "Wide"}));
    EXPECT_TRUE(now.Find("Wide")->Fits(3, 2));
    EXPECT_TRUE(now.Find("Since")->Fits(1, 1));
    EXPECT_TRUE(NamedSelectionStore().Empty());
    EXPECT_FALSE(now.Empty());
}

}  // namespace
}  // namespace zamo
