#pragma once

#include <QWidget>

#include <vector>

#include "core/Event.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace zamo {

class LayerCompsViewModel;

// The layer comps of the active document: the outcome line, a name and New
// comp, the list, the selected comp's comment with Save, Apply and Delete.
class LayerCompsPanel final : public QWidget {
    Q_OBJECT
public:
    LayerCompsPanel(LayerCompsViewModel& viewModel, QWidget* parent = nullptr);
    ~LayerCompsPanel() override;

    QListWidget* List() const { return list_; }

private:
    void Pull(std::string_view name);

    LayerCompsViewModel& viewModel_;
    QLabel* status_ = nullptr;
    QLabel* empty_ = nullptr;
    QLineEdit* name_ = nullptr;
    QLineEdit* comment_ = nullptr;
    QWidget* commentRow_ = nullptr;
    QListWidget* list_ = nullptr;
    std::vector<ScopedSubscription> follows_;
    bool syncing_ = false;
};

// A tool window over the main window that Window > Layer Comps shows.
void InstallLayerCompsWindow(QWidget* window, LayerCompsViewModel& viewModel);

}  // namespace zamo
