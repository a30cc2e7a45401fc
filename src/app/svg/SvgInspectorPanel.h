#pragma once

#include <QWidget>

namespace zamo {

class IBindingSource;
class SvgInspectorViewModel;

// The SVG Inspector dock panel: the position and size of the selected scene
// objects, their compositing, grouping, and the text, pattern, marker,
// filter and gradient sections of the one selected object. Every field
// writes through into the open SVG edit session.
class SvgInspectorPanel final : public QWidget {
    Q_OBJECT
public:
    SvgInspectorPanel(IBindingSource& viewModel, SvgInspectorViewModel& inspector, QWidget* parent = nullptr);
};

// The filter section alone, with a hint in its place while no single scene
// object is selected: the body of the SVG Filters window.
QWidget* CreateSvgFilterPanel(IBindingSource& viewModel, QWidget* parent);

}  // namespace zamo
