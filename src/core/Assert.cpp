/*
 * Prints the failed condition to stderr and aborts, flushing first because abort() need not.
 */
#include "core/Assert.h"

#include <cstdio>
#include <cstdlib>

namespace zamo {

void AssertionFailed(const char* condition, const char* file, int line) {
    std::fprintf(stderr, "%s:%d: assertion failed: %s\n", file, line, condition);
    std::fflush(stderr);
    std::abort();
}

}  // namespace zamo
