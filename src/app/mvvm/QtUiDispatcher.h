#pragma once

#include <functional>
#include <memory>
#include <string_view>

#include <QObject>
#include <QPointer>

#include "shell/mvvm/IUiDispatcher.h"

namespace zamo {

class UiInbox;

// The shell's user-interface queue over the Qt event loop: posted work runs
// as a queued call on the thread of the context object (the application by
// default), and timers are QTimers on that thread.
//
// No exception unwinds through Qt: a failure of posted work or of a timer
// tick goes to the failure handler (the trace output when none is set).
// Work posted after the context object is gone is dropped.
class QtUiDispatcher final : public IUiDispatcher {
public:
    using FailureHandler = std::function<void(std::string_view message)>;

    // `context` defaults to the QCoreApplication, which must exist.
    explicit QtUiDispatcher(QObject* context = nullptr);
    // Waits a little for work still on the worker pool, which posts here
    // when it ends (a request cancelled as its window closed, say).
    ~QtUiDispatcher() override;

    void Post(std::function<void()> work) override;
    bool IsUiThread() const override;
    std::unique_ptr<IUiTimer> CreateTimer(std::function<void()> onTick, bool singleShot) override;

    // Where failures of posted work and timer ticks are reported; called on
    // the user-interface thread.
    void SetFailureHandler(FailureHandler handler);

    // Runs `work`, turning an escaping exception into a report to `handler`
    // (or the trace output). For every entry from Qt into the shell.
    static void Guard(const std::function<void()>& work, const FailureHandler& handler);

private:
    class Timer;

    QPointer<QObject> context_;
    std::shared_ptr<FailureHandler> failureHandler_;
    QPointer<UiInbox> inbox_;
};

}  // namespace zamo
