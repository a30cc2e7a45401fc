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
    tbb::parallel_for(tbb::blocked_range<int64_t>(begin, end, static_cast<size_t>(grain)),
                      [&](const tbb::blocked_range<int64_t>& r) { body(r.begin(), r.end()); });
}

void SetForceSerial(bool serial) { forceSerial.store(serial); }
bool IsForceSerial() { return forceSerial.load(); }

ScopedForceSerial::ScopedForceSerial(bool serial) : previous_(forceSerial.exchange(serial)) {}
ScopedForceSerial::~ScopedForceSerial() { forceSerial.store(previous_); }

}  // namespace zamo
