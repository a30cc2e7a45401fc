#pragma once

#include <QFrame>

class QListWidget;

namespace zamo {

class IBindingSource;

// The flat path's tools: the sub-path list with its draw order, mirror,
// combine, arrange and reshape buttons, and the node list of the selected
// sub-path with the node and segment buttons. Each button runs its command
// by name and follows its gate.
class SvgPathListsSection final : public QFrame {
public:
    explicit SvgPathListsSection(IBindingSource& viewModel, QWidget* parent = nullptr);

    // Reads both lists and their selected rows again.
    void RefreshSvgSubPathList();
    void RefreshSvgNodeList();

private:
    IBindingSource& viewModel_;
    QListWidget* subPaths_ = nullptr;
    QListWidget* nodes_ = nullptr;
};

}  // namespace zamo
