#include "core/Parallel.h"

#include <atomic>

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>

namespace zamo {
namespace {
std::atomic<bool> forceSerial{false};
}

void ParallelFor(int64_t begin, int64_t end, const std::function<void(int64_t, int64_t)>& body, int64_t grain) {
    if (end <= begin) return;
    if (grain < 1) grain = 1;
    if (forceSerial.load(std::memory_order_relaxed) || end - begin <= grain) {
        body(begin, end);
        return;
    }
    // oneTBB hands tasks over with synchronisation that ThreadSanitizer
    // cannot see; these release/acquire pairs make visible what it already
    // guarantees: everything before the loop happens before each sub-range,
    // and each sub-range before everything after the loop.
    std::atomic<int64_t> handOver{0};
    handOver.store(0, std::memory_order_release);
    tbb::parallel_for(tbb::blocked_range<int64_t>(begin, end, static_cast<size_t>(grain)),
                      [&](const tbb::blocked_range<int64_t>& r) {
                          handOver.load(std::memory_order_acquire);
                          body(r.begin(), r.end());
                          handOver.fetch_add(1, std::memory_order_release);
                      });
    handOver.load(std::memory_order_acquire);
}

void SetForceSerial(bool serial) { forceSerial.store(serial); }
bool IsForceSerial() { return forceSerial.load(); }

ScopedForceSerial::ScopedForceSerial(bool serial) : previous_(forceSerial.exchange(serial)) {}
ScopedForceSerial::~ScopedForceSerial() { forceSerial.store(previous_); }

}  // namespace zamo
