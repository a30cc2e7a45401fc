#include "app/panels/LayerCompsPanel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>

#include "app/mvvm/QtUiDispatcher.h"
#include "app/mvvm/ViewModelBinding.h"
#include "app/widgets/PanelControls.h"
#include "shell/panels/LayerCompsViewModel.h"

namespace zamo {
namespace {

QString Text(const std::string& s) { return QString::fromStdString(s); }

void RunCommand(ICommand& command) {
    QtUiDispatcher::Guard(
        [&] {
            if (command.CanExecute({})) command.Execute({});
        },
        nullptr);
}

QPushButton* CommandButton(ICommand& command, const char* key, QWidget* parent,
                           std::vector<ScopedSubscription>& follows) {
    auto* button = new QPushButton(parent);
    if (key) panel::FollowKey(button, key);
    button->setEnabled(command.CanExecute({}));
    follows.emplace_back(command.CanExecuteChanged, [button, &command] { button->setEnabled(command.CanExecute({})); });
    QObject::connect(button, &QPushButton::clicked, button, [&command] { RunCommand(command); });
    return button;
}

}  // namespace

LayerCompsPanel::LayerCompsPanel(LayerCompsViewModel& viewModel, QWidget* parent)
    : QWidget(parent), viewModel_(viewModel) {
    setObjectName(QStringLiteral("LayerCompsPanel"));
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(4, 4, 4, 4);
    root->setSpacing(6);
    auto* title = new QLabel(this);
    panel::FollowKey(title, "Ui.LayerComps.Title");
    panel::SetPixelSize(title, 12, true);
    root->addWidget(title);
    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("LayerCompsStatus"));
    status_->setTextFormat(Qt::PlainText);  // comp names come from files
    status_->setWordWrap(true);
    panel::SetPixelSize(status_, 11);
    root->addWidget(status_);

    auto* nameRow = new QHBoxLayout;
    name_ = new QLineEdit(this);
    name_->setObjectName(QStringLiteral("LayerCompsName"));
    panel::FollowKey(name_, "Ui.LayerComps.Name", panel::KeyedText::Placeholder);
    connect(name_, &QLineEdit::textEdited, this, [this](const QString& text) {
        QtUiDispatcher::Guard([&] { viewModel_.SetNewCompName(text.toStdString()); }, nullptr);
    });
    // Enter in a box does what the button beside it does.
    connect(name_, &QLineEdit::returnPressed, this, [this] { RunCommand(viewModel_.NewCompCommand()); });
    nameRow->addWidget(name_, 1);
    QPushButton* create = CommandButton(viewModel_.NewCompCommand(), "Ui.LayerComps.New", this, follows_);
    create->setObjectName(QStringLiteral("LayerCompsNew"));
    nameRow->addWidget(create);
    root->addLayout(nameRow);

    auto* stackHost = new QWidget(this);
    auto* stack = new QStackedLayout(stackHost);
    stack->setStackingMode(QStackedLayout::StackAll);
    list_ = new QListWidget(stackHost);
    list_->setObjectName(QStringLiteral("LayerCompsList"));
    empty_ = new QLabel(stackHost);
    panel::FollowKey(empty_, "Ui.LayerComps.Empty");
    empty_->setAlignment(Qt::AlignCenter);
    empty_->setWordWrap(true);
    empty_->setAttribute(Qt::WA_TransparentForMouseEvents);
    stack->addWidget(empty_);
    stack->addWidget(list_);
    root->addWidget(stackHost, 1);
    // The list's own signal returns before the view model rebuilds it.
    connect(list_, &QListWidget::currentRowChanged, this, [this](int row) {
        if (syncing_) return;
        QTimer::singleShot(0, this,
                           [this, row] { QtUiDispatcher::Guard([&] { viewModel_.SetSelectedIndex(row); }, nullptr); });
    });

    commentRow_ = new QWidget(this);
    auto* commentLayout = new QHBoxLayout(commentRow_);
    commentLayout->setContentsMargins(0, 0, 0, 0);
    comment_ = new QLineEdit(commentRow_);
    comment_->setObjectName(QStringLiteral("LayerCompsComment"));
    panel::FollowKey(comment_, "Ui.Accessible.Comment", panel::KeyedText::AccessibleName);
    connect(comment_, &QLineEdit::textEdited, this, [this](const QString& text) {
        QtUiDispatcher::Guard([&] { viewModel_.SetSelectedComment(text.toStdString()); }, nullptr);
    });
    connect(comment_, &QLineEdit::returnPressed, this, [this] { RunCommand(viewModel_.SaveCommentCommand()); });
    commentLayout->addWidget(comment_, 1);
    QPushButton* save = CommandButton(viewModel_.SaveCommentCommand(), "Ui.Save", commentRow_, follows_);
    save->setObjectName(QStringLiteral("LayerCompsSaveComment"));
    commentLayout->addWidget(save);
    root->addWidget(commentRow_);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    QPushButton* apply = CommandButton(viewModel_.ApplyCommand(), "Ui.LayerComps.Apply", this, follows_);
    apply->setObjectName(QStringLiteral("LayerCompsApply"));
    QPushButton* remove = CommandButton(viewModel_.DeleteCompCommand(), "Ui.LayerComps.Delete", this, follows_);
    remove->setObjectName(QStringLiteral("LayerCompsDelete"));
    buttons->addWidget(apply);
    buttons->addWidget(remove);
    root->addLayout(buttons);

    follows_.emplace_back(viewModel_.PropertyChanged, [this](std::string_view name) { Pull(name); });
    for (const char* name : {"Comps", "SelectedIndex", "SelectedComment", "NewCompName", "StatusText"}) Pull(name);
}

LayerCompsPanel::~LayerCompsPanel() = default;

void LayerCompsPanel::Pull(std::string_view name) {
    const QSignalBlocker blockList(list_);
    syncing_ = true;
    if (name == "Comps") {
        list_->clear();
        for (const std::string& comp : viewModel_.Comps()) list_->addItem(Text(comp));
        empty_->setVisible(viewModel_.IsEmpty());
        list_->setCurrentRow(viewModel_.SelectedIndex());
    } else if (name == "SelectedIndex") {
        list_->setCurrentRow(viewModel_.SelectedIndex());
        commentRow_->setVisible(viewModel_.CanSaveComment());
    } else if (name == "CanSaveComment") {
        commentRow_->setVisible(viewModel_.CanSaveComment());
    } else if (name == "SelectedComment") {
        if (comment_->text().toStdString() != viewModel_.SelectedComment())
            comment_->setText(Text(viewModel_.SelectedComment()));
    } else if (name == "NewCompName") {
        if (name_->text().toStdString() != viewModel_.NewCompName()) name_->setText(Text(viewModel_.NewCompName()));
    } else if (name == "StatusText") {
        status_->setText(Text(viewModel_.StatusText()));
    }
    syncing_ = false;
}

void InstallLayerCompsWindow(QWidget* window, LayerCompsViewModel& viewModel) {
    auto* panel = new LayerCompsPanel(viewModel, window);
    panel->setWindowFlag(Qt::Tool);
    panel->resize(280, 360);
    panel->hide();
    Binding::FollowLanguage(panel, [panel] { panel->setWindowTitle(panel::Tr("Ui.LayerComps.Title")); });
    // The Window menu's entry shows the window, or hides it when it is up,
    // as the entries of the docked panels beside it do.
    auto* show = new ScopedSubscription(viewModel.ShowRequested, [panel] {
        if (panel->isVisible() && !panel->isMinimized()) {
            panel->hide();
            return;
        }
        panel->showNormal();
        panel->raise();
        panel->activateWindow();
    });
    QObject::connect(panel, &QObject::destroyed, [show] { delete show; });
}

}  // namespace zamo
