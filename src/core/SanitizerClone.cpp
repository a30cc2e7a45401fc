// Built into every executable of the tsan preset only (src/core/CMakeLists.txt).
//
// Qt starts a child process with a vfork-like clone (CLONE_VM | CLONE_VFORK):
// the child borrows the parent's memory, and its thread's, until it execs.
// ThreadSanitizer's clone interceptor takes every clone for a fork and runs
// the new child's bookkeeping in that borrowed memory, so the parent comes
// back marked as the child of a multithreaded fork: its thread ignores
// synchronisation (and memory accesses) from then on, and the process refuses
// new threads unless die_after_fork=0. The workers started afterwards then
// look unordered with everything that thread hands them, and real races on
// its data go unseen. The sanitizer itself turns vfork into fork for the same
// reason; a borrowing clone is turned into a copying one here before it
// reaches the interceptor. The child only execs (or reports its failure
// through a pipe), which it does the same from a copy of the parent.
#include <dlfcn.h>
#include <sched.h>
#include <sys/types.h>

#include <cstdarg>

extern "C" int clone(int (*entry)(void*), void* stack, int flags, void* argument, ...) {
    va_list rest;
    va_start(rest, argument);
    auto* parentTid = va_arg(rest, pid_t*);
    auto* tls = va_arg(rest, void*);
    auto* childTid = va_arg(rest, pid_t*);
    va_end(rest);
    using Clone = int (*)(int (*)(void*), void*, int, void*, ...);
    static const auto intercepted = reinterpret_cast<Clone>(dlsym(RTLD_NEXT, "clone"));
    constexpr int borrowing = CLONE_VM | CLONE_VFORK;
    if ((flags & borrowing) == borrowing) flags &= ~borrowing;
    return intercepted(entry, stack, flags, argument, parentTid, tls, childTid);
}
