#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include <QWidget>

#include "app/widgets/PanelControls.h"
#include "core/Event.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;

namespace zamo {

class BrushViewModel;
class IBindingSource;
class ToolSettingsViewModel;
class ValueSlider;

// The compact brush settings at the bottom of the brushes panel: hardness,
// flow and spacing, the stroke blend mode, the style's smudge, angle and
// roundness, the dynamics, stabilizer and colour-variation switches with
// their amounts, and the symmetry block. Every control edits a property of
// the brush or of the tool settings and follows the editor's changes.
class BrushSettingsSection : public QWidget {
    Q_OBJECT
public:
    // The blocks a host wants: the brushes panel shows all three, the tool
    // settings panel the stroke block and the symmetry box apart.
    enum Block { Heading = 1, Stroke = 2, Symmetry = 4, AllBlocks = Heading | Stroke | Symmetry };

    BrushSettingsSection(IBindingSource& viewModel, BrushViewModel& brush, ToolSettingsViewModel& settings,
                         QWidget* parent = nullptr, int blocks = AllBlocks);

    // The slider captioned `label` ("Hardness", "Var. Amt"), or null.
    ValueSlider* slider(const QString& label) const;
    QCheckBox* checkBox(const char* key) const;
    QComboBox* blendModeBox() const { return blendMode_; }
    QComboBox* mirrorAxisBox() const { return mirrorAxis_; }
    QWidget* styleControls() const { return styleControls_; }
    QWidget* symmetryBlock() const { return symmetry_; }
    QWidget* symmetryDetails() const { return symmetryDetails_; }
    QPushButton* resetCenterButton() const { return resetCenter_; }
    // How many times the section brought its controls up to date.
    int64_t refreshPasses() const { return pulls_.passes(); }

private:
    ValueSlider* addSlider(QWidget* parent, const QString& label, double minimum, double maximum, const QString& unit,
                           std::function<double()> get, std::function<void(double)> set);
    QCheckBox* addCheckBox(QWidget* parent, const char* key, std::function<bool()> get, std::function<void(bool)> set);
    void addStrokeBlock();
    void addSymmetryBlock();

    IBindingSource& viewModel_;
    BrushViewModel& brush_;
    ToolSettingsViewModel& settings_;
    panel::PullList pulls_;
    QLabel* heading_ = nullptr;
    QLabel* blendLabel_ = nullptr;
    QComboBox* blendMode_ = nullptr;
    QComboBox* mirrorAxis_ = nullptr;
    QWidget* styleControls_ = nullptr;
    QWidget* symmetry_ = nullptr;
    QWidget* symmetryDetails_ = nullptr;
    QPushButton* resetCenter_ = nullptr;
};

}  // namespace zamo
