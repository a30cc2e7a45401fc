#include <gtest/gtest.h>

#include <QLabel>
#include <QPointer>
#include <QTest>
#include <QToolButton>

#include "app/QtTestApplication.h"
#include "app/dock/FloatingPanelWindow.h"
#include "shell/i18n/I18nService.h"

namespace zamo {
namespace {

// One panel popped out: the header cuts a long title, the window title keeps
// it, Dock Back asks once, and the panel outlives the window.
TEST(FloatingPanelWindowTest, DockBackAsksOnceAndThePanelOutlivesTheWindow) {
    QtTestApplication::Ensure();
    I18nService::Instance().Initialize("en");
    QWidget owner;
    QWidget home;
    QPointer<QWidget> panel = new QWidget;
    const QString title = QStringLiteral("A panel whose title is far too long for a narrow floating header");
    auto* window = new FloatingPanelWindow(title, panel, &owner, &home);
    int requests = 0;
    QObject::connect(window, &FloatingPanelWindow::dockBackRequested, [&] { ++requests; });
    window->show();
    QCoreApplication::processEvents();
    EXPECT_EQ(window->size(), QSize(260, 400));
    EXPECT_EQ(window->windowTitle(), title + QStringLiteral(" \u2014 Floating ZAMO"))
        << window->windowTitle().toStdString();
    auto* header = window->findChild<QLabel*>(QStringLiteral("HeaderTitleText"));
    ASSERT_NE(header, nullptr);
    EXPECT_TRUE(header->text().endsWith(QChar(0x2026))) << header->text().toStdString();
    EXPECT_TRUE(header->text().startsWith(QStringLiteral("\U0001F4CC A panel")));
    EXPECT_EQ(panel->window(), window);

    // Nobody takes the panel back here: deleting the window hands it home
    // (hidden) instead of deleting it.
    QTest::mouseClick(window->findChild<QToolButton*>(QStringLiteral("DockBackButton")), Qt::LeftButton);
    EXPECT_EQ(requests, 1);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_FALSE(panel.isNull());
    EXPECT_EQ(panel->parent(), &home);
    EXPECT_FALSE(panel->isVisible());
    EXPECT_EQ(requests, 1) << "closing after Dock Back asks nothing more";
}

// A window destroyed with its owner, before any dock back, never leaves its
// panel without a parent: the panel goes home, or, with no home (a plugin's
// rows, which nobody else holds), is deleted with the window.
TEST(FloatingPanelWindowTest, AWindowDestroyedWithItsOwnerLeavesNoOrphanPanel) {
    QtTestApplication::Ensure();
    I18nService::Instance().Initialize("en");
    QWidget home;
    QPointer<QWidget> kept = new QWidget;
    QPointer<QWidget> dropped = new QWidget;
    {
        QWidget owner;
        new FloatingPanelWindow(QStringLiteral("Kept"), kept, &owner, &home);
        new FloatingPanelWindow(QStringLiteral("Dropped"), dropped, &owner);
    }
    ASSERT_FALSE(kept.isNull());
    EXPECT_EQ(kept->parent(), &home);
    EXPECT_TRUE(dropped.isNull());
}

}  // namespace
}  // namespace zamo
