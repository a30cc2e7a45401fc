#pragma once

#include <QApplication>
#include <QInputDevice>

namespace zamo {

// One QApplication for the whole test executable, created on first use.
// Tests run under QT_QPA_PLATFORM=offscreen (set by CTest; set here too so a
// test binary started by hand needs no display).
struct QtTestApplication {
    static QApplication& Ensure() {
        if (auto* existing = qobject_cast<QApplication*>(QCoreApplication::instance())) {
            return *existing;
        }
        qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen")
                                                                         : qgetenv("QT_QPA_PLATFORM"));
        // Qt's list of input devices must outlive the application: QTest's
        // synthetic mouse registers a device that the application deletes at
        // exit, so the list is created (and thus destroyed) first.
        QInputDevice::devices();
        static int argc = 1;
        static char name[] = "zamo_app_tests";
        static char* argv[] = {name, nullptr};
        static QApplication application(argc, argv);
        return application;
    }
};

}  // namespace zamo
