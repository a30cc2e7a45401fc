#pragma once

#include <cstdint>

// oneTBB's scheduling, apart from the work it runs. ParallelPool.cpp is built
// without ThreadSanitizer's instrumentation in the tsan preset, as the oneTBB
// library itself is: the task objects oneTBB's templates build inline, its
// small-object pool and the wait counters on the caller's stack are handed
// between threads by the library's own synchronisation, which the sanitizer
// cannot see. Every call back into our code goes through a plain function
// and its context, so that the callers in Parallel.cpp, instrumented, make
// each hand-over visible themselves.
namespace zamo::pool {

using RangeTask = void (*)(void* context, int64_t begin, int64_t end);
using ItemTask = void (*)(void* context, int64_t item);
using Task = void (*)(void* context);

// Calls task over sub-ranges of [begin, end) of at least grain items, and
// returns once all are done.
void ForRanges(int64_t begin, int64_t end, int64_t grain, RangeTask task, void* context);

// work(i) for every i of [0, count), at most inFlight at once, and take(i)
// after each, one at a time in the order of i; returns once all are taken.
void Ordered(int64_t count, int64_t inFlight, ItemTask work, ItemTask take, void* context);

// The threads a loop started on the calling thread can run on: the
// processors the process may use (under taskset fewer than the machine has).
int32_t Concurrency();

// Calls task on a pool thread, without waiting for it.
void Enqueue(Task task, void* context);
// As Enqueue, in an arena of higher priority: the pool's threads take this
// task, and the parallel loops it runs, before work queued by Enqueue. Its
// loops run on a worker for each processor the process may use.
void EnqueueFirst(Task task, void* context);

}  // namespace zamo::pool
