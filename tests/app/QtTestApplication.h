#pragma once

#include <functional>

#include <QApplication>
#include <QElapsedTimer>
#include <QInputDevice>

#include "app/startup/ZamoApplication.h"

namespace zamo {

// One application object (the program's own, which keeps exceptions out of
// Qt) for the whole test executable, created on first use.
// Tests run under QT_QPA_PLATFORM=offscreen (set by CTest; set here too so a
// test binary started by hand needs no display).
struct QtTestApplication {
    static QApplication& Ensure() {
        if (auto* existing = qobject_cast<QApplication*>(QCoreApplication::instance())) {
            return *existing;
        }
        qputenv("QT_QPA_PLATFORM",
                qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
        // Qt's list of input devices must outlive the application: QTest's
        // synthetic mouse registers a device that the application deletes at
        // exit, so the list is created (and thus destroyed) first.
        QInputDevice::devices();
        // Qt's list of input devices must outlive the application: QTest's
        // synthetic mouse registers a device that the application deletes at
        // exit, so the list is created (and thus destroyed) first.
        QInputDevice::devices();
        static int argc = 1;
        static char name[] = "zamo_app_tests";
        static char* argv[] = {name, nullptr};
        // Never destroyed: Qt's own global state (the input device list, made
        // on first use by some tests) may already be gone at exit.
        static QApplication* application = new ZamoApplication(argc, argv);
        return *application;
    }
};

// Runs the event loop until `done` holds or the time is up; returns done().
// The default wait is long: it ends as soon as `done` holds, and a machine
// busy with other builds can take seconds to deliver a worker's result.
inline bool SpinUntil(const std::function<bool()>& done, int milliseconds = 20000) {
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < milliseconds) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}

}  // namespace zamo
