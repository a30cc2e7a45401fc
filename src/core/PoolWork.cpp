#include "core/PoolWork.h"

#include <atomic>
#include <memory>

#include "core/ParallelPool.h"

namespace zamo {
namespace {

void Hand(std::function<void()> work, void (*enqueue)(pool::Task, void*)) {
    // The work goes to another thread through oneTBB's queue: the flag,
    // set before it is queued and read before it runs, shows the hand-over.
    struct Handed {
        std::function<void()> Work;
        std::atomic<bool> Ready{false};
    };
    auto handed = std::make_unique<Handed>();
    handed->Work = std::move(work);
    handed->Ready.store(true, std::memory_order_release);
    enqueue(
        [](void* context) {
            const std::unique_ptr<Handed> self(static_cast<Handed*>(context));
            self->Ready.load(std::memory_order_acquire);
            self->Work();
        },
        handed.release());
}

}  // namespace

void RunOnPool(std::function<void()> work) { Hand(std::move(work), pool::Enqueue); }

void RunOnPoolFirst(std::function<void()> work) { Hand(std::move(work), pool::EnqueueFirst); }

}  // namespace zamo
