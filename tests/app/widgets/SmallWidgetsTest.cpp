/*
 * Tests several small widgets through real Qt parents, layouts and events: a tool balloon, a
 * wrapping layout, a message banner, a splash overlay and a plugin panel. The fixture prepares the
 * application and the English texts before each test. Widgets given a parent are owned by it, so
 * the window on the stack deletes them when the test ends.
 */
#include <thread>
#include <vector>

#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include "app/QtTestApplication.h"
#include "app/plugins/PluginPanelView.h"
#include "app/widgets/FlowLayout.h"
#include "app/widgets/SplashScreenOverlay.h"
#include "app/widgets/ToolBalloon.h"
#include "shell/i18n/I18nService.h"

namespace zamo {
namespace {

// Ensure runs before a test body builds its first QWidget, and the language is set to English
// because several tests compare whole sentences.
class SmallWidgetsTest : public ::testing::Test {
protected:
    void SetUp() override {
        QtTestApplication::Ensure();
        I18nService::Instance().Initialize("en");
    }
};

TEST_F(SmallWidgetsTest, BalloonBadgeFollowsTheShortcutAndClicksPassThrough) {
    QWidget window;
    auto* button = new QPushButton(QStringLiteral("Brush"), &window);
    // The button fills the window and is created before the balloon, so the balloon is stacked
    // above it.
    button->setGeometry(0, 0, 300, 200);
    auto* balloon = new ToolBalloon(&window);
    balloon->move(10, 10);
    window.resize(300, 200);
    window.show();
    balloon->setShortcut(QStringLiteral("B"));
    EXPECT_TRUE(balloon->hasShortcut());
    EXPECT_FALSE(balloon->shortcutBadge()->isHidden());
    // A shortcut of blanks only counts as none, so the badge hides.
    balloon->setShortcut(QStringLiteral("   "));
    EXPECT_TRUE(balloon->shortcutBadge()->isHidden());

    balloon->setTitle(QStringLiteral("<b>x</b>"));
    EXPECT_EQ(balloon->findChildren<QLabel*>().front()->textFormat(), Qt::PlainText);
    // A click on the balloon reaches the button beneath it.
    QSignalSpy clicks(button, &QPushButton::clicked);
    const QPoint onBalloon = balloon->geometry().center();
    // childAt skips widgets that are transparent for mouse events. The lookup is needed because
    // QTest sends the click straight to the widget it is given, without working out what lies
    // under the point.
    QWidget* target = window.childAt(onBalloon);
    ASSERT_TRUE(target);
    QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFrom(&window, onBalloon));
    EXPECT_EQ(clicks.count(), 1);
}

// Items go left to right and start a new line where the next would pass the
// right edge (one that just fits stays), hidden ones take no place, and the
// height asked for a width is the height the items then take.
TEST_F(SmallWidgetsTest, FlowLayoutWrapsItsItemsIntoLines) {
    struct Case {
        int Width;
        bool HideSecond;
        std::vector<QPoint> At;
        int Height;
    };
    // Three 40 by 20 items with gaps of 5 across and 3 down and margins of 2 need 2 + 120 + 10 + 2
    // = 134. At 133 the third wraps to y = 2 + 20 + 3 = 25, and the height becomes 47. At 30 even
    // one item is too wide, yet each still gets its own line.
    const std::vector<Case> cases = {
        {200, false, {{2, 2}, {47, 2}, {92, 2}}, 24}, {134, false, {{2, 2}, {47, 2}, {92, 2}}, 24},
        {133, false, {{2, 2}, {47, 2}, {2, 25}}, 47}, {30, false, {{2, 2}, {2, 25}, {2, 48}}, 70},
        {100, true, {{2, 2}, {}, {47, 2}}, 24},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Width);
        QWidget box;
        auto* flow = new FlowLayout(&box, 5, 3);
        flow->setContentsMargins(2, 2, 2, 2);
        std::vector<QWidget*> items;
        for (int i = 0; i < 3; ++i) {
            items.push_back(new QWidget(&box));
            items.back()->setFixedSize(40, 20);
            flow->addWidget(items.back());
        }
        if (c.HideSecond) items[1]->hide();
        EXPECT_EQ(flow->heightForWidth(c.Width), c.Height);
        flow->setGeometry(QRect(0, 0, c.Width, c.Height));
        for (size_t i = 0; i < items.size(); ++i) {
            // The hidden item's entry in At is only a placeholder, so its position is not
            // compared.
            if (!c.HideSecond || i != 1) {
                EXPECT_EQ(items[i]->pos(), c.At[i]) << i;
            }
        }
    }
}

TEST_F(SmallWidgetsTest, BannerTakesSpaceOnlyWithAMessage) {
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* banner = new FilterBlockedBanner(&window);
    layout->addWidget(banner);
    window.show();
    // isHidden reports the widget's own hidden state, so the banner stays hidden although its
    // window has been shown. A QVBoxLayout gives no room to a hidden widget.
    EXPECT_TRUE(banner->isHidden());
    banner->setMessage(FilterBlockedBanner::LockedLayerSentence(QStringLiteral("Gaussian Blur")));
    EXPECT_FALSE(banner->isHidden());
    EXPECT_EQ(banner->message(), "Gaussian Blur can only be applied to an unlocked raster layer.");
    banner->setMessage(QString());
    EXPECT_TRUE(banner->isHidden());
}

TEST_F(SmallWidgetsTest, SplashTakesStatusFromAnyThreadAndFadesAway) {
    QWidget window;
    window.resize(800, 600);
    auto* below = new QPushButton(QStringLiteral("Below"), &window);
    below->setGeometry(0, 0, 800, 600);
    auto* splash = new SplashScreenOverlay(&window);
    window.show();
    EXPECT_EQ(splash->geometry(), window.rect());
    EXPECT_EQ(splash->detailText(), "Initializing…");

    // The join proves that setStatus has returned on the worker, yet the old text remains: the
    // change waits in the event queue until processEvents runs it on the GUI thread.
    std::thread worker(
        [splash] { splash->setStatus(QStringLiteral("Calibrating strokes"), QStringLiteral("2 of 3")); });
    worker.join();
    EXPECT_EQ(splash->statusText(), "Loading panels and workspace layout…");  // not before the loop runs
    QCoreApplication::processEvents();
    EXPECT_EQ(splash->statusText(), "Calibrating strokes");
    // With one argument only the status changes, and the detail stays "2 of 3", as checked after
    // the fade.
    splash->setStatus(QStringLiteral("Almost ready"));
    // The card is drawn through an opacity effect only while it fades: one
    // while it shows would draw it all again, and the window under it, at
    // every frame of the progress bar.
    auto* card = splash->findChild<QWidget*>(QStringLiteral("RootBorder"));
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->graphicsEffect(), nullptr);
    bool done = false;
    splash->fadeOut([&] { done = true; });
    EXPECT_NE(qobject_cast<QGraphicsOpacityEffect*>(card->graphicsEffect()), nullptr);
    // qWait keeps the event loop running, which the fade needs to advance, and the extra 80 ms
    // leave room for late timers.
    QTest::qWait(SplashScreenOverlay::HideAfterMilliseconds + 80);
    EXPECT_TRUE(done);
    EXPECT_EQ(splash->statusText(), "Almost ready");
    EXPECT_EQ(splash->detailText(), "2 of 3");
    EXPECT_TRUE(splash->isHidden());
    EXPECT_FALSE(splash->isProgressAnimating());
    // The overlay was created after the button and covered it, so finding the button here shows
    // that the splash no longer takes the mouse.
    EXPECT_EQ(window.childAt(QPoint(400, 300)), below);
}

TEST_F(SmallWidgetsTest, PluginPanelShowsRowsAsPlainTextOrAPlaceholder) {
    PluginPanelView empty({});
    auto labels = empty.widget()->findChildren<QLabel*>();
    ASSERT_EQ(labels.size(), 1);
    EXPECT_EQ(labels[0]->text(), "(no data)");

    PluginPanelView rows({{"Name", "<b>x</b>"}, {"A much longer label", "value"}});
    labels = rows.widget()->findChildren<QLabel*>();
    // Two rows give four labels, a name and a value for each, so labels[1] is the first row's
    // value. Plain text format keeps its tags visible as typed.
    ASSERT_EQ(labels.size(), 4);
    EXPECT_EQ(labels[1]->text(), "<b>x</b>");
    EXPECT_EQ(labels[1]->textFormat(), Qt::PlainText);
}

}  // namespace
}  // namespace zamo
