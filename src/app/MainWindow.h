#pragma once

#include <QMainWindow>

namespace zamo {

// The editor's main window: the frame every panel, menu and document view
// lives in.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(QWidget* parent = nullptr);
};

}  // namespace zamo
