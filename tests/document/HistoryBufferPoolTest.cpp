#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include "document/Document.h"
#include "document/HistoryBufferPool.h"

namespace zamo {
namespace {

using Bytes = std::vector<uint8_t>;

// A buffer comes back for reuse only when its last holder (the entry, or a
// fade record sharing it) lets go, and only at its exact size: a taker never
// gets bytes a live holder still reads.
TEST(HistoryBufferPoolTest, ABufferComesBackOnlyWhenItsLastHolderLetsGo) {
    auto pool = std::make_shared<HistoryBufferPool>();
    constexpr size_t Size = 3 * HistoryBufferPool::SmallestKept;
    auto entry = pool->Share(Bytes(Size, 7));
    const uint8_t* held = entry->data();
    auto fade = entry;
    entry.reset();
    EXPECT_EQ(pool->KeptBytes(), 0u);
    const Bytes fresh = pool->Take(Size);
    EXPECT_NE(fresh.data(), held) << "the fade record still reads the buffer";
    EXPECT_EQ(fresh.size(), Size);

    fade.reset();
    EXPECT_EQ(pool->KeptBytes(), Size);
    const Bytes reused = pool->Take(Size);
    EXPECT_EQ(reused.data(), held);
    EXPECT_EQ(reused.size(), Size);
    EXPECT_EQ(pool->KeptBytes(), 0u);

    // Another size is not served from it; buffers below a page, or holding
    // more than their size, are left to the allocator.
    pool->Share(Bytes(Size, 1)).reset();
    pool->Take(Size + 4);
    EXPECT_EQ(pool->KeptBytes(), Size);
    pool->Share(Bytes(HistoryBufferPool::SmallestKept - 4)).reset();
    Bytes roomy(Size);
    roomy.reserve(2 * Size);
    pool->Share(std::move(roomy)).reset();
    EXPECT_EQ(pool->KeptBytes(), Size);

    // A holder that outlives the pool gives its buffer to the shelf, which
    // serves the next pool that has none of the size.
    auto late = pool->Share(Bytes(Size + 8));
    const uint8_t* lateBytes = late->data();
    pool.reset();
    late.reset();
    EXPECT_EQ(std::make_shared<HistoryBufferPool>()->Take(Size + 8).data(), lateBytes);
}

// Waits until the pool keeps `bytes`, for work it handed to another thread;
// false when that never comes.
bool KeepsInTime(const HistoryBufferPool& pool, size_t bytes) {
    for (int i = 0; i < 20000 && pool.KeptBytes() != bytes; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return pool.KeptBytes() == bytes;
}

// After an edit the pool makes another buffer of its size off the edit's
// thread and keeps it for the next edit of that size; it makes none while
// it keeps one, and none of a size it would not keep.
TEST(HistoryBufferPoolTest, AnotherBufferOfAnEditsSizeIsMadeAhead) {
    constexpr size_t Size = 3 * HistoryBufferPool::SmallestKept;
    auto pool = std::make_shared<HistoryBufferPool>();
    pool->PrepareAnother(HistoryBufferPool::SmallestKept - 4);
    pool->PrepareAnother(HistoryBufferPool::PreparedMost + 4);
    pool->PrepareAnother(Size);
    ASSERT_TRUE(KeepsInTime(*pool, Size));
    pool->PrepareAnother(Size);
    pool->PrepareAnother(2 * Size);
    ASSERT_TRUE(KeepsInTime(*pool, 3 * Size)) << "another size is made; the kept one is not made again";
    EXPECT_EQ(pool->Take(Size).size(), Size);
    EXPECT_EQ(pool->Take(2 * Size).size(), 2 * Size);
    EXPECT_EQ(pool->KeptBytes(), 0u);

    // A pool let go of while its buffer is being made is not kept alive by it.
    pool->PrepareAnother(Size);
    const std::weak_ptr<HistoryBufferPool> gone = pool;
    pool.reset();
    EXPECT_TRUE(gone.expired());
}

// The pool keeps no more than its cap; the size let go of last makes room
// by dropping the others.
TEST(HistoryBufferPoolTest, KeptBytesStayWithinTheCap) {
    constexpr size_t Page = HistoryBufferPool::SmallestKept;
    auto pool = std::make_shared<HistoryBufferPool>(3 * Page);
    for (int i = 0; i < 4; ++i) pool->Share(Bytes(Page)).reset();
    EXPECT_EQ(pool->KeptBytes(), 3 * Page);
    pool->Share(Bytes(2 * Page)).reset();
    EXPECT_EQ(pool->KeptBytes(), 2 * Page);
    EXPECT_EQ(pool->Take(Page).capacity(), Page);
    pool->Share(Bytes(4 * Page)).reset();
    EXPECT_EQ(pool->KeptBytes(), 2 * Page) << "a buffer over the cap is not kept";
}

// Region edits past the history's cap, each taking its buffers from the
// pool as the engine's do: the evicted entries' buffers serve the next ones,
// the history counts the same bytes per entry as with fresh buffers, and
// every entry still undoes and redoes to its own pixels.
TEST(HistoryBufferPoolTest, EditsPastTheCapReuseEvictedBuffersAndUndoExactly) {
    constexpr int32_t W = 96, H = 80;
    const PixelRect rect{10, 12, 74, 44};
    const size_t bytes = static_cast<size_t>(rect.Width()) * rect.Height() * 4;
    Document doc("pool", W, H, true);
    Layer& layer = *doc.Layers[0];
    HistoryBufferPool& pool = *doc.HistoryBuffers;
    const auto rectValue = [&] {
        Bytes rows(bytes);
        for (int32_t y = rect.Y0; y < rect.Y1; ++y)
            std::memcpy(rows.data() + static_cast<size_t>(y - rect.Y0) * rect.Width() * 4,
                        std::as_const(layer.Pixels).data() + (static_cast<size_t>(y) * W + rect.X0) * 4,
                        static_cast<size_t>(rect.Width()) * 4);
        return rows;
    };
    const int32_t edits = Document::HistoryMaxEntries + 12;
    for (int32_t k = 1; k <= edits; ++k) {
        Bytes before = pool.Take(bytes);
        Bytes after = pool.Take(bytes);
        const Bytes now = rectValue();
        std::copy(now.begin(), now.end(), before.begin());
        // Each edit leaves pixels of its own, different in every byte.
        for (size_t i = 0; i < bytes; ++i) after[i] = static_cast<uint8_t>(k * 13 + i % 7);
        LayerOps::RestoreSubrectInto(layer.Pixels, after, rect, W);
        doc.PushDrawSnapshotSubRect(0, std::move(before), std::move(after), rect, "Brush");
    }
    ASSERT_EQ(doc.History.EntryCount(), Document::HistoryMaxEntries);
    EXPECT_EQ(doc.History.TotalBytes(), Document::HistoryMaxEntries * static_cast<int64_t>(2 * bytes + 256));
    EXPECT_EQ(pool.KeptBytes(), 2 * bytes) << "only the last evicted entry's buffers wait; the others were taken again";

    const auto expected = [&](int32_t k) {
        Bytes rows(bytes);
        for (size_t i = 0; i < bytes; ++i) rows[i] = static_cast<uint8_t>(k * 13 + i % 7);
        return rows;
    };
    for (int32_t k = edits; k > edits - Document::HistoryMaxEntries + 1; --k) {
        ASSERT_EQ(rectValue(), expected(k)) << "edit " << k;
        doc.Undo();
    }
    for (int32_t k = edits - Document::HistoryMaxEntries + 2; k <= edits; ++k) {
        doc.Redo();
        ASSERT_EQ(rectValue(), expected(k)) << "edit " << k;
    }
}

// A closed document's entry buffers wait on the shelf and serve the region
// edits of the next document, whose writers set every byte: its entries
// undo and redo to its own pixels, never to the closed document's.
TEST(HistoryBufferPoolTest, AClosedDocumentsBuffersServeTheNextWithoutItsPixels) {
    constexpr int32_t W = 60, H = 40;
    // A size no other case uses, so that what the shelf holds of it is ours.
    const PixelRect rect{3, 2, 40, 31};
    const size_t bytes = static_cast<size_t>(rect.Width()) * rect.Height() * 4;
    ASSERT_GE(bytes, HistoryBufferPool::SmallestKept);
    // An exchanged edit as the engine makes one: the rectangle is filled with
    // value and the pixels it replaced go into a buffer from the pool.
    const auto edit = [&](Document& doc, uint8_t value) {
        Layer& layer = *doc.Layers[0];
        Bytes held = doc.HistoryBuffers->Take(bytes);
        std::fill(held.begin(), held.end(), value);
        LayerOps::SwapSubrect(layer.Pixels, held, rect, W);
        doc.MarkLayerPixelsChanged(layer, rect);
        const uint8_t* data = held.data();
        doc.PushDrawSnapshotSubRect(0, std::move(held), {}, rect, "Filter: fill");
        return data;
    };
    std::vector<const uint8_t*> closedBuffers;
    {
        Document closed("closed", W, H, false);
        for (uint8_t value = 200; value < 205; ++value) closedBuffers.push_back(edit(closed, value));
    }
    const size_t shelved = HistoryBufferPool::ShelvedBytes();
    EXPECT_GE(shelved, closedBuffers.size() * bytes);

    Document next("next", W, H, true);
    std::vector<std::vector<uint8_t>> states{next.Layers[0]->Pixels.Bytes()};
    for (uint8_t value = 10; value < 15; ++value) {
        const uint8_t* taken = edit(next, value);
        EXPECT_NE(std::find(closedBuffers.begin(), closedBuffers.end(), taken), closedBuffers.end())
            << "edit " << int{value} << " took a buffer of the closed document";
        states.push_back(next.Layers[0]->Pixels.Bytes());
    }
    EXPECT_EQ(HistoryBufferPool::ShelvedBytes(), shelved - closedBuffers.size() * bytes);
    for (size_t k = states.size() - 1; k > 0; --k) {
        ASSERT_EQ(next.Layers[0]->Pixels, states[k]) << "state " << k;
        next.Undo();
    }
    EXPECT_EQ(next.Layers[0]->Pixels, states[0]);
    for (size_t k = 1; k < states.size(); ++k) {
        next.Redo();
        ASSERT_EQ(next.Layers[0]->Pixels, states[k]) << "state " << k;
    }
}

}  // namespace
}  // namespace zamo
