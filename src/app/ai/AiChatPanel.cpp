/*
 * Builds the assistant's panel and ties its controls to the view model in both directions. An edit
 * goes to the model through a setter, and a change in the model comes back through a Follow
 * callback that blocks signals or compares text first, so the two do not echo each other. Message
 * changes rebuild the transcript, while the busy flag swaps Send with Cancel and steers the focus.
 * The panel keeps only a reference to the model, which must outlive it, as the destructor still
 * uses it.
 */
#include "app/ai/AiChatPanel.h"

#include <QApplication>
#include <QClipboard>
#include <QFrame>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/ai/AiPanelBinding.h"
#include "app/widgets/SvgIcon.h"
#include "shell/ai/AiChatPanelViewModel.h"

namespace zamo {

namespace {

QPushButton* TabButton(QWidget* parent, const char* name, const char* key) {
    auto* button = new QPushButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    // A dynamic property that style sheets can select on, so the tab look does not depend on the
    // object name.
    button->setProperty("class", QStringLiteral("tab"));
    // Keeps Enter in a surrounding dialog from pressing the tab button.
    button->setAutoDefault(false);
    panel::FollowKey(button, key);
    panel::SetPixelSize(button, 11);
    return button;
}

}  // namespace

// The child widgets stop following the model when they go, while it is
// still there.
AiChatPanel::~AiChatPanel() {
    viewModel_.RequestCopyToClipboard = nullptr;
    // Deleting the direct children takes their subtrees along. It happens here, not in the QWidget
    // destructor, because the callbacks capture this panel and read its members, which are gone by
    // then.
    qDeleteAll(findChildren<QWidget*>(Qt::FindDirectChildrenOnly));
}

AiChatPanel::AiChatPanel(AiChatPanelViewModel& viewModel, QWidget* parent) : QWidget(parent), viewModel_(viewModel) {
    setObjectName(QStringLiteral("AiChatPanel"));
    AiChatPanelViewModel& model = viewModel_;
    // The callback captures nothing from the panel; the destructor clears it again. The clipboard
    // pointer is checked before use.
    model.RequestCopyToClipboard = [](const std::string& text) {
        if (QClipboard* clipboard = QGuiApplication::clipboard()) clipboard->setText(Binding::ToQt(text));
    };
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(8, 8, 8, 8);
    outer->setSpacing(0);

    auto* tabs = new QHBoxLayout;
    tabs->setContentsMargins(0, 0, 0, 8);
    QPushButton* comfyButton = TabButton(this, "AiChatComfyTabButton", "Ui.ComfyUI");
    QPushButton* chatButton = TabButton(this, "AiChatChatTabButton", "Ui.AIChat");
    tabs->addWidget(comfyButton);
    tabs->addSpacing(4);
    tabs->addWidget(chatButton);
    tabs->addStretch(1);
    outer->addLayout(tabs);
    connect(comfyButton, &QPushButton::clicked, this, &AiChatPanel::ShowComfyTab);
    connect(chatButton, &QPushButton::clicked, this, &AiChatPanel::ShowChatTab);

    comfyTab_ = new QWidget(this);
    comfyTab_->setObjectName(QStringLiteral("ComfyTab"));
    auto* comfy = new QVBoxLayout(comfyTab_);
    comfy->setContentsMargins(0, 0, 0, 0);
    comfy->setSpacing(8);
    comfy->addWidget(panel::KeyedLabel(comfyTab_, "Ui.ComfyUIPipeline", 13, true));
    comfy->addWidget(panel::KeyedLabel(comfyTab_, "Ui.ConnectToARunningComfyUIInstanceToRunStableDiffu", 11));
    // CommandButton keeps a reference to the command, so the command has to live as long as the
    // button can be clicked.
    comfy->addWidget(aipanel::CommandButton(comfyTab_, "AiChatOpenPixelPanel", "Ui.OpenAIPixelOperations",
                                            model.OpenAiPixelPanelCommand()));
    comfy->addStretch(1);
    outer->addWidget(comfyTab_, 1);

    chatTab_ = new QWidget(this);
    chatTab_->setObjectName(QStringLiteral("ChatTab"));
    auto* chat = new QVBoxLayout(chatTab_);
    chat->setContentsMargins(0, 0, 0, 0);
    chat->setSpacing(6);

    auto* choice = new QHBoxLayout;
    choice->addWidget(panel::KeyedLabel(chatTab_, "Ui.Provider", 11));
    auto* provider = new QComboBox(chatTab_);
    provider->setObjectName(QStringLiteral("AiChatProvider"));
    provider->setFixedHeight(24);
    panel::SetPixelSize(provider, 11);
    // The items go in before currentTextChanged is connected. Adding the first item to an empty
    // box selects it, and with the connection in place that would overwrite the model's provider.
    for (std::string_view name : AiChatPanelViewModel::Providers) provider->addItem(Binding::ToQt(name));
    Binding::Follow(provider, model, "SelectedProvider", [provider, &model] {
        // Without the blocker, showing the model's value would fire currentTextChanged and write
        // it straight back.
        const QSignalBlocker quiet(provider);
        provider->setCurrentText(Binding::ToQt(model.SelectedProvider()));
    });
    connect(provider, &QComboBox::currentTextChanged, provider,
            [&model](const QString& text) { model.SetSelectedProvider(text.toStdString()); });
    choice->addWidget(provider, 1);
    choice->addSpacing(8);
    choice->addWidget(panel::KeyedLabel(chatTab_, "Ui.Model", 11));
    // Editable: a model id the server does not list can be typed.
    auto* modelBox = new QComboBox(chatTab_);
    modelBox->setObjectName(QStringLiteral("AiChatModel"));
    modelBox->setEditable(true);
    modelBox->setFixedHeight(24);
    panel::SetPixelSize(modelBox, 11);
    const auto syncModels = [modelBox, &model] {
        // FillCombo appends the selected model when the list lacks it: with models a and b and c
        // selected, the box holds a, b, c and shows c. An empty selection gives index -1.
        aipanel::FillCombo(modelBox, model.Models(), Binding::ToQt(model.SelectedModel()));
    };
    Binding::Follow(modelBox, model, "Models", syncModels);
    Binding::Follow(modelBox, model, "SelectedModel", [modelBox, &model, syncModels] {
        // Typing reaches the model first, so a notification for that same text finds the box
        // already equal and does nothing. Refilling at that point would add half-typed ids to the
        // list and disturb the caret.
        if (modelBox->currentText() != Binding::ToQt(model.SelectedModel())) syncModels();
    });
    connect(modelBox, &QComboBox::currentTextChanged, modelBox,
            [&model](const QString& text) { model.SetSelectedModel(text.toStdString()); });
    choice->addWidget(modelBox, 1);
    auto* refresh = new QToolButton(chatTab_);
    refresh->setObjectName(QStringLiteral("AiChatRefreshModels"));
    refresh->setFixedSize(26, 24);
    auto* refreshIcon = new SvgIcon(refresh);
    refreshIcon->setSource(QStringLiteral("/Assets/Icons/color-reset.svg"));
    refreshIcon->setFixedSize(12, 12);
    refreshIcon->setForeground(refresh->palette().color(QPalette::PlaceholderText));
    // The icon covers part of the button, so it must let clicks fall through to it.
    refreshIcon->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* refreshLayout = new QHBoxLayout(refresh);
    refreshLayout->setContentsMargins(0, 0, 0, 0);
    refreshLayout->addWidget(refreshIcon, 0, Qt::AlignCenter);
    panel::FollowKey(refresh, "Ui.ReFetchModelsFromServer", panel::KeyedText::ToolTip);
    Binding::Follow(refresh, model, "IsFetchingModels",
                    [refresh, &model] { refresh->setEnabled(!model.IsFetchingModels()); });
    connect(refresh, &QToolButton::clicked, refresh, [&model] {
        // This button is not made by CommandButton, so the handler checks the fetching flag itself
        // before starting another fetch.
        if (!model.IsFetchingModels()) model.RefreshModelsCommand().Execute({});
    });
    choice->addWidget(refresh);
    chat->addLayout(choice);

    auto* endpoint = new QHBoxLayout;
    auto* baseUrl = new QLineEdit(chatTab_);
    baseUrl->setObjectName(QStringLiteral("AiChatBaseUrl"));
    baseUrl->setFixedHeight(22);
    baseUrl->setPlaceholderText(Binding::ToQt(AiChatPanelViewModel::LocalOllamaUrl));
    panel::SetPixelSize(baseUrl, 10);
    // BindLine sets the text only when it differs from the model's, which leaves the caret in
    // place while the user types.
    aipanel::BindLine(baseUrl, model, "BaseUrl", &AiChatPanelViewModel::BaseUrl, &AiChatPanelViewModel::SetBaseUrl);
    endpoint->addWidget(baseUrl, 1);
    // The key is never shown in the clear.
    auto* key = new QLineEdit(chatTab_);
    key->setObjectName(QStringLiteral("AiChatApiKey"));
    // Only the display is masked: text() still returns the typed characters, and those are what
    // the model receives.
    key->setEchoMode(QLineEdit::Password);
    key->setFixedSize(120, 22);
    panel::SetPixelSize(key, 10);
    panel::FollowKey(key, "Ui.APIKeyOptional", panel::KeyedText::Placeholder);
    aipanel::BindLine(key, model, "ApiKey", &AiChatPanelViewModel::ApiKey, &AiChatPanelViewModel::SetApiKey);
    endpoint->addWidget(key);
    chat->addLayout(endpoint);
    chat->addWidget(panel::KeyedLabel(chatTab_, "Ui.ModelListIsFetchedFromTheServerYouCanAlsoTypeACu", 9));

    auto* scroller = new QScrollArea(chatTab_);
    scroller->setObjectName(QStringLiteral("AiChatTranscriptScroller"));
    // Lets the transcript take the scroller's width, which the word-wrapped message labels need in
    // order to wrap.
    scroller->setWidgetResizable(true);
    transcript_ = new QWidget(scroller);
    transcript_->setObjectName(QStringLiteral("AiChatTranscript"));
    auto* lines = new QVBoxLayout(transcript_);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(4);
    // The stretch stays the last item for the panel's lifetime. It pushes short transcripts to the
    // top, and RebuildTranscript relies on it being there.
    lines->addStretch(1);
    scroller->setWidget(transcript_);
    chat->addWidget(scroller, 1);
    Binding::Follow(transcript_, model, "Messages", [this, scroller] {
        RebuildTranscript();
        // The new lines are not laid out yet, so the scroll bar's maximum is still the old one.
        // The zero timer waits for the event loop, and having the scroller as context drops the
        // call if it is destroyed first.
        QTimer::singleShot(0, scroller, [scroller] {
            scroller->verticalScrollBar()->setValue(scroller->verticalScrollBar()->maximum());
        });
    });

    // Enter adds a line; only the Send button sends.
    auto* input = new QPlainTextEdit(chatTab_);
    input->setObjectName(QStringLiteral("AiChatInput"));
    input->setFixedHeight(52);
    panel::SetPixelSize(input, 11);
    aipanel::FollowPlaceholder(input, "Ui.AskTheAIAssistant");
    // textChanged carries no text here, so BindPlain reads the whole box on an edit. Its
    // comparison matters more than in a line edit, as setPlainText also resets the cursor and the
    // undo history.
    aipanel::BindPlain(input, model, "Input", &AiChatPanelViewModel::Input, &AiChatPanelViewModel::SetInput);
    chat->addWidget(input);
    // The buttons go under the message, where a narrow panel still shows
    // their words in every language; Cancel takes Send's place while a
    // turn runs, as only one of them can do anything at a time.
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    QPushButton* send = aipanel::CommandButton(chatTab_, "AiChatSend", "Ui.Send", model.SendCommand());
    buttons->addWidget(send);
    QPushButton* cancel = aipanel::CommandButton(chatTab_, "AiChatCancel", "Ui.Cancel", model.CancelSendCommand());
    buttons->addWidget(cancel);
    buttons->addWidget(aipanel::CommandButton(chatTab_, "AiChatCopy", "Ui.Copy", model.CopyTranscriptCommand()));
    buttons->addWidget(aipanel::CommandButton(chatTab_, "AiChatClear", "Ui.Clear", model.ClearCommand()));
    chat->addLayout(buttons);
    // A hidden widget takes no room in the layout, so one button slides into the other's place.
    // Both are switched in one callback to keep exactly one of them showing.
    const auto showSendOrCancel = [&model, send, cancel] {
        send->setVisible(!model.IsBusy());
        cancel->setVisible(model.IsBusy());
    };
    showSendOrCancel();
    Binding::Follow(cancel, model, "IsBusy", showSendOrCancel);
    // The keys typed after a send belong to the next message: a button left
    // holding the focus (Send, or the one Qt moves it to while Send is
    // disabled) would hand them to the window's single-key shortcuts, where D
    // resets the colours and the letters switch tools.
    const auto focusInput = [this, input] {
        QWidget* focused = QApplication::focusWidget();
        // Takes the focus when nothing has it or when another widget of the chat tab does. Focus
        // outside the tab, say on the canvas, is left alone, so a turn ending in the background
        // does not interrupt work there.
        if (!focused || (chatTab_->isAncestorOf(focused) && focused != input)) input->setFocus(Qt::OtherFocusReason);
    };
    // Slots run in the order they were connected, so the click handler from CommandButton has
    // executed the command before the focus moves.
    connect(send, &QPushButton::clicked, input, focusInput);
    Binding::Follow(input, model, "IsBusy", [&model, focusInput] {
        if (!model.IsBusy()) focusInput();
    });

    auto* status = new QLabel(chatTab_);
    status->setObjectName(QStringLiteral("AiChatStatus"));
    status->setWordWrap(true);
    panel::SetPixelSize(status, 10);
    aipanel::FollowStatus(status, model, [&model] { return model.StatusText(); });
    chat->addWidget(status);
    outer->addWidget(chatTab_, 1);

    // Neither tab has been hidden so far; this leaves just the chat visible before the panel first
    // appears.
    ShowChatTab();
}

void AiChatPanel::ShowComfyTab() {
    // Hiding comes before showing, so the layout never has to fit both tabs at once.
    chatTab_->hide();
    comfyTab_->show();
}

void AiChatPanel::ShowChatTab() {
    comfyTab_->hide();
    chatTab_->show();
}

namespace {

// The name of a transcript line's role in the tables; none for a role the
// chat does not know, which shows as it is.
const char* RoleKey(const std::string& role) {
    // The match is exact and case-sensitive: "user" gives a key, "User" gives null. The results
    // are string literals, so callers may keep the pointer.
    if (role == "user") return "Ui.You";
    if (role == "assistant") return "Ui.Assistant";
    if (role == "tool") return "Ui.Tool";
    if (role == "system") return "Ui.System";
    return nullptr;
}

}  // namespace

// Rebuilds the lines from scratch out of the model's messages, so edits, removals and a cleared
// list need no separate handling.
void AiChatPanel::RebuildTranscript() {
    auto* lines = static_cast<QVBoxLayout*>(transcript_->layout());
    // Stops at one item to spare the stretch. With three messages the count starts at 4, and three
    // boxes are taken from the front.
    while (lines->count() > 1) {
        QLayoutItem* item = lines->takeAt(0);
        // The box is deleted at once, with its labels and their key bindings, before new lines are
        // made. The layout item does not own it and is deleted separately.
        delete item->widget();
        delete item;
    }
    int index = 0;
    for (const ChatMessageItem& message : viewModel_.Messages()) {
        auto* box = new QFrame(transcript_);
        box->setObjectName(QStringLiteral("AiChatLine"));
        box->setFrameShape(QFrame::StyledPanel);
        auto* column = new QVBoxLayout(box);
        column->setContentsMargins(8, 8, 8, 8);
        column->setSpacing(2);
        auto* role = new QLabel(Binding::ToQt(message.Role), box);
        role->setObjectName(QStringLiteral("AiChatLineRole"));
        // The label already holds the raw role, which remains when RoleKey returns null.
        if (const char* key = RoleKey(message.Role)) panel::FollowKey(role, key);
        panel::SetPixelSize(role, 9, true);
        auto* content = new QLabel(Binding::ToQt(message.Content), box);
        content->setObjectName(QStringLiteral("AiChatLineContent"));
        content->setWordWrap(true);
        content->setTextInteractionFlags(Qt::TextSelectableByMouse);
        panel::SetPixelSize(content, 11);
        column->addWidget(role);
        column->addWidget(content);
        // Inserting by index keeps message order and the stretch last: two messages land at 0 and
        // 1, and the stretch moves to 2.
        lines->insertWidget(index++, box);
    }
}

}  // namespace zamo
