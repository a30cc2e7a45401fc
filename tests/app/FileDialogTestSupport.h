#pragma once

#include <filesystem>
#include <string>

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>

#include <gtest/gtest.h>

#include "QtTestApplication.h"

namespace zamo::test {

// The shown top-level window of that object name, or null.
template <typename T = QWidget>
T* OpenWindow(const char* objectName) {
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->objectName() == QLatin1String(objectName) && widget->isVisible()) return qobject_cast<T*>(widget);
    return nullptr;
}

template <typename T = QWidget>
T* WaitForWindow(const char* objectName, int milliseconds = 20000) {
    T* found = nullptr;
    SpinUntil([&] { return (found = OpenWindow<T>(objectName)) != nullptr; }, milliseconds);
    return found;
}

// Picks the path in the file dialog of that object name as a person would.
inline void AnswerFileDialog(const char* objectName, const std::string& path) {
    auto* dialog = WaitForWindow<QFileDialog>(objectName);
    ASSERT_NE(dialog, nullptr) << objectName;
    // The folder first: a dialog still settling on its own folder would
    // otherwise take the name in that folder.
    dialog->setDirectory(QString::fromStdString(std::filesystem::path(path).parent_path().string()));
    dialog->selectFile(QString::fromStdString(path));
    // What a person types goes into the name field, whatever the dialog
    // made of the selection.
    if (auto* name = dialog->findChild<QLineEdit*>("fileNameEdit")) name->setText(QString::fromStdString(path));
    QMetaObject::invokeMethod(dialog, "accept");
}

}  // namespace zamo::test
