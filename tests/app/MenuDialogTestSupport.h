#pragma once

// Finding what the real window shows: the menu bar's item of a command, a
// dialog's body by its name, and its buttons.

#include <functional>

#include <gtest/gtest.h>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>

#include "QtTestApplication.h"
#include "app/menus/MenuBuilder.h"

namespace zamo {

// The menu bar's item that runs the command (with the parameter, when given).
inline QAction* CommandAction(QWidget* window, const char* command, const char* parameter = nullptr) {
    std::function<QAction*(const QList<QAction*>&)> search = [&](const QList<QAction*>& actions) -> QAction* {
        for (QAction* action : actions) {
            if (QMenu* menu = action->menu()) {
                if (QAction* found = search(menu->actions())) return found;
                continue;
            }
            if (action->property(MenuBuilder::CommandProperty).toString() != QLatin1String(command)) continue;
            if (!parameter || action->property("zamoParameter").toString() == QLatin1String(parameter)) return action;
        }
        return nullptr;
    };
    auto* bar = window->findChild<QMenuBar*>();
    return bar ? search(bar->actions()) : nullptr;
}

// Runs the menu bar's item of the command, which must be there and enabled,
// as a click on it does.
inline void TriggerCommand(QWidget* window, const char* command) {
    QAction* action = CommandAction(window, command);
    ASSERT_NE(action, nullptr) << command;
    ASSERT_TRUE(action->isEnabled()) << command;
    action->trigger();
    QApplication::processEvents();
}

template <typename View = QWidget>
View* OpenDialogView(const char* objectName) {
    View* found = nullptr;
    SpinUntil([&] {
        // The dialog's window may carry its body's name too: only the body
        // is of the view's type.
        for (QWidget* widget : QApplication::allWidgets())
            if (widget->objectName() == QLatin1String(objectName) && widget->isVisible())
                if (auto* view = qobject_cast<View*>(widget)) found = view;
        return found != nullptr;
    });
    return found;
}

inline bool DialogGone(const char* objectName) {
    return SpinUntil([&] {
        for (QWidget* widget : QApplication::allWidgets())
            if (widget->objectName() == QLatin1String(objectName) && widget->isVisible()) return false;
        return true;
    });
}

inline void Click(QWidget* view, const char* button) {
    auto* found = view->findChild<QPushButton*>(QLatin1String(button));
    ASSERT_NE(found, nullptr) << button;
    QTest::mouseClick(found, Qt::LeftButton);
}

}  // namespace zamo
