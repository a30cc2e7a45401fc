#include "core/Parallel.h"

#include <algorithm>
#include <atomic>
#include <thread>

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>
#include <tbb/parallel_pipeline.h>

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

void ParallelOrdered(int64_t count, int64_t inFlight, const std::function<void(int64_t)>& work,
                     const std::function<void(int64_t)>& take) {
    if (count <= 0) return;
    if (forceSerial.load(std::memory_order_relaxed) || inFlight <= 1) {
        for (int64_t i = 0; i < count; ++i) {
            work(i);
            take(i);
        }
        return;
    }
    // The same visible hand-over as ParallelFor's, from stage to stage.
    std::atomic<int64_t> handOver{0};
    handOver.store(0, std::memory_order_release);
    int64_t next = 0;
    tbb::parallel_pipeline(
        static_cast<size_t>(inFlight),
        tbb::make_filter<void, int64_t>(tbb::filter_mode::serial_in_order, [&](tbb::flow_control& control) -> int64_t {
            if (next == count) {
                control.stop();
                return 0;
            }
            return next++;
        }) & tbb::make_filter<int64_t, int64_t>(tbb::filter_mode::parallel, [&](int64_t i) {
            handOver.load(std::memory_order_acquire);
            work(i);
            handOver.fetch_add(1, std::memory_order_release);
            return i;
        }) & tbb::make_filter<int64_t, void>(tbb::filter_mode::serial_in_order, [&](int64_t i) {
            handOver.load(std::memory_order_acquire);
            take(i);
            handOver.fetch_add(1, std::memory_order_release);
        }));
    handOver.load(std::memory_order_acquire);
}

void SetForceSerial(bool serial) { forceSerial.store(serial); }
bool IsForceSerial() { return forceSerial.load(); }

ScopedForceSerial::ScopedForceSerial(bool serial) : previous_(forceSerial.exchange(serial)) {}
ScopedForceSerial::~ScopedForceSerial() { forceSerial.store(previous_); }

int32_t CoreCount() {
    static const int32_t count = static_cast<int32_t>(std::max(1u, std::thread::hardware_concurrency()));
    return count;
}

int32_t StripesForBands(int32_t bands, int32_t rows, int32_t minRows) {
    const int32_t threads = CoreCount();
    if (bands <= 0 || bands >= 2 * threads) return 1;
    return std::clamp((2 * threads + bands - 1) / bands, 1, std::max(1, rows / std::max(1, minRows)));
}

}  // namespace zamo
