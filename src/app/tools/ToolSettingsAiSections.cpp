// The AI family's sections of the tool settings panel: spot removal with
// the fill method, the shared provider block (one box per provider and the
// server error box) and the smart object selection.

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "app/mvvm/ViewModelBinding.h"
#include "app/tools/ToolSettingsPanel.h"
#include "app/widgets/PanelControls.h"
#include "app/widgets/SvgIcon.h"
#include "app/widgets/ThemeLookup.h"
#include "app/widgets/ValueSlider.h"
#include "shell/ai/AiSettingsViewModel.h"
#include "shell/i18n/I18nService.h"
#include "shell/mvvm/ICommand.h"
#include "shell/tools/ToolsViewModel.h"

namespace zamo {
using panel::FollowKey;
using panel::Guarded;
using panel::KeyedText;
using panel::MakeCombo;
using panel::SetPixelSize;

namespace {

// Builds the AI-related sections of the tool settings panel once and then keeps them current by
// re-reading the view models. The add... helpers create a control, connect the user's edits to a
// setter run through Guarded, and register a closure in pulls_ that copies the view model's value
// back into the control. The build... methods assemble sections from these helpers; the provider
// boxes exist side by side and a pull shows or hides them by the selected inpaint method. Label
// and button lists such as secondary_, accentTitles_ and accentButtons_ are shared by the helpers,
// and some steps depend on which label was appended last. Closures outlive the method that
// registers them, so they hold widgets by pointer and view models by reference.
QString Q(const std::string& text) { return QString::fromStdString(text); }

// Shows `items` in the combo box, rebuilding it only when they changed, and
// selects `selected` (no item when it is not among them).
void ShowItems(QComboBox* combo, const std::vector<std::string>& items, const std::string& selected) {
    // Filling the list and moving the index would otherwise emit the combo box's change signals
    // during a pull, although the user chose nothing.
    const QSignalBlocker blocker(combo);
    QStringList wanted;
    for (const std::string& item : items) wanted << Q(item);
    QStringList shown;
    for (int i = 0; i < combo->count(); ++i) shown << combo->itemText(i);
    if (shown != wanted) {
        // addItems on an emptied box makes the first item current by itself, so the index has to
        // be settled after the rebuild. With items "a" and "b" and "b" selected, the box comes out
        // of this at 0 and is then moved to 1.
        combo->clear();
        combo->addItems(wanted);
    }
    // The panel pulls after every change of the document (each key typed
    // into a text): what is shown already is left alone, where setting the
    // index (which empties an editable box's text for no item) and the text
    // again laid the line edit out twice.
    const int index = combo->findText(Q(selected), Qt::MatchExactly);
    if (combo->currentIndex() != index) combo->setCurrentIndex(index);
    // A name outside the list gives index -1. An editable box still shows it as free text, so "c"
    // stays visible beside the items "a" and "b", while a fixed list shows no selection. This must
    // follow setCurrentIndex, since moving to -1 empties the edit text.
    if (combo->isEditable() && index < 0 && combo->currentText() != Q(selected)) combo->setEditText(Q(selected));
}

}  // namespace

// With a null key the label shows `literal`, which is set once here and is not looked up in the
// language tables.
QLabel* ToolSettingsPanel::addFieldLabel(QWidget* parent, const char* key, const QString& literal) {
    QLabel* label = addText(parent, key, false);
    if (!key) label->setText(literal);
    SetPixelSize(label, 9);
    return label;
}

// Makes a one-line field whose text follows `get` and whose edits go to `set`, either on each
// keystroke or, with FieldWrite::OnCommit, when editing ends. A non-null `placeholderKey` wins
// over the literal `placeholder`.
QLineEdit* ToolSettingsPanel::addField(QWidget* parent, const char* name, const char* placeholderKey,
                                       const QString& placeholder, std::function<std::string()> get,
                                       std::function<void(const std::string&)> set, FieldWrite write) {
    auto* field = new QLineEdit(parent);
    field->setObjectName(QString::fromLatin1(name));
    field->setFixedHeight(24);
    field->setTextMargins(4, 2, 4, 2);
    SetPixelSize(field, 10);
    if (placeholderKey)
        FollowKey(field, placeholderKey, KeyedText::Placeholder);
    else
        field->setPlaceholderText(placeholder);
    // A change from the view model replaces the text only when it differs,
    // so the caret stays, and never text still being typed for a commit.
    if (write == FieldWrite::OnCommit) {
        // `set` is moved in whichever branch runs, so it must not be used after this if statement.
        connect(field, &QLineEdit::editingFinished, this, [this, field, set = std::move(set)] {
            // editingFinished comes on Enter and again when the focus leaves. The modified flag,
            // which user edits set, lets the first one write and makes the second do nothing;
            // passing through the field without typing writes nothing either.
            if (!field->isModified()) return;
            // Cleared before the write, so that a pull set off by the write may already replace
            // the text with the value the view model settled on. Were it still set, the pull would
            // take the text for unfinished typing and leave it.
            field->setModified(false);
            Guarded(viewModel_, [&] { set(field->text().toStdString()); });
        });
    } else {
        // textEdited is emitted for the user's edits and not for setText, so a pull that refreshes
        // the field is not written back to the view model.
        connect(field, &QLineEdit::textEdited, this, [this, set = std::move(set)](const QString& text) {
            Guarded(viewModel_, [&] { set(text.toStdString()); });
        });
    }
    // `typing` is true for commit fields alone. A keystroke field has already handed its text
    // over, so a differing value from the view model may replace it at once.
    pulls_.add([field, get = std::move(get), typing = write == FieldWrite::OnCommit] {
        const QString text = Q(get());
        if (field->text() != text && !(typing && field->isModified())) field->setText(text);
    });
    // The parent may have no layout yet, as with the ComfyUI address row; the caller then has to
    // place the returned field itself.
    if (parent->layout()) parent->layout()->addWidget(field);
    return field;
}

// Makes a password field with a button beside it that forgets the stored key. `key` is read to
// learn whether a key is held and whether it equals the typed text; its value is never put into
// the field. `box` must already have a layout, because the row is added to it without a check.
QWidget* ToolSettingsPanel::addKeyRow(QWidget* box, const char* name, const char* placeholderKey,
                                      std::function<std::string()> key, std::function<void(const std::string&)> set,
                                      const char* forgetCommand) {
    auto* row = new QWidget(box);
    auto* grid = new QGridLayout(row);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(4);
    auto* field = new QLineEdit(row);
    field->setObjectName(QString::fromLatin1(name));
    field->setFixedHeight(24);
    field->setTextMargins(4, 2, 4, 2);
    SetPixelSize(field, 10);
    field->setEchoMode(QLineEdit::Password);
    // Masked with the same dot whatever the style and font would pick.
    field->setStyleSheet(QStringLiteral("lineedit-password-character: 9679;"));
    // The key goes to the secret store once, when the typing is done, not a
    // partial key per keystroke.
    connect(field, &QLineEdit::editingFinished, this, [this, field, set] {
        // The modified flag is dropped after the write here, so a pull during the write leaves the
        // typed key alone. Leaving the field untouched skips the write, which keeps an empty field
        // from overwriting a stored key.
        if (field->isModified()) Guarded(viewModel_, [&] { set(field->text().toStdString()); });
        field->setModified(false);
    });
    // A stored key never comes back into the field: the field stays empty
    // and its placeholder says that a key is kept; a key typed here stays
    // (masked) while it is the one in force.
    const QString placeholder = QString::fromLatin1(placeholderKey);
    pulls_.add([field, key = std::move(key), placeholder] {
        // Three cases follow once typing is over. With no key held the field is cleared; with
        // "abc" held and "abc" in the field the text stays; with "xyz" held and "abc" in the field
        // it is cleared and the placeholder alone tells that a key exists.
        const std::string held = key();
        // Text being typed stays until the typing ends.
        if (!field->isModified() && (held.empty() || field->text().toStdString() != held)) field->clear();
        field->setPlaceholderText(
            panel::Tr(held.empty() ? placeholder.toLatin1().constData() : "Ui.AnAPIKeyIsStoredTypeANewOneToReplaceIt"));
    });
    // The placeholder is translated inside the pull, not by FollowKey, because its key depends on
    // whether an API key is held. A language change therefore has to run the pulls again.
    Binding::FollowLanguage(field, [this] { pulls_.pullAll(); });
    auto* forget = new QPushButton(row);
    forget->setObjectName(QString::fromLatin1(name) + QStringLiteral("Forget"));
    forget->setFixedHeight(24);
    SetPixelSize(forget, 9);
    forget->setStyleSheet(QStringLiteral("padding: 0px 6px;"));
    FollowKey(forget, "Ui.Unut");
    FollowKey(forget, "Ui.DeleteTheAPIKeyFromMemoryAndDisk", KeyedText::ToolTip);
    // The forget button does not touch the field; the next pull finds no key held and clears it.
    Binding::BindCommand(forget, viewModel_, forgetCommand);
    grid->addWidget(field, 0, 0);
    grid->addWidget(forget, 0, 1);
    grid->setColumnStretch(0, 1);
    box->layout()->addWidget(row);
    return row;
}

// Makes a model list that `items` fills and `selected` positions. With `editable` the user may
// also type a name that is not in the list. `box` must already have a layout.
QComboBox* ToolSettingsPanel::addModelCombo(QWidget* box, const char* name, bool editable,
                                            std::function<std::vector<std::string>()> items,
                                            std::function<std::string()> selected,
                                            std::function<void(const std::string&)> set) {
    QComboBox* combo = MakeCombo(box, name, 24);
    SetPixelSize(combo, 9);
    combo->setEditable(editable);
    // activated is emitted when the user picks an item, not when ShowItems moves the index, so a
    // pull cannot write a selection back.
    connect(combo, &QComboBox::activated, this, [this, combo, set](int index) {
        if (index >= 0) Guarded(viewModel_, [&] { set(combo->itemText(index).toStdString()); });
    });
    // A typed model name that no listing offered is taken as it is.
    if (QLineEdit* edit = combo->lineEdit())
        connect(edit, &QLineEdit::editingFinished, this, [this, edit, set, selected] {
            const std::string text = edit->text().toStdString();
            // An empty text is ignored, so emptying the box does not erase the model. The
            // comparison with the current model spares a second write when the focus leaves an
            // unchanged name: with "m1" in force, "m2" is written and "m1" is not.
            if (!text.empty() && text != selected()) Guarded(viewModel_, [&] { set(text); });
        });
    // This has to come after the line edit's connection, which takes its own copy of `selected`;
    // moving it earlier would leave that handler with an empty function to call.
    pulls_.add(
        [combo, items = std::move(items), selected = std::move(selected)] { ShowItems(combo, items(), selected()); });
    box->layout()->addWidget(combo);
    return combo;
}

// Makes a button that runs a view-model command by name. Without `idleOnly` the command binding
// handles the click and the enabled state; with it, this method does both so that the button is
// also disabled while an AI operation runs. A null `key` leaves the caption to the caller.
QPushButton* ToolSettingsPanel::addCommandButton(QWidget* parent, const char* name, const char* key,
                                                 const char* command, bool idleOnly) {
    auto* button = new QPushButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setFixedHeight(22);
    SetPixelSize(button, 9);
    if (key) FollowKey(button, key);
    if (!idleOnly) {
        Binding::BindCommand(button, viewModel_, command);
    } else {
        // Enabled while no AI operation runs (whichever started it) and the
        // command itself can run.
        viewModel_.Bindings().Ask(command);
        button->setProperty(Binding::BoundCommandProperty, QString::fromLatin1(command));
        // The lookup may yield null. The button then stays disabled, because the refresh, the
        // click handler and the watch below each test the pointer first.
        ICommand* run = viewModel_.FindCommand(command);
        connect(button, &QPushButton::clicked, this, [this, run] {
            Guarded(viewModel_, [&] {
                // Asked again at the click, since the command's state may have changed after the
                // last refresh of the button.
                if (run && run->CanExecute({})) run->Execute({});
            });
        });
        // One closure serves both triggers below, so it captures by value and keeps working after
        // this method has returned.
        const auto refresh = [this, button, run] {
            button->setEnabled(run && run->CanExecute({}) && !Binding::ReadFlag(viewModel_, "IsAiBusy", false));
        };
        pulls_.add(refresh);
        // CanExecuteChanged reports changes of the command, while the busy flag is picked up by
        // the pull. The watch is stored in the panel's commandWatches_ rather than in a local, so
        // it does not end with this method.
        if (run) commandWatches_.emplace_back(run->CanExecuteChanged, refresh);
    }
    if (parent->layout()) parent->layout()->addWidget(button);
    return button;
}

// Puts an icon and a label, centred as a pair, inside a button. The button must have no layout of
// its own yet, since a widget takes just one. It becomes the parent of `text`, so a label made
// without a parent may be passed and is deleted along with the button.
void ToolSettingsPanel::setIconContent(QPushButton* button, const char* icon, QLabel* text) {
    auto* layout = new QHBoxLayout(button);
    layout->setContentsMargins(4, 0, 4, 0);
    layout->setSpacing(4);
    auto* picture = new SvgIcon(button);
    picture->setSource(QLatin1String(icon));
    picture->setFixedSize(10, 10);
    text->setParent(button);
    text->setTextFormat(Qt::PlainText);
    // The label covers part of the button and would otherwise be the widget under the mouse there;
    // letting events through keeps the hover and the click with the button.
    text->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Equal stretches at both ends take up the spare width and keep the icon and text in the
    // middle.
    layout->addStretch(1);
    layout->addWidget(picture, 0, Qt::AlignVCenter);
    layout->addWidget(text, 0, Qt::AlignVCenter);
    layout->addStretch(1);
}

QPushButton* ToolSettingsPanel::addAnalyzeButton(QWidget* parent, const char* name) {
    // No caption key is passed because the text comes from the label placed inside; a caption of
    // the button itself would be painted underneath it. The button also waits for running AI
    // operations to end.
    QPushButton* analyze = addCommandButton(parent, name, nullptr, "AnalyzeSelectionWithOllamaCommand", true);
    FollowKey(analyze, "Ui.OllamaVLMIleNesneyiTespitEdipNegatifPromptaZemin", KeyedText::ToolTip);
    auto* text = new QLabel;
    SetPixelSize(text, 9);
    FollowKey(text, "Ui.OtomatikAnalizEtVLM");
    setIconContent(analyze, "/Assets/Icons/search.svg", text);
    return analyze;
}

// Makes the button that starts the fill. The provider boxes share one command, so which engine
// runs is decided by the selected inpaint method and not by the button pressed.
QPushButton* ToolSettingsPanel::addApplyButton(QWidget* parent, const char* name) {
    QPushButton* apply = addCommandButton(parent, name, nullptr, "ExecuteGenerativeFillCommand", true);
    FollowKey(apply, "Ui.Apply");
    // Replaces the height of 22 and the text size of 9 that addCommandButton has just set, so both
    // calls must follow it.
    apply->setFixedHeight(24);
    SetPixelSize(apply, 10, true);
    accentButtons_.push_back(apply);
    return apply;
}

// Makes the framed box of one provider with its title. The box is built whether or not its
// provider is selected, and a pull then asks `visible` and shows or hides it, so its controls keep
// existing while hidden.
QFrame* ToolSettingsPanel::addProviderBox(QWidget* block, const char* name, const char* titleKey,
                                          std::function<bool()> visible) {
    QFrame* box = panel::GroupBox(block, name);
    lowBoxes_.push_back(box);
    QLabel* title = addText(box, titleKey, false);
    SetPixelSize(title, 10, true);
    // addText leaves its label at the end of secondary_, and this title belongs to the accent
    // titles instead. The pop must come before another label is added, or it would remove the
    // wrong one.
    secondary_.pop_back();
    accentTitles_.push_back(title);
    pulls_.add([box, visible = std::move(visible)] { box->setVisible(visible()); });
    return box;
}

void ToolSettingsPanel::buildSpotRemoval() {
    // The lambdas below run long after this method returns. Capturing this reference is valid
    // then, because it refers to the panel's view model and not to something local.
    ToolsViewModel& tools = tools_;
    QWidget* section = addSection("SpotRemovalSection", [&tools] { return tools.IsSpotRemovalTool(); });
    addTitle(section, "Ui.SpotRemoval");
    FollowKey(addText(section, nullptr, false), "Ui.InpaintEngineAlgorithm");
    section->layout()->addWidget(addMethodCombo(section, "SpotRemovalInpaintMethod", 26, 10));
    addSlider(
        section, QStringLiteral("Size"), 1, 200, QStringLiteral(" px"), [&tools] { return tools.SpotRemovalSize(); },
        [&tools](double v) { tools.SetSpotRemovalSize(static_cast<float>(v)); });
    addSlider(
        section, QStringLiteral("Opacity"), 0, 100, QStringLiteral("%"),
        [&tools] { return tools.SpotRemovalOpacity(); }, [&tools](double v) { tools.SetSpotRemovalOpacity(v); });
}

// Makes a list of the inpaint methods. Both the spot removal and the smart selection sections use
// one, and they read and write the same index, so a choice in one shows in the other after a pull.
QComboBox* ToolSettingsPanel::addMethodCombo(QWidget* parent, const char* name, int height, double fontSize) {
    AiSettingsViewModel& ai = ai_;
    QComboBox* combo = MakeCombo(parent, name, height);
    SetPixelSize(combo, fontSize);
    // The position in InpaintMethodNames is the value exchanged with the view model, so items must
    // be added in table order with none skipped or sorted.
    for (std::string_view method : InpaintMethodNames) combo->addItem(Q(I18n::Text(method)));
    connect(combo, &QComboBox::activated, this,
            [this, &ai](int index) { Guarded(viewModel_, [&] { ai.SetSelectedInpaintMethodIndex(index); }); });
    // setCurrentIndex does not emit activated, so showing the index here does not send it back to
    // the view model.
    pulls_.add([combo, &ai] { combo->setCurrentIndex(ai.SelectedInpaintMethodIndex()); });
    return combo;
}

// Builds the shared connection block: an introduction, one box per provider, the Ollama note and
// the server error box. The order of the calls is the order on screen, as the helpers append to
// the block's layout.
void ToolSettingsPanel::buildAiProviders() {
    AiSettingsViewModel& ai = ai_;
    ToolsViewModel& tools = tools_;
    QWidget* block = addSection(
        "AiProviderSection", [&tools] { return tools.IsAiProviderSettingsVisible(); }, 4);

    QFrame* intro = panel::GroupBox(block, "AiProviderIntroBox");
    intro->layout()->setContentsMargins(6, 4, 6, 4);
    intro->layout()->setSpacing(2);
    recessedBoxes_.push_back(intro);
    QLabel* introTitle = addText(intro, "Ui.AIProviderShared", false);
    SetPixelSize(introTitle, 10, true);
    // Takes the label that addText appended last out of secondary_, as it is listed under titles_
    // instead. The explanatory text two lines below is added later and stays secondary.
    secondary_.pop_back();
    titles_.push_back(introTitle);
    SetPixelSize(addText(intro, "Ui.OneConnectionIsUsedByEveryAIToolPickTheInpaintMe", true), 9);

    // The prompt closures are copied into several provider boxes, which thus edit one common
    // prompt. Text typed for one provider is still there after switching to another.
    const auto prompt = [&ai] { return ai.GenerativePrompt(); };
    const auto setPrompt = [&ai](const std::string& v) { ai.SetGenerativePrompt(v); };
    const auto negative = [&ai] { return ai.NegativePrompt(); };
    const auto setNegative = [&ai](const std::string& v) { ai.SetNegativePrompt(v); };
    const QString fillPrompt = QStringLiteral("Fill / Inpaint Prompt:");

    QFrame* comfy = addProviderBox(block, "ComfyProviderBox", "Ui.ComfyUIServerSettings",
                                   [&ai] { return ai.IsComfyInpaintSelected(); });
    addFieldLabel(comfy, "Ui.ServerURL");
    // The row's two controls are made before its layout, which places them.
    auto* urlRow = new QWidget(comfy);
    // Written on commit, so a half-typed address never reaches the view model.
    QLineEdit* url = addField(
        urlRow, "ComfyUrl", nullptr, QStringLiteral("http://127.0.0.1:8188"), [&ai] { return ai.ComfyUrl(); },
        [&ai](const std::string& v) { ai.SetComfyUrl(v); }, FieldWrite::OnCommit);
    // Not marked as idle-only, so a running AI operation does not by itself disable connecting.
    QPushButton* connectButton =
        addCommandButton(urlRow, "ComfyConnectButton", "Ui.Connect", "ConnectComfyServerCommand", false);
    connectButton->setFixedHeight(24);
    accentButtons_.push_back(connectButton);
    // This pull can just disable the button during a connection attempt; enabling it again is left
    // to the command binding. Setting it to true here could enable a button whose command cannot
    // run.
    pulls_.add([connectButton, &ai] {
        if (ai.IsComfyConnecting()) connectButton->setEnabled(false);
    });
    // addField and addCommandButton found no layout on the row and placed nothing, so the grid has
    // to add both controls itself.
    auto* urlGrid = new QGridLayout(urlRow);
    urlGrid->setContentsMargins(0, 0, 0, 0);
    urlGrid->setHorizontalSpacing(4);
    urlGrid->addWidget(url, 0, 0);
    urlGrid->addWidget(connectButton, 0, 1);
    urlGrid->setColumnStretch(0, 1);
    comfy->layout()->addWidget(urlRow);
    QLabel* status = addBoundText(comfy, [&ai] { return ai.ComfyStatusText(); });
    status->setObjectName(QStringLiteral("ComfyStatusText"));
    SetPixelSize(status, 9);
    addFieldLabel(comfy, "Ui.ModelCheckpoint")->setContentsMargins(0, 2, 0, 0);
    addModelCombo(
        comfy, "ComfyModel", false, [&ai] { return ai.ComfyModels(); },
        [&ai] { return ai.SelectedComfyModel().value_or(std::string()); },
        [&ai](const std::string& v) { ai.SetSelectedComfyModel(v); });
    addSlider(
        comfy, QStringLiteral("Denoise"), 0, 100, QStringLiteral("%"), [&ai] { return ai.ComfyDenoise(); },
        [&ai](double v) { ai.SetComfyDenoise(v); });
    addAnalyzeButton(comfy, "ComfyAnalyzeButton");
    addFieldLabel(comfy, "Ui.PositivePromptBackground");
    addField(comfy, "ComfyPrompt", "Ui.DescribeWhatToGenerateEmptyRemove", {}, prompt, setPrompt);
    addFieldLabel(comfy, nullptr, QStringLiteral("Negative Prompt (Undesired / Object):"));
    addField(comfy, "ComfyNegativePrompt", "Ui.ObjectsToAvoidEGSilverCar", {}, negative, setNegative);
    addCommandButton(comfy, "OpenAiStudioButton", "Ui.OpenAIStudioDialog", "OpenAiSmartPatchCommand", false);
    addApplyButton(comfy, "ComfyApplyButton");

    QFrame* openAi =
        addProviderBox(block, "OpenAiProviderBox", "Ui.OpenAICloudSettings", [&ai] { return ai.IsOpenAiSelected(); });
    addFieldLabel(openAi, "Ui.APIKey");
    addKeyRow(
        openAi, "OpenAiApiKey", "Ui.OpenAIKeyPlaceholder", [&ai] { return ai.OpenAiApiKey(); },
        [&ai](const std::string& v) { ai.SetOpenAiApiKey(v); }, "ForgetOpenAiKeyCommand");
    addFieldLabel(openAi, "Ui.EndpointURL");
    addField(
        openAi, "OpenAiBaseUrl", nullptr, QStringLiteral("https://api.openai.com/v1"),
        [&ai] { return ai.OpenAiBaseUrl(); }, [&ai](const std::string& v) { ai.SetOpenAiBaseUrl(v); },
        FieldWrite::OnCommit);
    addModelRow(openAi, "FetchOpenAiModelsButton", "FetchOpenAiModelsCommand",
                [&ai] { return !ai.IsListingOpenAiModels(); });
    // Editable, unlike the ComfyUI list, so a model can be named before any listing has been
    // fetched.
    addModelCombo(
        openAi, "OpenAiModel", true, [&ai] { return ai.OpenAiModels(); }, [&ai] { return ai.OpenAiModel(); },
        [&ai](const std::string& v) { ai.SetOpenAiModel(v); });
    addFieldLabel(openAi, nullptr, fillPrompt);
    addField(openAi, "OpenAiPrompt", "Ui.DescribeWhatToGenerateEmptyRemove", {}, prompt, setPrompt);
    addApplyButton(openAi, "OpenAiApplyButton");

    QFrame* gemini =
        addProviderBox(block, "GeminiProviderBox", "Ui.GoogleGeminiSettings", [&ai] { return ai.IsGeminiSelected(); });
    addFieldLabel(gemini, "Ui.GeminiAPIKey");
    addKeyRow(
        gemini, "GeminiApiKey", "Ui.GeminiKeyPlaceholder", [&ai] { return ai.GeminiApiKey(); },
        [&ai](const std::string& v) { ai.SetGeminiApiKey(v); }, "ForgetGeminiKeyCommand");
    addModelRow(gemini, "FetchGeminiModelsButton", "FetchGeminiModelsCommand",
                [&ai] { return !ai.IsListingGeminiModels(); });
    addModelCombo(
        gemini, "GeminiModel", true, [&ai] { return ai.GeminiModels(); }, [&ai] { return ai.GeminiModel(); },
        [&ai](const std::string& v) { ai.SetGeminiModel(v); });
    addFieldLabel(gemini, nullptr, fillPrompt);
    addField(gemini, "GeminiPrompt", "Ui.DescribeWhatToGenerateEmptyRemove", {}, prompt, setPrompt);
    addApplyButton(gemini, "GeminiApplyButton");

    QFrame* lama =
        addProviderBox(block, "LaMaProviderBox", "Ui.LaMaNeuralAIYerelModel", [&ai] { return ai.IsLaMaSelected(); });
    SetPixelSize(addText(lama, "Ui.LocalHDNeuralNetworkModelRunningOnYourDevice512p", true), 9);
    addApplyButton(lama, "LaMaApplyButton");

    QFrame* ollama = addProviderBox(block, "OllamaProviderBox", "Ui.OllamaLocalVLMSettings",
                                    [&ai] { return ai.IsOllamaSelected(); });
    addFieldLabel(ollama, "Ui.ServerURL");
    addField(
        ollama, "OllamaUrl", nullptr, QStringLiteral("http://localhost:11434"), [&ai] { return ai.OllamaUrl(); },
        [&ai](const std::string& v) { ai.SetOllamaUrl(v); }, FieldWrite::OnCommit);
    addFieldLabel(ollama, "Ui.VisionModel");
    addField(
        ollama, "OllamaVisionModel", "Ui.LlavaOrQwen2Vl", {}, [&ai] { return ai.OllamaVisionModel(); },
        [&ai](const std::string& v) { ai.SetOllamaVisionModel(v); }, FieldWrite::OnCommit);
    addAnalyzeButton(ollama, "OllamaAnalyzeButton");
    addFieldLabel(ollama, nullptr, fillPrompt);
    addField(ollama, "OllamaPrompt", "Ui.DescribeWhatToGenerateEmptyRemove", {}, prompt, setPrompt);
    addFieldLabel(ollama, "Ui.NegativePromptUndesired");
    addField(ollama, "OllamaNegativePrompt", "Ui.ObjectsToAvoidEGSilverCar", {}, negative, setNegative);
    addApplyButton(ollama, "OllamaApplyButton");
    // Added to the block and not to the Ollama box, so hiding that box does not hide the note; it
    // needs the visibility pull below.
    QLabel* note = addText(block, "Ui.NoteOllamaModeDoesNotGeneratePixelsFromAPromptTh", true);
    note->setObjectName(QStringLiteral("OllamaNote"));
    SetPixelSize(note, 8.5);
    note->setContentsMargins(0, 2, 0, 0);
    pulls_.add([note, &ai] { note->setVisible(ai.IsOllamaSelected()); });

    // Comes last and depends on no provider, so an error remains visible when another inpaint
    // method is selected.
    buildServerErrorBox(block);
}

// Makes the "Model" caption with a small button that fetches the model list. `enabled` can hold
// the button back but not enable it against its command. `box` must already have a layout.
void ToolSettingsPanel::addModelRow(QWidget* box, const char* name, const char* command,
                                    std::function<bool()> enabled) {
    auto* row = new QWidget(box);
    auto* grid = new QGridLayout(row);
    grid->setContentsMargins(0, 2, 0, 0);
    auto* label = new QLabel(row);
    label->setTextFormat(Qt::PlainText);
    SetPixelSize(label, 9);
    FollowKey(label, "Ui.Model");
    // This label is made without addText, so it has to be entered among the secondary labels by
    // hand.
    secondary_.push_back(label);
    auto* list = new QPushButton(row);
    list->setObjectName(QString::fromLatin1(name));
    list->setFixedHeight(18);
    SetPixelSize(list, 8);
    list->setStyleSheet(QStringLiteral("padding: 0px 4px;"));
    FollowKey(list, "Ui.ModelleriListele");
    Binding::BindCommand(list, viewModel_, command);
    // Disabled while this box's own listing runs.
    pulls_.add([list, enabled = std::move(enabled)] {
        // Pulling the state one way keeps the command binding in charge; calling
        // setEnabled(enabled()) would override a command that cannot run.
        if (!enabled()) list->setEnabled(false);
    });
    grid->addWidget(label, 0, 0, Qt::AlignVCenter);
    grid->addWidget(list, 0, 1);
    grid->setColumnStretch(0, 1);
    box->layout()->addWidget(row);
}

void ToolSettingsPanel::buildServerErrorBox(QWidget* block) {
    IBindingSource& vm = viewModel_;
    auto* box = new QFrame(block);
    box->setObjectName(QStringLiteral("ServerErrorBox"));
    // The rule names the object because QLabel derives from QFrame: a bare QFrame selector would
    // draw the border and background around the caption and message as well. The alpha values run
    // to 255, so 51 is a fifth opaque and 136 a little over half.
    box->setStyleSheet(
        QStringLiteral("QFrame#ServerErrorBox { background: rgba(255, 68, 68, 51); "
                       "border: 1px solid rgba(255, 68, 68, 136); border-radius: 4px; }"));
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->setSpacing(2);
    auto* header = new QHBoxLayout;
    header->setSpacing(4);
    auto* warning = new SvgIcon(box);
    warning->setSource(QStringLiteral("/Assets/Icons/warning.svg"));
    warning->setFixedSize(10, 10);
    warning->setForeground(QColor(0xFF, 0x66, 0x66));
    auto* caption = new QLabel(box);
    FollowKey(caption, "Ui.ServerModelError");
    caption->setTextFormat(Qt::PlainText);
    SetPixelSize(caption, 9);
    // The font is copied after the pixel size was set, so making it bold keeps that size.
    QFont bold = caption->font();
    bold.setBold(true);
    caption->setFont(bold);
    caption->setStyleSheet(QStringLiteral("color: #FF6666; background: transparent; border: none;"));
    auto* dismiss = new QPushButton(box);
    dismiss->setObjectName(QStringLiteral("DismissServerErrorButton"));
    dismiss->setFixedHeight(18);
    dismiss->setFlat(true);
    dismiss->setStyleSheet(QStringLiteral("background: transparent; border: none; padding: 0px 4px; color: #FF8888;"));
    FollowKey(dismiss, "Ui.HataBildiriminiKapat", KeyedText::ToolTip);
    auto* close = new SvgIcon(dismiss);
    close->setSource(QStringLiteral("/Assets/Icons/close_x.svg"));
    close->setFixedSize(8, 8);
    close->setForeground(QColor(0xFF, 0x88, 0x88));
    auto* closeLayout = new QHBoxLayout(dismiss);
    closeLayout->setContentsMargins(4, 0, 4, 0);
    closeLayout->addWidget(close, 0, Qt::AlignCenter);
    dismiss->setFixedWidth(18);
    // The command is expected to clear the message in the view model; the box is not hidden here
    // but by the pull that finds the message empty.
    Binding::BindCommand(dismiss, vm, "DismissServerErrorCommand");
    header->addWidget(warning, 0, Qt::AlignVCenter);
    header->addWidget(caption, 0, Qt::AlignVCenter);
    header->addStretch(1);
    header->addWidget(dismiss);
    layout->addLayout(header);
    // A server's text: plain, never rich text or links.
    auto* message = new QLabel(box);
    message->setObjectName(QStringLiteral("ServerErrorMessage"));
    message->setTextFormat(Qt::PlainText);
    message->setOpenExternalLinks(false);
    message->setWordWrap(true);
    SetPixelSize(message, 9);
    titles_.push_back(message);
    layout->addWidget(message);
    block->layout()->addWidget(box);
    vm.Bindings().Ask("LastServerErrorMessage");
    // The property is looked up again at each pull, and a missing property counts as no message,
    // so the box is then hidden instead of a null pointer being read.
    pulls_.add([box, message, &vm] {
        // Shown exactly while there is a message; none and "" hide it alike.
        const NullableString* text = vm.FindProperty<NullableString>("LastServerErrorMessage");
        const std::string shown = text ? text->value_or(std::string()) : std::string();
        message->setText(Q(shown));
        box->setVisible(!shown.empty());
    });
}

// Builds the smart selection section: usage note, inpaint method, a hint for the chosen method,
// the prompt and the buttons. It edits the same method index and prompt as the provider block, so
// the two sections stay in step through the pulls.
void ToolSettingsPanel::buildSmartSelect() {
    ToolsViewModel& tools = tools_;
    AiSettingsViewModel& ai = ai_;
    IBindingSource& vm = viewModel_;
    QWidget* section = addSection("SmartSelectSection", [&tools] { return tools.IsSmartSelectTool(); });
    addTitle(section, "Ui.SmartObjectSelectionAI");
    QFrame* box = panel::GroupBox(section, "SmartSelectBox");
    box->setContentsMargins(0, 2, 0, 0);
    lowBoxes_.push_back(box);
    QLabel* usage = addText(box, "Ui.Usage", false);
    SetPixelSize(usage, 9, true);
    secondary_.pop_back();
    accentTitles_.push_back(usage);
    // The note depends on what the host can run, which never changes while
    // the panel lives, and on the language.
    QLabel* note = addText(box, nullptr, true);
    note->setObjectName(QStringLiteral("SmartSelectUsageNote"));
    SetPixelSize(note, 9);
    Binding::FollowLanguage(note, [note, &vm] { note->setText(Q(Binding::ReadText(vm, "SmartSelectUsageNote"))); });
    QLabel* method = addText(box, "Ui.FillMethodInpaintMethod", false);
    SetPixelSize(method, 9, true);
    method->setContentsMargins(0, 4, 0, 0);
    secondary_.pop_back();
    titles_.push_back(method);
    box->layout()->addWidget(addMethodCombo(box, "SmartSelectInpaintMethod", 24, 9));

    // Pairs an object name with a text key and the view-model test that decides whether the hint
    // shows. OpenAI and Gemini use the same text but have separate rows, since each label follows
    // a single test.
    const std::pair<const char*, std::pair<const char*, bool (AiSettingsViewModel::*)() const>> hints[] = {
        {"SmartSelectLaMaHint",
         {"Ui.LaMaLocalNeuralNetworkRemovesTheSelectedObjectAn", &AiSettingsViewModel::IsLaMaSelected}},
        {"SmartSelectComfyHint",
         {"Ui.ComfyUIGeneratesANewObjectOrSceneInTheSelectedAr", &AiSettingsViewModel::IsComfyInpaintSelected}},
        {"SmartSelectLocalHint",
         {"Ui.LocalAlgorithmReconstructsTheSelectedAreaMathema", &AiSettingsViewModel::IsAlgorithmicInpaintSelected}},
        {"SmartSelectOpenAiHint",
         {"Ui.GenerativeAIModelGeneratesANewObjectInTheSelecte", &AiSettingsViewModel::IsOpenAiSelected}},
        {"SmartSelectGeminiHint",
         {"Ui.GenerativeAIModelGeneratesANewObjectInTheSelecte", &AiSettingsViewModel::IsGeminiSelected}},
    };
    for (const auto& [name, hint] : hints) {
        QLabel* line = addText(box, hint.first, true);
        line->setObjectName(QString::fromLatin1(name));
        SetPixelSize(line, 8.5);
        line->setContentsMargins(0, 2, 0, 0);
        // The LaMa and ComfyUI lines stand out in the accent colour.
        if (hint.second == &AiSettingsViewModel::IsLaMaSelected ||
            hint.second == &AiSettingsViewModel::IsComfyInpaintSelected) {
            // Undoes the entry addText made for this very line. It has to run within the same pass
            // of the loop, before the next hint is appended.
            secondary_.pop_back();
            accentTitles_.push_back(line);
        }
        // The member pointer is copied into the closure because `hints` is a local array that is
        // gone when the pull runs.
        pulls_.add([line, &ai, flag = hint.second] { line->setVisible((ai.*flag)()); });
    }
    QLabel* promptLabel = addFieldLabel(box, "Ui.GenerationPrompt");
    promptLabel->setContentsMargins(0, 2, 0, 0);
    QLineEdit* prompt = addField(
        box, "SmartSelectPrompt", nullptr, QStringLiteral("What to generate? (empty = remove / complete the object)"),
        [&ai] { return ai.GenerativePrompt(); }, [&ai](const std::string& v) { ai.SetGenerativePrompt(v); });
    SetPixelSize(prompt, 9.5);
    // The label and field are hidden together for the algorithmic methods. The prompt text is not
    // cleared, so it is back when a generative method is chosen again.
    pulls_.add([promptLabel, prompt, &ai] {
        promptLabel->setVisible(!ai.IsAlgorithmicInpaintSelected());
        prompt->setVisible(!ai.IsAlgorithmicInpaintSelected());
    });
    addAnalyzeButton(box, "SmartSelectAnalyzeButton")->setContentsMargins(0, 4, 0, 0);
    // Runs the same command as the provider boxes' apply buttons. It is made here separately
    // because its caption is a label beside an icon.
    QPushButton* fill = addCommandButton(box, "SmartSelectFillButton", nullptr, "ExecuteGenerativeFillCommand", true);
    fill->setFixedHeight(26);
    FollowKey(fill, "Ui.AppliesFillToTheSelectedAreaWithTheChosenMethodL", KeyedText::ToolTip);
    auto* fillText = new QLabel;
    FollowKey(fillText, "Ui.FillInpaint");
    SetPixelSize(fillText, 10, true);
    setIconContent(fill, "/Assets/Icons/sparkle.svg", fillText);
    accentButtons_.push_back(fill);
    // Not idle-only, so the selection can be dropped during an AI operation as far as the command
    // itself allows it.
    addCommandButton(box, "SmartSelectDeselectButton", "Ui.Deselect", "DeselectCommand", false);
}

}  // namespace zamo
