// The one QApplication of a benchmark program that drives widgets.
#pragma once

#include <QApplication>
#include <QByteArray>

namespace zamo::bench {

// Made on first use, offscreen unless a platform is set, and left to the
// process's end: a static application destroyed among the exit handlers ran
// after Qt's own statics were gone and crashed on every exit.
inline QApplication& Application(const char* name) {
    static int argc = 1;
    static QByteArray program(name);
    static char* argv[] = {program.data(), nullptr};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

}  // namespace zamo::bench
