/*
 * Lets the user shape a pressure curve held in model_, using presets, a point list and two text
 * boxes. Clicks, row changes and typed text go into the model, and any property change it reports
 * runs refresh, which copies the whole state back to the widgets. That loop stays finite because
 * refresh changes the widgets without triggering the handlers that write to the model. OK stores
 * the curve in result_ and sets confirmed_, Cancel clears both, and each then emits
 * closeRequested, so the outcome is ready when a listener hears the signal.
 */
#include "app/brush/PressureCurveDialog.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "app/widgets/DialogControls.h"
#include "app/widgets/PressureCurveEditor.h"
#include "shell/i18n/I18nService.h"

namespace zamo {

namespace {

// Reads the text once, so the widgets keep the language that was current when the dialog was
// built.
QString Text(const char* key) { return QString::fromStdString(I18nService::Instance().GetString(key)); }

QPushButton* Button(QWidget* parent, const char* key, const char* name) {
    auto* button = new QPushButton(Text(key), parent);
    button->setObjectName(QString::fromLatin1(name));
    return button;
}

}  // namespace

PressureCurveDialog::PressureCurveDialog(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("PressureCurveDialog"));
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(16, 16, 16, 16);
    auto* heading = new QLabel(Text("Ui.PressureCurveTitle"), this);
    heading->setObjectName(QStringLiteral("PressureCurveHeading"));
    heading->setStyleSheet(QStringLiteral("font-size: 14px; font-weight: 700"));
    root->addWidget(heading);
    auto* description = new QLabel(Text("Ui.PressureCurveDescription"), this);
    description->setWordWrap(true);
    root->addWidget(description);

    auto* presets = new QHBoxLayout;
    presets->addWidget(new QLabel(Text("Ui.PressureCurvePresets"), this));
    // Each click handler captures its own copy of preset, since the loop variables are gone by the
    // time a button is pressed.
    for (auto [key, name, preset] :
         {std::tuple{"Ui.PressureCurvePresetLinear", "PressureCurvePresetLinear", PressureCurvePreset::Linear},
          std::tuple{"Ui.PressureCurvePresetSoft", "PressureCurvePresetSoft", PressureCurvePreset::Soft},
          std::tuple{"Ui.PressureCurvePresetHard", "PressureCurvePresetHard", PressureCurvePreset::Hard}}) {
        QPushButton* button = Button(this, key, name);
        connect(button, &QPushButton::clicked, this, [this, preset] { model_.ApplyPreset(preset); });
        presets->addWidget(button);
    }
    presets->addStretch(1);
    root->addLayout(presets);

    auto* middle = new QHBoxLayout;
    editor_ = new PressureCurveEditor(this);
    middle->addWidget(editor_);
    auto* side = new QVBoxLayout;
    side->addWidget(new QLabel(Text("Ui.PressureCurvePoints"), this));
    auto* headers = new QHBoxLayout;
    headers->addWidget(new QLabel(Text("Ui.PressureCurveInputX"), this));
    headers->addWidget(new QLabel(Text("Ui.PressureCurveOutputY"), this));
    side->addLayout(headers);
    points_ = new QListWidget(this);
    points_->setObjectName(QStringLiteral("PressureCurvePointList"));
    side->addWidget(points_, 1);
    add_ = Button(this, "Ui.PressureCurveAddPoint", "PressureCurveAddPoint");
    remove_ = Button(this, "Ui.PressureCurveRemovePoint", "PressureCurveRemovePoint");
    side->addWidget(add_);
    side->addWidget(remove_);
    middle->addLayout(side);
    root->addLayout(middle);
    connect(add_, &QPushButton::clicked, this, [this] { model_.AddPointCommand().Execute({}); });
    connect(remove_, &QPushButton::clicked, this, [this] { model_.RemovePointCommand().Execute({}); });
    // QListWidget reports row -1 when no row is current, and that value is passed to the model as
    // it is.
    connect(points_, &QListWidget::currentRowChanged, this, [this](int row) { model_.SetSelectedIndex(row); });

    auto* boxes = new QHBoxLayout;
    boxes->addWidget(new QLabel(Text("Ui.PressureCurveSelectedPoint"), this));
    boxes->addWidget(new QLabel(Text("Ui.PressureCurveInputX"), this));
    xBox_ = new QLineEdit(this);
    xBox_->setObjectName(QStringLiteral("PressureCurveSelectedX"));
    xBox_->setFixedWidth(88);
    boxes->addWidget(xBox_);
    boxes->addWidget(new QLabel(Text("Ui.PressureCurveOutputY"), this));
    yBox_ = new QLineEdit(this);
    yBox_->setObjectName(QStringLiteral("PressureCurveSelectedY"));
    yBox_->setFixedWidth(88);
    boxes->addWidget(yBox_);
    boxes->addStretch(1);
    root->addLayout(boxes);
    // textEdited fires for the user's typing but not for setText, so refresh can rewrite the boxes
    // without sending their text back to the model. With textChanged each rewrite would count as
    // an edit.
    connect(xBox_, &QLineEdit::textEdited, this,
            [this](const QString& text) { model_.SetSelectedXText(text.toStdString()); });
    connect(yBox_, &QLineEdit::textEdited, this,
            [this](const QString& text) { model_.SetSelectedYText(text.toStdString()); });

    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("PressureCurveError"));
    status_->setWordWrap(true);
    // Plain text keeps characters such as < in a message from being read as markup.
    status_->setTextFormat(Qt::PlainText);
    root->addWidget(status_);

    auto* buttons = new QHBoxLayout;
    QPushButton* cancel = Button(this, "Ui.Cancel", "PressureCurveCancelButton");
    QPushButton* ok = Button(this, "Ui.OK", "PressureCurveOkButton");
    buttons->addWidget(dialog::FootButtons(this, ok, cancel));
    root->addLayout(buttons);
    connect(cancel, &QPushButton::clicked, this, &PressureCurveDialog::onCancel);
    connect(ok, &QPushButton::clicked, this, &PressureCurveDialog::onOk);

    // Must come after all the widgets are created, because refresh uses the list, boxes, status
    // label, buttons and editor without null checks. This first call shows the model's initial
    // state; the subscription covers later changes.
    refresh();
    changed_ = ScopedSubscription(model_.PropertyChanged, [this](std::string_view) { refresh(); });
}

// Brings every control in line with the model, whichever property changed, so the order in which
// the model reports its changes does not matter here.
void PressureCurveDialog::refresh() {
    // Held until the function returns. Otherwise clear and setCurrentRow would emit
    // currentRowChanged and overwrite the model's selection halfway through the update.
    const QSignalBlocker blockList(points_);
    const auto& points = model_.Points();
    // Rows are rebuilt only when their number changes. Moving one of three points rewrites the
    // texts in place; adding a fourth clears the list and appends four blank rows, which the next
    // loop fills with X and Y separated by a tab.
    if (points_->count() != static_cast<int>(points.size())) {
        points_->clear();
        for (size_t i = 0; i < points.size(); ++i) points_->addItem(QString());
    }
    for (size_t i = 0; i < points.size(); ++i)
        points_->item(static_cast<int>(i))
            ->setText(QString::fromStdString(points[i].XText() + "\t" + points[i].YText()));
    // Has to follow the rebuild, since clearing the list also drops its current row.
    points_->setCurrentRow(model_.SelectedIndex());
    // The boxes keep what is being typed; only other changes rewrite them.
    if (!xBox_->hasFocus()) xBox_->setText(QString::fromStdString(model_.SelectedXText()));
    if (!yBox_->hasFocus()) yBox_->setText(QString::fromStdString(model_.SelectedYText()));
    xBox_->setEnabled(model_.HasSelection());
    yBox_->setEnabled(model_.HasSelection());
    status_->setText(QString::fromStdString(model_.StatusMessage()));
    status_->setVisible(model_.HasError());
    add_->setEnabled(model_.CanAddPoint());
    remove_->setEnabled(model_.CanRemovePoint());
    editor_->setCurve(model_.Curve());
    editor_->setRawPoints(model_.RawPoints());
    editor_->setSelectedIndex(model_.SelectedIndex());
}

// The dialog is a plain QWidget, without QDialog's built-in Escape handling, so the key is mapped
// to Cancel here. A child with the focus sees the key first, and it arrives here only if the child
// ignores it.
void PressureCurveDialog::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        onCancel();
        event->accept();
    }
}

void PressureCurveDialog::onOk() {
    // Only a starting value for the output parameter. If TryGetCurve fails, the function returns
    // with result_ and confirmed_ unchanged and the dialog stays open.
    PressureCurve curve = PressureCurve::Identity();
    if (!model_.TryGetCurve(curve)) return;
    result_ = curve;
    confirmed_ = true;
    // Emitted last because directly connected listeners run inside the emit and may read the
    // result at once.
    emit closeRequested();
}

// Clears the result as well as the flag, so a curve accepted by an earlier OK does not survive a
// later Cancel.
void PressureCurveDialog::onCancel() {
    confirmed_ = false;
    result_.reset();
    emit closeRequested();
}

}  // namespace zamo
