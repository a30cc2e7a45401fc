#pragma once

#include <memory>

#include <QWidget>

#include "app/dock/DockHost.h"
#include "shell/dock/FloatingPanelHost.h"

namespace zamo {

class DockViewModel;

// Routes the host's tab drags and closes through the dock feature, so its
// zones and the dock stay in step (a tab dropped outside floats its panel).
void RouteDockHostThroughViewModel(DockHost& host, DockViewModel& dock, QObject* context);

// Shows the host's panel in a tool window owned by `owner`; closing the
// window docks the panel back.
std::shared_ptr<IFloatingPanelWindow> OpenFloatingPanelWindow(DockHost& host, DockViewModel& dock, QWidget* owner,
                                                              const std::string& panelId, const std::string& title,
                                                              const FloatingPanelOptions& options);

// The docking workspace of a window: the splitter host over the dock
// feature's dock, with tab drags and closes routed through the feature (so
// its zones and the dock stay in step) and floating panels shown in tool
// windows owned by this widget's window. The panels' widgets come from the
// provider; a panel it has none for shows the host's placeholder.
class DockWorkspace final : public QWidget, public IFloatingPanelHost {
    Q_OBJECT
public:
    DockWorkspace(DockViewModel& dock, DockHost::PanelWidgetProvider panels = {},
                  DockHost::DocumentWidgetProvider documents = {}, QWidget* parent = nullptr);
    ~DockWorkspace() override;

    DockHost* host() const { return host_; }
    // Saves the layout and stops following the dock; run at window close.
    bool saveAndDetach();

    std::shared_ptr<IFloatingPanelWindow> OpenFloatingPanel(const std::string& panelId, const std::string& title,
                                                            const FloatingPanelOptions& options) override;

private:
    DockViewModel& dock_;
    DockHost* host_ = nullptr;
    bool detached_ = false;
};

}  // namespace zamo
