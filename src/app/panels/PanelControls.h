#pragma once

// Small helpers the settings panels share for their labels and for running
// view-model setters from Qt.

#include <functional>
#include <string_view>

#include <QString>

class QLabel;
class QWidget;

namespace zamo {

class MainViewModel;

namespace panel {

// The active language's text for a "Ui." key.
QString Tr(const char* key);
void SetPixelSize(QWidget* widget, double size, bool semiBold = false);
// Runs a setter or command; a failure becomes the status message.
void Guarded(MainViewModel& vm, const std::function<void()>& action);
// Colours a label with a theme token, with the fallback before a theme is set.
void SetTextColor(QLabel* label, std::string_view token, const char* fallback);

}  // namespace panel
}  // namespace zamo
