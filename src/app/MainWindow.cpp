#include "app/MainWindow.h"

namespace zamo {

MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent) {
    setWindowTitle(QStringLiteral("Zamo"));
    resize(1280, 800);
}

}  // namespace zamo
