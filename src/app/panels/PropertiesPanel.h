#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include <QWidget>

#include "app/widgets/PanelControls.h"
#include "core/Event.h"
#include "shell/panels/LayersViewModel.h"

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QListWidget;
class QScrollArea;
class QVBoxLayout;

namespace zamo {

class IBindingSource;
class ShapeInspectorViewModel;
class SvgEditViewModel;
class SvgInspectorViewModel;
class TextEditBox;
class TextEditViewModel;
class ToolSettingsViewModel;
class ToolsViewModel;
class ValueSlider;

// The SVG edit mode's features whose sections the panel shows; without
// them the panel has no SVG sections.
struct PropertiesSvgFeatures {
    SvgEditViewModel* Edit = nullptr;
    SvgInspectorViewModel* Inspector = nullptr;
};

// The docked panel with the properties of what the user works on. Its top
// block shows the selected layer: name and size, opacity, fill, visibility
// and blend mode, each control editing the selected layer through the layers
// feature. While the active layer holds vector shapes, the shape block lists
// them and edits the selected one through the shape inspector. In SVG edit
// mode the editors of the selected scene object (text runs, pattern, marker,
// object paint and gradient) edit it through the SVG inspector and the edit
// mode, the same members the SVG Inspector panel edits.
class PropertiesPanel : public QWidget {
    Q_OBJECT
public:
    // `names` announces the changes the panel follows and shows failures.
    // With `textEdit`, the box of the text being typed follows the layer block.
    PropertiesPanel(LayersViewModel& layers, ShapeInspectorViewModel& shapes, ToolsViewModel& tools,
                    ToolSettingsViewModel& settings, IBindingSource& names, QWidget* parent = nullptr,
                    TextEditViewModel* textEdit = nullptr, PropertiesSvgFeatures svg = {});

    QScrollArea* propertiesScroll() const { return scroll_; }
    QLabel* layerName() const { return name_; }
    QLabel* layerSize() const { return size_; }
    ValueSlider* opacitySlider() const { return opacity_; }
    ValueSlider* fillSlider() const { return fill_; }
    QCheckBox* visibleBox() const { return visible_; }
    QComboBox* blendModeBox() const { return blendMode_; }
    QListWidget* shapeList() const { return shapeList_; }
    // A slider row of the shape block by its label ("Stroke").
    ValueSlider* shapeSlider(const QString& label) const;
    TextEditBox* textEditBox() const { return textEditBox_; }
    // How many times the panel brought its controls up to date.
    int64_t refreshPasses() const { return pulls_.passes(); }

private:
    ValueSlider* addSlider(const QString& label, std::function<double()> get, std::function<void(double)> set);
    void buildShapeSection(QVBoxLayout* layout);
    void buildShapeList(QWidget* section);
    void buildShapeFields(QWidget* section);
    void buildShapeLabel(QWidget* section);
    void buildConnector(QWidget* section);
    // The SVG edit mode's group boxes of the main stack and the object
    // paint section of the shape block (PropertiesSvgSections.cpp).
    void buildSvgSections(QVBoxLayout* layout);
    void buildSvgTextRuns(QVBoxLayout* layout);
    void buildSvgPattern(QVBoxLayout* layout);
    void buildSvgMarker(QVBoxLayout* layout);
    void buildObjectPaint(QWidget* section);
    void buildSvgGradient(QWidget* section);
    // Updates the stop rows in place; makes them anew when the count changed.
    void pullGradientStops();
    QFrame* addSvgBox(QVBoxLayout* layout, const char* name, const char* titleKey, std::function<bool()> visible);
    // A label column of at least 60 pixels with its tooltip, and the editor.
    QWidget* addSvgRow(QWidget* parent, const char* labelKey, const char* tipKey, QWidget* editor);
    // A list whose items are `items` and whose chosen entry is `index`;
    // choosing one writes its index through `set`.
    QComboBox* addSvgChoice(const char* name, std::function<QStringList()> items, std::function<int()> index,
                            std::function<void(int)> set);
    QCheckBox* addSvgCheck(QWidget* parent, const char* name, const char* key, const char* tipKey,
                           std::function<bool()> get, std::function<void(bool)> set);
    // A slider row of the shape block writing through `set`.
    ValueSlider* addShapeSlider(QWidget* parent, const QString& label, double minimum, double maximum,
                                const QString& unit, const char* format, std::function<double()> get,
                                std::function<void(double)> set);
    // A secondary text following a language key.
    QLabel* addShapeText(QWidget* parent, const char* key, double size = 10);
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
    ShapeInspectorViewModel& shapes_;
    ToolsViewModel& tools_;
    ToolSettingsViewModel& settings_;
    PropertiesSvgFeatures svg_;
    std::vector<QFrame*> svgBoxes_;
    QWidget* gradientStops_ = nullptr;
    QWidget* shapeSection_ = nullptr;
    TextEditBox* textEditBox_ = nullptr;
    QListWidget* shapeList_ = nullptr;
    std::vector<QLabel*> shapeTitles_;
    std::vector<QLabel*> shapeSecondary_;
    panel::PullList pulls_;
    ScopedSubscription language_;
};

// The one-line hook the dock's panel provider calls for the "Properties" id.
QWidget* CreatePropertiesPanel(LayersViewModel& layers, ShapeInspectorViewModel& shapes, ToolsViewModel& tools,
                               ToolSettingsViewModel& settings, IBindingSource& names, QWidget* parent,
                               TextEditViewModel* textEdit = nullptr, PropertiesSvgFeatures svg = {});

}  // namespace zamo
