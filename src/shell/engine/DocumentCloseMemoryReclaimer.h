#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>

#include "shell/mvvm/IUiDispatcher.h"

namespace zamo {

// Gives the memory of closed documents back to the system: half a second
// after the last close (every close restarts the delay, so closing several
// documents in a row ends in one reclaim), or at once when a document is
// about to be created or opened. The timer lives on the user-interface
// thread; the scheduling calls may come from any thread.
class DocumentCloseMemoryReclaimer {
public:
    static constexpr std::chrono::milliseconds ReclaimDelay{500};

    // reclaim returns freed memory; by default the heap is trimmed.
    explicit DocumentCloseMemoryReclaimer(IUiDispatcher& ui, std::function<void()> reclaim = TrimHeap);
    ~DocumentCloseMemoryReclaimer();
    DocumentCloseMemoryReclaimer(const DocumentCloseMemoryReclaimer&) = delete;
    DocumentCloseMemoryReclaimer& operator=(const DocumentCloseMemoryReclaimer&) = delete;

    // (Re)starts the countdown; off the user-interface thread it posts
    // itself there and returns.
    void ScheduleReclaim();
    // Reclaims now when a reclaim is pending; off the user-interface thread
    // it runs there and waits.
    void FlushPendingReclaim();
    void CancelScheduledReclaim();
    void ReclaimNow();

    int32_t ReclaimCount() const { return reclaimCount_.load(); }
    bool IsReclaimScheduled() const { return timer_ && timer_->IsActive(); }

    // Returns the free pages of the heap to the operating system.
    static void TrimHeap();

private:
    void OnReclaim();

    IUiDispatcher& ui_;
    std::function<void()> reclaim_;
    std::unique_ptr<IUiTimer> timer_;
    std::atomic<int32_t> reclaimCount_{0};
};

}  // namespace zamo
