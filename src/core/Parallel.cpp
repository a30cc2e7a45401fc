#include "core/Parallel.h"

#include <algorithm>
#include <atomic>
#include <thread>

#include "core/ParallelPool.h"

namespace zamo {
namespace {
std::atomic<bool> forceSerial{false};

// oneTBB hands tasks over with synchronisation that ThreadSanitizer cannot
// see; this release/acquire pair makes visible what it already guarantees:
// everything before the loop happens before each piece of work, and each
// piece before everything after the loop. A piece that throws ends its turn
// too, and the caller's side is taken however the pool returns: the pool
// rethrows only once every piece has ended, and the caller then frees what
// the pieces read.
class HandOver {
public:
    HandOver() { count_.store(0, std::memory_order_release); }
    ~HandOver() { count_.load(std::memory_order_acquire); }
    HandOver(const HandOver&) = delete;
    HandOver& operator=(const HandOver&) = delete;

    // Held by a piece of work while it runs.
    class Turn {
    public:
        explicit Turn(HandOver& handOver) : count_(handOver.count_) { count_.load(std::memory_order_acquire); }
        ~Turn() { count_.fetch_add(1, std::memory_order_release); }
        Turn(const Turn&) = delete;
        Turn& operator=(const Turn&) = delete;

    private:
        std::atomic<int64_t>& count_;
    };

private:
    std::atomic<int64_t> count_{0};
};
}  // namespace

void ParallelFor(int64_t begin, int64_t end, const std::function<void(int64_t, int64_t)>& body, int64_t grain) {
    if (end <= begin) return;
    if (grain < 1) grain = 1;
    if (forceSerial.load(std::memory_order_relaxed) || end - begin <= grain) {
        body(begin, end);
        return;
    }
    // The hand-over is made last, once the rest of what the pieces read is.
    struct Loop {
        explicit Loop(const std::function<void(int64_t, int64_t)>& body) : Body(body) {}
        const std::function<void(int64_t, int64_t)>& Body;
        HandOver Visible;
    } loop(body);
    pool::ForRanges(
        begin, end, grain,
        [](void* context, int64_t from, int64_t to) {
            auto& self = *static_cast<Loop*>(context);
            const HandOver::Turn turn(self.Visible);
            self.Body(from, to);
        },
        &loop);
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
        Stages(const std::function<void(int64_t)>& work, const std::function<void(int64_t)>& take)
            : Work(work), Take(take) {}
        const std::function<void(int64_t)>& Work;
        const std::function<void(int64_t)>& Take;
        HandOver Visible;
        static void Run(void* context, int64_t i, bool taking) {
            auto& self = *static_cast<Stages*>(context);
            const HandOver::Turn turn(self.Visible);
            (taking ? self.Take : self.Work)(i);
        }
    } stages(work, take);
    pool::Ordered(
        count, inFlight, [](void* context, int64_t i) { Stages::Run(context, i, false); },
        [](void* context, int64_t i) { Stages::Run(context, i, true); }, &stages);
}

void SetForceSerial(bool serial) { forceSerial.store(serial); }
bool IsForceSerial() { return forceSerial.load(); }

ScopedForceSerial::ScopedForceSerial(bool serial) : previous_(forceSerial.exchange(serial)) {}
ScopedForceSerial::~ScopedForceSerial() { forceSerial.store(previous_); }

int32_t CoreCount() {
    static const int32_t count = static_cast<int32_t>(std::max(1u, std::thread::hardware_concurrency()));
    return count;
}

int32_t PoolThreads() { return std::max(1, pool::Concurrency()); }

int32_t StripesForBands(int32_t bands, int32_t rows, int32_t minRows) {
    const int32_t threads = CoreCount();
    if (bands <= 0 || bands >= 2 * threads) return 1;
    return std::clamp((2 * threads + bands - 1) / bands, 1, std::max(1, rows / std::max(1, minRows)));
}

}  // namespace zamo
