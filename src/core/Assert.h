#pragma once

// ZAMO_ASSERT(condition) states what the code itself guarantees: an index a
// loop keeps in range, a cache that must be in step with its source. When it
// does not hold, the program reports the condition with its place and aborts.
// It is active in the dev, asan and tsan builds (no NDEBUG) and compiled out
// of release builds, where the condition is not evaluated.
//
// It is never the answer to bad input: what a file, a user, a plugin or a
// script can cause is refused with the documented exception and message.

namespace zamo {

[[noreturn]] void AssertionFailed(const char* condition, const char* file, int line);

}  // namespace zamo

#ifdef NDEBUG
#define ZAMO_ASSERT(condition) static_cast<void>(sizeof(static_cast<bool>(condition)))
#else
#define ZAMO_ASSERT(condition) \
    (static_cast<bool>(condition) ? static_cast<void>(0) : ::zamo::AssertionFailed(#condition, __FILE__, __LINE__))
#endif
