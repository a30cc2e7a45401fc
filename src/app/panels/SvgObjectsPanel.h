#pragma once

#include <QWidget>

namespace zamo {

class IBindingSource;

// The SVG Objects dock panel: the SVG edit's status line and the Accept and
// Discard buttons that end the edit. It comes forward when the mode starts.
class SvgObjectsPanel final : public QWidget {
    Q_OBJECT
public:
    explicit SvgObjectsPanel(IBindingSource& viewModel, QWidget* parent = nullptr);
};

}  // namespace zamo
