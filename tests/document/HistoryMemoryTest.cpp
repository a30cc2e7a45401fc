#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// From the sanitizer runtime, which replaces malloc.
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#else
#include <malloc.h>
#endif

#include "document/Document.h"

namespace zamo {
namespace {

// Bytes the process has allocated and not freed.
int64_t HeapBytesInUse() {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    return static_cast<int64_t>(__sanitizer_get_current_allocated_bytes());
#else
    const struct mallinfo2 info = mallinfo2();
    return static_cast<int64_t>(info.uordblks + info.hblkhd);
#endif
}

std::vector<uint8_t> CopyRect(const Layer& layer, const PixelRect& rect) {
    const size_t rowBytes = static_cast<size_t>(rect.X1 - rect.X0) * 4;
    std::vector<uint8_t> out(rowBytes * static_cast<size_t>(rect.Y1 - rect.Y0));
    for (int32_t y = rect.Y0; y < rect.Y1; ++y)
        std::memcpy(out.data() + rowBytes * static_cast<size_t>(y - rect.Y0),
                    layer.Pixels.data() + (static_cast<size_t>(y) * layer.Width + rect.X0) * 4, rowBytes);
    return out;
}

void FillRect(Layer& layer, const PixelRect& rect, uint8_t value) {
    for (int32_t y = rect.Y0; y < rect.Y1; ++y)
        std::memset(layer.Pixels.data() + (static_cast<size_t>(y) * layer.Width + rect.X0) * 4, value,
                    static_cast<size_t>(rect.X1 - rect.X0) * 4);
}

// An editing session that keeps branching the history (undo, then a new
// edit), takes named snapshots and now and then rewrites the whole layer.
// What the history holds, measured on the heap, stays within its budget: cut
// branches and snapshot-pinned states are evicted like old entries.
TEST(HistoryMemoryTest, LongBranchingSessionStaysWithinTheBudget) {
    constexpr int32_t kSide = 2048;
    constexpr int64_t kSlack = 64ll << 20;  // transient buffers of one step
    Document doc("session", kSide, kSide, true);
    Layer& layer = *doc.Layers[0];
    const int64_t baseline = HeapBytesInUse();
    int64_t peak = 0;

    for (int step = 0; step < 160; ++step) {
        const uint8_t value = static_cast<uint8_t>(step + 1);
        if (step % 9 == 8) {
            std::vector<uint8_t> before = layer.Pixels;
            std::fill(layer.Pixels.begin(), layer.Pixels.end(), value);
            doc.PushDrawSnapshotFull(0, std::move(before), "Fill");
        } else {
            const int32_t x = (step * 256) % kSide;
            const PixelRect rect{x / 2, (step * 128) % (kSide / 2), x / 2 + 1024, (step * 128) % (kSide / 2) + 1024};
            std::vector<uint8_t> before = CopyRect(layer, rect);
            FillRect(layer, rect, value);
            doc.PushDrawSnapshotSubRect(0, std::move(before), CopyRect(layer, rect), rect, "Brush");
        }
        if (step % 4 == 3) {
            doc.Undo();
            doc.Undo();
        }
        if (step % 5 == 0) doc.History.CreateSnapshot("");

        ASSERT_LE(doc.History.HeldBytes(), Document::HistoryByteBudget) << "step " << step;
        const int64_t held = HeapBytesInUse() - baseline;
        peak = std::max(peak, held);
        ASSERT_LE(held, Document::HistoryByteBudget + kSlack) << "step " << step;
    }
    // The session did fill the budget, so the bound above was tested.
    EXPECT_GT(peak, Document::HistoryByteBudget / 2);
    EXPECT_GT(doc.History.BranchPointCount(), 0);

    doc.ClearHistory();
    EXPECT_LE(HeapBytesInUse() - baseline, kSlack);
}

}  // namespace
}  // namespace zamo
