#include "core/ParallelPool.h"

#include <tbb/blocked_range.h>
#include <tbb/global_control.h>
#include <tbb/info.h>
#include <tbb/parallel_for.h>
#include <tbb/parallel_pipeline.h>
#include <tbb/task_arena.h>

namespace zamo::pool {

void ForRanges(int64_t begin, int64_t end, int64_t grain, RangeTask task, void* context) {
    tbb::parallel_for(tbb::blocked_range<int64_t>(begin, end, static_cast<size_t>(grain)),
                      [task, context](const tbb::blocked_range<int64_t>& r) { task(context, r.begin(), r.end()); });
}

void Ordered(int64_t count, int64_t inFlight, ItemTask work, ItemTask take, void* context) {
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
            work(context, i);
            return i;
        }) & tbb::make_filter<int64_t, void>(tbb::filter_mode::serial_in_order, [&](int64_t i) { take(context, i); }));
}

int32_t Concurrency() { return tbb::this_task_arena::max_concurrency(); }

void Enqueue(Task task, void* context) {
    tbb::this_task_arena::enqueue([task, context] { task(context); });
}

void EnqueueFirst(Task task, void* context) {
    // The thread that asks for such work goes on with its own (or waits), so
    // the work may have every processor: oneTBB starts one worker fewer than
    // there are, leaving a place to the thread that starts a loop, and an
    // arena with no place kept for such a thread runs on as many workers as
    // it has places. Loops of this arena that split their work by
    // PoolThreads then have a worker for each part.
    static tbb::global_control workers(tbb::global_control::max_allowed_parallelism,
                                       static_cast<size_t>(tbb::info::default_concurrency()) + 1);
    static tbb::task_arena first(tbb::task_arena::automatic, 0, tbb::task_arena::priority::high);
    first.enqueue([task, context] { task(context); });
}

}  // namespace zamo::pool
