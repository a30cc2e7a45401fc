/*
 * Runs posted work and timer ticks on the thread of a Qt context object, through queued calls and
 * QTimers. Both pass through Guard, which turns an exception into a message for the failure
 * handler or, when none is set, for the trace, so a failing callback does not throw into Qt's
 * event loop. The handler sits in one shared object that posted work and timers hold too.
 */
#include "app/QtUiDispatcher.h"

#include <QCoreApplication>
#include <QThread>
#include <QTimer>

#include "core/Errors.h"
#include "shell/platform/Trace.h"

namespace zamo {

class QtUiDispatcher::Timer final : public IUiTimer {
public:
    Timer(QObject* context, std::function<void()> onTick, bool singleShot,
          std::shared_ptr<FailureHandler> failureHandler)
        : timer_(new QTimer(context)) {
        timer_->setSingleShot(singleShot);
        timer_->setTimerType(Qt::PreciseTimer);
        // The tick holds its own reference to the callback, so the IUiTimer
        // may be destroyed from inside the tick.
        auto tick = std::make_shared<std::function<void()>>(std::move(onTick));
        QObject::connect(timer_, &QTimer::timeout, timer_, [tick, failureHandler] {
            // Keeps the callback alive to the end of this call even if the connection holding the
            // lambda is torn down meanwhile.
            auto keep = tick;
            Guard(*keep, *failureHandler);
        });
    }
    ~Timer() override {
        // The context object is the QTimer's parent and may have deleted it already; the QPointer
        // is null then.
        if (!timer_) return;
        timer_->stop();
        // Deleting a QTimer inside its own timeout signal is not safe.
        timer_->deleteLater();
    }

    void Start(std::chrono::milliseconds interval) override {
        // A negative interval counts as 0, which fires as soon as the event loop gets to it.
        if (timer_) timer_->start(static_cast<int>(std::max<int64_t>(0, interval.count())));
    }
    void Stop() override {
        if (timer_) timer_->stop();
    }
    bool IsActive() const override { return timer_ && timer_->isActive(); }

private:
    QPointer<QTimer> timer_;
};

QtUiDispatcher::QtUiDispatcher(QObject* context)
    : context_(context ? context : QCoreApplication::instance()), failureHandler_(std::make_shared<FailureHandler>()) {
    if (!context_) throw InvalidOperationError("QtUiDispatcher needs a QCoreApplication or a context object.");
}

void QtUiDispatcher::Post(std::function<void()> work) {
    QObject* context = context_.data();
    // Once the context object is gone, work is dropped without a report.
    if (!context) return;
    auto handler = failureHandler_;
    // Queued even when called on the UI thread, so the work does not run inside Post.
    QMetaObject::invokeMethod(
        context, [work = std::move(work), handler] { Guard(work, *handler); }, Qt::QueuedConnection);
}

bool QtUiDispatcher::IsUiThread() const {
    QObject* context = context_.data();
    return context && QThread::currentThread() == context->thread();
}

std::unique_ptr<IUiTimer> QtUiDispatcher::CreateTimer(std::function<void()> onTick, bool singleShot) {
    return std::make_unique<Timer>(context_.data(), std::move(onTick), singleShot, failureHandler_);
}

// Assigns into the shared object instead of replacing it, so timers and work created earlier use
// the new handler too.
void QtUiDispatcher::SetFailureHandler(FailureHandler handler) { *failureHandler_ = std::move(handler); }

void QtUiDispatcher::Guard(const std::function<void()>& work, const FailureHandler& handler) {
    try {
        work();
    } catch (...) {
        std::string message = DescribeException(std::current_exception());
        try {
            if (handler) {
                handler(message);
            } else {
                Trace::Write("[ui] unhandled failure: " + message);
            }
        } catch (...) {
            Trace::Write("[ui] failure handler failed: " + message);
        }
    }
}

}  // namespace zamo
