/*
 * Drives the script editor through its real widgets and checks the outcome in the engine's
 * document, the view model and the visible labels. The fixture opens an 80 by 60 document, runs
 * the menu command that shows the editor, and finds the view again among the visible top-level
 * windows. Scripts go in through the text box and a button or key. A run is not finished when the
 * click returns, so tests pump the queue until the view model is no longer busy and then let Qt
 * deliver the results before reading a label. Document, view model and host are shared within a
 * test, so later steps build on the layers and text that earlier ones left.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>

#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSyntaxHighlighter>
#include <QTest>
#include <QTextBlock>
#include <QToolButton>

#include "app/QtTestApplication.h"
#include "app/brush/PerformanceCalibrationDialog.h"
#include "app/mvvm/EditorDialog.h"
#include "app/mvvm/EditorHosts.h"
#include "app/scripting/ScriptPanel.h"
#include "app/scripting/ScriptView.h"
#include "app/startup/QtApplicationDialogs.h"
#include "engine/Engine.h"
#include "script/AiScriptGenerator.h"
#include "shell/i18n/I18nService.h"
#include "shell/scripting/ScriptPanelViewModel.h"
#include "shell/support/ScopedLanguage.h"
#include "shell/tools/MainViewModelToolsTestSupport.h"

namespace zamo {
namespace {

// Puts each dialog the application asks for into a window tied to Owner, so a command run by name
// ends in a real window that the tests can search and click.
class WindowDialogHost final : public IEditorDialogHost {
public:
    // Public because the fixture shows it and a test moves it and uses it as the parent of a
    // panel. As a QWidget it can only be built once the application object exists.
    QWidget Owner;
    void ShowDialogAsync(EditorDialog* dialog) override { ShowInWindow(&Owner, dialog); }
};

// Filter > ZAMO-Script… run by name, as the menu runs it, with the real
// editor; every check reads the engine's document.
class ScriptViewTest : public test::ToolsViewModelTest {
protected:
    // The order matters: the application comes before the host, whose Owner is a widget, and the
    // host and view model come before the dialogs object that is built from both.
    void SetUp() override {
        QtTestApplication::Ensure();
        host_ = std::make_unique<WindowDialogHost>();
        host_->Owner.show();
        vm_ = MakeViewModel();
        dialogs_ = std::make_unique<QtApplicationDialogs>(vm_->Context(), *vm_, *host_, nullptr);
        engine_ = OpenDocument(*vm_, 80, 60);
    }
    void TearDown() override {
        // The dialogs object goes first, while the view model and host it was given still exist.
        // The events it leaves behind are then handled before those two are destroyed.
        dialogs_.reset();
        QCoreApplication::processEvents();
    }
    // Returns null when the command is missing or no editor became visible, so callers assert on
    // the result before using it. ASSERT macros cannot be used here because they need a function
    // returning void.
    ScriptView* Open() {
        ICommand* open = vm_->FindCommand("OpenScriptPanelCommand");
        EXPECT_NE(open, nullptr);
        if (!open) return nullptr;
        open->Execute({});
        return Shown();
    }
    // Pending events run first, so a show or close just requested has taken effect before the
    // windows are searched. The search is by type and needs a visible window, so null also serves
    // as proof that the editor is closed.
    static ScriptView* Shown() {
        QCoreApplication::processEvents();
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* view = top->findChild<ScriptView*>(); view && top->isVisible()) return view;
        return nullptr;
    }
    template <typename W>
    static W* Find(ScriptView* view, const char* name) {
        // Both the object name and the type must match: a widget with the right name but another
        // class counts as missing and fails the test with that name.
        auto* widget = view->findChild<W*>(QString::fromLatin1(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    // Types the script in place of the text and presses Run.
    void RunTyped(ScriptView* view, const QString& script) {
        auto* editor = Find<QPlainTextEdit>(view, "ScriptEditor");
        editor->selectAll();
        // Deleting by key and then inserting keeps the edits on the undo stack, where setPlainText
        // would reset it. The insertion arrives as one edit, not as single keys, so key handling
        // such as the Tab rule does not touch the script.
        QTest::keyClick(editor, Qt::Key_Delete);
        editor->insertPlainText(script);
        QTest::mouseClick(Find<QPushButton>(view, "RunScriptButton"), Qt::LeftButton);
        // The click only starts the run. Pumping the queue lets it proceed, and the processEvents
        // after it gives the view its turn to show the result.
        ui_.RunUntil([view] { return !view->ViewModel().IsBusy(); });
        QCoreApplication::processEvents();
    }

    // Members are destroyed in reverse order, so the dialogs object goes before the view model and
    // the host even without TearDown. Keep host_ and vm_ declared above dialogs_.
    std::unique_ptr<WindowDialogHost> host_;
    std::unique_ptr<MainViewModel> vm_;
    std::unique_ptr<QtApplicationDialogs> dialogs_;
    std::shared_ptr<EngineService> engine_;
};

// One editor is used for several runs, so the layer counts add up: one more after Ink, unchanged
// by the three failing scripts, two more after the last good one.
TEST_F(ScriptViewTest, RunsTheTypedScriptOnTheDocumentAndShowsErrorsWithTheirHint) {
    ScriptView* view = Open();
    ASSERT_NE(view, nullptr);
    auto* editor = Find<QPlainTextEdit>(view, "ScriptEditor");
    EXPECT_EQ(editor->toPlainText().toStdString(), ScriptDefaults::SampleScript());
    EXPECT_EQ(editor->lineWrapMode(), QPlainTextEdit::NoWrap);
    EXPECT_EQ(Find<QLineEdit>(view, "ScriptApiKeyBox")->echoMode(), QLineEdit::Password);
    auto* errorPanel = Find<QFrame>(view, "ScriptErrorPanel");
    EXPECT_FALSE(errorPanel->isVisible());
    // Comments, command words and colours are told apart as they are typed.
    const QTextBlock title = editor->document()->firstBlock();
    // The highlighter keeps its colours in the block's layout, not in the document's own character
    // formats, so they are read from there. An italic first range means the sample's first line
    // was recognised as a comment.
    ASSERT_FALSE(title.layout()->formats().isEmpty());
    EXPECT_TRUE(title.layout()->formats().front().format.fontItalic());

    // Counted before the run, so the test does not depend on how many layers a new document starts
    // with.
    const size_t layers = engine_->Engine().LayerList().LayerInfos().size();
    RunTyped(view, QStringLiteral("layer Ink\ncolor #00FF00\nrect 0,0 40,30"));
    const Document& document = engine_->Engine().GetDocument();
    ASSERT_EQ(document.Layers.size(), layers + 1);
    EXPECT_EQ(document.Layers.back()->Name, "Ink");
    // The rectangle covers 40 by 30 pixels from the corner, so (20, 15) lies inside it and (60,
    // 45) outside, where the new layer must still have alpha 0.
    EXPECT_EQ(document.Layers.back()->GetPixel(20, 15), (Rgba{0, 255, 0, 255}));
    EXPECT_EQ(document.Layers.back()->GetPixel(60, 45)[3], 0);
    EXPECT_FALSE(errorPanel->isVisible());

    // The first line is valid on its own, yet no layer may appear: the whole script has to parse
    // before any of it is applied.
    RunTyped(view, QStringLiteral("layer Second\ndraw 1,1"));
    EXPECT_EQ(document.Layers.size(), layers + 1) << "a script that does not parse changes nothing";
    EXPECT_TRUE(errorPanel->isVisible());
    EXPECT_EQ(Find<QLabel>(view, "ScriptErrorText")->text(), QStringLiteral("Line 2: draw needs at least 2 points"));
    EXPECT_TRUE(Find<QLabel>(view, "ScriptHintText")->isVisible());

    RunTyped(view, QStringLiteral("circle 1,2,3"));
    EXPECT_TRUE(errorPanel->isVisible());
    EXPECT_FALSE(Find<QLabel>(view, "ScriptHintText")->isVisible()) << "this error has no hint";

    // A bad expression names its line and column, and the editor marks the line.
    RunTyped(view, QStringLiteral("layer Third\n  opacity 0.5+\nrect 0,0 4,4"));
    EXPECT_EQ(document.Layers.size(), layers + 1);
    // The column counts from 1, includes the indent and points at the start of the expression: two
    // spaces, the seven letters of opacity and a space fill columns 1 to 10, so 0.5+ starts at 11.
    EXPECT_EQ(Find<QLabel>(view, "ScriptErrorText")->text(),
              QStringLiteral("Line 2, column 11: unexpected end of expression"));
    ASSERT_EQ(editor->extraSelections().size(), 1);
    // Block numbers start at 0, so block 1 is the line the message calls 2.
    EXPECT_EQ(editor->extraSelections().front().cursor.blockNumber(), 1);
    // A good run must clear both traces of the failed one, the panel and the mark on the line. Its
    // text is also what the reopened editor is expected to show below.
    RunTyped(view, QStringLiteral("layer Third"));
    EXPECT_FALSE(errorPanel->isVisible());
    EXPECT_TRUE(editor->extraSelections().isEmpty());
    EXPECT_EQ(document.Layers.size(), layers + 2);

    // The close button ends the dialog; the next opening shows the script
    // it was closed with, and no error of the last run.
    QTest::mouseClick(Find<QToolButton>(view, "ScriptCloseButton"), Qt::LeftButton);
    EXPECT_EQ(Shown(), nullptr);
    // The old pointer must not be used after the close, so the view is fetched anew, and every
    // widget is looked up from it again.
    view = Open();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(Find<QPlainTextEdit>(view, "ScriptEditor")->toPlainText(), QStringLiteral("layer Third"));
    EXPECT_FALSE(Find<QFrame>(view, "ScriptErrorPanel")->isVisible());
}

// The editor's messages read in the user's language, the parser's among
// them.
TEST_F(ScriptViewTest, TheEditorsOwnMessagesReadInTheUsersLanguage) {
    // Set before the editor opens, so its first texts are already German. The object stays alive
    // to the end because the test switches the language through it later.
    test::ScopedLanguage language("de");
    ScriptView* view = Open();
    ASSERT_NE(view, nullptr);
    auto* error = Find<QLabel>(view, "ScriptErrorText");
    QTest::mouseClick(Find<QPushButton>(view, "GenerateScriptButton"), Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_EQ(error->text().toStdString(), "Beschreiben Sie das Bild, das erzeugt werden soll.");
    // The scenarios are named in the language; the generator still gets the
    // name it knows.
    auto* scenarios = Find<QComboBox>(view, "ScenarioCombo");
    // Reads the entries afresh at each call, since the same box is checked again after the
    // language changes.
    const auto scenarioNames = [scenarios] {
        QStringList names;
        for (int i = 0; i < scenarios->count(); ++i) names << scenarios->itemText(i);
        return names;
    };
    EXPECT_EQ(scenarioNames(), (QStringList{"Landschaft", "Technisch", "Vektor", "(keins)"}));
    scenarios->setCurrentIndex(1);
    // The box shows Technisch while the view model holds the generator's own word, so translating
    // the labels cannot alter what is requested.
    EXPECT_EQ(view->ViewModel().SelectedScenario(), "technical");

    QString script;
    for (int i = 0; i < 100; ++i) script += QStringLiteral("layer L%1\n").arg(i);
    auto* editor = Find<QPlainTextEdit>(view, "ScriptEditor");
    editor->selectAll();
    QTest::keyClick(editor, Qt::Key_Delete);
    editor->insertPlainText(script);
    QTest::mouseClick(Find<QPushButton>(view, "RunScriptButton"), Qt::LeftButton);
    QCoreApplication::processEvents();
    auto* stop = Find<QPushButton>(view, "StopScriptButton");
    ASSERT_TRUE(stop->isVisible());
    QTest::mouseClick(stop, Qt::LeftButton);
    ui_.RunUntil([view] { return !view->ViewModel().IsBusy(); });
    QCoreApplication::processEvents();
    EXPECT_EQ(error->text().toStdString(), "Vor Zeile 33 angehalten; die Schritte davor bleiben angewendet.");

    // The parser's messages and hints too, their line and column heads and
    // the script's own words kept as written.
    auto* hint = Find<QLabel>(view, "ScriptHintText");
    // An empty Hint stands for an error without one. The order counts: the message of the last
    // case is still on show when the language is switched below, so a case added at the end
    // changes the English text expected there. Columns again mark where the expression starts, so
    // size 2{ reports column 6, although the brace itself is the seventh character.
    const struct {
        const char* Script;
        const char* Error;
        const char* Hint;
    } cases[] = {
        {"layer Second\ndraw 1,1", "Zeile 2: draw braucht mindestens 2 Punkte",
         "draw x1,y1 x2,y2 ...  \u2014 geben Sie mindestens 2 Koordinatenpaare an"},
        {"frob 3", "Zeile 1: unbekannter Befehl 'frob'",
         "G\u00fcltige Befehle: layer, brush, color, size, opacity, hardness, flow, draw, line, rect, fill, circle, "
         "triangle, bezier, scatter, gradient, set, var, repeat, pressure, wiggle, blend"},
        {"repeat 2", "Zeile 1: repeat ohne {-Block wird nicht unterst\u00fctzt; verwenden Sie repeat N { ... }",
         "repeat N {\n  draw ...\n}  \u2014 die geschweiften Klammern sind n\u00f6tig"},
        {"repeat 1 + {\n}", "Zeile 1: Anzahl von repeat: unerwartetes Ende des Ausdrucks", ""},
        {"repeat 2 {\n  repeat 3 {\n}\n}",
         "Zeile 2: repeat-Bl\u00f6cke lassen sich nicht verschachteln: diesen Block vor dem n\u00e4chsten repeat "
         "beenden",
         ""},
        {"opacity 0.5+", "Zeile 1, Spalte 9: unerwartetes Ende des Ausdrucks", ""},
        // A brace the script wrote, which the tables' lookup alone would
        // have taken for a template and left English.
        {"{", "Zeile 1: unbekannter Befehl '{'",
         "G\u00fcltige Befehle: layer, brush, color, size, opacity, hardness, flow, draw, line, rect, fill, circle, "
         "triangle, bezier, scatter, gradient, set, var, repeat, pressure, wiggle, blend"},
        {"size 2{", "Zeile 1, Spalte 6: unerwartetes Zeichen '{' im Ausdruck",
         "In Ausdr\u00fccken gelten nur Zahlen, $vars und +-*/. Entfernen Sie W\u00f6rter wie 'steps'."},
    };
    // A server the generator could not reach reads as in the other AI views.
    view->ViewModel().SetLastError(
        "AI generation failed: the endpoint could not be reached (localhost:11434) \u2014 is the server running?");
    // The message is set on the view model directly, so no server or request is needed. The
    // address in brackets must pass through the translation unchanged.
    QCoreApplication::processEvents();
    EXPECT_EQ(error->text().toStdString(),
              "KI-Erzeugung fehlgeschlagen: der Endpunkt ist nicht erreichbar (localhost:11434) \u2014 l\u00e4uft der "
              "Server?");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Script);
        RunTyped(view, QString::fromUtf8(c.Script));
        EXPECT_EQ(error->text().toStdString(), c.Error);
        EXPECT_EQ(hint->text().toStdString(), c.Hint);
    }
    // A change of language reads the message shown again.
    language.Switch("en");
    QCoreApplication::processEvents();
    EXPECT_EQ(error->text().toStdString(), "Line 1, column 6: unexpected character '{' in expression");
    EXPECT_EQ(scenarioNames(), (QStringList{"Landscape", "Technical", "Vector", "(none)"}));
    EXPECT_EQ(view->ViewModel().SelectedScenario(), "technical");
}

// The editor in a window of its own: centred on its owner, running on the
// document of the model it was given, and gone when the editor closes.
TEST_F(ScriptViewTest, TheStandAloneWindowHostsTheEditorAndGoesWithIt) {
    // The window title and, in the second half, the layer names are compared as fixed text, so the
    // language is set explicitly and not left to what ran before.
    I18nService::Instance().Initialize("en");
    host_->Owner.setGeometry(100, 100, 1200, 1000);
    // Each pass builds a new panel and closes it by another route, and both routes must end with
    // the panel deleted.
    for (const bool closeBox : {true, false}) {
        SCOPED_TRACE(closeBox ? "the editor's close button" : "the window's close");
        // The panel deletes itself after closing. QPointer turns null at that moment, which makes
        // the deletion testable and avoids a dangling pointer.
        QPointer<ScriptPanel> panel = new ScriptPanel(
            std::make_shared<ScriptPanelViewModel>(engine_, &ui_, ScriptAssistantHooks{}), &host_->Owner);
        panel->show();
        // Size and frame position are reliable only once the window system has shown the window,
        // so the geometry checks wait for that.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(panel));
        EXPECT_TRUE(panel->isWindow());
        EXPECT_EQ(panel->windowTitle(), QStringLiteral("Zamo Script v3 \u2014 Organic DSL"));
        EXPECT_EQ(panel->size(), QSize(ScriptPanel::PreferredWidth, ScriptPanel::PreferredHeight));
        // The distance is the horizontal plus the vertical offset, so being 15 off one way and 20
        // the other gives 35 and passes. The slack leaves room for window frames and rounding.
        EXPECT_LE((panel->frameGeometry().center() - host_->Owner.frameGeometry().center()).manhattanLength(), 40);
        ScriptView* view = panel->View();
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->window(), panel.data());

        // A picture is saved only when the environment variable is set, and only in the first
        // pass, so a normal run writes no file.
        if (const char* folder = std::getenv("ZAMO_SCREENSHOT_DIR"); folder && closeBox) {
            std::filesystem::create_directories(folder);
            EXPECT_TRUE(panel->grab().save(QString::fromLocal8Bit(folder) + "/script-panel.png"));
        }

        // Counted inside the loop because both passes draw on the same document, and the second
        // starts with the first one's layer in place.
        const size_t layers = engine_->Engine().GetDocument().Layers.size();
        RunTyped(view, QStringLiteral("layer Beside\ncolor #0000FF\nrect 0,0 10,10"));
        const Document& document = engine_->Engine().GetDocument();
        ASSERT_EQ(document.Layers.size(), layers + 1);
        EXPECT_EQ(document.Layers.back()->Name, "Beside");
        EXPECT_EQ(document.Layers.back()->GetPixel(5, 5), (Rgba{0, 0, 255, 255}));

        if (closeBox)
            QTest::mouseClick(Find<QToolButton>(view, "ScriptCloseButton"), Qt::LeftButton);
        else
            panel->OnCloseClicked();
        EXPECT_FALSE(panel && panel->isVisible());
        // Plain event processing may leave deferred deletions waiting for an outer event loop.
        // Asking for that event type by name carries them out now; without it the panel could be
        // closed yet still exist.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(panel.isNull()) << "the window deletes itself";
    }
}

TEST_F(ScriptViewTest, TheButtonsAndTheReferenceFollowTheModel) {
    ScriptView* view = Open();
    ASSERT_NE(view, nullptr);
    QTest::mouseClick(Find<QPushButton>(view, "ClearScriptButton"), Qt::LeftButton);
    EXPECT_EQ(Find<QPlainTextEdit>(view, "ScriptEditor")->toPlainText(), QString());
    QTest::mouseClick(Find<QPushButton>(view, "LandscapeExampleButton"), Qt::LeftButton);
    // Checked on the view model, so the button must change the script that a run would use and not
    // just the text on screen.
    EXPECT_EQ(view->ViewModel().Script(), ScriptDefaults::SampleScript());
    auto* reference = Find<QWidget>(view, "CommandReference");
    EXPECT_FALSE(reference->isVisible());
    QTest::mouseClick(Find<QToolButton>(view, "CommandReferenceToggle"), Qt::LeftButton);
    EXPECT_TRUE(view->ViewModel().IsCommandReferenceExpanded());
    EXPECT_TRUE(reference->isVisible());
    // Without a prompt, Generate says what it needs.
    QTest::mouseClick(Find<QPushButton>(view, "GenerateScriptButton"), Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_EQ(Find<QLabel>(view, "ScriptErrorText")->text(),
              QStringLiteral("Enter a prompt describing the image to generate."));
    auto* scenario = Find<QComboBox>(view, "ScenarioCombo");
    scenario->setCurrentIndex(0);
    EXPECT_EQ(view->ViewModel().SelectedScenario(), "landscape");
    // Setting the text from code sends no editing-finished signal, so the model has to follow
    // every change of the text and not wait for Enter or a loss of focus.
    Find<QLineEdit>(view, "ScriptBaseUrlBox")->setText(QStringLiteral("https://example.com/v1"));
    EXPECT_EQ(view->ViewModel().BaseUrl(), "https://example.com/v1");
}

// The contrast of two colours by their relative luminance, 1 to 21.
double Contrast(const QColor& a, const QColor& b) {
    // Each channel is turned from its stored sRGB value into linear light and then weighted. The
    // weights add up to 1, so black gives 0 and white gives 1.
    const auto luminance = [](const QColor& c) {
        const auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
    };
    const double x = luminance(a), y = luminance(b);
    // Sorting the two makes the order of the arguments irrelevant, and the 0.05 keeps black from
    // dividing by zero. Black against white gives 1.05 / 0.05 = 21, and equal colours give 1.
    return (std::max(x, y) + 0.05) / (std::min(x, y) + 0.05);
}

// Every colour the script is drawn in reads on the editor, on a light theme
// as on a dark one.
TEST_F(ScriptViewTest, TheScriptsColoursReadOnALightEditorAsOnADarkOne) {
    // The palette belongs to the whole application, so it is saved here and put back at the end,
    // or later tests would run with the last colours set.
    const QPalette before = QApplication::palette();
    for (const QColor base : {QColor(0x1E, 0x1E, 0x1E), QColor(0xFF, 0xFF, 0xFF)}) {
        SCOPED_TRACE(base.name().toStdString());
        QPalette palette = before;
        palette.setColor(QPalette::Base, base);
        palette.setColor(QPalette::Window, base);
        // Lightness runs from 0 to 255: the dark base is 30 and gets white text, the light one is
        // 255 and gets black.
        palette.setColor(QPalette::Text, base.lightness() < 128 ? Qt::white : Qt::black);
        QApplication::setPalette(palette);
        ScriptView* view = Open();
        ASSERT_NE(view, nullptr);
        auto* editor = Find<QPlainTextEdit>(view, "ScriptEditor");
        editor->setPlainText(QStringLiteral("# a comment\nrepeat 2 {\nsize $i*10+5\ncolor #FF0000\n}"));
        // Taken from the editor, not from base, so the check still holds if the view gives its
        // editor a background of its own.
        const QColor shownOn = editor->palette().color(QPalette::Base);
        size_t formats = 0;
        for (QTextBlock block = editor->document()->begin(); block.isValid(); block = block.next())
            for (const QTextLayout::FormatRange& range : block.layout()->formats()) {
                const QColor ink = range.format.foreground().color();
                EXPECT_GE(Contrast(ink, shownOn), 3.0)
                    << block.text().toStdString() << ": " << ink.name().toStdString();
                ++formats;
            }
        // Without this the loop would pass when the highlighter coloured nothing at all.
        EXPECT_GE(formats, 6u);
        // The error line too, on its panel's red tint over the window.
        RunTyped(view, QStringLiteral("frob"));
        auto* error = Find<QLabel>(view, "ScriptErrorText");
        ASSERT_TRUE(error->isVisible());
        const QColor tint(185, 28, 28);
        // Works out by hand what one fifth tint over four fifths window looks like. For red on the
        // dark base that is 0.2 * 185 + 0.8 * 30 = 61, on white 37 + 204 = 241.
        const QColor panel(static_cast<int>(0.2 * tint.red() + 0.8 * base.red()),
                           static_cast<int>(0.2 * tint.green() + 0.8 * base.green()),
                           static_cast<int>(0.2 * tint.blue() + 0.8 * base.blue()));
        EXPECT_GE(Contrast(error->palette().color(QPalette::WindowText), panel), 3.0);
        // Closed before the next pass, so the next Open builds an editor under the new palette and
        // cannot find this one.
        QTest::mouseClick(Find<QToolButton>(view, "ScriptCloseButton"), Qt::LeftButton);
    }
    QApplication::setPalette(before);
}

// The keys after a run go to the script, and the text that Clear, the
// example or a generated script replaced comes back with Ctrl+Z.
TEST_F(ScriptViewTest, ARunLeavesTheKeysOffClearAndReplacedTextComesBackWithUndo) {
    ScriptView* view = Open();
    ASSERT_NE(view, nullptr);
    auto* editor = Find<QPlainTextEdit>(view, "ScriptEditor");
    auto* run = Find<QPushButton>(view, "RunScriptButton");
    const QString script = QStringLiteral("layer Kept\ncolor #00FF00\nrect 0,0 8,8");
    editor->setPlainText(script);
    const size_t layers = engine_->Engine().GetDocument().Layers.size();
    run->setFocus();
    // Space presses the focused button, so the run starts from the keyboard and the focus
    // afterwards is what a keyboard user would have.
    QTest::keyClick(run, Qt::Key_Space);
    ui_.RunUntil([view] { return !view->ViewModel().IsBusy(); });
    QCoreApplication::processEvents();
    ASSERT_EQ(engine_->Engine().GetDocument().Layers.size(), layers + 1);
    QWidget* focus = view->window()->focusWidget();
    ASSERT_NE(focus, nullptr);
    EXPECT_NE(focus, Find<QPushButton>(view, "ClearScriptButton"));
    // The key goes to whatever holds the focus now; were that Clear, the script would be gone. The
    // check uses contains because the space may be typed into the editor itself.
    QTest::keyClick(focus, Qt::Key_Space);
    QCoreApplication::processEvents();
    EXPECT_TRUE(editor->toPlainText().contains(script)) << editor->toPlainText().toStdString();
    // Generate, likewise, leaves the request to its box, not to the Clear
    // beside it.
    auto* prompt = Find<QPlainTextEdit>(view, "ScriptPromptBox");
    prompt->setPlainText(QStringLiteral("a red sun"));
    auto* generate = Find<QPushButton>(view, "GenerateScriptButton");
    generate->setFocus();
    QTest::keyClick(generate, Qt::Key_Space);
    // Whether the generation succeeds does not matter here, only that it has ended and the focus
    // has settled.
    ui_.RunUntil([view] { return !view->ViewModel().IsBusy(); });
    QCoreApplication::processEvents();
    focus = view->window()->focusWidget();
    ASSERT_NE(focus, nullptr);
    QTest::keyClick(focus, Qt::Key_Space);
    EXPECT_TRUE(prompt->toPlainText().contains(QStringLiteral("a red sun")));

    // setPlainText also empties the undo history, so the single Ctrl+Z below can only bring back
    // what the button replaced. Each pass ends with the script restored, ready for the next
    // button.
    editor->setPlainText(script);
    for (const char* button : {"ClearScriptButton", "LandscapeExampleButton"}) {
        SCOPED_TRACE(button);
        QTest::mouseClick(Find<QPushButton>(view, button), Qt::LeftButton);
        EXPECT_NE(editor->toPlainText(), script);
        QTest::keyClick(editor, Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(editor->toPlainText(), script);
        // Undo must reach the view model too, or the next run would use the replaced text while
        // the editor shows the old one.
        EXPECT_EQ(view->ViewModel().Script(), script.toStdString());
    }
}

// A run is one step of the history however many actions it has: one Undo
// takes it all back, and the user's own steps from before it stay there to
// undo, even when the run painted more times than the history holds.
TEST_F(ScriptViewTest, ARunIsOneUndoStepThatKeepsTheStepsBeforeIt) {
    constexpr Rgba blue{0, 0, 255, 255};
    // Three separate user steps, squares at x 0, 10 and 20. They are told apart below by one pixel
    // in the last and one in the first.
    for (float x : {0.0f, 10.0f, 20.0f}) engine_->DrawRect(x, 0, x + 5, 5, blue, true, 1);
    const Document& document = engine_->Engine().GetDocument();
    const int32_t before = document.History.Current();
    const size_t layers = document.Layers.size();
    ScriptView* view = Open();
    ASSERT_NE(view, nullptr);
    // 70 rounds of two rectangles make 140 paint actions in a single run. Green is painted last,
    // so it is the colour left on the layer.
    RunTyped(view, QStringLiteral("layer Ink\nrepeat 70 {\n  color #FF0000\n  rect 0,0 80,60\n"
                                  "  color #00FF00\n  rect 0,0 80,60\n}"));
    ASSERT_EQ(view->ViewModel().LastError(), "");
    ASSERT_EQ(document.Layers.size(), layers + 1);
    EXPECT_EQ(document.Layers.back()->GetPixel(40, 30), (Rgba{0, 255, 0, 255}));
    EXPECT_EQ(document.History.Current(), before + 1);
    EXPECT_EQ(document.History.EntryDescription(before + 1), "Script");

    ICommand* undo = vm_->FindCommand("UndoCommand");
    ASSERT_NE(undo, nullptr);
    undo->Execute({});
    EXPECT_EQ(document.Layers.size(), layers);
    EXPECT_EQ(document.History.Current(), before);
    // This pixel lies in the third square, so one Undo removed the run and nothing of the user's.
    EXPECT_EQ(document.Layers.front()->GetPixel(22, 2), blue);
    for (int i = 0; i < 3; ++i) undo->Execute({});
    EXPECT_EQ(document.Layers.front()->GetPixel(2, 2)[3], 0) << "the user's first step is still there to undo";
    ICommand* redo = vm_->FindCommand("RedoCommand");
    ASSERT_NE(redo, nullptr);
    // Three squares and the run make four steps, so four redos must bring back the script's layer
    // with its final colour.
    for (int i = 0; i < 4; ++i) redo->Execute({});
    EXPECT_EQ(document.Layers.back()->GetPixel(40, 30), (Rgba{0, 255, 0, 255}));
}

// The script box's keys as a user types a script: Tab indents with spaces,
// which separate the words of a line, Ctrl+Enter runs, and a stray Escape
// keeps an edited script where the untouched example lets the editor go.
TEST_F(ScriptViewTest, TabIndentsWithSpacesCtrlEnterRunsAndEscapeKeepsAnEditedScript) {
    ScriptView* view = Open();
    ASSERT_NE(view, nullptr);
    // Guarded because the window may be deleted when it closes, and it is examined after that.
    QPointer<QWidget> window = view->window();
    auto* editor = Find<QPlainTextEdit>(view, "ScriptEditor");
    editor->setFocus();
    editor->clear();
    QTest::keyClicks(editor, QStringLiteral("layer"));
    QTest::keyClick(editor, Qt::Key_Tab);
    QTest::keyClicks(editor, QStringLiteral("Typed"));
    // Tab gives two spaces, not a tab character. The layer's name below is Typed without a leading
    // space, so the parser takes the run of spaces as one separator.
    EXPECT_EQ(editor->toPlainText(), QStringLiteral("layer  Typed"));
    const size_t layers = engine_->Engine().GetDocument().Layers.size();
    QTest::keyClick(editor, Qt::Key_Return, Qt::ControlModifier);
    ui_.RunUntil([view] { return !view->ViewModel().IsBusy(); });
    ASSERT_EQ(engine_->Engine().GetDocument().Layers.size(), layers + 1);
    EXPECT_EQ(engine_->Engine().GetDocument().Layers.back()->Name, "Typed");
    EXPECT_EQ(view->ViewModel().LastError(), "");
    // Ctrl+Enter must not also insert a line break, so the text has to be the same after the run.
    EXPECT_EQ(editor->toPlainText(), QStringLiteral("layer  Typed"));

    QTest::keyClick(editor, Qt::Key_Escape);
    QCoreApplication::processEvents();
    ASSERT_TRUE(window && window->isVisible());
    EXPECT_EQ(Shown(), view);
    // Closed through the view because Escape has just refused to. The pointer is not used again
    // until Open supplies a new one.
    view->OnCloseClicked();
    QCoreApplication::processEvents();

    // Escape closes an editor whose script is as it opened.
    view = Open();
    ASSERT_NE(view, nullptr);
    window = view->window();
    // The reopened editor holds the script it was closed with, so Escape has to compare with the
    // text at opening and not with the sample.
    QTest::keyClick(Find<QPlainTextEdit>(view, "ScriptEditor"), Qt::Key_Escape);
    QCoreApplication::processEvents();
    // Either outcome counts as closed: the window already deleted, or hidden and waiting to be.
    EXPECT_TRUE(!window || !window->isVisible());
}

}  // namespace
}  // namespace zamo
