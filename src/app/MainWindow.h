#pragma once

#include <QMainWindow>

namespace zamo {

class MainViewModel;

// The editor's main window: the frame every panel, menu and document view
// lives in.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(MainViewModel& viewModel, QWidget* parent = nullptr);

private:
    MainViewModel& viewModel_;
};

}  // namespace zamo
