#pragma once

#include <functional>
#include <vector>

#include <QWidget>

#include "app/panels/PanelControls.h"
#include "core/Event.h"
#include "shell/MainViewModel.h"

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace zamo {

class BrushSettingsSection;
class ValueSlider;

// The docked panel with the options of the current tool. Every section is
// built once; a tool change only shows and hides them, each section following
// one visibility member of the view model.
class ToolSettingsPanel : public QWidget {
    Q_OBJECT
public:
    explicit ToolSettingsPanel(MainViewModel& viewModel, QWidget* parent = nullptr);

    // The section with this object name ("EyedropperSection"), or null.
    QWidget* section(const QString& name) const;
    // The object names of the sections shown now, in panel order.
    QStringList visibleSections() const;
    ValueSlider* slider(const QString& label) const;
    QLabel* eyedropperHint() const { return eyedropperHint_; }

private:
    QWidget* addSection(const char* name, std::function<bool()> visible, int spacing = 4);
    QLabel* addTitle(QWidget* section, const char* key);
    QLabel* addText(QWidget* section, const char* key, bool wrap);
    ValueSlider* addSlider(QWidget* section, const QString& label, double minimum, double maximum, const QString& unit,
                           std::function<double()> get, std::function<void(double)> set);
    void buildEyedropper();
    void buildSpray();
    void restyle();

    MainViewModel& viewModel_;
    QVBoxLayout* normal_ = nullptr;
    std::vector<QWidget*> sections_;
    panel::PullList pulls_;
    std::vector<QLabel*> secondary_;  // texts in the secondary colour
    std::vector<QLabel*> titles_;
    QLabel* eyedropperHint_ = nullptr;
    QPushButton* reset_ = nullptr;
    ScopedSubscription changed_;
};

// The one-line hook the dock's panel provider calls for the "ToolSettings" id.
QWidget* CreateToolSettingsPanel(MainViewModel& viewModel, QWidget* parent);

}  // namespace zamo
