/*
 * Lays out a scrolling column with a heading, a status line and two command buttons, all bound to
 * a view model that is reached only through IBindingSource. The constructor does all the work: it
 * names properties and commands by string and leaves later updates to the bindings, so the panel
 * keeps no state of its own.
 */
#include "app/panels/SvgObjectsPanel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "app/ChromeWidgets.h"
#include "app/ViewModelBinding.h"
#include "shell/mvvm/IBindingSource.h"

namespace zamo {

namespace {

QPushButton* CommandButton(QWidget* parent, IBindingSource& viewModel, const char* command, const char* textKey,
                           const char* tipKey, const char* objectName) {
    auto* button = new QPushButton(parent);
    button->setObjectName(QString::fromLatin1(objectName));
    // The lambda holds textKey as a bare pointer, so the key must outlive the button. The callers
    // here pass string literals, which do.
    Binding::FollowLanguage(button, [button, textKey] { button->setText(Binding::Localised(textKey)); });
    Chrome::BindTip(button, tipKey);
    Binding::BindCommand(button, viewModel, command);
    return button;
}

}  // namespace

SvgObjectsPanel::SvgObjectsPanel(IBindingSource& viewModel, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("SvgObjectsPanel"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    // A resizable content widget follows the viewport's width, which gives the wrapped status text
    // a width to break at.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    outer->addWidget(scroll);
    auto* content = new QWidget(scroll);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(6, 6, 6, 6);
    column->setSpacing(6);
    column->addWidget(Chrome::KeyLabel(content, "Ui.Path"));
    auto* status = new QLabel(content);
    status->setObjectName(QStringLiteral("SvgModeStatusText"));
    // With plain text, any angle brackets in the status are shown as they are and not read as
    // markup.
    status->setTextFormat(Qt::PlainText);
    status->setWordWrap(true);
    Chrome::BindText(status, viewModel, "SvgModeStatusText");
    column->addWidget(status);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(4);
    buttons->addWidget(CommandButton(content, viewModel, "AcceptSvgEditCommand", "Ui.Accept",
                                     "Ui.CommitThePathEditsAsASingleUndoStepAndLeaveSVGMo", "SvgAcceptSvgEditAccept"));
    buttons->addWidget(CommandButton(content, viewModel, "CancelSvgEditCommand", "Ui.Discard",
                                     "Ui.DiscardThePathEditsAndLeaveSVGModeWithoutTouchin", "SvgCancelSvgEditDiscard"));
    buttons->addStretch(1);
    column->addLayout(buttons);
    // The stretch takes the spare height, so the rows stay together at the top of a tall panel.
    column->addStretch(1);
    scroll->setWidget(content);
}

}  // namespace zamo
