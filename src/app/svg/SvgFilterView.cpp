/*
 * Puts the shared filter panel above a Close button in a dialog view bound to the caller's view
 * model.
 */
#include "app/svg/SvgFilterView.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/svg/SvgInspectorPanel.h"
#include "app/widgets/DialogControls.h"

namespace zamo {

SvgFilterView::SvgFilterView(IBindingSource& viewModel, QWidget* parent) : EditorDialogView(parent) {
    setObjectName(QStringLiteral("SvgFilterView"));
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 8);
    // The stretch gives the panel all spare height, leaving the button row at its natural size.
    root->addWidget(CreateSvgFilterPanel(viewModel, this), 1);
    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(6, 0, 6, 0);
    buttons->addStretch(1);
    QPushButton* close = dialog::KeyedButton(this, "CloseButton", "Ui.Close", 90);
    // Closing is only requested here: whoever listens to the event must do it.
    connect(close, &QPushButton::clicked, this, [this] { RequestClose.Emit(); });
    buttons->addWidget(close);
    root->addLayout(buttons);
}

}  // namespace zamo
