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

std::optional<std::string> Variable(const IEnvironment& environment, const std::string& name) {
    if (auto value = environment.GetVariable("ZAMO_" + name)) return value;
    return environment.GetVariable("DURV_" + name);
}

}  // namespace

void ScheduleIfRequested(QWidget* window, const char* name, const IEnvironment& environment) {
    if (Variable(environment, "LAYOUT_SHOT") != "1") return;
    const QString folder = QString::fromStdString(Variable(environment, "LAYOUT_SHOT_DIR").value_or("")).trimmed();
    if (folder.isEmpty()) return;
    QPointer<QWidget> target(window);
    const QString file = QDir(folder).filePath(QString::fromLatin1(name) + QStringLiteral(".png"));
    // Two turns of the event loop let the first layout and paint complete.
    QTimer::singleShot(0, window, [target, file, folder] {
        QTimer::singleShot(0, target, [target, file, folder] {
            if (!target) return;
            QDir().mkpath(folder);
            if (!target->grab().save(file)) Trace::Write("Layout shot could not be written: " + file.toStdString());
            QApplication::quit();
        });
    });
}

}  // namespace zamo::LayoutShot
