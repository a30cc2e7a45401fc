#pragma once

#include <QFrame>
#include <QStringList>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/widgets/PanelControls.h"
#include "core/Event.h"

class QComboBox;
class QLabel;
class QPushButton;
class QToolButton;

namespace zamo {

class ColorSwatchButton;
class IBindingSource;
class TextEditSession;
class TextEditViewModel;
class ToolSettingsViewModel;
class ValueSlider;

// The properties panel's box for the text being typed on the canvas: shown
// while a text edit is open, every field writes through to the edit's
// session and redraws the layer at once; the edit's accept records it all
// as one history entry.
class TextEditBox final : public QFrame {
    Q_OBJECT
public:
    TextEditBox(TextEditViewModel& textEdit, ToolSettingsViewModel& settings, IBindingSource& names, QWidget* parent);

    QComboBox* fontBox() const { return font_; }
    QComboBox* scriptBox() const { return script_; }
    QComboBox* layoutBox() const { return layout_; }
    QComboBox* alignmentBox() const { return alignment_; }
    QComboBox* orientationBox() const { return orientation_; }
    QToolButton* boldButton() const { return bold_; }
    QToolButton* italicButton() const { return italic_; }
    QLabel* warningLine() const { return warning_; }
    ColorSwatchButton* fillButton() const { return fill_; }
    ColorSwatchButton* outlineButton() const { return outline_; }
    // The slider rows by label: "Size", "Outline", "Box width", "Box height",
    // "Line spacing", "Letter spacing".
    ValueSlider* slider(const QString& label) const;

private:
    // Follows the view model's open edit: its changes refresh the fields.
    void FollowSession();
    // Writes through to the open edit and redraws its layer.
    template <typename Write>
    void Edit(Write&& write);
    // A labelled enumeration box; its items are named in the tables' `group`.
    QComboBox* AddCombo(QWidget* section, const char* name, const char* label, const char* tip, const char* group,
                        const std::vector<const char*>& items);
    // A slider row named `name` (the English label) captioned by `key`.
    ValueSlider* AddOptionSlider(QWidget* parent, const char* name, const char* key, double minimum, double maximum,
                                 const char* format, const char* tip, float (*get)(const TextEditSession&),
                                 void (*set)(TextEditSession&, float));

    TextEditViewModel& textEdit_;
    ToolSettingsViewModel& settings_;
    IBindingSource& names_;
    QComboBox *font_ = nullptr, *script_ = nullptr, *layout_ = nullptr, *alignment_ = nullptr, *orientation_ = nullptr;
    QToolButton *bold_ = nullptr, *italic_ = nullptr;
    QLabel* warning_ = nullptr;
    ColorSwatchButton *fill_ = nullptr, *outline_ = nullptr;
    // The font box's items and what they were made from.
    std::vector<std::string> installedFonts_, ownFonts_;
    QStringList fontItems_;
    bool fontsMade_ = false;
    std::vector<ValueSlider*> sliders_;
    std::vector<std::pair<ValueSlider*, const char*>> labels_;
    std::vector<QWidget*> paragraphRows_;
    panel::PullList pulls_;
    const TextEditSession* followed_ = nullptr;
    ScopedSubscription namesChanged_, sessionChanged_, language_;
};

}  // namespace zamo
