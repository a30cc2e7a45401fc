#pragma once

#include <QWidget>

#include "core/Event.h"

class QLabel;
class QListWidget;
class QStackedWidget;

namespace zamo {

class IBindingSource;
class SvgResourceListViewModel;

// The Resources dock panel: the gradients, patterns and markers of the
// edited SVG scene, the objects that use the selected one, and renaming,
// finding users and deleting it.
class SvgResourcesPanel final : public QWidget {
    Q_OBJECT
public:
    SvgResourcesPanel(IBindingSource& viewModel, SvgResourceListViewModel& resources, QWidget* parent = nullptr);

private:
    void rebuild();
    void syncSelection();
    void rebuildUsers();

    SvgResourceListViewModel& resources_;
    QLabel* count_ = nullptr;
    QStackedWidget* stack_ = nullptr;
    QListWidget* list_ = nullptr;
    QListWidget* users_ = nullptr;
    bool syncing_ = false;
};

}  // namespace zamo
