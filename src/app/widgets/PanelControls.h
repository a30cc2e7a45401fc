#pragma once

// Small helpers the settings panels share for their labels and for running
// view-model setters from Qt.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <QString>
#include <QStringList>

#include "app/mvvm/ViewModelBinding.h"

class QComboBox;
class QFrame;
class QLabel;
class QScrollArea;
class QString;
class QVBoxLayout;
class QWidget;

namespace zamo {

class ValueSlider;

namespace panel {

// The view-model-to-control updates of a panel. While they run, the
// controls' own change signals must not write back to the view model.
class PullList {
public:
    void add(std::function<void()> pull) { pulls_.push_back(std::move(pull)); }
    void pullAll() {
        if (pulling_) return;
        pulling_ = true;
        pending_ = false;
        ++passes_;
        for (const auto& pull : pulls_) pull();
        pulling_ = false;
    }
    bool pulling() const { return pulling_; }
    // Pulls after every notice of `source` while the list lives; the notices
    // of one batch (an edit of the document) pull once, when it ends.
    void follow(IBindingSource& source) {
        NoticeBatch& batch = source.Notices();
        changed_ = ScopedSubscription(source.BindingChanged(), [this, &batch](std::string_view) {
            if (batch.IsOpen())
                pending_ = true;
            else
                pullAll();
        });
        batchEnded_ = ScopedSubscription(batch.Ended, [this] {
            if (pending_) pullAll();
        });
    }
    // How many times the controls were brought up to date.
    int64_t passes() const { return passes_; }

private:
    std::vector<std::function<void()>> pulls_;
    bool pulling_ = false;
    bool pending_ = false;
    int64_t passes_ = 0;
    ScopedSubscription changed_;
    ScopedSubscription batchEnded_;
};

// The active language's text for a "Ui." key.
QString Tr(const char* key);
// An English text the model wrote (exactly as a table holds it, or filled
// in from one of its templates) in the active language; other texts as given.
QString TrText(std::string_view english);

// Which of a widget's texts a localisation key fills.
enum class KeyedText { Text, ToolTip, Placeholder, AccessibleName };
// Fills that text from `key` now and again after every language change, so
// a panel built once still follows a switch. Text works for labels, buttons
// and line edits; Placeholder for line edits.
void FollowKey(QWidget* widget, std::string key, KeyedText role = KeyedText::Text);
void SetPixelSize(QWidget* widget, double size, bool semiBold = false);
// A word-wrapped label that follows `key`, at the pixel size.
QLabel* KeyedLabel(QWidget* parent, const char* key, double size, bool semiBold = false);
// Runs a setter or command; a failure becomes the status message.
using Binding::Guarded;
// Colours a label with a theme token, with the fallback before a theme is set.
void SetTextColor(QLabel* label, std::string_view token, const char* fallback);

// A linear whole-number slider row named and captioned `label`, added to
// the parent's layout.
ValueSlider* AddSlider(QWidget* parent, const QString& label, double minimum, double maximum, const QString& unit);
// The same captioned with an English text of the tables in the language
// shown, also after a language switch (still named by the English text).
ValueSlider* AddEnglishSlider(QWidget* parent, const QString& english, double minimum, double maximum,
                              const QString& unit);

// A label column and an editor column, the label vertically centred, added
// to the section's layout.
QWidget* LabelledRow(QWidget* section, QLabel* label, QWidget* editor);
QComboBox* MakeCombo(QWidget* parent, const char* name, int height);
// Makes `items` the combo box's items unless the last call left them there
// (a list shared with that call's is known equal without a look at its
// texts): a refresh that changes nothing keeps the box's rows, its model
// and its chosen row. Raises no signal of the box.
void SetComboItems(QComboBox* combo, const QStringList& items);
// A framed box whose content stacks, added to the section's layout.
QFrame* GroupBox(QWidget* section, const char* name);

// A panel's content column inside a frameless scroll area that fills the
// panel. The caller fills `Column`, then hands `Content` to `Scroll`
// (setWidget) so the area measures it whole.
struct ScrollingColumn {
    QScrollArea* Scroll;
    QWidget* Content;
    QVBoxLayout* Column;
};
ScrollingColumn AddScrollingColumn(QWidget* panel);

// A named widget stacking its children top to bottom with no margins and
// `spacing` between them, added to the layout of `parent` when it has one.
QWidget* AddStack(QWidget* parent, const char* name, int spacing);

}  // namespace panel
}  // namespace zamo
