#include "core/PoolWork.h"

#include <atomic>
#include <memory>

#include "core/ParallelPool.h"

namespace zamo {

void RunOnPool(std::function<void()> work) {
    // The work goes to another thread through oneTBB's queue: the flag,
    // set before it is queued and read before it runs, shows the hand-over.
    struct Handed {
        std::function<void()> Work;
        std::atomic<bool> Ready{false};
    };
    auto handed = std::make_unique<Handed>();
    handed->Work = std::move(work);
    handed->Ready.store(true, std::memory_order_release);
    pool::Enqueue(
        [](void* context) {
            const std::unique_ptr<Handed> self(static_cast<Handed*>(context));
            self->Ready.load(std::memory_order_acquire);
            self->Work();
        },
        handed.release());
}

}  // namespace zamo
