#include "core/Parallel.h"

#include <algorithm>
#include <atomic>
#include <thread>

#include "core/ParallelPool.h"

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
    struct Loop {
        const std::function<void(int64_t, int64_t)>& Body;
        std::atomic<int64_t> HandOver{0};
    } loop{body};
    loop.HandOver.store(0, std::memory_order_release);
    pool::ForRanges(
        begin, end, grain,
        [](void* context, int64_t from, int64_t to) {
            auto& self = *static_cast<Loop*>(context);
            self.HandOver.load(std::memory_order_acquire);
            self.Body(from, to);
            self.HandOver.fetch_add(1, std::memory_order_release);
        },
        &loop);
    loop.HandOver.load(std::memory_order_acquire);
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
    struct Stages {
        const std::function<void(int64_t)>& Work;
        const std::function<void(int64_t)>& Take;
        std::atomic<int64_t> HandOver{0};
        static void Run(void* context, int64_t i, bool taking) {
            auto& self = *static_cast<Stages*>(context);
            self.HandOver.load(std::memory_order_acquire);
            (taking ? self.Take : self.Work)(i);
            self.HandOver.fetch_add(1, std::memory_order_release);
        }
    } stages{work, take};
    stages.HandOver.store(0, std::memory_order_release);
    pool::Ordered(
        count, inFlight, [](void* context, int64_t i) { Stages::Run(context, i, false); },
        [](void* context, int64_t i) { Stages::Run(context, i, true); }, &stages);
    stages.HandOver.load(std::memory_order_acquire);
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
