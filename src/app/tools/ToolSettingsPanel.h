#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include <QWidget>

#include "app/widgets/PanelControls.h"
#include "core/Event.h"

class QAbstractButton;
class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QVBoxLayout;

namespace zamo {

class AiSettingsViewModel;
class BrushSettingsSection;
class BrushViewModel;
class CustomShapesViewModel;
class IBindingSource;
class ToolSettingsViewModel;
class ToolsViewModel;
class ValueSlider;

// The docked panel with the options of the current tool. Every section is
// built once; a tool change only shows and hides them, each section following
// one visibility member of the tools or of their settings. The brush's own
// rows edit the brush; the quick mask, the reset and the names bound by text
// are reached by name.
class ToolSettingsPanel : public QWidget {
    Q_OBJECT
public:
    ToolSettingsPanel(IBindingSource& viewModel, ToolsViewModel& tools, ToolSettingsViewModel& settings,
                      BrushViewModel& brush, CustomShapesViewModel& shapes, AiSettingsViewModel& ai,
                      QWidget* parent = nullptr);

    // The section with this object name ("EyedropperSection"), or null.
    QWidget* section(const QString& name) const;
    // The object names of the sections shown now, in panel order.
    QStringList visibleSections() const;
    ValueSlider* slider(const QString& label) const;
    // The slider row `label` of one section ("CloneSection", "Size").
    ValueSlider* slider(const QString& section, const QString& label) const;
    QLabel* eyedropperHint() const { return eyedropperHint_; }
    // How many times the panel brought its controls up to date (its brush
    // sections count their own).
    int64_t refreshPasses() const { return pulls_.passes(); }

private:
    QWidget* addSection(const char* name, std::function<bool()> visible, int spacing = 4);
    QLabel* addTitle(QWidget* section, const char* key);
    QLabel* addText(QWidget* section, const char* key, bool wrap);
    // A wrapping secondary line that shows what `text` returns.
    QLabel* addBoundText(QWidget* section, std::function<std::string()> text);
    ValueSlider* addSlider(QWidget* section, const QString& label, double minimum, double maximum, const QString& unit,
                           std::function<double()> get, std::function<void(double)> set, const char* format = "0");
    QCheckBox* addCheck(QWidget* parent, const char* key, std::function<bool()> get, std::function<void(bool)> set);
    // Two radio buttons of one group side by side; only a check writes.
    void addModePair(QWidget* section, const char* name, const char* firstKey, std::function<bool()> first,
                     std::function<void()> checkFirst, const char* secondKey, std::function<bool()> second,
                     std::function<void()> checkSecond);
    // A grid of equal columns holding `buttons`, added to the section.
    QWidget* addButtonRow(QWidget* section, const std::vector<QAbstractButton*>& buttons);
    // A row of "n×n" buttons named prefix + n, each calling `set` with its n.
    std::vector<QPushButton*> addSizeButtons(QWidget* section, const char* prefix,
                                             std::initializer_list<const char*> sizes,
                                             std::function<void(const std::string&)> set);
    QPushButton* makeButton(QWidget* parent, const char* name, const char* key, std::function<void()> run);
    // ---- The AI sections' rows ----
    // A small secondary label above a field: localised by `key`, else `literal`.
    QLabel* addFieldLabel(QWidget* parent, const char* key, const QString& literal = {});
    // When a field writes what is typed: every change, or once the editing
    // is done (Enter or the focus leaving).
    enum class FieldWrite { EveryChange, OnCommit };
    // A one-line text field writing typed text through.
    QLineEdit* addField(QWidget* parent, const char* name, const char* placeholderKey, const QString& placeholder,
                        std::function<std::string()> get, std::function<void(const std::string&)> set,
                        FieldWrite write = FieldWrite::EveryChange);
    // A masked API key field and its Forget button.
    QWidget* addKeyRow(QWidget* box, const char* name, const char* placeholderKey, std::function<std::string()> key,
                       std::function<void(const std::string&)> set, const char* forgetCommand);
    QComboBox* addModelCombo(QWidget* box, const char* name, bool editable,
                             std::function<std::vector<std::string>()> items, std::function<std::string()> selected,
                             std::function<void(const std::string&)> set);
    // "Model:" and the List Models button, enabled while `enabled` holds.
    void addModelRow(QWidget* box, const char* name, const char* command, std::function<bool()> enabled);
    QComboBox* addMethodCombo(QWidget* parent, const char* name, int height, double fontSize);
    // A button running `command`; with `idleOnly` also disabled while any AI
    // operation runs.
    QPushButton* addCommandButton(QWidget* parent, const char* name, const char* key, const char* command,
                                  bool idleOnly);
    void setIconContent(QPushButton* button, const char* icon, QLabel* text);
    QPushButton* addAnalyzeButton(QWidget* parent, const char* name);
    QPushButton* addApplyButton(QWidget* parent, const char* name);
    QFrame* addProviderBox(QWidget* block, const char* name, const char* titleKey, std::function<bool()> visible);
    void buildEyedropper();
    void buildSpray();
    void buildVectorShape();
    void buildTransform();
    void buildTextTool();
    void buildClone();
    void buildRecolor();
    void buildGradient();
    void buildRedEye();
    void buildShapeOptions();
    void buildSelection();
    void buildSpotRemoval();
    void buildAiProviders();
    void buildServerErrorBox(QWidget* block);
    void buildSmartSelect();
    void buildQuickMask();
    void buildSvgStatus(QWidget* root);
    void restyle();

    IBindingSource& viewModel_;
    ToolsViewModel& tools_;
    ToolSettingsViewModel& settings_;
    BrushViewModel& brush_;
    CustomShapesViewModel& shapes_;
    AiSettingsViewModel& ai_;
    QVBoxLayout* normal_ = nullptr;
    std::vector<QPushButton*> accentButtons_;
    std::vector<QFrame*> lowBoxes_;       // on the low-contrast border colour
    std::vector<QFrame*> recessedBoxes_;  // on the recessed background
    std::vector<ScopedSubscription> commandWatches_;
    std::vector<QLabel*> accentTitles_;
    std::vector<QWidget*> sections_;
    panel::PullList pulls_;
    std::vector<QLabel*> secondary_;  // texts in the secondary colour
    std::vector<QLabel*> titles_;
    QLabel* eyedropperHint_ = nullptr;
    QPushButton* reset_ = nullptr;
    ScopedSubscription shapesChanged_;
};

// The one-line hook the dock's panel provider calls for the "ToolSettings" id.
QWidget* CreateToolSettingsPanel(IBindingSource& viewModel, ToolsViewModel& tools, ToolSettingsViewModel& settings,
                                 BrushViewModel& brush, CustomShapesViewModel& shapes, AiSettingsViewModel& ai,
                                 QWidget* parent);

}  // namespace zamo
