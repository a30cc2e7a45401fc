#pragma once

#include <cstdint>
#include <functional>

namespace zamo {

// Runs body(begin, end) over sub-ranges of [begin, end) on the thread pool.
// Sub-ranges never overlap and together cover the range exactly once; the
// body must not depend on how the range is split. grain is the smallest
// sub-range worth a task.
void ParallelFor(int64_t begin, int64_t end, const std::function<void(int64_t, int64_t)>& body, int64_t grain = 1);

// When set, ParallelFor runs the whole range as one call on the calling
// thread. Tests use it to compare parallel and serial results.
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
