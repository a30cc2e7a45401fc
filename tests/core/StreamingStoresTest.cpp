#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/StreamingStores.h"

namespace zamo {
namespace {

// The destination from every offset within an alignment and lengths across
// the head, the wide loop and the tail: the bytes in the span and none
// beside it.
TEST(StreamingStores, StreamBytesCopiesTheSpanWhereverItStartsAndEnds) {
    std::vector<uint8_t> source(300);
    for (size_t i = 0; i < source.size(); ++i) source[i] = static_cast<uint8_t>(i * 7 + 1);
    for (size_t offset = 0; offset < 16; ++offset) {
        for (size_t bytes : {0, 1, 15, 16, 17, 63, 64, 65, 100, 255}) {
            std::vector<uint8_t> target(offset + bytes + 32, 0xEE);
            StreamBytes(target.data() + offset, source.data() + 3, bytes);
            StreamFence();
            std::vector<uint8_t> expected(target.size(), 0xEE);
            std::copy_n(source.begin() + 3, bytes, expected.begin() + static_cast<std::ptrdiff_t>(offset));
            ASSERT_EQ(target, expected) << offset << " + " << bytes;
        }
    }
}

}  // namespace
}  // namespace zamo
