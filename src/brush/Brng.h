#pragma once

#include <utility>

#include "brush/IRng.h"

// The brush engine's random generator. Every random decision of a brush
// routine draws from the calling thread's current generator: the one a caller
// installed with Scoped, otherwise the thread's own unseeded default. A caller
// that needs repeatable output installs a seeded Xoshiro256StarStar, and every
// routine inside picks it up without parameter passing.
namespace zamo::Brng {

IRng& Current();

namespace detail {

// Installs a generator as the thread's current one and restores the previous
// slot when destroyed, also during unwinding.
class SlotGuard {
public:
    explicit SlotGuard(IRng& generator);
    ~SlotGuard();
    SlotGuard(const SlotGuard&) = delete;
    SlotGuard& operator=(const SlotGuard&) = delete;

private:
    IRng* previous_;
};

}  // namespace detail

// Runs action(generator) with generator as the calling thread's current one,
// then restores the previous one (on return and on a throw). Calls nest.
template <typename Action>
decltype(auto) Scoped(IRng& generator, Action&& action) {
    detail::SlotGuard guard(generator);
    return std::forward<Action>(action)(generator);
}

}  // namespace zamo::Brng
