#include "app/dialogs/DialogControls.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "app/panels/PanelControls.h"
#include "shell/mvvm/ICommand.h"

namespace zamo::dialog {

QLabel* PlainLabel(QWidget* parent, const QString& text) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    return label;
}

QPushButton* KeyedButton(QWidget* parent, const char* objectName, const char* key, int minimumWidth) {
    auto* button = new QPushButton(parent);
    button->setObjectName(QString::fromLatin1(objectName));
    panel::FollowKey(button, key);
    button->setMinimumWidth(minimumWidth);
    return button;
}

QLabel* ErrorLine(QWidget* parent, int pixelSize) {
    QLabel* error = PlainLabel(parent);
    error->setObjectName(QStringLiteral("ErrorText"));
    error->setWordWrap(true);
    error->setStyleSheet(QStringLiteral("color: #FF6B6B; font-size: %1px;").arg(pixelSize));
    error->hide();
    return error;
}

QHBoxLayout* CancelAcceptRow(ICommand& cancel, ICommand& accept, const char* acceptObjectName, const char* acceptKey) {
    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    row->addStretch(1);
    auto* cancelButton = new QPushButton;
    cancelButton->setObjectName(QStringLiteral("CancelButton"));
    cancelButton->setFixedWidth(80);
    // Enter accepts wherever the focus sits; Cancel takes a click or Escape.
    cancelButton->setAutoDefault(false);
    panel::FollowKey(cancelButton, "Ui.Cancel");
    QObject::connect(cancelButton, &QPushButton::clicked, cancelButton, [&cancel] { cancel.Execute({}); });
    auto* acceptButton = new QPushButton;
    acceptButton->setObjectName(QString::fromLatin1(acceptObjectName));
    acceptButton->setFixedWidth(80);
    acceptButton->setDefault(true);
    panel::FollowKey(acceptButton, acceptKey);
    QObject::connect(acceptButton, &QPushButton::clicked, acceptButton, [&accept] { accept.Execute({}); });
    row->addWidget(cancelButton);
    row->addWidget(acceptButton);
    return row;
}

void WipeBox(QLineEdit* box) {
    if (!box) return;
    QString text = box->text();
    text.fill(QChar(0));
    box->clear();
}

}  // namespace zamo::dialog
