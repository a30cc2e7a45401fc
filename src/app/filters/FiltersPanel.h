#pragma once

#include <QWidget>

class QVBoxLayout;

namespace zamo {

class IBindingSource;

// The Filters dock panel: the recent filters and the plugin filters (each
// shown while it has entries), then the Blur, Sharpen, Stylize, Distort and
// Borders entries, each a button that runs its command with the filter id.
// Buttons follow their command's state, so the apply entries are disabled
// while a filter runs.
class FiltersPanel final : public QWidget {
    Q_OBJECT
public:
    explicit FiltersPanel(IBindingSource& viewModel, QWidget* parent = nullptr);

    QWidget* RecentSection() const { return recent_; }
    QWidget* PluginsSection() const { return plugins_; }

private:
    void RebuildRecent();
    void RebuildPlugins();

    IBindingSource& viewModel_;
    QWidget* recent_ = nullptr;
    QVBoxLayout* recentItems_ = nullptr;
    QWidget* plugins_ = nullptr;
    QVBoxLayout* pluginItems_ = nullptr;
};

}  // namespace zamo
