#pragma once

#include <cstdint>
#include <functional>

namespace zamo {

// Runs body(begin, end) over sub-ranges of [begin, end) on the thread pool.
// Sub-ranges never overlap and together cover the range exactly once; the
// body must not depend on how the range is split. grain is the smallest
// sub-range worth a task.
void ParallelFor(int64_t begin, int64_t end, const std::function<void(int64_t, int64_t)>& body, int64_t grain = 1);

// Runs work(i) for every i of [0, count) on the thread pool, at most inFlight
// at once, and take(i) after each on one thread at a time in the order of i,
// without waiting for the rest: results that must go out in order as soon as
// they are ready. Items in flight lie within inFlight of the oldest one not
// yet taken, so a ring of inFlight slots indexed by i % inFlight can carry
// the results from work to take.
void ParallelOrdered(int64_t count, int64_t inFlight, const std::function<void(int64_t)>& work,
                     const std::function<void(int64_t)>& take);

// The processor count (at least 1), read once: asking the system costs a
// file read each time, as much as a small region's whole filter.
int32_t CoreCount();

// The threads a ParallelFor started here shares its range among: the
// processors the process may run on, which under taskset is fewer than
// CoreCount. Work cut into a multiple of it as equal pieces keeps every
// thread busy to the end.
int32_t PoolThreads();

// How many stripes of rows to cut each of `bands` column bands into, so that
// there are about two tasks per core: one while the bands alone are enough,
// else as many as the rows allow with at least minRows rows each. Each extra
// stripe repeats whatever a band fills before its first row.
int32_t StripesForBands(int32_t bands, int32_t rows, int32_t minRows);

// When set, ParallelFor runs the whole range as one call on the calling
// thread, and ParallelOrdered every item in order there. Tests use it to
// compare parallel and serial results.
void SetForceSerial(bool serial);
bool IsForceSerial();

// Sets the force-serial switch for the lifetime of the object.
class ScopedForceSerial {
public:
    explicit ScopedForceSerial(bool serial = true);
    ~ScopedForceSerial();
    ScopedForceSerial(const ScopedForceSerial&) = delete;
    ScopedForceSerial& operator=(const ScopedForceSerial&) = delete;

private:
    bool previous_;
};

}  // namespace zamo
