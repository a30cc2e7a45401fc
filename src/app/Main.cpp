/*
 * Starts the editor: the Qt application comes first, then the language, the view model and the
 * window, which is destroyed before the view model it refers to.
 */
#include <QApplication>

#include "app/MainWindow.h"
#include "shell/I18nService.h"
#include "shell/MainViewModel.h"

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Zamo"));
    QGuiApplication::setDesktopFileName(QStringLiteral("zamo"));
    zamo::I18nService::Instance().Initialize("en");
    zamo::MainViewModel viewModel;
    zamo::MainWindow window(viewModel);
    window.show();
    return QApplication::exec();
}
