#pragma once

#include <memory>

#include <QWidget>

namespace zamo {

class ScriptPanelViewModel;
class ScriptView;

// The script editor in a window of its own, 640 × 720 and centred on its
// owner, for a host that keeps the editor open beside the canvas instead of
// the modal dialog. It shows the editor for the model it is given and closes
// when the editor asks; it deletes itself when closed.
class ScriptPanel final : public QWidget {
    Q_OBJECT
public:
    static constexpr int PreferredWidth = 640;
    static constexpr int PreferredHeight = 720;

    explicit ScriptPanel(std::shared_ptr<ScriptPanelViewModel> viewModel, QWidget* owner = nullptr);

    ScriptView* View() const { return view_; }
    // The close box of the window's title row: the editor's own close.
    void OnCloseClicked();

protected:
    void showEvent(QShowEvent* event) override;

private:
    ScriptView* view_ = nullptr;
    bool placed_ = false;
};

}  // namespace zamo
