/*
 * Builds the AI pixel dialog as one scrolling column of widgets and ties them to an
 * AiPixelPanelViewModel. Model changes reach the widgets through closures registered under a
 * property name, edits go back through the model's setters, and the buttons run its commands. The
 * closures hold plain references to the model, so the widgets must be gone before the view lets go
 * of its shared pointer; the destructor sees to that. IsBusy steers both the progress bar and the
 * plugin buttons, and AiPlugins triggers a rebuild of the plugin group.
 */
#include "app/ai/AiPixelView.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QScrollArea>
#include <QSpinBox>
#include <QVBoxLayout>

#include "app/ai/AiPanelBinding.h"
#include "core/Errors.h"
#include "shell/ai/AiPixelPanelViewModel.h"
#include "shell/plugins/AiPluginRegistry.h"

namespace zamo {

namespace {

// A one pixel high divider. The caller still has to put it into a layout.
QFrame* Rule(QWidget* parent) {
    auto* rule = new QFrame(parent);
    rule->setFrameShape(QFrame::HLine);
    rule->setFixedHeight(1);
    return rule;
}

using Selected = const NullableString& (AiPixelPanelViewModel::*)() const;
using SetSelected = void (AiPixelPanelViewModel::*)(const NullableString&);

// A combo box over one of the model's name lists with its selection bound
// both ways.
QComboBox* NameBox(QWidget* parent, const char* name, AiPixelPanelViewModel& model, const char* listName,
                   const std::vector<std::string>& (AiPixelPanelViewModel::*list)() const, const char* property,
                   Selected get, SetSelected set) {
    auto* box = new QComboBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    panel::SetPixelSize(box, 11);
    // One closure serves the list and the selection, so a change of either refills the box from
    // both current values. A null selection is handed over as an empty string.
    const auto sync = [box, &model, list, get] {
        aipanel::FillCombo(box, (model.*list)(), Binding::ToQt((model.*get)().value_or(std::string())));
    };
    Binding::Follow(box, model, listName, sync);
    Binding::Follow(box, model, property, sync);
    // The reverse of the mapping above: empty text is stored as null, not as an empty name. The
    // text is stored rather than the index, so a selection does not depend on the order of the
    // list.
    QObject::connect(box, &QComboBox::currentTextChanged, box, [&model, set](const QString& text) {
        (model.*set)(text.isEmpty() ? NullableString() : NullableString(text.toStdString()));
    });
    return box;
}

// One button per registered AI plugin, shown only while there is one; the
// buttons are rebuilt whenever the model refreshes its list.
QWidget* PluginGroup(QWidget* parent, AiPixelPanelViewModel& model) {
    auto* group = new QWidget(parent);
    group->setObjectName(QStringLiteral("AiPixelPluginGroup"));
    auto* layout = new QVBoxLayout(group);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(Rule(group));
    layout->addWidget(panel::KeyedLabel(group, "Ui.PluginOperations", 10, true));
    // The buttons get a container of their own, so a rebuild can delete its direct button children
    // without touching the divider or the heading.
    auto* buttons = new QWidget(group);
    auto* list = new QVBoxLayout(buttons);
    list->setContentsMargins(0, 0, 0, 0);
    list->setSpacing(0);
    layout->addWidget(buttons);
    const auto rebuild = [group, buttons, list, &model] {
        // A deleted widget drops out of its layout by itself, so the layout needs no clearing. The
        // click connections go too, because each button is the context object of its own.
        qDeleteAll(buttons->findChildren<QPushButton*>(Qt::FindDirectChildrenOnly));
        for (const auto& plugin : model.AiPlugins()) {
            // The closure below keeps a copy of the id, not the plugin, so it does not depend on
            // the list it was built from.
            const std::string id = plugin->Id();
            auto* button = new QPushButton(Binding::ToQt(plugin->Label()), buttons);
            button->setObjectName(QStringLiteral("AiPixelPlugin:") + Binding::ToQt(id));
            button->setFixedHeight(24);
            button->setAutoDefault(false);
            button->setFlat(true);
            button->setStyleSheet(QStringLiteral("text-align: left; margin: 2px;"));
            panel::SetPixelSize(button, 11);
            QObject::connect(button, &QPushButton::clicked, button, [&model, id] {
                ICommand& run = model.RunAiPluginCommand();
                // Asked again at click time, since the button's enabled state follows IsBusy and
                // not what the command says about this id.
                if (run.CanExecute(id)) run.Execute(id);
            });
            // One run at a time: the buttons rest while a plugin or a fill works.
            Binding::Follow(button, model, "IsBusy", [button, &model] { button->setEnabled(!model.IsBusy()); });
            list->addWidget(button);
        }
        // An empty list hides the divider and the heading as well, not just the buttons.
        group->setVisible(model.HasAiPlugins());
    };
    Binding::Follow(group, model, "AiPlugins", rebuild);
    return group;
}

}  // namespace

// Deletes the child widgets while viewModel_ is still alive. Left to the QWidget base, they would
// go after the members, and their closures would outlast the model reference they hold.
AiPixelView::~AiPixelView() { qDeleteAll(findChildren<QWidget*>(Qt::FindDirectChildrenOnly)); }

AiPixelView::AiPixelView(std::shared_ptr<AiPixelPanelViewModel> viewModel, QWidget* parent)
    : EditorDialogView(parent), viewModel_(std::move(viewModel)) {
    // Tests the member because the parameter has been moved from. It throws before any widget is
    // built, so the reference taken below is valid for the closures.
    if (!viewModel_) throw ArgumentNullError("viewModel");
    setObjectName(QStringLiteral("AiPixelView"));
    AiPixelPanelViewModel& model = *viewModel_;
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroller = new QScrollArea(this);
    // The body takes the width of the viewport, so wrapped labels and stretched fields adapt, and
    // scrolling starts when the height no longer fits.
    scroller->setWidgetResizable(true);
    scroller->setFrameShape(QFrame::NoFrame);
    outer->addWidget(scroller);
    auto* body = new QWidget(scroller);
    scroller->setWidget(body);
    auto* stack = new QVBoxLayout(body);
    stack->setContentsMargins(16, 16, 16, 16);
    stack->setSpacing(8);

    stack->addWidget(panel::KeyedLabel(body, "Ui.ComfyUIServer", 12, true));
    auto* urlRow = new QHBoxLayout;
    auto* url = new QLineEdit(body);
    url->setObjectName(QStringLiteral("AiPixelComfyUrl"));
    url->setPlaceholderText(Binding::ToQt(AiPixelPanelViewModel::DefaultComfyUrl));
    panel::SetPixelSize(url, 11);
    aipanel::BindLine(url, model, "ComfyUrl", &AiPixelPanelViewModel::ComfyUrl, &AiPixelPanelViewModel::SetComfyUrl);
    urlRow->addWidget(url, 1);
    QPushButton* connect = aipanel::CommandButton(body, "AiPixelConnect", "Ui.Connect", model.ConnectCommand());
    connect->setFixedSize(80, 26);
    urlRow->addWidget(connect);
    stack->addLayout(urlRow);
    auto* status = new QLabel(body);
    status->setObjectName(QStringLiteral("AiPixelStatus"));
    status->setWordWrap(true);
    panel::SetPixelSize(status, 10);
    aipanel::FollowStatus(status, model, [&model] { return model.StatusText(); });
    stack->addWidget(status);
    // A fill or a plugin at work: the bar runs until it ends or is cancelled.
    auto* progress = new QProgressBar(body);
    progress->setObjectName(QStringLiteral("AiPixelProgress"));
    // An empty range turns the bar into Qt's busy indicator, which moves without showing a
    // percentage.
    progress->setRange(0, 0);
    progress->setTextVisible(false);
    progress->setFixedHeight(6);
    Binding::Follow(progress, model, "IsBusy", [progress, &model] { progress->setVisible(model.IsBusy()); });
    stack->addWidget(progress);
    stack->addWidget(Rule(body));

    stack->addWidget(panel::KeyedLabel(body, "Ui.Model_2", 12, true));
    stack->addWidget(NameBox(body, "AiPixelModel", model, "Models", &AiPixelPanelViewModel::Models, "SelectedModel",
                             &AiPixelPanelViewModel::SelectedModel, &AiPixelPanelViewModel::SetSelectedModel));
    stack->addWidget(panel::KeyedLabel(body, "Ui.CLIPFLUXWorkflows", 10));
    stack->addWidget(NameBox(body, "AiPixelClip", model, "Clips", &AiPixelPanelViewModel::Clips, "SelectedClip",
                             &AiPixelPanelViewModel::SelectedClip, &AiPixelPanelViewModel::SetSelectedClip));
    stack->addWidget(panel::KeyedLabel(body, "Ui.VAE", 10));
    stack->addWidget(NameBox(body, "AiPixelVae", model, "Clips", &AiPixelPanelViewModel::Clips, "SelectedVae",
                             &AiPixelPanelViewModel::SelectedVae, &AiPixelPanelViewModel::SetSelectedVae));
    stack->addWidget(Rule(body));

    stack->addWidget(panel::KeyedLabel(body, "Ui.PromptWhatShouldBeThere", 12, true));
    auto* prompt = new QPlainTextEdit(body);
    prompt->setObjectName(QStringLiteral("AiPixelPrompt"));
    prompt->setFixedHeight(52);
    panel::SetPixelSize(prompt, 11);
    aipanel::FollowPlaceholder(prompt, "Ui.EGGreenGrassSoftSunlight");
    aipanel::BindPlain(prompt, model, "Prompt", &AiPixelPanelViewModel::Prompt, &AiPixelPanelViewModel::SetPrompt);
    stack->addWidget(prompt);
    stack->addWidget(panel::KeyedLabel(body, "Ui.NegativePrompt", 10));
    auto* negative = new QLineEdit(body);
    negative->setObjectName(QStringLiteral("AiPixelNegativePrompt"));
    panel::SetPixelSize(negative, 11);
    panel::FollowKey(negative, "Ui.EGBlurryArtifacts", panel::KeyedText::Placeholder);
    aipanel::BindLine(negative, model, "NegativePrompt", &AiPixelPanelViewModel::NegativePrompt,
                      &AiPixelPanelViewModel::SetNegativePrompt);
    stack->addWidget(negative);
    auto* denoiseRow = new QHBoxLayout;
    denoiseRow->addWidget(panel::KeyedLabel(body, "Ui.Denoise", 11));
    auto* denoise = new QSpinBox(body);
    denoise->setObjectName(QStringLiteral("AiPixelDenoise"));
    // The arrows move in steps of 5, but a typed value can be any whole number from 0 to 100.
    denoise->setRange(0, 100);
    denoise->setSingleStep(5);
    panel::SetPixelSize(denoise, 11);
    Binding::Follow(denoise, model, "Denoise", [denoise, &model] {
        // Without the blocker setValue would emit valueChanged and write the shown value back. The
        // cast drops a fraction, so a model value of 37.5 would show as 37 and then be overwritten
        // with 37.
        const QSignalBlocker quiet(denoise);
        denoise->setValue(static_cast<int>(model.Denoise()));
    });
    QObject::connect(denoise, &QSpinBox::valueChanged, denoise, [&model](int value) { model.SetDenoise(value); });
    denoiseRow->addWidget(denoise, 1);
    stack->addLayout(denoiseRow);
    stack->addWidget(Rule(body));

    stack->addWidget(panel::KeyedLabel(body, "Ui.ActionsUseTheCurrentSelectionOrLassoPointsFromTh", 10));
    auto* actions = new QGridLayout;
    // Both actions share one grid row, in columns 0 and 1, and get their behaviour from the
    // command passed in.
    actions->addWidget(
        aipanel::CommandButton(body, "AiPixelGenerativeFill", "Ui.GenerativeFill", model.InpaintCommand()), 0, 0);
    actions->addWidget(
        aipanel::CommandButton(body, "AiPixelObjectRemoval", "Ui.ObjectRemoval", model.ObjectRemovalCommand()), 0, 1);
    stack->addLayout(actions);
    stack->addWidget(panel::KeyedLabel(body, "Ui.ComfyUIOfflineObjectRemovalStillWorksViaTheBuilt", 9));
    stack->addWidget(PluginGroup(body, model));
    // Takes up the spare height when the window is taller than the content, which keeps the
    // sections at the top and the last row at the bottom.
    stack->addStretch(1);

    // This row belongs to the scrolled body, so in a low window Cancel and Close scroll along with
    // the rest.
    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    QPushButton* cancel = aipanel::CommandButton(body, "AiPixelCancel", "Ui.Cancel", model.CancelCommand());
    cancel->setFixedWidth(80);
    bottom->addWidget(cancel);
    QPushButton* close = aipanel::CommandButton(body, "AiPixelClose", "Ui.Close", model.CloseCommand());
    close->setFixedWidth(80);
    bottom->addWidget(close);
    stack->addLayout(bottom);
}

}  // namespace zamo
