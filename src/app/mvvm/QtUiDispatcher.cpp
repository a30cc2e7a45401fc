#include "app/mvvm/QtUiDispatcher.h"

#include <deque>
#include <mutex>

#include <QCoreApplication>
#include <QThread>
#include <QTimer>

#include "core/Errors.h"
#include "shell/mvvm/UiAwait.h"
#include "shell/platform/Trace.h"

namespace zamo {

// Posted work waits here, behind a mutex of our own, and each queued call
// runs the oldest item. The work then reaches the user-interface thread
// through a lock the thread sanitizer sees, not only through Qt's event
// queue, whose locking it cannot.
class UiInbox final : public QObject {
    Q_OBJECT

public:
    UiInbox(QObject* parent, std::shared_ptr<QtUiDispatcher::FailureHandler> failureHandler)
        : QObject(parent), failureHandler_(std::move(failureHandler)) {}

    void Push(std::function<void()> work) {
        std::lock_guard lock(mutex_);
        pending_.push_back(std::move(work));
    }

    Q_INVOKABLE void RunOne() {
        std::function<void()> work;
        {
            std::lock_guard lock(mutex_);
            if (pending_.empty()) return;
            work = std::move(pending_.front());
            pending_.pop_front();
        }
        QtUiDispatcher::Guard(work, *failureHandler_);
    }

private:
    std::mutex mutex_;
    std::deque<std::function<void()>> pending_;
    const std::shared_ptr<QtUiDispatcher::FailureHandler> failureHandler_;
};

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
            auto keep = tick;
            Guard(*keep, *failureHandler);
        });
    }
    ~Timer() override {
        if (!timer_) return;
        timer_->stop();
        // Deleting a QTimer inside its own timeout signal is not safe.
        timer_->deleteLater();
    }

    void Start(std::chrono::milliseconds interval) override {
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
    // The inbox lives and dies with the context, on its thread.
    inbox_ = new UiInbox(context_.data(), failureHandler_);
}

QtUiDispatcher::~QtUiDispatcher() { detail::WaitForWorkers(std::chrono::seconds(5)); }

void QtUiDispatcher::Post(std::function<void()> work) {
    UiInbox* inbox = inbox_.data();
    if (!context_ || !inbox) return;
    inbox->Push(std::move(work));
    QMetaObject::invokeMethod(inbox, "RunOne", Qt::QueuedConnection);
}

bool QtUiDispatcher::IsUiThread() const {
    QObject* context = context_.data();
    return context && QThread::currentThread() == context->thread();
}

std::unique_ptr<IUiTimer> QtUiDispatcher::CreateTimer(std::function<void()> onTick, bool singleShot) {
    return std::make_unique<Timer>(context_.data(), std::move(onTick), singleShot, failureHandler_);
}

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

#include "QtUiDispatcher.moc"
