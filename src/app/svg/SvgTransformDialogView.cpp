/*
 * Lays out a dialog of numeric fields, an aspect lock and a matrix text, and keeps it in step with
 * a shared view model. Each edit is sent to the view model as text at once, so this view parses no
 * numbers. When the view model reports a changed field, the matching box is rewritten with its
 * signals blocked. Cancel and Apply only call the view model.
 */
#include "app/svg/SvgTransformDialogView.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "app/main/ChromeWidgets.h"
#include "app/mvvm/ViewModelBinding.h"
#include "app/widgets/DialogControls.h"
#include "app/widgets/PanelControls.h"
#include "core/Errors.h"

namespace zamo {
namespace {

using Field = SvgTransformDialogViewModel::Field;

QLabel* Heading(QWidget* parent, const char* key) {
    QLabel* label = Chrome::KeyLabel(parent, key);
    panel::SetPixelSize(label, 12, true);
    return label;
}

// A key such as "Ui.W" gets a label made from the key, while "H" is shown as it is.
QLabel* FieldLabel(QWidget* parent, const char* key) {
    // A plain letter is not a key; it reads the same in every language.
    QLabel* label = std::string_view(key).starts_with("Ui.") ? Chrome::KeyLabel(parent, key)
                                                             : dialog::PlainLabel(parent, QString::fromLatin1(key));
    panel::SetPixelSize(label, 11);
    return label;
}

}  // namespace

SvgTransformDialogView::~SvgTransformDialogView() = default;

// Throws ArgumentNullError for a null view model before anything uses it. The view shares
// ownership, so the callbacks below can rely on viewModel_ for as long as the view lives.
SvgTransformDialogView::SvgTransformDialogView(std::shared_ptr<SvgTransformDialogViewModel> viewModel, QWidget* parent)
    : EditorDialogView(parent), viewModel_(std::move(viewModel)) {
    if (!viewModel_) throw ArgumentNullError("viewModel");
    setObjectName(QStringLiteral("SvgTransformDialogView"));
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(16, 16, 16, 16);
    root->setSpacing(10);

    // Makes the box for one field and records it in boxes_ under that field. The starting text is
    // set before the signal is connected, so opening the dialog does not write values back and
    // cannot set off the aspect lock.
    auto box = [this](Field field, const char* name, int width) {
        auto* edit = new QLineEdit(this);
        edit->setObjectName(QString::fromLatin1(name));
        edit->setFixedWidth(width);
        edit->setText(Binding::ToQt(viewModel_->Text(field)));
        connect(edit, &QLineEdit::textChanged, this,
                [this, field](const QString& text) { viewModel_->SetText(field, text.toStdString()); });
        boxes_[field] = edit;
        return edit;
    };
    // One grid row of label and box pairs.
    struct Pair {
        const char* Label;
        Field Box;
        const char* Name;
        int Width;
    };
    // Each pair takes two columns, a label and its box. In the first grid the X label and box are
    // in columns 0 and 1 of row 0, and the Y label and box in columns 2 and 3; W and H follow in
    // row 1.
    auto grid = [&](std::initializer_list<std::initializer_list<Pair>> rows) {
        auto* layout = new QGridLayout;
        layout->setHorizontalSpacing(6);
        layout->setVerticalSpacing(6);
        int row = 0;
        for (const auto& pairs : rows) {
            int column = 0;
            for (const Pair& pair : pairs) {
                layout->addWidget(FieldLabel(this, pair.Label), row, column++, Qt::AlignVCenter);
                layout->addWidget(box(pair.Box, pair.Name, pair.Width), row, column++, Qt::AlignLeft);
            }
            ++row;
        }
        root->addLayout(layout);
    };

    root->addWidget(Heading(this, "Ui.PositionSize"));
    grid({{{"Ui.X", Field::X, "XBox", 80}, {"Ui.Y", Field::Y, "YBox", 80}},
          {{"Ui.W", Field::W, "WBox", 80}, {"H", Field::H, "HBox", 80}}});
    auto* lock = new QCheckBox(this);
    lock->setObjectName(QStringLiteral("AspectLockCheck"));
    panel::FollowKey(lock, "Ui.LockAspectRatio");
    panel::SetPixelSize(lock, 11);
    // Set before the connection for the same reason as the box texts: showing the current lock
    // must not count as a change.
    lock->setChecked(viewModel_->AspectLocked());
    connect(lock, &QCheckBox::toggled, this, [this](bool checked) { viewModel_->SetAspectLocked(checked); });
    root->addWidget(lock);

    root->addWidget(Heading(this, "Ui.Rotate"));
    grid({{{"Ui.Angle", Field::Angle, "AngleBox", 70},
           {"Ui.PivotX", Field::PivotX, "PivotXBox", 70},
           {"Ui.Y", Field::PivotY, "PivotYBox", 70}}});
    root->addWidget(Heading(this, "Ui.Skew"));
    grid({{{"Ui.XDeg", Field::SkewX, "SkewXBox", 80}, {"Ui.YDeg", Field::SkewY, "SkewYBox", 80}}});

    root->addWidget(Heading(this, "Ui.Matrix"));
    auto* matrix = new QLineEdit(this);
    matrix->setObjectName(QStringLiteral("MatrixBox"));
    matrix->setFixedWidth(340);
    panel::FollowKey(matrix, "Ui.MatrixABCDEFOrABCDEF", panel::KeyedText::Placeholder);
    // The matrix goes one way, from the box to the view model. It starts empty behind its
    // placeholder and is not in boxes_, so the subscription below does not refill it.
    connect(matrix, &QLineEdit::textChanged, this,
            [this](const QString& text) { viewModel_->SetMatrixText(text.toStdString()); });
    root->addWidget(matrix, 0, Qt::AlignLeft);

    QLabel* note = Chrome::KeyLabel(this, "Ui.AppliesToTheCurrentSelectionAsOneSessionEditASin");
    note->setWordWrap(true);
    panel::SetPixelSize(note, 10);
    note->setStyleSheet(QStringLiteral("color: rgba(160, 160, 160, 0.7);"));
    root->addWidget(note);

    // The lock's rewrite of the partner box must not run the lock again.
    partnerWritten_ = ScopedSubscription(viewModel_->TextChanged, [this](Field field) {
        // The lookup needs the entries that the box lambda stores, so the subscription is made
        // after the grids. The text is read back from the view model, which holds the value to
        // show. The callback captures this view and is held in a member, which ties the
        // subscription to the view's life.
        const QSignalBlocker quiet(boxes_[field]);
        boxes_[field]->setText(Binding::ToQt(viewModel_->Text(field)));
    });

    auto* buttons = new QHBoxLayout;
    QPushButton* cancel = dialog::KeyedButton(this, "CancelButton", "Ui.Cancel", 90);
    QPushButton* apply = dialog::KeyedButton(this, "ApplyButton", "Ui.Apply", 90);
    buttons->addWidget(dialog::FootButtons(this, apply, cancel));
    connect(cancel, &QPushButton::clicked, this, [this] { viewModel_->Cancel(); });
    connect(apply, &QPushButton::clicked, this, [this] { viewModel_->Apply(); });
    root->addLayout(buttons);
    // The X box exists only once the first grid is built, so this cannot move above it.
    SetInitialFocus(boxes_[Field::X]);
}

}  // namespace zamo
