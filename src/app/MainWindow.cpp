/*
 * Gives the main window its title and an initial size of 1280 by 800.
 */
#include "app/MainWindow.h"

#include "shell/MainViewModel.h"

namespace zamo {

MainWindow::MainWindow(MainViewModel& viewModel, QWidget* parent) : QMainWindow(parent), viewModel_(viewModel) {
    setWindowTitle(QStringLiteral("Zamo"));
    resize(1280, 800);
}

}  // namespace zamo
