#include "brush/Brng.h"

#include "brush/SystemRng.h"

namespace zamo::Brng {

namespace {

// Both per thread, so brush previews on pool threads never share state.
thread_local IRng* slot = nullptr;

IRng& DefaultGenerator() {
    thread_local SystemRng generator;
    return generator;
}

}  // namespace

IRng& Current() { return slot ? *slot : DefaultGenerator(); }

namespace detail {

SlotGuard::SlotGuard(IRng& generator) : previous_(slot) { slot = &generator; }

SlotGuard::~SlotGuard() { slot = previous_; }

}  // namespace detail

}  // namespace zamo::Brng
