#pragma once

// The pieces the adjustment dialogs share: the column they are laid out
// in, the heading, a slider's caption and value row, and the Apply and
// Cancel foot.

#include <functional>
#include <string>

#include <QString>

class QGridLayout;
class QLabel;
class QVBoxLayout;
class QWidget;

namespace zamo::adjustment_dialog {

// A text the model holds in English, shown in the current language.
QString Translated(const std::string& english);
// The label shows the English text translated, also after a language switch.
void FollowEnglish(QLabel* label, std::string english);
// The view's column (16 pixels of margin) under its heading, the title:
// the adjustment's own title when the filter id names one, else the English
// title translated.
QVBoxLayout* Column(QWidget* view, const std::string& title, const std::string& filterId = {});
// A slider's row: its caption (named AdjustmentCaption<n>) and its value
// (named AdjustmentValue<n>),
// added to the column; the value label is returned.
QLabel* ValueRow(QWidget* view, QVBoxLayout* column, const std::string& caption, size_t ordinal);
// Apply and Cancel at the column's foot, and Reset when it does something.
void AddFoot(QWidget* view, QVBoxLayout* column, std::function<void()> apply, std::function<void()> cancel,
             std::function<void()> reset = {});

}  // namespace zamo::adjustment_dialog
