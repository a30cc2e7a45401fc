/*
 * Builds the script editor's controls and ties them to a ScriptPanelViewModel. A control's signal
 * writes the model, and the model's property notices, followed through Binding::Follow, bring the
 * controls up to date, with signals blocked where that update would otherwise be written back. The
 * constructor stacks header, error panel and editor, then the sections from BuildActions,
 * BuildReference and BuildAssistant; the editor has to exist before BuildActions, which names it
 * as the place for the keyboard focus. Commands run from button clicks and, for Ctrl+Enter, from
 * the event filter, each checked with CanExecute first.
 */
#include "app/scripting/ScriptView.h"

#include <QComboBox>
#include <QFontDatabase>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QTextBlock>
#include <QTextCursor>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/main/ChromeWidgets.h"
#include "app/mvvm/ViewModelBinding.h"
#include "app/scripting/ScriptSyntaxHighlighter.h"
#include "app/widgets/DialogControls.h"
#include "app/widgets/PanelControls.h"
#include "core/Errors.h"
#include "shell/i18n/I18nService.h"
#include "shell/mvvm/ICommand.h"
#include "shell/scripting/ScriptMessages.h"
#include "shell/scripting/ScriptPanelViewModel.h"

namespace zamo {

namespace {

// A button labelled from a key that runs the command while it can. A
// button that stops while it has the keys hands them to keysTo: Qt would
// pass them on to the next button, a Clear, which the next Space runs.
QPushButton* CommandButton(QWidget* parent, const char* name, const char* key, ICommand& command, int height,
                           double pixelSize, QWidget* keysTo = nullptr) {
    auto* button = new QPushButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setFixedHeight(height);
    // Inside a dialog a push button is an auto-default one, which Enter pressed in a line box
    // would click; this turns that off.
    button->setAutoDefault(false);
    panel::FollowKey(button, key);
    panel::SetPixelSize(button, pixelSize, false);
    const auto sync = [button, &command, keysTo] {
        const bool can = command.CanExecute({});
        // The focus has to move before setEnabled(false), since disabling a focused widget makes
        // Qt choose the next one itself. Asking the window for its focus widget, rather than the
        // button for hasFocus(), also covers a window that is not active at the moment.
        if (!can && keysTo && button->window()->focusWidget() == button) keysTo->setFocus(Qt::OtherFocusReason);
        button->setEnabled(can);
    };
    sync();
    // The command can outlive the button, so the subscription is dropped when the button is
    // destroyed; otherwise a later CanExecuteChanged would call sync with a dangling pointer. The
    // shared pointer lets the copyable slot own it. The command itself is held by reference and
    // must outlive the button.
    auto subscription = std::make_shared<ScopedSubscription>(command.CanExecuteChanged, sync);
    QObject::connect(button, &QObject::destroyed, [subscription] { subscription->Reset(); });
    QObject::connect(button, &QPushButton::clicked, button, [&command] {
        // The enabled state dates from the last CanExecuteChanged, so the command is asked again
        // at the click.
        if (command.CanExecute({})) command.Execute({});
    });
    return button;
}

QLabel* KeyedLabel(QWidget* parent, const char* key, double pixelSize) {
    auto* label = dialog::PlainLabel(parent);
    panel::FollowKey(label, key);
    panel::SetPixelSize(label, pixelSize);
    return label;
}

// A text box that writes the model's property as it is typed and follows
// it; read, write and replace are the box's own text accessors, replace
// serving the model's later changes.
template <typename Box, typename Read, typename Write, typename Replace, typename Signal>
void BindText(Box* box, ScriptPanelViewModel& model, const char* property,
              const std::string& (ScriptPanelViewModel::*get)() const,
              void (ScriptPanelViewModel::*set)(const std::string&), Read read, Write write, Replace replace,
              Signal changed) {
    // The first fill comes before the changed signal is connected, so opening the view does not
    // write the model's own text back to it.
    write(box, Binding::ToQt((model.*get)()));
    Binding::Follow(box, model, property, [box, &model, get, read, replace] {
        const QString text = Binding::ToQt((model.*get)());
        // Typing writes the model, whose notice comes back here with the text the box already
        // holds. Stopping on equal text keeps that round trip from replacing the content and
        // moving the cursor under the user's hands.
        if (read(box) == text) return;
        // Without the block, replacing the text would emit the changed signal and set the model
        // again from inside its own notice. Only the box is silenced: a text edit's document is a
        // separate object and still tells the highlighter.
        const QSignalBlocker quiet(box);
        replace(box, text);
    });
    QObject::connect(box, changed, box, [box, &model, set, read] { (model.*set)(read(box).toStdString()); });
}

void BindLine(QLineEdit* box, ScriptPanelViewModel& model, const char* property,
              const std::string& (ScriptPanelViewModel::*get)() const,
              void (ScriptPanelViewModel::*set)(const std::string&)) {
    // A line box uses one setter for both the first fill and later changes, unlike BindPlain,
    // which separates them.
    const auto write = [](QLineEdit* b, const QString& t) { b->setText(t); };
    BindText(
        box, model, property, get, set, [](QLineEdit* b) { return b->text(); }, write, write, &QLineEdit::textChanged);
}

void BindPlain(QPlainTextEdit* box, ScriptPanelViewModel& model, const char* property,
               const std::string& (ScriptPanelViewModel::*get)() const,
               void (ScriptPanelViewModel::*set)(const std::string&)) {
    // Clear, the example and a generated script replace the text as one
    // edit of the box, which Ctrl+Z takes back; setPlainText would drop the
    // box's undo steps with the text.
    BindText(
        box, model, property, get, set, [](QPlainTextEdit* b) { return b->toPlainText(); },
        [](QPlainTextEdit* b, const QString& t) { b->setPlainText(t); },
        [](QPlainTextEdit* b, const QString& t) {
            QTextCursor all(b->document());
            all.select(QTextCursor::Document);
            all.insertText(t);
        },
        &QPlainTextEdit::textChanged);
}

// A scenario's name in the user's language; one the tables do not name
// shows as it is.
QString ScenarioLabel(std::string_view scenario) {
    static constexpr std::pair<std::string_view, const char*> keys[] = {
        {"landscape", "Ui.ScriptScenarioLandscape"},
        {"technical", "Ui.ScriptScenarioTechnical"},
        {"vector", "Ui.ScriptScenarioVector"},
        {"(none)", "Ui.ScriptScenarioNone"},
    };
    // Names are compared exactly, case included: "vector" finds its key, while "Vector" would fall
    // through and be shown unchanged.
    for (const auto& [name, key] : keys)
        if (name == scenario) return Binding::Localised(key);
    return Binding::ToQt(scenario);
}

// Takes a function rather than a string, so that the text can be looked up again whenever the
// language changes.
void FollowPlaceholder(QPlainTextEdit* box, std::function<QString()> text) {
    box->setPlaceholderText(text());
    Binding::FollowLanguage(box, [box, text] { box->setPlaceholderText(text()); });
}

}  // namespace

// The child widgets stop following the model when they go, so they go while
// the model (which this view may hold last) is still there.
ScriptView::~ScriptView() { qDeleteAll(findChildren<QWidget*>(Qt::FindDirectChildrenOnly)); }

ScriptView::ScriptView(std::shared_ptr<ScriptPanelViewModel> viewModel, QWidget* parent)
    : EditorDialogView(parent), viewModel_(std::move(viewModel)) {
    // Checks the member, not the parameter, which has been moved from by now. It must come before
    // the next line, the first to use the model.
    if (!viewModel_) throw ArgumentNullError("viewModel");
    // The script as it stood on opening, which keyPressEvent compares against. It is not updated
    // afterwards, not even when the script is run.
    openedWith_ = viewModel_->Script();
    setObjectName(QStringLiteral("ScriptView"));
    ScriptPanelViewModel& model = *viewModel_;
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(14, 14, 14, 14);
    root->setSpacing(0);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(0, 0, 0, 8);
    auto* title = KeyedLabel(this, "Ui.ZamoScriptV3OrganicDSL", 14);
    title->setObjectName(QStringLiteral("ScriptTitle"));
    QFont bold = title->font();
    bold.setWeight(QFont::Bold);
    title->setFont(bold);
    header->addWidget(title, 1);
    QToolButton* close = Chrome::IconButton(this, QStringLiteral("close_x.svg"), 24, 24, "Ui.Close",
                                            QStringLiteral("ScriptCloseButton"));
    connect(close, &QToolButton::clicked, this, [this] { OnCloseClicked(); });
    header->addWidget(close);
    root->addLayout(header);

    errorPanel_ = new QFrame(this);
    errorPanel_->setObjectName(QStringLiteral("ScriptErrorPanel"));
    errorPanel_->setStyleSheet(QStringLiteral(
        "#ScriptErrorPanel { background: rgba(185, 28, 28, 0.2); border: 1px solid #B91C1C; border-radius: 4px; }"));
    auto* errorColumn = new QVBoxLayout(errorPanel_);
    errorColumn->setContentsMargins(8, 6, 8, 6);
    errorColumn->setSpacing(2);
    errorText_ = dialog::PlainLabel(errorPanel_);
    errorText_->setObjectName(QStringLiteral("ScriptErrorText"));
    errorText_->setWordWrap(true);
    // The pale red reads on a dark theme's panel; a light theme's takes the
    // panel's own deep red.
    ensurePolished();
    // Lightness runs from 0 to 255, so 128 splits it in half: a white window (255) counts as
    // light, a dark grey of 45 as dark. It is read once, here, and only after polishing, when the
    // style has settled the palette.
    const bool lightWindow = palette().color(QPalette::Window).lightness() >= 128;
    errorText_->setStyleSheet(lightWindow ? QStringLiteral("color: #B91C1C;") : QStringLiteral("color: #FF8888;"));
    panel::SetPixelSize(errorText_, 11, true);
    hintText_ = dialog::PlainLabel(errorPanel_);
    hintText_->setObjectName(QStringLiteral("ScriptHintText"));
    hintText_->setWordWrap(true);
    panel::SetPixelSize(hintText_, 10);
    errorColumn->addWidget(errorText_);
    errorColumn->addWidget(hintText_);
    root->addWidget(errorPanel_);
    root->addSpacing(8);
    // Reads error, hint and visibility together on each notice, so it does not matter whether
    // LastError or Suggestion changes first. It also runs on a language change, because the
    // messages are turned into shown text here. An empty suggestion hides its label, leaving no
    // blank line under the error.
    const auto syncError = [this] {
        const ScriptPanelViewModel& m = *viewModel_;
        errorText_->setText(Binding::ToQt(ScriptMessages::Shown(m.LastError())));
        hintText_->setText(Binding::ToQt(ScriptMessages::Shown(m.Suggestion())));
        hintText_->setVisible(!m.Suggestion().empty());
        errorPanel_->setVisible(m.HasError());
    };
    syncError();
    Binding::Follow(errorPanel_, model, "LastError", syncError);
    Binding::Follow(errorPanel_, model, "Suggestion", syncError);
    Binding::FollowLanguage(errorPanel_, syncError);

    editor_ = new QPlainTextEdit(this);
    editor_->setObjectName(QStringLiteral("ScriptEditor"));
    editor_->setLineWrapMode(QPlainTextEdit::NoWrap);
    // The system's fixed font is the base; the families are then tried in the listed order, ending
    // with the generic monospace.
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setFamilies({QStringLiteral("Consolas"), QStringLiteral("DejaVu Sans Mono"), QStringLiteral("monospace")});
    mono.setPixelSize(12);
    editor_->setFont(mono);
    editor_->setPlaceholderText(QStringLiteral(
        "# Mountain Lake Landscape \u2014 800x600\nlayer Sky\ngradient 0,0 800,400 #4A80C9 #A0D8F0 24\nbrush "
        "clouds\nopacity 0.20"));
    // Polishing applies the style to the editor now; the next line reads the Base colour from its
    // palette to choose the dark or the light set of colours.
    editor_->ensurePolished();
    // The document is the highlighter's parent and deletes it, so no pointer is kept.
    new ScriptSyntaxHighlighter(editor_->document(), editor_->palette().color(QPalette::Base).lightness() >= 128);
    BindPlain(editor_, model, "Script", &ScriptPanelViewModel::Script, &ScriptPanelViewModel::SetScript);
    // The filter sees key presses before the editor does, which lets eventFilter take over Tab and
    // Ctrl+Enter.
    editor_->installEventFilter(this);
    root->addWidget(editor_, 1);
    // The line an error names is marked in the editor until the next run.
    const auto markErrorLine = [this] {
        QList<QTextEdit::ExtraSelection> marks;
        const QTextBlock block = editor_->document()->findBlockByNumber(viewModel_->ErrorLine() - 1);
        if (viewModel_->ErrorLine() > 0 && block.isValid()) {
            QTextEdit::ExtraSelection mark;
            mark.format.setBackground(QColor(185, 28, 28, 80));
            // Full-width marking needs a cursor without a selection, as the one made from the
            // block below is; the colour then reaches across the whole editor, past the end of the
            // text.
            mark.format.setProperty(QTextFormat::FullWidthSelection, true);
            mark.cursor = QTextCursor(block);
            marks.push_back(mark);
        }
        editor_->setExtraSelections(marks);
    };
    // Has to follow BindPlain, which fills the document the block is looked up in.
    markErrorLine();
    Binding::Follow(editor_, model, "ErrorLine", markErrorLine);

    auto* foot = new QVBoxLayout;
    foot->setContentsMargins(0, 10, 0, 0);
    foot->setSpacing(8);
    foot->addWidget(BuildActions());
    foot->addWidget(BuildReference());
    foot->addWidget(BuildAssistant());
    root->addLayout(foot);
}

void ScriptView::keyPressEvent(QKeyEvent* event) {
    // Compares the text itself, not a modified flag, so a script changed and then undone back to
    // its first state closes on Escape again. Escape with a modifier goes on to the base class.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier && viewModel_->Script() != openedWith_) {
        event->accept();
        return;
    }
    EditorDialogView::keyPressEvent(event);
}

bool ScriptView::eventFilter(QObject* watched, QEvent* event) {
    // Other widgets and other events go to the base class untouched.
    if (watched != editor_ || event->type() != QEvent::KeyPress) return EditorDialogView::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    // The Enter key of the number pad carries KeypadModifier. With that bit removed, Ctrl with
    // either Enter key equals ControlModifier exactly, while Ctrl+Shift+Enter still does not
    // match.
    const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
    if (key->key() == Qt::Key_Tab && modifiers == Qt::NoModifier) {
        // Inserting through the cursor replaces any selected text with the two spaces and is
        // undone as an ordinary edit. Returning true keeps the editor from adding its own tab.
        editor_->textCursor().insertText(QStringLiteral("  "));
        return true;
    }
    if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && modifiers == Qt::ControlModifier) {
        ICommand& run = viewModel_->RunScriptCommand();
        if (run.CanExecute({})) run.Execute({});
        // The key is consumed even when the command cannot run, so the editor does not act on it.
        return true;
    }
    return EditorDialogView::eventFilter(watched, event);
}

QWidget* ScriptView::BuildActions() {
    ScriptPanelViewModel& model = *viewModel_;
    auto* row = new QWidget(this);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    // Run and Stop hand their focus to the editor when they become disabled, so the user can go on
    // typing as a run starts or ends. This needs editor_ to be set already.
    QPushButton* run = CommandButton(row, "RunScriptButton", "Ui.RunScript", model.RunScriptCommand(), 28, 11, editor_);
    run->setStyleSheet(QStringLiteral("font-weight: 600;"));
    panel::FollowKey(run, "Ui.RunScriptCtrlEnter", panel::KeyedText::ToolTip);
    QPushButton* stop =
        CommandButton(row, "StopScriptButton", "Ui.StopScript", model.StopRunCommand(), 28, 11, editor_);
    // The two buttons take turns in one place of the row: exactly one of them is meant to show,
    // depending on IsRunning.
    const auto syncRunning = [run, stop, this] {
        run->setVisible(!viewModel_->IsRunning());
        stop->setVisible(viewModel_->IsRunning());
    };
    syncRunning();
    Binding::Follow(row, model, "IsRunning", syncRunning);
    layout->addWidget(run);
    layout->addWidget(stop);
    layout->addWidget(CommandButton(row, "ClearScriptButton", "Ui.Clear", model.ClearCommand(), 28, 11));
    layout->addWidget(
        CommandButton(row, "LandscapeExampleButton", "Ui.LandscapeExample", model.LoadDefaultCommand(), 28, 11));
    layout->addStretch(1);
    return row;
}

QWidget* ScriptView::BuildReference() {
    ScriptPanelViewModel& model = *viewModel_;
    auto* box = new QWidget(this);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto* toggle = new QToolButton(box);
    toggle->setObjectName(QStringLiteral("CommandReferenceToggle"));
    toggle->setCheckable(true);
    toggle->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    toggle->setAutoRaise(true);
    panel::FollowKey(toggle, "Ui.CommandReference");
    auto* scroll = new QScrollArea(box);
    scroll->setObjectName(QStringLiteral("CommandReference"));
    scroll->setMaximumHeight(140);
    // Lets the inner widget follow the width of the scroll area; past the height cap of 140 pixels
    // the list scrolls instead of squeezing the editor.
    scroll->setWidgetResizable(true);
    auto* lines = new QWidget(scroll);
    auto* linesColumn = new QVBoxLayout(lines);
    linesColumn->setContentsMargins(2, 2, 2, 2);
    linesColumn->setSpacing(4);
    for (const char* key :
         {"Ui.LayersLayerNameVectorLayerNameSelectLayerLayerOp", "Ui.BrushesBrushStyleOilWatercolorCloudsTreeLeafMead",
          "Ui.PropertiesColorHexSizeOpacityHardnessFlowWiggle", "Ui.DrawingDrawX1Y1X2Y2LineX1Y1X2Y2RectX1Y1X2Y2Circl",
          "Ui.VariablesLoopsVarNameValueRepeatNSetKeyValKeyVal"})
        linesColumn->addWidget(KeyedLabel(lines, key, 9));
    scroll->setWidget(lines);
    column->addWidget(toggle);
    column->addWidget(scroll);
    // The arrow and the list follow the model, not the click: toggling writes
    // IsCommandReferenceExpanded, and its notice runs this. The blocker keeps setChecked from
    // emitting toggled and writing the same value back.
    const auto sync = [this, toggle, scroll] {
        const QSignalBlocker quiet(toggle);
        toggle->setChecked(viewModel_->IsCommandReferenceExpanded());
        toggle->setArrowType(toggle->isChecked() ? Qt::DownArrow : Qt::RightArrow);
        scroll->setVisible(toggle->isChecked());
    };
    sync();
    Binding::Follow(box, model, "IsCommandReferenceExpanded", sync);
    connect(toggle, &QToolButton::toggled, this,
            [this](bool expanded) { viewModel_->SetIsCommandReferenceExpanded(expanded); });
    return box;
}

QWidget* ScriptView::BuildAssistant() {
    ScriptPanelViewModel& model = *viewModel_;
    auto* frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("ScriptAssistant"));
    frame->setFrameShape(QFrame::StyledPanel);
    auto* column = new QVBoxLayout(frame);
    column->setContentsMargins(8, 8, 8, 8);
    column->setSpacing(6);
    auto* heading = KeyedLabel(frame, "Ui.AIScriptGenerator", 11);
    QFont bold = heading->font();
    bold.setWeight(QFont::Bold);
    heading->setFont(bold);
    column->addWidget(heading);

    auto* modelRow = new QHBoxLayout;
    auto* modelLabel = KeyedLabel(frame, "Ui.Model", 10);
    modelLabel->setContentsMargins(0, 0, 6, 0);
    modelRow->addWidget(modelLabel);
    models_ = new QComboBox(frame);
    models_->setObjectName(QStringLiteral("ScriptModelCombo"));
    // Editable, so a model name that the fetched list does not contain can be typed in.
    models_->setEditable(true);
    models_->setFixedHeight(24);
    modelRow->addWidget(models_, 1);
    // Runs after models_ is assigned, which SyncModels uses, and before currentTextChanged is
    // connected.
    SyncModels();
    Binding::Follow(models_, model, "AvailableModels", [this] { SyncModels(); });
    Binding::Follow(models_, model, "Model", [this] { SyncModels(); });
    // Fires for a pick from the list as well as for each typed character, so the model holds
    // whatever the box shows.
    connect(models_, &QComboBox::currentTextChanged, this,
            [this](const QString& text) { viewModel_->SetModel(text.toStdString()); });
    QToolButton* refetch = Chrome::IconButton(frame, QStringLiteral("color-reset.svg"), 26, 24,
                                              "Ui.ReFetchModelsFromServer", QStringLiteral("RefetchModelsButton"));
    connect(refetch, &QToolButton::clicked, this, [this] {
        ICommand& fetch = viewModel_->FetchModelsCommand();
        if (fetch.CanExecute({})) fetch.Execute({});
    });
    Binding::Follow(refetch, model, "IsFetchingModels",
                    [this, refetch] { refetch->setEnabled(!viewModel_->IsFetchingModels()); });
    modelRow->addWidget(refetch);
    auto* scenarios = new QComboBox(frame);
    scenarios->setObjectName(QStringLiteral("ScenarioCombo"));
    scenarios->setFixedSize(100, 24);
    panel::FollowKey(scenarios, "Ui.SenaryoRehberi", panel::KeyedText::ToolTip);
    // The items show the scenarios in the user's language and keep the names
    // the generator knows them by.
    for (const std::string& name : ScriptPanelViewModel::Scenarios())
        scenarios->addItem(ScenarioLabel(name), Binding::ToQt(name));
    // Only the shown text is replaced. The item data keeps the untranslated name, from which the
    // label is made anew, and the selection stays where it is.
    Binding::FollowLanguage(scenarios, [scenarios] {
        for (int i = 0; i < scenarios->count(); ++i)
            scenarios->setItemText(i, ScenarioLabel(scenarios->itemData(i).toString().toStdString()));
    });
    {
        const QSignalBlocker quiet(scenarios);
        // Adding the first item has already selected it, so the model's scenario is set here,
        // ahead of the connection below; otherwise the first item could overwrite the model's
        // choice. A name not in the list gives index -1, which selects nothing.
        scenarios->setCurrentIndex(scenarios->findData(Binding::ToQt(model.SelectedScenario())));
    }
    connect(scenarios, &QComboBox::currentIndexChanged, this, [this, scenarios](int index) {
        // Sends the item's data, so the translated label does not reach the model.
        viewModel_->SetSelectedScenario(scenarios->itemData(index).toString().toStdString());
    });
    modelRow->addWidget(scenarios);
    column->addLayout(modelRow);

    auto* endpointRow = new QHBoxLayout;
    endpointRow->setSpacing(4);
    auto* baseUrl = new QLineEdit(frame);
    baseUrl->setObjectName(QStringLiteral("ScriptBaseUrlBox"));
    // The placeholder shows the default address while the box is empty; it is not text of the box
    // and so is not written to the model.
    baseUrl->setPlaceholderText(Binding::ToQt(ScriptPanelViewModel::DefaultBaseUrl));
    BindLine(baseUrl, model, "BaseUrl", &ScriptPanelViewModel::BaseUrl, &ScriptPanelViewModel::SetBaseUrl);
    auto* key = new QLineEdit(frame);
    key->setObjectName(QStringLiteral("ScriptApiKeyBox"));
    // Hides the characters on screen only; text() still returns the real key, which BindLine
    // passes to the model.
    key->setEchoMode(QLineEdit::Password);
    panel::FollowKey(key, "Ui.APIKeyOptional", panel::KeyedText::Placeholder);
    BindLine(key, model, "ApiKey", &ScriptPanelViewModel::ApiKey, &ScriptPanelViewModel::SetApiKey);
    endpointRow->addWidget(baseUrl, 1);
    endpointRow->addWidget(key, 1);
    column->addLayout(endpointRow);

    column->addWidget(KeyedLabel(frame, "Ui.DescribeWhatYouWantToDraw", 10));
    prompt_ = new QPlainTextEdit(frame);
    prompt_->setObjectName(QStringLiteral("ScriptPromptBox"));
    prompt_->setFixedHeight(52);
    FollowPlaceholder(prompt_, [] { return Binding::Localised("Ui.EGASunsetOverTheOceanWithPalmTrees"); });
    BindPlain(prompt_, model, "Prompt", &ScriptPanelViewModel::Prompt, &ScriptPanelViewModel::SetPrompt);
    column->addWidget(prompt_);

    auto* generateRow = new QHBoxLayout;
    generateRow->setSpacing(6);
    // The prompt box takes the focus if generating disables this button while it is focused.
    // Otherwise Qt could move on to the Clear button beside it, so prompt_ must be created first.
    generateRow->addWidget(CommandButton(frame, "GenerateScriptButton", "Ui.GenerateScript",
                                         model.GenerateScriptCommand(), 26, 10, prompt_));
    generateRow->addWidget(
        CommandButton(frame, "ClearAiPromptButton", "Ui.ClearAiScript", model.ClearAiPromptCommand(), 26, 10));
    generateRow->addStretch(1);
    column->addLayout(generateRow);
    return frame;
}

void ScriptView::SyncModels() {
    // Needed for the refill: clear() and the first addItem both change the current text.
    // Unblocked, currentTextChanged would set the model's name to an empty one before the last
    // line reads it back.
    const QSignalBlocker quiet(models_);
    models_->clear();
    for (const std::string& name : viewModel_->AvailableModels()) models_->addItem(Binding::ToQt(name));
    // In an editable box this sets the text even when no item matches, so a typed name outlives a
    // refreshed list.
    models_->setCurrentText(Binding::ToQt(viewModel_->Model()));
}

}  // namespace zamo
