#include "app/dialogs/DialogControls.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "app/panels/PanelControls.h"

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

void WipeBox(QLineEdit* box) {
    if (!box) return;
    QString text = box->text();
    text.fill(QChar(0));
    box->clear();
}

}  // namespace zamo::dialog
