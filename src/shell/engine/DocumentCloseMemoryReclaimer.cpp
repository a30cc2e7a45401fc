/*
 * Waits out a quiet spell after document closes and then frees memory, with a timer made on first
 * use. Timer ticks and flushes of a pending countdown both stop the timer and meet in ReclaimNow,
 * which counts its runs.
 */
#include "shell/engine/DocumentCloseMemoryReclaimer.h"

#include <malloc.h>

#include "shell/mvvm/UiInvoke.h"

namespace zamo {

DocumentCloseMemoryReclaimer::DocumentCloseMemoryReclaimer(IUiDispatcher& ui, std::function<void()> reclaim)
    : ui_(ui), reclaim_(std::move(reclaim)) {}

DocumentCloseMemoryReclaimer::~DocumentCloseMemoryReclaimer() = default;

void DocumentCloseMemoryReclaimer::ScheduleReclaim() {
    if (!ui_.IsUiThread()) {
        ui_.Post([this] { ScheduleReclaim(); });
        return;
    }
    if (!timer_) timer_ = ui_.CreateTimer([this] { OnReclaim(); }, true);
    // A running countdown is dropped first: closes at 0 and 300 ms give one reclaim, at about 800
    // ms.
    timer_->Stop();
    timer_->Start(ReclaimDelay);
}

void DocumentCloseMemoryReclaimer::FlushPendingReclaim() {
    InvokeOnUiThread(ui_, [this] {
        if (!IsReclaimScheduled()) return;
        timer_->Stop();
        ReclaimNow();
    });
}

void DocumentCloseMemoryReclaimer::CancelScheduledReclaim() {
    if (timer_) timer_->Stop();
}

void DocumentCloseMemoryReclaimer::OnReclaim() {
    timer_->Stop();
    ReclaimNow();
}

void DocumentCloseMemoryReclaimer::ReclaimNow() {
    if (reclaim_) reclaim_();
    ++reclaimCount_;
}

void DocumentCloseMemoryReclaimer::TrimHeap() { ::malloc_trim(0); }

}  // namespace zamo
