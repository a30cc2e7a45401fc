#pragma once

#include <string>
#include <vector>

#include <QWidget>

#include "app/widgets/PanelControls.h"
#include "core/Event.h"

class QLabel;
class QVBoxLayout;

namespace zamo {

class IBindingSource;
class LayerStyleViewModel;
class StylePictureFrame;
struct StyleRow;

// The layer style editor: the preset strip, the global light, the effect
// list, one editor section per effect kind (built from the kind's rows), the
// blend-if ranges and the OK, Cancel and Define New column. The same panel
// is docked, floated or shown in the modal dialog; it keeps no state of its
// own, every value is the editor's draft.
class LayerStylePanel final : public QWidget {
    Q_OBJECT
public:
    LayerStylePanel(LayerStyleViewModel& style, IBindingSource& names, QWidget* parent = nullptr);
    ~LayerStylePanel() override;

private:
    QWidget* buildEffectList();
    QWidget* buildEditor();
    QWidget* buildSection(const std::string& kind);
    QWidget* buildRow(const std::string& kind, const StyleRow& row, QWidget* parent);
    QWidget* buildBlendIf();
    QWidget* buildCommitBar();
    void guarded(const std::function<void()>& action);
    // Shows the selected effect's section and reads every value again.
    void syncFromModel();

    LayerStyleViewModel& style_;
    IBindingSource& names_;
    panel::PullList pulls_;
    std::vector<std::pair<std::string, QWidget*>> sections_;
    QWidget* empty_ = nullptr;
    QWidget* selected_ = nullptr;
    QLabel* header_ = nullptr;
    QLabel* status_ = nullptr;
    QWidget* blendIf_ = nullptr;
    StylePictureFrame* preview_ = nullptr;
    std::vector<ScopedSubscription> subscriptions_;
};

QWidget* CreateLayerStylePanel(LayerStyleViewModel& style, IBindingSource& names, QWidget* parent = nullptr);

}  // namespace zamo
