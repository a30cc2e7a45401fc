#pragma once

#include <QApplication>
#include <QMouseEvent>
#include <QPointingDevice>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <functional>
#include <memory>
#include <optional>

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QTabBar>
#include <QTabWidget>

#include "AppTestEnvironment.h"
#include "QtTestApplication.h"
#include "app/canvas/DocumentCanvas.h"
#include "app/main/MainWindow.h"
#include "app/menus/MenuBuilder.h"
#include "app/startup/ApplicationRuntime.h"
#include "document/Layer.h"
#include "shell/brush/BrushViewModel.h"
#include "shell/engine/EngineManager.h"
#include "shell/engine/EngineService.h"
#include "shell/engine/EngineServiceTestAccess.h"
#include "shell/main/MainViewModel.h"
#include "shell/tools/ToolsViewModel.h"

namespace zamo::test {

// The real start-up, its main window shown.
inline std::unique_ptr<ApplicationRuntime> StartShownRuntime() {
    QtTestApplication::Ensure();
    auto runtime = std::make_unique<ApplicationRuntime>([](int) {});
    runtime->Start({});
    runtime->Window()->show();
    QCoreApplication::processEvents();
    return runtime;
}

// A new empty document opened in the running window and made active.
inline std::shared_ptr<DocumentViewModel> OpenEmptyTab(ApplicationRuntime& runtime, uint32_t width, uint32_t height) {
    auto tab = std::make_shared<DocumentViewModel>(runtime.Engines().OpenEmpty(width, height), std::nullopt);
    runtime.ViewModel().Tabs().AddOpenDocument(tab);
    runtime.ViewModel().Tabs().OnActiveDocumentChanged();
    QCoreApplication::processEvents();
    return tab;
}

// The brush tool with a hard, opaque tip of this size: a stroke lays its
// colour exactly.
inline void UseHardBrush(MainViewModel& viewModel, float size) {
    viewModel.Features().ToolsFeature().SetCurrentTool(ToolKind::Brush);
    BrushViewModel& brush = viewModel.Features().BrushFeature();
    brush.SetBrushHardness(100);
    brush.SetStrokeSize(size);
    brush.SetBrushOpacity(100);
}

// The menu bar's action with this header key, searched through every
// submenu (submenus themselves are not returned).
inline QAction* FindMenuAction(QWidget* window, const char* key) {
    std::function<QAction*(const QList<QAction*>&)> search = [&](const QList<QAction*>& actions) -> QAction* {
        for (QAction* action : actions) {
            if (action->property(MenuBuilder::KeyProperty).toString() == QLatin1String(key) && !action->menu())
                return action;
            if (QMenu* menu = action->menu())
                if (QAction* found = search(menu->actions())) return found;
        }
        return nullptr;
    };
    auto* bar = window->findChild<QMenuBar*>();
    return bar ? search(bar->actions()) : nullptr;
}

// A stylus for QTabletEvents on the canvas: its tip, or its eraser end (the
// stylus turned over). Kept to the end of the process: Qt's device registry
// outlives every test.
inline const QPointingDevice* TestStylus(QPointingDevice::PointerType end) {
    const auto make = [](const char* name, QPointingDevice::PointerType type) {
        return new QPointingDevice(name, 7, QInputDevice::DeviceType::Stylus, type,
                                   QInputDevice::Capability::Position | QInputDevice::Capability::Pressure, 1, 3);
    };
    static const QPointingDevice* tip = make("test pen", QPointingDevice::PointerType::Pen);
    static const QPointingDevice* eraser = make("test pen eraser", QPointingDevice::PointerType::Eraser);
    return end == QPointingDevice::PointerType::Eraser ? eraser : tip;
}

// The canvas the window shows for the document's engine, or null.
inline DocumentCanvas* CanvasOf(ApplicationRuntime& runtime, const DocumentViewModel& document) {
    for (auto* canvas : runtime.Window()->findChildren<DocumentCanvas*>())
        if (canvas->Engine() == document.Engine().get()) return canvas;
    return nullptr;
}

// A click sent to the widget itself: a canvas under a held button keeps it
// held.
inline void ClickWidget(QWidget* widget, QPoint at) {
    for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent click(type, QPointF(at), widget->mapToGlobal(QPointF(at)), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(widget, &click);
    }
}

// The documents' tab showing the canvas of the document, picked with a click
// on its tab.
inline void PickTab(ApplicationRuntime& runtime, const DocumentViewModel& document) {
    DocumentCanvas* shown = CanvasOf(runtime, document);
    for (auto* tabs : runtime.Window()->findChildren<QTabWidget*>())
        for (int i = 0; i < tabs->count(); ++i)
            if (tabs->widget(i)->isAncestorOf(shown)) {
                ClickWidget(tabs->tabBar(), tabs->tabBar()->tabRect(i).center());
                QCoreApplication::processEvents();
                return;
            }
    ADD_FAILURE() << "no tab shows the document";
}

// The real start-up with one 120 x 80 document on its own canvas.
class RuntimeCanvasTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (AppTestHome().empty()) GTEST_SKIP() << "no test home";
        runtime = StartShownRuntime();
        tab = OpenEmptyTab(*runtime, 120, 80);
        canvas = CanvasOf(*runtime, *tab);
        ASSERT_NE(canvas, nullptr);
    }
    void TearDown() override { runtime.reset(); }

    MainViewModel& vm() { return runtime->ViewModel(); }
    EngineService& engine() { return *tab->Engine(); }
    // A document point in control coordinates, to the nearest unit.
    QPoint OnScreen(float x, float y) {
        const std::optional<PointD> p = canvas->Controller().Camera().ToScreen(x, y);
        return p ? QPoint(static_cast<int>(std::lround(p->X)), static_cast<int>(std::lround(p->Y))) : QPoint();
    }
    // A left-button drag on the canvas, in control coordinates.
    void Drag(QPoint from, QPoint to) {
        QTest::mousePress(canvas, Qt::LeftButton, Qt::NoModifier, from);
        QMouseEvent move(QEvent::MouseMove, QPointF(to), canvas->mapToGlobal(QPointF(from)), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(canvas, &move);
        QTest::mouseRelease(canvas, Qt::LeftButton, Qt::NoModifier, to);
    }

    std::unique_ptr<ApplicationRuntime> runtime;
    std::shared_ptr<DocumentViewModel> tab;
    DocumentCanvas* canvas = nullptr;
};

// The same for tests that type: without the start-up splash, which holds
// back every key while it shows.
class KeyedRuntimeCanvasTest : public RuntimeCanvasTest {
protected:
    void SetUp() override {
        hadNoSplash_ = qEnvironmentVariableIsSet("ZAMO_NO_SPLASH");
        qputenv("ZAMO_NO_SPLASH", "1");
        RuntimeCanvasTest::SetUp();
    }
    void TearDown() override {
        RuntimeCanvasTest::TearDown();
        if (!hadNoSplash_) qunsetenv("ZAMO_NO_SPLASH");
    }
    // The window active and the canvas focused, so that typed keys reach the
    // canvas rather than another control.
    void FocusCanvas() {
        runtime->Window()->activateWindow();
        QApplication::setActiveWindow(runtime->Window());
        canvas->setFocus();
        QCoreApplication::processEvents();
    }

private:
    bool hadNoSplash_ = false;
};

// The canvas box of a layer's pixels with alpha above half within width x
// height: left, top, right, bottom (ends inclusive).
inline std::array<int, 4> InkBox(const Layer& layer, int width, int height) {
    std::array<int, 4> box{INT_MAX, INT_MAX, INT_MIN, INT_MIN};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (layer.GetPixel(x, y)[3] > 128)
                box = {std::min(box[0], x), std::min(box[1], y), std::max(box[2], x), std::max(box[3], y)};
    return box;
}

}  // namespace zamo::test
