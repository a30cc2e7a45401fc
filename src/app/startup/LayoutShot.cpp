/*
 * Turns a run into a single screenshot when the environment asks for it. ScheduleIfRequested reads
 * its settings, polls ready() if one was given, then saves the window as a PNG and quits the
 * application. The grab runs from timers, so nothing is written until the event loop turns.
 */
#include "app/startup/LayoutShot.h"

#include <QApplication>
#include <QDir>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include "shell/platform/IEnvironment.h"
#include "shell/platform/Trace.h"

namespace zamo::LayoutShot {

namespace {

// The DURV_ name is read only when the ZAMO_ name gives no value at all.
std::optional<std::string> Variable(const IEnvironment& environment, const std::string& name) {
    if (auto value = environment.GetVariable("ZAMO_" + name)) return value;
    return environment.GetVariable("DURV_" + name);
}

}  // namespace

void ScheduleIfRequested(QWidget* window, const char* name, const IEnvironment& environment,
                         std::function<bool()> ready) {
    // Only the exact text "1" turns this on; "true" does not.
    if (Variable(environment, "LAYOUT_SHOT") != "1") return;
    const QString folder = QString::fromStdString(Variable(environment, "LAYOUT_SHOT_DIR").value_or("")).trimmed();
    if (folder.isEmpty()) return;
    QPointer<QWidget> target(window);
    const QString file = QDir(folder).filePath(QString::fromLatin1(name) + QStringLiteral(".png"));
    const auto shoot = [target, file, folder] {
        // Two turns of the event loop let the layout and paint complete.
        QTimer::singleShot(0, target, [target, file, folder] {
            QTimer::singleShot(0, target, [target, file, folder] {
                if (!target) return;
                QDir().mkpath(folder);
                // A failed save is traced, and the application quits either way.
                if (!target->grab().save(file)) Trace::Write("Layout shot could not be written: " + file.toStdString());
                QApplication::quit();
            });
        });
    };
    if (!ready) {
        shoot();
        return;
    }
    // Asked again until it holds, from the first turn of the event loop on.
    auto* poll = new QTimer(window);
    poll->setInterval(20);
    QObject::connect(poll, &QTimer::timeout, window, [poll, ready = std::move(ready), shoot] {
        if (!ready()) return;
        // Stopped before the shot, so it is taken once. The timer is still emitting the signal
        // that runs this lambda, hence deleteLater.
        poll->stop();
        poll->deleteLater();
        shoot();
    });
    poll->start();
}

}  // namespace zamo::LayoutShot
