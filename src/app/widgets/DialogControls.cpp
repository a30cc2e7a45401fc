/*
 * Builds the pieces that dialogs share, above all the button row at the foot. FootButtons asks the
 * style for its button layout, gets the matching role order from OrderFor and adds the buttons
 * role by role. CancelAcceptRow and AddFilterDialogFoot create their buttons and pass them to it;
 * the first runs commands held by reference, the second calls a view model that its connections
 * share ownership of.
 */
#include "app/widgets/DialogControls.h"

#include <vector>

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include "app/mvvm/ViewModelBinding.h"
#include "app/widgets/PanelControls.h"
#include "app/widgets/ToolBalloon.h"
#include "shell/filters/FilterParametersDialogViewModel.h"
#include "shell/mvvm/ICommand.h"

namespace zamo::dialog {

QLabel* PlainLabel(QWidget* parent, const QString& text) {
    auto* label = new QLabel(text, parent);
    // QLabel guesses the format by default, so a layer named "<b>a</b>" would otherwise show as a
    // bold a.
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

namespace {

// The roles from left to right as the desktop's button box lays them out,
// and the place of the stretch that pushes them apart.
struct FootOrder {
    std::vector<QDialogButtonBox::ButtonRole> Roles;
    // Index into Roles of the place the stretch goes in front of. 0 pushes the whole row to the
    // right; 1 leaves the first role at the left edge and pushes the rest away from it.
    size_t StretchBefore = 0;
};

// Layouts without a case of their own get the Mac's role order, but with the stretch in front.
// Only the four roles listed here have a place: a button passed to FootButtons with another role
// would not be added to the row.
FootOrder OrderFor(int layout) {
    using R = QDialogButtonBox::ButtonRole;
    switch (layout) {
        case QDialogButtonBox::WinLayout: return {{R::AcceptRole, R::DestructiveRole, R::ActionRole, R::RejectRole}, 0};
        case QDialogButtonBox::MacLayout: return {{R::ActionRole, R::DestructiveRole, R::RejectRole, R::AcceptRole}, 1};
        case QDialogButtonBox::KdeLayout: return {{R::ActionRole, R::AcceptRole, R::DestructiveRole, R::RejectRole}, 0};
        default: return {{R::ActionRole, R::DestructiveRole, R::RejectRole, R::AcceptRole}, 0};
    }
}

}  // namespace

QWidget* FootButtons(QWidget* parent, QPushButton* affirmative, QPushButton* cancel,
                     std::initializer_list<std::pair<QPushButton*, QDialogButtonBox::ButtonRole>> more) {
    auto* foot = new QWidget(parent);
    foot->setObjectName(QStringLiteral("DialogFoot"));
    auto* row = new QHBoxLayout(foot);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    std::vector<std::pair<QPushButton*, QDialogButtonBox::ButtonRole>> buttons(more);
    // Cancel and the affirmative button go after the caller's extra ones, so among buttons of the
    // same role the extra ones come first.
    buttons.emplace_back(cancel, QDialogButtonBox::RejectRole);
    buttons.emplace_back(affirmative, QDialogButtonBox::AcceptRole);
    const FootOrder order = OrderFor(foot->style()->styleHint(QStyle::SH_DialogButtonLayout, nullptr, foot));
    // With Reset as an action, Cancel and Apply, the Windows layout gives stretch, Apply, Reset,
    // Cancel, and the Mac layout gives Reset, stretch, Cancel, Apply.
    for (size_t place = 0; place < order.Roles.size(); ++place) {
        if (place == order.StretchBefore) row->addStretch(1);
        for (const auto& [button, role] : buttons) {
            // Null buttons are skipped, so callers may pass an optional button without testing it,
            // as CancelAcceptRow does with its Reset.
            if (!button || role != order.Roles[place]) continue;
            button->setProperty(FootRoleProperty, static_cast<int>(role));
            // A focused button that is not the default one leaves Enter to
            // the dialog, which presses the default.
            button->setAutoDefault(false);
            // The row keeps a button its dialog hid hidden.
            row->addWidget(button);
        }
    }
    if (affirmative) affirmative->setDefault(true);
    return foot;
}

QPushButton* ResetButton(QWidget* parent, std::function<void()> reset) {
    QPushButton* button = KeyedButton(parent, "ResetButton", "Ui.Reset", 85);
    // The button is also the connection's context, so `reset` is released along with it. Whatever
    // the function captures by reference has to live as long as the button.
    QObject::connect(button, &QPushButton::clicked, button, std::move(reset));
    return button;
}

// The buttons start without a parent; adding them to the foot's row gives them one. The foot and
// the returned row get theirs once the caller puts the row into a dialog's layout.
QHBoxLayout* CancelAcceptRow(ICommand& cancel, ICommand& accept, const char* acceptObjectName, const char* acceptKey,
                             std::function<void()> reset) {
    auto* row = new QHBoxLayout;
    auto* cancelButton = new QPushButton;
    cancelButton->setObjectName(QStringLiteral("CancelButton"));
    cancelButton->setFixedWidth(80);
    panel::FollowKey(cancelButton, "Ui.Cancel");
    // The command is captured by reference, here and for the accepting button, so both commands
    // must outlive the buttons.
    QObject::connect(cancelButton, &QPushButton::clicked, cancelButton, [&cancel] { cancel.Execute({}); });
    auto* acceptButton = new QPushButton;
    acceptButton->setObjectName(QString::fromLatin1(acceptObjectName));
    acceptButton->setFixedWidth(80);
    panel::FollowKey(acceptButton, acceptKey);
    QObject::connect(acceptButton, &QPushButton::clicked, acceptButton, [&accept] { accept.Execute({}); });
    QPushButton* resetButton = reset ? ResetButton(nullptr, std::move(reset)) : nullptr;
    row->addWidget(FootButtons(nullptr, acceptButton, cancelButton, {{resetButton, QDialogButtonBox::ActionRole}}));
    return row;
}

void WipeBox(QLineEdit* box) {
    if (!box) return;
    QString text = box->text();
    text.fill(QChar(0));
    box->clear();
}

void SetHeadingFont(QLabel* heading) {
    QFont bold = heading->font();
    bold.setPixelSize(14);
    bold.setWeight(QFont::DemiBold);
    heading->setFont(bold);
}

FilterBlockedBanner* AddFilterDialogFoot(QWidget* owner, QVBoxLayout* column,
                                         const std::shared_ptr<FilterParametersDialogViewModel>& model) {
    auto* preview = Named(new QCheckBox(owner), "PreviewCheck");
    panel::FollowKey(preview, "Ui.LivePreviewOnCanvas");
    // Set before the toggled signal is connected below, so showing the model's current state
    // doesn't call SetPreviewEnabled.
    preview->setChecked(model->IsPreviewEnabled());
    QFont strong = preview->font();
    strong.setWeight(QFont::DemiBold);
    preview->setFont(strong);
    column->addWidget(preview);

    auto* banner = Named(new FilterBlockedBanner(owner), "ErrorBanner");
    // Takes only the error the model holds at this moment; later ones have to be set through the
    // returned banner.
    banner->setMessage(Binding::ToQt(model->ApplyError()));
    column->addWidget(banner);
    // Takes up the spare height, which keeps the buttons at the bottom of the column.
    column->addStretch(1);

    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 8, 0, 0);
    QPushButton* cancel = KeyedButton(owner, "CancelButton", "Ui.Cancel", 85);
    QPushButton* apply = KeyedButton(owner, "ApplyButton", "Ui.Apply", 85);
    apply->setProperty("class", "accent");
    QPushButton* reset = ResetButton(owner, [model] { model->ResetValues(); });
    buttons->addWidget(FootButtons(owner, apply, cancel, {{reset, QDialogButtonBox::ActionRole}}));
    column->addLayout(buttons);

    // These lambdas hold the model by shared pointer, so it stays alive while the connections
    // exist; with `owner` as context they end when the dialog is destroyed.
    QObject::connect(preview, &QCheckBox::toggled, owner, [model](bool on) { model->SetPreviewEnabled(on); });
    QObject::connect(apply, &QPushButton::clicked, owner, [model] { model->Apply(); });
    QObject::connect(cancel, &QPushButton::clicked, owner, [model] { model->Cancel(); });
    return banner;
}

}  // namespace zamo::dialog
