#pragma once

#include <QApplication>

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
        static int argc = 1;
        static char name[] = "zamo_app_tests";
        static char* argv[] = {name, nullptr};
        // Never destroyed: Qt's own global state (the input device list, made
        // on first use by some tests) may already be gone at exit.
        static QApplication* application = new QApplication(argc, argv);
        return *application;
    }
};

}  // namespace zamo
