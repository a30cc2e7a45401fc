/*
 * Saves changed documents when its timer ticks and reports once per pass that tried any. Apply
 * creates the timer on demand, and its callback starts TickAsync, a coroutine that awaits one save
 * at a time. The shared flag keeps passes from overlapping and stays valid for a pass that is
 * still suspended when the object goes away.
 */
#include "shell/documents/AutoSaveTimer.h"

#include <algorithm>
#include <cctype>

#include "shell/documents/DocumentViewModel.h"
#include "shell/i18n/I18nService.h"
#include "shell/mvvm/OptionalText.h"

namespace zamo {

AutoSaveTimer::AutoSaveTimer(IUiDispatcher& ui, std::function<DocumentList()> documents,
                             std::function<Task<bool>(std::shared_ptr<DocumentViewModel>)> save,
                             std::function<void(const std::string&)> report)
    : ui_(ui), documents_(std::move(documents)), save_(std::move(save)), report_(std::move(report)) {}

AutoSaveTimer::~AutoSaveTimer() { Stop(); }

void AutoSaveTimer::Apply(std::chrono::milliseconds interval) {
    if (interval.count() <= 0) {
        Stop();
        return;
    }
    if (!timer_) timer_ = ui_.CreateTimer([this] { TickAsync(); }, false);
    timer_->Start(interval);
}

void AutoSaveTimer::Stop() {
    if (timer_) timer_->Stop();
    timer_.reset();
}

Task<void> AutoSaveTimer::TickAsync() {
    if (*passRunning_) co_return;
    const std::shared_ptr<bool> running = passRunning_;
    *running = true;
    // The save and report functions are copied: the timer may be destroyed
    // while this pass awaits a save.
    const auto save = save_;
    const auto report = report_;
    int attempted = 0;
    int failed = 0;
    // The list is fetched once and kept by the loop across its awaits. From the first await on,
    // the pass uses only locals, never a member.
    for (const auto& document : documents_()) {
        if (!document || IsBlank(document->FilePath()) || !document->IsDirty()) continue;
        ++attempted;
        bool saved = false;
        try {
            saved = co_await save(document);
        } catch (...) {
            // A throwing save counts as failed. If it escaped, the flag would stay set and every
            // later tick would return at once.
            saved = false;
        }
        if (!saved) ++failed;
    }
    *running = false;
    if (attempted == 0) co_return;
    if (failed == 0) {
        report(I18n::T("Code.Status.AutoSaved0DocumentS", attempted));
    } else {
        report(I18n::T("Code.Status.AutoSaveWrote0Of1DocumentSSeeTheStatusForDetails", attempted - failed, attempted));
    }
}

}  // namespace zamo
