#pragma once

#include <QWidget>

class QCheckBox;
class QPushButton;
class QVBoxLayout;

namespace zamo {

class IBindingSource;

// The Filters dock panel: the recent filters and the plugin filters (each
// shown while it has entries), then the Blur, Sharpen, Stylize, Distort and
// Borders entries, each a button that runs its command with the filter id.
// Buttons follow their command's state, so the apply entries are disabled
// while a filter runs. The footer holds the dialogs' opening preview, Apply
// (the most recent filter again) and Reset.
class FiltersPanel final : public QWidget {
    Q_OBJECT
public:
    explicit FiltersPanel(IBindingSource& viewModel, QWidget* parent = nullptr);

    QWidget* RecentSection() const { return recent_; }
    QWidget* PluginsSection() const { return plugins_; }
    QCheckBox* PreviewCheck() const { return preview_; }
    QPushButton* ApplyButton() const { return apply_; }
    QPushButton* ResetButton() const { return reset_; }

private:
    void RebuildRecent();
    void RebuildPlugins();
    QWidget* BuildFooter();

    IBindingSource& viewModel_;
    QWidget* recent_ = nullptr;
    QVBoxLayout* recentItems_ = nullptr;
    QWidget* plugins_ = nullptr;
    QVBoxLayout* pluginItems_ = nullptr;
    QCheckBox* preview_ = nullptr;
    QPushButton* apply_ = nullptr;
    QPushButton* reset_ = nullptr;
};

}  // namespace zamo
