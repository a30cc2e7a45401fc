/*
 * Closes one main window at a known size, reads the stored placement back from disk, then checks
 * that a second window over the same view model stays within that size and the screen.
 */
#include <gtest/gtest.h>
#include <QCoreApplication>

#include "app/AppTestEnvironment.h"
#include "app/QtTestApplication.h"
#include "app/main/MainWindow.h"
#include "shell/main/MainViewModel.h"
#include "shell/settings/MemorySettingsStore.h"
#include "shell/settings/SettingsStoreHost.h"
#include "shell/settings/WindowPlacementService.h"

namespace zamo {
namespace {

TEST(MainWindowPlacementTest, ClosingKeepsTheWindowsSizeForTheNextStart) {
    // Stops here, before the file removal below, when there is no test home.
    ASSERT_FALSE(test::AppTestHome().empty());
    QtTestApplication::Ensure();
    qputenv("ZAMO_NO_SPLASH", "1");
    SettingsStoreHost::SetCurrent(std::make_shared<MemorySettingsStore>());
    // A placement left by an earlier run could pass for the one saved here; removing an absent
    // file is no error.
    if (auto path = WindowPlacementService::GetDefaultStoragePath()) std::filesystem::remove(*path);

    MainViewModel viewModel;
    {
        MainWindow first(viewModel);
        first.show();
        QCoreApplication::processEvents();
        first.resize(1111, 777);
        QCoreApplication::processEvents();
        ASSERT_TRUE(first.close());
    }
    const auto saved = WindowPlacementService().Load();
    ASSERT_TRUE(saved.has_value()) << "closing saved no placement";
    EXPECT_EQ(saved->Width, 1111);
    EXPECT_EQ(saved->Height, 777);
    // The next window takes it, fitted onto the screen there is (the
    // offscreen screen is smaller than the saved size).
    MainWindow second(viewModel);
    const QRect area = second.screen()->availableGeometry();
    // On an area 800 wide the limit is min(1111, 800) = 800; a narrower window passes too.
    EXPECT_LE(second.width(), std::min(1111, area.width()));
    EXPECT_LE(second.height(), std::min(777, area.height()));
}

}  // namespace
}  // namespace zamo
