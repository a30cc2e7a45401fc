/*
 * Shows a main window over a fresh view model and checks its title and visibility; the view model
 * is declared first so that it outlives the window.
 */
#include <QApplication>

#include <gtest/gtest.h>

#include "app/MainWindow.h"
#include "shell/MainViewModel.h"
#include "QtTestApplication.h"

namespace zamo {
namespace {

TEST(MainWindowTest, ShowsTheApplicationTitle) {
    QtTestApplication::Ensure();
    MainViewModel viewModel;
    MainWindow window(viewModel);
    window.show();
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Zamo"));
    EXPECT_TRUE(window.isVisible());
}

}  // namespace
}  // namespace zamo
