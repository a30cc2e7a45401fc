#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "shell/mvvm/IUiDispatcher.h"
#include "shell/mvvm/Task.h"

namespace zamo {

class DocumentViewModel;

// Writes the open documents that have a file and unsaved changes back to
// that file every interval, one after the other, and sums the pass up in one
// status text. Off (no timer) until Apply is given a positive interval.
class AutoSaveTimer {
public:
    using DocumentList = std::vector<std::shared_ptr<DocumentViewModel>>;

    AutoSaveTimer(IUiDispatcher& ui, std::function<DocumentList()> documents,
                  std::function<Task<bool>(std::shared_ptr<DocumentViewModel>)> save,
                  std::function<void(const std::string&)> report);
    ~AutoSaveTimer();

    // A positive interval starts (or re-times) the one timer; zero or less
    // stops and drops it.
    void Apply(std::chrono::milliseconds interval);
    void Stop();
    bool IsRunning() const { return timer_ != nullptr; }
    // One pass. A tick that comes while a pass still awaits a save does
    // nothing: two passes would write the same document twice at once.
    Task<void> TickAsync();
    bool IsPassRunning() const { return *passRunning_; }

private:
    IUiDispatcher& ui_;
    std::function<DocumentList()> documents_;
    std::function<Task<bool>(std::shared_ptr<DocumentViewModel>)> save_;
    std::function<void(const std::string&)> report_;
    std::unique_ptr<IUiTimer> timer_;
    // Shared with a running pass, which may outlive the timer.
    std::shared_ptr<bool> passRunning_ = std::make_shared<bool>(false);
};

}  // namespace zamo
