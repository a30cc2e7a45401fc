/*
 * Checks a byte buffer whose copies share storage until one of them is written. The rule tested
 * throughout is that non-const access counts as a write and detaches a shared buffer, while const
 * access does not, which is why the tests look at addresses and single bytes through
 * std::as_const. Other tests cover moving bytes to and from vectors without a copy, buffers
 * created for overwriting, and threads that write or read while storage is shared.
 */
#include "document/PixelBuffer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <latch>
#include <numeric>
#include <span>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace zamo {
namespace {

using Bytes = std::vector<uint8_t>;

// Counts up from 1 in uint8_t, so past 255 bytes the values wrap to 0 and go on. The short lengths
// used here give distinct bytes, which makes a shifted or lost one visible.
Bytes Ramp(size_t n) {
    Bytes bytes(n);
    std::iota(bytes.begin(), bytes.end(), uint8_t{1});
    return bytes;
}

// The const span parameter is the point: passing a non-const buffer here must pick the read-only
// conversion, which does not detach.
size_t ReadThroughSpan(std::span<const uint8_t> bytes) { return bytes.size(); }

TEST(PixelBuffer, EveryMutableAccessCopiesSharedBytesFirstAndLeavesTheOtherBufferAlone) {
    struct Case {
        std::string Name;
        std::function<void(PixelBuffer&)> Write;
        Bytes Expected;
    };
    // Each entry is one way to write and the bytes it should leave from 1 to 8. The range assign
    // reads from the very buffer it replaces, so the old bytes must stay alive until the new ones
    // are taken from them.
    const std::vector<Case> cases = {
        {"data", [](PixelBuffer& b) { b.data()[1] = 0; }, {1, 0, 3, 4, 5, 6, 7, 8}},
        {"index", [](PixelBuffer& b) { b[7] = 0; }, {1, 2, 3, 4, 5, 6, 7, 0}},
        {"begin and end", [](PixelBuffer& b) { std::fill(b.begin(), b.end(), 9); }, Bytes(8, 9)},
        {"span",
         [](PixelBuffer& b) {
             std::span<uint8_t> s(b);
             s[0] = 0;
         },
         {0, 2, 3, 4, 5, 6, 7, 8}},
        {"range for",
         [](PixelBuffer& b) {
             for (uint8_t& v : b) v = 2;
         },
         Bytes(8, 2)},
        {"resize up", [](PixelBuffer& b) { b.resize(10, 5); }, {1, 2, 3, 4, 5, 6, 7, 8, 5, 5}},
        {"resize down", [](PixelBuffer& b) { b.resize(3); }, {1, 2, 3}},
        {"assign", [](PixelBuffer& b) { b.assign(4, 6); }, Bytes(4, 6)},
        {"assign range", [](PixelBuffer& b) { b.assign(b.cbegin() + 6, b.cend()); }, {7, 8}},
        {"vector", [](PixelBuffer& b) { b = Bytes{1}; }, {1}},
        {"clear", [](PixelBuffer& b) { b.clear(); }, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        PixelBuffer original(Ramp(8));
        // Taken through a const view, as a plain data() call is itself a mutable access. The
        // address is compared later to show that the writer moved to new storage and the original
        // stayed put.
        const uint8_t* bytes = std::as_const(original).data();
        PixelBuffer copy = original;
        ASSERT_TRUE(copy.SharesStorageWith(original));
        c.Write(copy);
        EXPECT_FALSE(copy.SharesStorageWith(original));
        EXPECT_EQ(copy, c.Expected);
        EXPECT_EQ(original, Ramp(8));
        EXPECT_EQ(std::as_const(original).data(), bytes);
        // Unshared again, a write goes to the bytes in place.
        original[0] = 50;
        // The copy has let go of these bytes, so the original is their sole owner and its write
        // needs no new allocation.
        EXPECT_EQ(std::as_const(original).data(), bytes);
    }
}

TEST(PixelBuffer, ReadsNeverCopyEvenThroughANonConstBuffer) {
    PixelBuffer original(Ramp(16));
    PixelBuffer copy = original;
    EXPECT_EQ(copy.size(), 16u);
    EXPECT_FALSE(copy.empty());
    // Without as_const, this index would choose the mutable overload and detach the copy even
    // though nothing is assigned.
    EXPECT_EQ(std::as_const(copy)[3], 4);
    EXPECT_EQ(std::as_const(copy).data(), std::as_const(original).data());
    // A span parameter or variable of const bytes takes the read-only view.
    EXPECT_EQ(ReadThroughSpan(copy), 16u);
    const std::span<const uint8_t> view = copy;
    EXPECT_EQ(view.data(), std::as_const(original).data());
    EXPECT_TRUE(copy == original);
    EXPECT_EQ(copy, Ramp(16));
    EXPECT_EQ(copy.Bytes(), Ramp(16));
    const Bytes converted = copy;
    EXPECT_EQ(converted, Ramp(16));
    int sum = 0;
    for (const uint8_t v : std::as_const(copy)) sum += v;
    // The bytes 1 to 16 add up to 16 * 17 / 2 = 136.
    EXPECT_EQ(sum, 136);
    // Comes last on purpose: it would fail if one of the reads above had detached the copy.
    EXPECT_TRUE(copy.SharesStorageWith(original));
}

TEST(PixelBuffer, VectorBytesMoveInAndOutWithoutACopyUnlessShared) {
    Bytes bytes = Ramp(32);
    const uint8_t* at = bytes.data();
    PixelBuffer buffer(std::move(bytes));
    EXPECT_EQ(std::as_const(buffer).data(), at);
    Bytes out = std::move(buffer);
    // The same address in the vector, the buffer and the vector again shows that the allocation
    // was handed over, not copied.
    EXPECT_EQ(out.data(), at);
    EXPECT_TRUE(buffer.empty());

    PixelBuffer shared(std::move(out));
    PixelBuffer keeper = shared;
    Bytes copied = std::move(shared);
    // With a second holder the bytes cannot be taken away, so moving out falls back to a copy. The
    // moved-from buffer still ends up empty, and the keeper still has the first allocation.
    EXPECT_NE(copied.data(), at);
    EXPECT_EQ(copied, Ramp(32));
    EXPECT_TRUE(shared.empty());
    EXPECT_EQ(keeper, Ramp(32));
    EXPECT_EQ(std::as_const(keeper).data(), at);

    // Empty buffers: no storage, nothing to share, equal to an empty vector.
    const PixelBuffer none;
    EXPECT_EQ(none.data(), nullptr);
    EXPECT_EQ(none.begin(), none.end());
    EXPECT_EQ(none, Bytes{});
    // Two empty buffers both have null data, yet that must not count as sharing.
    EXPECT_FALSE(none.SharesStorageWith(PixelBuffer()));
    PixelBuffer grown;
    grown.resize(3, 7);
    EXPECT_EQ(grown, Bytes(3, 7));
    PixelBuffer fromEmpty{Bytes{}};
    EXPECT_TRUE(fromEmpty.empty());

    PixelBuffer a{1, 2}, b{3};
    swap(a, b);
    EXPECT_EQ(a, Bytes{3});
    EXPECT_EQ(b, (Bytes{1, 2}));
    EXPECT_FALSE(a == b);
}

// A buffer made for overwrite, small and layer-sized (a block of its own
// rather than a vector): it holds what its writer wrote, shares and copies on
// write like any buffer, and gives its bytes out as a vector by every road
// (moved out, copied, resized, refilled).
TEST(PixelBuffer, ABufferMadeForOverwriteBehavesAsAnyOtherOnceWritten) {
    EXPECT_TRUE(PixelBuffer::ForOverwrite(0).empty());
    // The large size is 24 MiB plus 4097 bytes, so it is no multiple of a page or a power of two
    // and a copy that drops the tail would show.
    for (const size_t n : {size_t{5}, (size_t{24} << 20) + 4097}) {
        SCOPED_TRACE(n);
        Bytes expected(n);
        // The product alone repeats every 256 bytes. The shifted term adds one per 4096 bytes, so
        // a block copied to the wrong page does not match by chance.
        for (size_t i = 0; i < n; ++i) expected[i] = static_cast<uint8_t>(i * 131 + (i >> 12));
        PixelBuffer buffer = PixelBuffer::ForOverwrite(n);
        ASSERT_EQ(buffer.size(), n);
        // The contents are unspecified until written, so the whole buffer is filled before
        // anything reads it.
        std::copy(expected.begin(), expected.end(), buffer.data());
        EXPECT_EQ(buffer, expected);
        EXPECT_EQ(std::as_const(buffer)[n - 1], expected[n - 1]);

        PixelBuffer shared = buffer;
        EXPECT_TRUE(shared.SharesStorageWith(buffer));
        shared[0] = static_cast<uint8_t>(expected[0] + 1);
        EXPECT_FALSE(shared.SharesStorageWith(buffer));
        EXPECT_EQ(buffer, expected) << "the write went to a copy";
        EXPECT_EQ(shared[0], static_cast<uint8_t>(expected[0] + 1));
        EXPECT_TRUE(std::equal(shared.begin() + 1, shared.end(), expected.begin() + 1));

        EXPECT_EQ(buffer.Bytes(), expected);
        PixelBuffer grown = buffer;
        grown.resize(n + 3, 9);
        Bytes longer = expected;
        longer.resize(n + 3, 9);
        EXPECT_EQ(grown, longer);
        // Not shared with another buffer, unlike the one grown above, so this resize takes the
        // path that has no copy on write to do.
        PixelBuffer own = PixelBuffer::ForOverwrite(n);
        std::copy(expected.begin(), expected.end(), own.data());
        own.resize(n + 3, 9);
        EXPECT_EQ(own, longer) << "resized in place";
        // Refilled without a first write: assign replaces the contents, so it must not depend on
        // the old bytes.
        PixelBuffer refilled = PixelBuffer::ForOverwrite(n);
        refilled.assign(4, 2);
        EXPECT_EQ(refilled, Bytes(4, 2));

        // The earlier sharers have detached by now, so the buffer is the only owner when it is
        // moved out.
        const Bytes out = std::move(buffer);
        EXPECT_EQ(out, expected);
        EXPECT_TRUE(buffer.empty());
    }
}

// Threads of one loop that all make their first write to a shared buffer at
// once end in one copy of their own, holding every row.
TEST(PixelBuffer, ParallelFirstWritesToSharedBytesMakeOneCopy) {
    constexpr int Rows = 8, Row = 4096;
    for (int round = 0; round < 20; ++round) {
        PixelBuffer original(Bytes(Rows * Row, 1));
        PixelBuffer layer = original;
        // Holds the threads until all eight have arrived, so their first data() calls fall as
        // close together as possible. The rounds repeat this to give a race more chances to
        // appear.
        std::latch start(Rows);
        std::vector<std::thread> rows;
        for (int y = 0; y < Rows; ++y)
            rows.emplace_back([&, y] {
                start.arrive_and_wait();
                // Each thread calls the mutable data() itself, and the calls must agree on one
                // address. If two threads made separate copies, the rows written to the discarded
                // one would be lost. Once the storage is settled, the rows do not overlap and need
                // no lock.
                uint8_t* line = layer.data() + static_cast<size_t>(y) * Row;
                std::fill(line, line + Row, static_cast<uint8_t>(10 + y));
            });
        for (auto& row : rows) row.join();
        ASSERT_EQ(original, Bytes(Rows * Row, 1));
        for (int y = 0; y < Rows; ++y)
            ASSERT_EQ(std::as_const(layer)[static_cast<size_t>(y) * Row + Row - 1], 10 + y) << "row " << y;
    }
}

// A worker reads its copy while the owner writes: the owner's writes never
// reach the worker's bytes, whether the worker still holds them or has let
// go (then the owner writes in place, after the worker's last read).
TEST(PixelBuffer, AWorkerReadsItsCopyUnchangedWhileTheOwnerWrites) {
    for (int round = 0; round < 50; ++round) {
        PixelBuffer layer(Bytes(1 << 16, 3));
        // Held by pointer so that the worker can end its share in the middle of the run, not only
        // when the thread object goes away.
        auto snapshot = std::make_unique<PixelBuffer>(layer);
        std::atomic<bool> unchanged{true};
        std::thread worker([&, snapshot = std::move(snapshot)]() mutable {
            // The const reference keeps begin() and end() read-only; mutable iterators would
            // detach the snapshot and the test would no longer read shared bytes.
            const PixelBuffer& bytes = *snapshot;
            for (int pass = 0; pass < 4; ++pass)
                if (!std::all_of(bytes.begin(), bytes.end(), [](uint8_t v) { return v == 3; })) unchanged = false;
            // From here the owner may be the sole holder. Its write must then be ordered after the
            // reads above, or it would race with them.
            snapshot.reset();
        });
        // Depending on timing, this either detaches from the worker's bytes or writes in place
        // after the release. Both are right, so the test checks only what each side sees.
        std::fill(layer.begin(), layer.end(), uint8_t{200});
        layer[0] = 201;
        worker.join();
        EXPECT_TRUE(unchanged);
        EXPECT_EQ(std::as_const(layer)[0], 201);
        EXPECT_EQ(std::as_const(layer)[1], 200);
    }
}

}  // namespace
}  // namespace zamo
