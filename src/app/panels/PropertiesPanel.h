#pragma once

#include <functional>
#include <vector>

#include <QWidget>

#include "app/panels/PanelControls.h"
#include "core/Event.h"
#include "shell/panels/LayersViewModel.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QScrollArea;

namespace zamo {

class IBindingSource;
class ValueSlider;

// The docked panel with the properties of what the user works on. Its top
// block shows the selected layer: name and size, opacity, fill, visibility
// and blend mode, each control editing the selected layer through the layers
// feature.
class PropertiesPanel : public QWidget {
    Q_OBJECT
public:
    // `names` announces the changes the panel follows and shows failures.
    PropertiesPanel(LayersViewModel& layers, IBindingSource& names, QWidget* parent = nullptr);

    QScrollArea* propertiesScroll() const { return scroll_; }
    QLabel* layerName() const { return name_; }
    QLabel* layerSize() const { return size_; }
    ValueSlider* opacitySlider() const { return opacity_; }
    ValueSlider* fillSlider() const { return fill_; }
    QCheckBox* visibleBox() const { return visible_; }
    QComboBox* blendModeBox() const { return blendMode_; }

private:
    ValueSlider* addSlider(const QString& label, std::function<double()> get, std::function<void(double)> set);
    void relabel();
    void restyle();

    LayersViewModel& viewModel_;
    IBindingSource& names_;
    QWidget* stack_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QLabel* title_ = nullptr;
    QLabel* nameCaption_ = nullptr;
    QLabel* name_ = nullptr;
    QLabel* size_ = nullptr;
    ValueSlider* opacity_ = nullptr;
    ValueSlider* fill_ = nullptr;
    QCheckBox* visible_ = nullptr;
    QComboBox* blendMode_ = nullptr;
    panel::PullList pulls_;
    ScopedSubscription changed_;
    ScopedSubscription language_;
};

// The one-line hook the dock's panel provider calls for the "Properties" id.
QWidget* CreatePropertiesPanel(LayersViewModel& layers, IBindingSource& names, QWidget* parent);

}  // namespace zamo
