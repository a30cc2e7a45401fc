#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <thread>
#include <vector>

#include "core/Json.h"
#include "core/WarmHeap.h"
#include "engine/Engine.h"
#include "engine/EngineTestAccess.h"

namespace zamo {
namespace {

using Bytes = std::vector<uint8_t>;

// A session's first filters on a small selection of a large canvas (its
// mask too large for the pages the first engine keeps warm) take their
// entries' buffers from those pages: after the first call, which runs each
// code path for the first time, none faults a fresh page. It needs a process
// in which no engine came before (under ctest each test has its own).
TEST(EngineFirstEdits, FiltersOnASmallSelectionFaultNoFreshPage) {
    if (!KeepsHeapWarm || HeapWarmed()) GTEST_SKIP() << "no heap to warm, or an earlier engine warmed it";
    constexpr int32_t W = 2600, H = 2000, Side = 64, X0 = 1200, Y0 = 900;
    Engine engine("Untitled", W, H, false);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!HeapWarmed() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(HeapWarmed());
    auto& pixels = EngineTestAccess::Doc(engine).Layers[0]->Pixels;
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint8_t>((i * 37 + i / 4099) % 251);
    Bytes mask(static_cast<size_t>(W) * H, 0);
    for (int32_t y = Y0; y < Y0 + Side; ++y) std::fill_n(mask.begin() + static_cast<ptrdiff_t>(y) * W + X0, Side, 255);
    EngineTestAccess::SetSelection(engine, std::move(mask));
    const JsonValue box = ParseJson(R"({"radius": 5})");
    const JsonValue levels = ParseJson(R"({"in_min":0.1,"in_max":0.9,"gamma":1.4})");
    engine.Filters().ApplyFilter("box_blur", &box);
    engine.Filters().ApplyFilter("levels", &levels);
    const auto faults = [] {
        rusage usage{};
        getrusage(RUSAGE_THREAD, &usage);
        return usage.ru_minflt;
    };
    const long before = faults();
    for (int i = 0; i < 4; ++i) {
        engine.Filters().ApplyFilter("box_blur", &box);
        engine.Filters().ApplyFilter("levels", &levels);
    }
    // The parallel loops' task memory (oneTBB's own allocator, not the heap)
    // may take a page now and then; an entry's buffer from fresh pages would
    // take four, eight times over.
    EXPECT_LT(faults() - before, 4);
    EXPECT_EQ(engine.GetDocument().History.EntryCount(), 10);
}

}  // namespace
}  // namespace zamo
