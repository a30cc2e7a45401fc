#include "core/LargeBuffer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

namespace zamo {
namespace {

// Small and layer-sized buffers (the latter asking for huge pages and
// faulting them in on all cores first), of sizes that end inside a page.
TEST(LargeBuffer, NewAndCopiedBuffersHoldExactlyTheirBytes) {
    for (const size_t bytes : {size_t{0}, size_t{4099}, (size_t{8} << 20) - 1, (size_t{24} << 20) + 4097}) {
        SCOPED_TRACE(bytes);
        const std::vector<uint8_t> zeroed = NewLargeBuffer(bytes);
        ASSERT_EQ(zeroed.size(), bytes);
        EXPECT_TRUE(std::all_of(zeroed.begin(), zeroed.end(), [](uint8_t v) { return v == 0; }));
        const std::vector<uint8_t> filled = NewLargeBuffer(bytes, 0xA5);
        ASSERT_EQ(filled.size(), bytes);
        EXPECT_TRUE(std::all_of(filled.begin(), filled.end(), [](uint8_t v) { return v == 0xA5; }));

        std::vector<uint8_t> source(bytes);
        for (size_t i = 0; i < bytes; ++i) source[i] = static_cast<uint8_t>(i * 131 + (i >> 12));
        EXPECT_EQ(CopyLargeBuffer(source), source);

        // A block left unset holds every byte its writer puts there.
        const std::unique_ptr<uint8_t[]> block = NewLargeBlock(bytes);
        std::copy(source.begin(), source.end(), block.get());
        EXPECT_TRUE(std::equal(source.begin(), source.end(), block.get()));
    }
}

}  // namespace
}  // namespace zamo
