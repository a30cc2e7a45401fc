#include "app/scripting/ScriptPanel.h"

#include <QVBoxLayout>

#include "app/mvvm/ViewModelBinding.h"
#include "app/scripting/ScriptView.h"
#include "app/widgets/PanelControls.h"

namespace zamo {

ScriptPanel::ScriptPanel(std::shared_ptr<ScriptPanelViewModel> viewModel, QWidget* owner) : QWidget(owner, Qt::Window) {
    setObjectName(QStringLiteral("ScriptPanel"));
    setAttribute(Qt::WA_DeleteOnClose);
    Binding::FollowLanguage(this, [this] { setWindowTitle(panel::Tr("Ui.ZamoScriptV3OrganicDSL")); });
    resize(PreferredWidth, PreferredHeight);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    view_ = new ScriptView(std::move(viewModel), this);
    layout->addWidget(view_);
    connect(view_, &EditorDialogView::CloseRequested, this, &QWidget::close);
}

void ScriptPanel::OnCloseClicked() { view_->OnCloseClicked(); }

void ScriptPanel::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Centred on the owner's window the first time it shows; moved by the
    // user after that, it stays where it was put.
    if (placed_) return;
    placed_ = true;
    if (QWidget* owner = parentWidget() ? parentWidget()->window() : nullptr)
        move(owner->frameGeometry().center() - QPoint(width() / 2, height() / 2));
}

}  // namespace zamo
