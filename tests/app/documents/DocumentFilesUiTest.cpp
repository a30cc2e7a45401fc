/*
 * Drives the document features through their real widgets: a fixture starts the whole application,
 * a test runs a command or menu action, finds the dialog that appears by its name, answers it, and
 * then checks the status line, the document and the files on disk. Commands finish later on the
 * event loop, so the tests wait with SpinUntil for a status text or a state before they look at
 * results. Each fixture test works in a folder of its own, while settings, the recent list and the
 * recovery draft are shared and are cleaned up explicitly. The dialog view, batch view and sample
 * picture tests run without the fixture.
 */
#include <fstream>
#include <map>
#include <system_error>

#include <gtest/gtest.h>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTest>

#include "app/AppTestEnvironment.h"
#include "app/FileDialogTestSupport.h"
#include "app/MenuDialogTestSupport.h"
#include "app/QtTestApplication.h"
#include "app/RuntimeCanvasTestSupport.h"
#include "app/canvas/DocumentCanvas.h"
#include "app/documents/BatchEncryptionDialogView.h"
#include "app/documents/DocumentSetupViews.h"
#include "app/documents/FilePrompts.h"
#include "app/documents/ImageInformationView.h"
#include "app/documents/QtExternalEditorHost.h"
#include "app/documents/StartSurface.h"
#include "app/documents/StarterSamplePainter.h"
#include "app/panels/HistogramPanel.h"
#include "app/panels/LayersPanel.h"
#include "app/panels/PathsPanel.h"
#include "app/startup/ApplicationRuntime.h"
#include "app/viewer/ViewerPicture.h"
#include "app/viewer/ViewerView.h"
#include "app/widgets/DoubleSlider.h"
#include "app/widgets/HistogramControls.h"
#include "core/Files.h"
#include "document/VectorShape.h"
#include "engine/Engine.h"
#include "engine/SvgExchange.h"
#include "io/ImageCodecs.h"
#include "io/ImageEncryption.h"
#include "io/native/ZamoNativeCodec.h"
#include "io/png/PngCodec.h"
#include "io/psd/PsdFixtures.h"
#include "shell/canvas/ViewViewModel.h"
#include "shell/documents/ClipboardViewModel.h"
#include "shell/documents/DocumentRecoveryService.h"
#include "shell/documents/EncryptedImagesViewModel.h"
#include "shell/documents/ExportsViewModel.h"
#include "shell/documents/FilesViewModel.h"
#include "shell/documents/PlacedGraphicsViewModel.h"
#include "shell/documents/RecentFilesService.h"
#include "shell/documents/RecentFilesViewModel.h"
#include "shell/documents/RecoveryDrafts.h"
#include "shell/edit/EditCommandsViewModel.h"
#include "shell/engine/EngineManager.h"
#include "shell/engine/EngineService.h"
#include "shell/engine/EngineServiceTestAccess.h"
#include "shell/main/MainViewModel.h"
#include "shell/panels/HistogramViewModel.h"
#include "shell/panels/HistoryViewModel.h"
#include "shell/panels/LayersViewModel.h"
#include "shell/settings/AppPreferencesStorage.h"
#include "shell/settings/AppSettingsJsonContext.h"
#include "shell/settings/SaveSettingsStorage.h"
#include "shell/settings/SettingsStoreHost.h"
#include "shell/support/ScopedLanguage.h"

namespace zamo {
namespace {

namespace fs = std::filesystem;

// The initializer is there for its call: it runs AppTestHome during static initialization, before
// a fixture asks for a folder under that home.
const bool homeIsSet = !test::AppTestHome().empty();

using test::AnswerFileDialog;
using test::OpenWindow;
using test::WaitForWindow;

// Clicks a button of the prompt whose window carries the view's name.
void ClickButton(const char* viewName, const char* buttonName) {
    // The ASSERT lines leave this helper, not the test that called it. A missing prompt is
    // therefore recorded as a failure here, and the test goes on to its next wait, which then
    // reports what did not happen.
    QWidget* window = WaitForWindow(viewName);
    ASSERT_NE(window, nullptr) << viewName;
    auto* button = window->findChild<QPushButton*>(QLatin1String(buttonName));
    ASSERT_NE(button, nullptr) << buttonName << " in " << viewName;
    button->click();
}

// Reads a label of a prompt, waiting for the prompt first. A missing window or label gives an
// empty string and records no failure of its own, so the caller's comparison with the expected
// text is what fails.
QString LabelText(const char* viewName, const char* labelName) {
    QWidget* window = WaitForWindow(viewName);
    if (!window) return {};
    auto* label = window->findChild<QLabel*>(QLatin1String(labelName));
    return label ? label->text() : QString();
}

// What a shown window cuts off or squeezes: a label or button reaching out
// of it, two of them drawn over each other, a wrapped label shorter than its
// lines, a button narrower than its text.
std::vector<std::string> LayoutFaults(QWidget* window) {
    // Collects the labels and buttons to be measured. isVisible is also false for a widget inside
    // a hidden parent, so folded-away parts of a dialog are left out. The window has to be shown
    // and laid out before this runs, or the geometry read below is not the final one.
    std::vector<QWidget*> shown;
    for (QWidget* widget : window->findChildren<QWidget*>())
        if (widget->isVisible() && (qobject_cast<QLabel*>(widget) || qobject_cast<QAbstractButton*>(widget)))
            shown.push_back(widget);
    // Names a widget in a fault message: its object name, or its class name when it has none, so
    // an unnamed label is still reported as a QLabel.
    const auto name = [](const QWidget* widget) {
        return widget->objectName().isEmpty() ? std::string(widget->metaObject()->className())
                                              : widget->objectName().toStdString();
    };
    // Maps a widget to window coordinates. A widget's own geometry is relative to its parent, so
    // rectangles from different parents could not be compared without this.
    const auto place = [window](const QWidget* widget) {
        return QRect(widget->mapTo(window, QPoint()), widget->size());
    };
    // The faults are returned as texts, so a test compares with an empty vector and a failure
    // prints which widgets are at fault.
    std::vector<std::string> faults;
    // Tests each widget against the window and its own text, then against the widgets after it in
    // the list.
    for (size_t i = 0; i < shown.size(); ++i) {
        QWidget* widget = shown[i];
        if (!window->rect().contains(place(widget))) faults.push_back(name(widget) + " reaches out of the window");
        // A wrapped label needs more height the narrower it is, so its height is compared with
        // what its current width asks for. Labels without word wrap are not tested here.
        if (auto* label = qobject_cast<QLabel*>(widget);
            label && label->wordWrap() && label->height() < label->heightForWidth(label->width()))
            faults.push_back(name(widget) + " is shorter than its lines");
        // Compares the pixel width of the button's text in its own font with the width inside its
        // margins. An icon is not counted.
        if (auto* button = qobject_cast<QAbstractButton*>(widget);
            button && button->fontMetrics().horizontalAdvance(button->text()) > button->contentsRect().width())
            faults.push_back(name(widget) + " is narrower than its text");
        // Starting at i + 1 reports a pair once. A widget inside the other is exempt, since a
        // button made of labels covers them by design. Neighbours that touch do not count: a QRect
        // at x 0 with width 10 covers 0 to 9, so one starting at 10 does not intersect it.
        for (size_t j = i + 1; j < shown.size(); ++j)
            if (place(widget).intersects(place(shown[j])) && !widget->isAncestorOf(shown[j]) &&
                !shown[j]->isAncestorOf(widget))
                faults.push_back(name(widget) + " overlaps " + name(shown[j]));
    }
    // Empty when nothing was found, in the order of the widgets otherwise.
    return faults;
}

// The view a dialog window shows: the window itself or its content.
template <typename View>
View* ViewOf(QWidget* window) {
    // Accepts null, so the result of WaitForWindow can be passed on directly. The window itself is
    // tried before its children, because some views are shown as the window and others are wrapped
    // in a dialog. The result is null when neither matches.
    if (!window) return nullptr;
    if (auto* view = qobject_cast<View*>(window)) return view;
    return window->findChild<View*>();
}

// The real start-up with its main window and file host; the pickers and
// prompts are answered by driving their widgets.
class DocumentFilesUiTest : public ::testing::Test {
protected:
    // Starts an application whose exit is recorded in exited_ instead of ending the test program.
    // The draft and the recent list outlive a test, so they are emptied here: several tests count
    // on exactly one recent entry or on no waiting draft. Pinned entries are unpinned first, so
    // that RemoveUnpinned takes them as well.
    void SetUp() override {
        QtTestApplication::Ensure();
        folder_ = test::AppTestHome() / ("files-" + std::to_string(counter_++));
        fs::create_directories(folder_);
        runtime_ = std::make_unique<ApplicationRuntime>([this](int) { exited_ = true; });
        runtime_->Start({});
        vm().Features().FilesFeature().Recovery().RecoveryService().ClearRecovery();
        // The recent list lives in the shared test configuration folder.
        for (const std::string& path : vm().Features().RecentFilesFeature().List()->PinnedEntries())
            vm().Features().RecentFilesFeature().List()->Unpin(path);
        // Runs after the loop above, which has turned the pinned entries into unpinned ones.
        vm().Features().RecentFilesFeature().List()->RemoveUnpinned();
    }
    // Closes the dialogs a failed or finished test left open before the runtime they refer to goes
    // away. The main window is skipped, as it belongs to the runtime. runtime_ must not be null
    // here, so a test that resets it has to put a new one in its place.
    void TearDown() override {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (widget != runtime_->Window() && widget->isVisible()) widget->close();
        // Destroyed here and not with the fixture, so that the application is gone before the next
        // SetUp builds another.
        runtime_.reset();
    }
    // Looked up through runtime_ at each call. After a test replaces the runtime this gives the
    // new view model, while references taken earlier belong to the old one.
    MainViewModel& vm() { return runtime_->ViewModel(); }
    // The tab is found from the active engine, so this follows whatever document was activated
    // last. The tests check the result for null while a document is still being made.
    std::shared_ptr<DocumentViewModel> ActiveTab() {
        return vm().Tabs().FindDocumentForEngine(vm().ActiveEngine().get());
    }
    // Runs the command with an empty parameter and returns at once. Its dialogs and results come
    // later on the event loop, which is why callers follow it with a wait.
    void RunCommand(ICommand& command) { command.Execute(CommandParameter()); }
    // A second layer with a painted block, as a brush would leave it.
    static void Paint(DocumentViewModel& tab) {
        // Adds a layer and fills x 10 to 19 and y 5 to 8 with the colour 200, 30, 40 at full
        // alpha, 40 pixels in all. Tests rely on these numbers, among them the histogram count,
        // the inverted colour and the block's position after a canvas resize.
        EngineService& service = *tab.Engine();
        service.AddLayer("Ink");
        // The new layer is taken as the last one, the top of the stack. This holds because
        // AddLayer ran just before.
        Layer& layer = *MutableEngine(service).MutableDocument().Layers.back();
        for (int y = 5; y < 9; ++y)
            for (int x = 10; x < 20; ++x) {
                // Pixels are stored row by row with four bytes each. In a layer 40 wide, pixel
                // (10, 5) starts at byte (5 * 40 + 10) * 4 = 840. The cast to size_t comes before
                // the multiplication, so the offset is not computed in int.
                uint8_t* p = layer.Pixels.data() + (static_cast<size_t>(y) * layer.Width + x) * 4;
                p[0] = 200, p[1] = 30, p[2] = 40, p[3] = 255;
            }
        // The loop writes bytes directly, without an engine command, so the document is marked as
        // modified by hand and the composite is refreshed after it.
        MutableEngine(service).MutableDocument().Modified = true;
        service.RefreshComposite();
    }
    // A new 40 x 30 document whose second layer has a painted block.
    std::shared_ptr<DocumentViewModel> NewPaintedDocument() {
        // Makes the engine first and wraps it in a tab without a file path, so a save of this
        // document has to ask for a name. The tab is registered before OnActiveDocumentChanged is
        // called, so that the lookup by active engine finds it.
        auto tab = std::make_shared<DocumentViewModel>(runtime_->Engines().OpenEmpty(40, 30), std::nullopt);
        vm().Tabs().AddOpenDocument(tab);
        vm().Tabs().OnActiveDocumentChanged();
        // Painted after the tab is in place. The document therefore starts with unsaved changes,
        // two layers and the name Untitled.
        Paint(*tab);
        // Returned as a shared pointer, so a test can still look at the tab and its engine after
        // the application has closed it.
        return tab;
    }
    // A name inside this test's own folder. The same text is used to answer pickers and to compare
    // with status messages, so both sides spell the path alike.
    std::string PathOf(const std::string& name) const { return (folder_ / name).string(); }

    // Shared by the tests of one run: the first gets files-0, the next files-1. Tests that list
    // their folder depend on not seeing files of another test.
    static inline int counter_ = 0;
    // Set by the callback given to the runtime in SetUp. A runtime created later with an empty
    // callback does not touch it.
    bool exited_ = false;
    // Created empty in SetUp; some tests check that it is still empty, or that it holds one file,
    // to prove that nothing else was written.
    fs::path folder_;
    // Several tests assign a new runtime to play the next start of the program. The assignment
    // constructs the new object first and then destroys the old one, so Start is called when the
    // old application is gone.
    std::unique_ptr<ApplicationRuntime> runtime_;
};

// Follows one document through its whole life: the new image dialog, a painted layer, a native
// save, closing and opening again. The layers are compared byte by byte with a copy taken before
// the save, so a loss on either the writing or the reading side shows.
TEST_F(DocumentFilesUiTest, NewPaintSaveAsNativeCloseAndOpenGiveBackTheSameLayersAndPixels) {
    RunCommand(vm().Features().FilesFeature().NewDocumentCommand());
    QWidget* dialog = WaitForWindow("NewDocumentView");
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), "New Image");
    dialog->findChild<QDoubleSpinBox*>("Width")->setValue(40);
    dialog->findChild<QDoubleSpinBox*>("Height")->setValue(30);
    dialog->findChild<QCheckBox*>("Transparent")->setChecked(false);
    dialog->findChild<QLineEdit*>("Name")->setText("Round");
    // QLineEdit emits textEdited for typing but not for setText, so the signal is emitted by hand
    // to tell the dialog that the user changed the name.
    emit dialog->findChild<QLineEdit*>("Name")->textEdited("Round");
    dialog->findChild<QPushButton*>("CreateButton")->click();
    // The document is made after the dialog closes, so its width is waited for. ActiveTab is
    // tested first because there may be no tab yet.
    ASSERT_TRUE(SpinUntil([&] { return ActiveTab() && ActiveTab()->Engine()->CanvasWidth() == 40u; }));
    auto tab = ActiveTab();
    // A reference to the live document, valid while the tab's engine lives. Changes made by Paint
    // below are visible through it.
    const Document& made = tab->Engine()->Engine().GetDocument();
    EXPECT_EQ(made.Height, 30);
    EXPECT_EQ(made.Name, "Round");
    EXPECT_EQ(made.Layers.front()->Pixels[0], 255);  // filled, not transparent
    Paint(*tab);
    // Copies of the pixel buffers, not references, since the tab is closed before they are
    // compared.
    std::vector<std::vector<uint8_t>> pixels;
    for (const auto& layer : tab->Engine()->Engine().GetDocument().Layers) pixels.push_back(layer->Pixels);

    RunCommand(vm().Features().FilesFeature().SaveAsExecuteCommand());
    AnswerFileDialog("SaveFileDialog", PathOf("round.zamo"));
    // The status line is the signal that the save has ended. The path, the modified flag and the
    // tab's text are read after it.
    ASSERT_TRUE(SpinUntil([&] { return vm().StatusMessage() == "Saved ZAMO to " + PathOf("round.zamo"); }))
        << vm().StatusMessage();
    EXPECT_EQ(tab->FilePath(), PathOf("round.zamo"));
    EXPECT_FALSE(tab->IsDirty());
    auto* pane = runtime_->Window()->findChild<QTabWidget*>(QStringLiteral("DocumentsPane"));
    ASSERT_NE(pane, nullptr);
    EXPECT_EQ(pane->tabText(pane->currentIndex()).toStdString(), "round.zamo") << "the saved file, without the marker";

    RunCommand(vm().Features().FilesFeature().CloseDocumentCommand());
    ASSERT_TRUE(SpinUntil([&] { return vm().StatusMessage() == "Document closed"; }));
    EXPECT_EQ(OpenWindow("ConfirmSaveDialog"), nullptr);

    RunCommand(vm().Features().FilesFeature().OpenFileCommand());
    AnswerFileDialog("OpenFileDialog", PathOf("round.zamo"));
    ASSERT_TRUE(SpinUntil([&] { return vm().StatusMessage() == "Opened round.zamo"; })) << vm().StatusMessage();
    const auto& layers = ActiveTab()->Engine()->Engine().GetDocument().Layers;
    // The layer count is asserted before the loop, because the loop indexes pixels with the
    // reopened document's layer numbers.
    ASSERT_EQ(layers.size(), pixels.size());
    for (size_t i = 0; i < layers.size(); ++i) EXPECT_EQ(layers[i]->Pixels, pixels[i]) << i;
}

// A name typed without an extension takes the file type chosen in the
// picker's type box, not the one the picker opened with.
TEST_F(DocumentFilesUiTest, ANameTypedWithoutAnExtensionIsSavedInTheFileTypeChosenInThePicker) {
    auto tab = NewPaintedDocument();
    RunCommand(vm().Features().FilesFeature().SaveAsExecuteCommand());
    auto* dialog = WaitForWindow<QFileDialog>("SaveFileDialog");
    ASSERT_NE(dialog, nullptr);
    // The picker is pointed at the test's folder first, as the name typed later carries no folder
    // of its own.
    dialog->setDirectory(QString::fromStdString(folder_.string()));
    auto* types = dialog->findChild<QComboBox*>("fileTypeCombo");
    auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
    ASSERT_TRUE(types && name);
    // Goes down the list with the keyboard, which tells the dialog of a choice by the user;
    // setting the index in code does not emit the combo box's activated signal. The number of
    // steps is bounded by the number of entries, so a missing type ends the loop and fails the
    // assertion below.
    for (int i = 0; i < types->count() && !types->currentText().startsWith("Krita KRA"); ++i)
        QTest::keyClick(types, Qt::Key_Down);
    ASSERT_TRUE(types->currentText().startsWith("Krita KRA")) << types->currentText().toStdString();
    // Whatever name the picker proposed is removed, so that the typed text is the complete name
    // and has no extension.
    name->clear();
    QTest::keyClicks(name, "drawing");
    QTest::keyClick(name, Qt::Key_Return);
    // The name drawing with the type KRA chosen has to become drawing.kra, in the message as well
    // as on disk.
    ASSERT_TRUE(SpinUntil([&] { return vm().StatusMessage() == "Saved KRA to " + PathOf("drawing.kra"); }))
        << vm().StatusMessage();
    EXPECT_EQ(tab->FilePath(), PathOf("drawing.kra"));
    // The third file type check is on the content: a KRA file is a ZIP archive, and those begin
    // with the letters PK. The second argument caps the read at 1 MiB.
    const auto bytes = ReadFileBytes(PathOf("drawing.kra"), 1 << 20);
    ASSERT_GT(bytes.size(), 2u);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 2), "PK") << "a KRA archive";
    // The folder has exactly this one entry, so no second file was written under the bare name or
    // with another extension.
    EXPECT_EQ(std::vector<fs::path>(fs::directory_iterator(folder_), {}), std::vector<fs::path>{PathOf("drawing.kra")});
}

// A picture opened (through All files) from a file without an extension, or
// with one that no format writes, has no writer to save it back with: Save
// says so at once, without asking about flattening or keeping backups of the
// file, and changes nothing.
TEST_F(DocumentFilesUiTest, SavingAPictureNoFormatWritesRefusesBeforeAskingAnything) {
    // Sixteen red pixels make a 4 x 4 picture. It is encoded as PNG and then stored under names
    // that do not say so.
    std::vector<uint8_t> red;
    for (int i = 0; i < 16; ++i) red.insert(red.end(), {200, 0, 0, 255});
    const std::vector<uint8_t> png = ImageCodecs::EncodePng(red, 4, 4);
    // Each case pairs a file name with the refusal expected for it: no extension at all, and an
    // extension without a writer.
    const std::pair<const char*, const char*> cases[] = {
        {"scan", "File name has no extension"},
        {"scan.abc", "No format writes files ending in .abc: choose another file type"},
    };
    for (const auto& [name, refusal] : cases) {
        SCOPED_TRACE(name);
        const std::string path = PathOf(name);
        // Valid PNG bytes under a name that does not fit. The open below succeeds all the same, so
        // the picture is recognized by its content.
        AtomicWriteFile(path, png);
        RunCommand(vm().Features().FilesFeature().OpenFileCommand());
        AnswerFileDialog("OpenFileDialog", path);
        ASSERT_TRUE(SpinUntil([&] { return vm().StatusMessage() == std::string("Opened ") + name; }))
            << vm().StatusMessage();
        auto tab = ActiveTab();
        // A second layer makes the document modified, and makes it one that a flat format could
        // not hold. Without it there would be no reason for a flattening question, and its absence
        // would prove nothing.
        tab->Engine()->AddLayer("Ink");

        // Save and not Save As: the document has a path, so this goes straight to writing that
        // file unless it is refused.
        test::FindMenuAction(runtime_->Window(), "Ui.Save")->trigger();
        ASSERT_TRUE(SpinUntil([&] { return vm().StatusMessage() == refusal; })) << vm().StatusMessage();
        // Checked after the refusal has arrived, so a warning shown before it would still be found
        // open.
        EXPECT_EQ(OpenWindow("FlatSaveWarningView"), nullptr);
        EXPECT_TRUE(tab->IsDirty());
        // The bytes on disk are compared with what was put there, since a save that failed halfway
        // could leave a damaged file behind.
        EXPECT_EQ(ReadFileBytes(path, 1 << 20), png);
        EXPECT_EQ(std::vector<fs::path>(fs::directory_iterator(folder_), {}), std::vector<fs::path>{path})
            << "no backup of a file that is not replaced";
        // Removed so that the folder listing of the next round finds that round's file alone.
        fs::remove(path);
    }
}

// The pickers' file types read in the interface's language.
TEST_F(DocumentFilesUiTest, TheFilePickersNameTheirFileTypesInTheCurrentLanguage) {
    // The language is switched after the application has started, so the pickers have to read
    // their type names when they open.
    NewPaintedDocument();
    test::ScopedLanguage language("de");
    RunCommand(vm().Features().FilesFeature().OpenFileCommand());
    auto* open = WaitForWindow<QFileDialog>("OpenFileDialog");
    ASSERT_NE(open, nullptr);
    const QStringList openTypes = open->nameFilters();
    EXPECT_TRUE(openTypes.front().startsWith("Bilder und Dokumente (*.zamo ")) << openTypes.front().toStdString();
    EXPECT_EQ(openTypes.back().toStdString(), "Alle Dateien (*)");
    // Called by name through the meta-object system, which closes the picker as Cancel would.
    QMetaObject::invokeMethod(open, "reject");
    // The picker must be gone before the next command, or the next wait could run against a dialog
    // that is still closing.
    ASSERT_TRUE(SpinUntil([] { return !OpenWindow("OpenFileDialog"); }));

    RunCommand(vm().Features().FilesFeature().SaveAsExecuteCommand());
    auto* save = WaitForWindow<QFileDialog>("SaveFileDialog");
    ASSERT_NE(save, nullptr);
    const QStringList saveTypes = save->nameFilters();
    // The texts are UTF-8 and are converted as such. In the literal the escape takes exactly four
    // hexadecimal digits, so the letters after it are ordinary text.
    for (const char* type : {"Zamo (eigenes Format, beh\u00E4lt Ebenen) (*.zamo *.durv)", "SVG (Vektor) (*.svg)",
                             "SVGZ (komprimiertes SVG) (*.svgz)"})
        EXPECT_TRUE(saveTypes.contains(QString::fromUtf8(type)))
            << type << " in " << saveTypes.join(" | ").toStdString();
    QMetaObject::invokeMethod(save, "reject");
    ASSERT_TRUE(SpinUntil([] { return !OpenWindow("SaveFileDialog"); }));
    language.Switch("en");
}

// Walks a flat save of a layered document through both of its prompts, options and then warning,
// and looks into the PNG header to see that the chosen options reached the file. The document
// stays modified, as the PNG does not hold its layers.
TEST_F(DocumentFilesUiTest, SaveAsPngOfALayeredDocumentAsksForOptionsWarnsAndKeepsItModified) {
    auto tab = NewPaintedDocument();
    RunCommand(vm().Features().FilesFeature().SaveAsExecuteCommand());
    AnswerFileDialog("SaveFileDialog", PathOf("flat.png"));
    QWidget* options = WaitForWindow("SaveFormatOptionsView");
    ASSERT_NE(options, nullptr);
    EXPECT_EQ(options->windowTitle(), "PNG Options");
    // The headline starts from the document's own state, 8 bits and four channels, before an
    // option is touched.
    EXPECT_EQ(LabelText("SaveFormatOptionsView", "SummaryHeadline"), "PNG \u00B7 40 \u00D7 30 px \u00B7 RGBA/8");
    EXPECT_EQ(LabelText("SaveFormatOptionsView", "EstimatedSizeText"), "\u2248 2.3 KB (estimate)");
    auto* depth = options->findChild<QComboBox*>("PngBitDepth");
    ASSERT_NE(depth, nullptr);
    // The estimate has to follow the options. At 8 bits RGBA a pixel takes 4 bytes, 4800 for 40 x
    // 30 pixels; at 16 bits grayscale it takes 2 bytes, 2400 in all. The shown estimate halves
    // with it, from 2.3 to 1.2 KB.
    depth->setCurrentIndex(1);                                           // 16 bits
    options->findChild<QComboBox*>("PngColorType")->setCurrentIndex(2);  // grayscale
    EXPECT_EQ(LabelText("SaveFormatOptionsView", "EstimatedSizeText"), "\u2248 1.2 KB (estimate)");
    EXPECT_EQ(LabelText("SaveFormatOptionsView", "SummaryHeadline"), "PNG \u00B7 40 \u00D7 30 px \u00B7 Gray/16")
        << "the summary follows the options to what the file holds";
    // Accepting the options leads to the warning and not yet to a file.
    ClickButton("SaveFormatOptionsView", "OkButton");

    // Waiting for this label also waits for the warning window, which opens after the options
    // dialog has been accepted.
    EXPECT_EQ(LabelText("FlatSaveWarningView", "FormatLabel"),
              "Saving as PNG will flatten the image. The following will be lost:");
    EXPECT_EQ(WaitForWindow("FlatSaveWarningView")->windowTitle(), "Possible data loss");
    // The list of losses, the check box and the three answers all show.
    EXPECT_EQ(LayoutFaults(WaitForWindow("FlatSaveWarningView")), std::vector<std::string>{});
    ClickButton("FlatSaveWarningView", "ContinueButton");
    ASSERT_TRUE(SpinUntil([&] { return vm().StatusMessage() == "Saved PNG to " + PathOf("flat.png"); }))
        << vm().StatusMessage();
    // A finished save normally clears the mark. Here it must stay, so that closing the tab still
    // asks about the layers.
    EXPECT_TRUE(tab->IsDirty());
    const auto bytes = ReadFileBytes(PathOf("flat.png"), 1 << 20);
    // Guards the two reads below, which need 26 bytes.
    ASSERT_GT(bytes.size(), 25u);
    // A PNG starts with 8 signature bytes, then 4 of length, 4 of chunk type, 4 of width and 4 of
    // height. That makes 24, so the bit depth is byte 24 and the colour type byte 25.
    EXPECT_EQ(bytes[24], 16);  // IHDR bit depth
    EXPECT_EQ(bytes[25], 0);   // IHDR colour type: grayscale
}

// Save As over a file that is there asks before replacing it, for the vector
// files as for the layered ones (a flat file is asked about by its warning):
// an SVG was replaced without a word. No keeps the file and the tab's name.
TEST_F(DocumentFilesUiTest, SaveAsOverAnExistingSvgOrLayeredFileAsksFirst) {
    SvgExchange::Install();
    // One document serves all three rounds. The end of the loop brings it back to having no path
    // and unsaved changes.
    auto tab = NewPaintedDocument();
    for (const char* name : {"old.svg", "old.svgz", "old.kra"}) {
        SCOPED_TRACE(name);
        const std::string path = PathOf(name);
        // The stream is a temporary and is closed at the end of the statement, so the four bytes
        // are on disk before the picker names the file.
        std::ofstream(path) << "kept";
        RunCommand(vm().Features().FilesFeature().SaveAsExecuteCommand());
        AnswerFileDialog("SaveFileDialog", path);
        // The question comes after the picker has been answered. Its absence ends the test, as the
        // clicks below need the window.
        ASSERT_NE(WaitForWindow("ConfirmRemoveView"), nullptr);
        EXPECT_EQ(WaitForWindow("ConfirmRemoveView")->windowTitle(), "Replace File");
        EXPECT_TRUE(LabelText("ConfirmRemoveView", "MessageText").contains(name));
        ClickButton("ConfirmRemoveView", "NoButton");
        ASSERT_TRUE(DialogGone("ConfirmRemoveView"));
        // The run ends after its question has gone.
        ICommand& saveAs = vm().Features().FilesFeature().SaveAsExecuteCommand();
        // A command that is still running refuses to run again. The question's window closes
        // before the command has ended, so the second run waits for this.
        ASSERT_TRUE(SpinUntil([&] { return saveAs.CanExecute(CommandParameter()); }));
        EXPECT_EQ(ReadFileBytes(path, 1 << 20), std::vector<uint8_t>({'k', 'e', 'p', 't'}));
        // After No the tab has not taken over the name that was picked.
        EXPECT_FALSE(tab->FilePath().has_value());
        EXPECT_TRUE(tab->IsDirty());

        RunCommand(vm().Features().FilesFeature().SaveAsExecuteCommand());
        AnswerFileDialog("SaveFileDialog", path);
        ClickButton("ConfirmRemoveView", "YesButton");
        ASSERT_TRUE(SpinUntil([&] { return tab->FilePath() == path; })) << vm().StatusMessage();
        // The old content is four bytes long, so a larger file shows that it was replaced.
        EXPECT_GT(fs::file_size(path), 4u);
        // Puts the tab back to a document without a file, and the layer added next makes it
        // modified again, so the checks after No hold in the next round as well.
        tab->SetFilePath(std::nullopt);
        tab->Engine()->AddLayer("More");
    }
}

// The PNG options name their bit depths in the interface's language, and
// follow a switch with the choice kept; they stayed "8 bit/channel".
TEST_F(DocumentFilesUiTest, ThePngOptionsNameTheirBitDepthsInTheCurrentLanguage) {
    // The options dialog is open while the language changes twice, once before it is made and once
    // while it is shown.
    NewPaintedDocument();
    test::ScopedLanguage language("de");
    RunCommand(vm().Features().FilesFeature().SaveAsExecuteCommand());
    AnswerFileDialog("SaveFileDialog", PathOf("depth.png"));
    QWidget* options = WaitForWindow("SaveFormatOptionsView");
    ASSERT_NE(options, nullptr);
    auto* depth = options->findChild<QComboBox*>("PngBitDepth");
    ASSERT_NE(depth, nullptr);
    // Joins the entries of the list as they read at the moment of the call, so the same lambda
    // serves before and after the switch.
    const auto items = [depth] {
        QStringList texts;
        for (int i = 0; i < depth->count(); ++i) texts << depth->itemText(i);
        return texts.join(" | ").toStdString();
    };
    EXPECT_EQ(items(), "8 Bit/Kanal | 16 Bit/Kanal");
    // The second entry is chosen before the switch. Refilling the list would put the choice back
    // to the first entry, which the index check below would catch.
    depth->setCurrentIndex(1);
    language.Switch("fr");
    EXPECT_EQ(items(), "8 bits/canal | 16 bits/canal");
    EXPECT_EQ(depth->currentIndex(), 1);
    ClickButton("SaveFormatOptionsView", "CancelButton");
    ASSERT_TRUE(SpinUntil([] { return !OpenWindow("SaveFormatOptionsView"); }));
    // Cancelling the options ends the save before a file is made.
    EXPECT_FALSE(fs::exists(PathOf("depth.png")));
    language.Switch("en");
}

// Both answers to the question that leave the disk alone: Cancel keeps the tab, and Don't Save
// drops it. Neither may write a file.
TEST_F(DocumentFilesUiTest, ClosingADirtyTabAsksAndDontSaveClosesWithoutWriting) {
    auto tab = NewPaintedDocument();
    RunCommand(vm().Features().FilesFeature().CloseDocumentCommand());
    // The question names the document without the tab's modified dot.
    EXPECT_EQ(LabelText("ConfirmSaveView", "QuestionText"), "Save changes to <b>Untitled</b>?");
    ClickButton("ConfirmSaveView", "CancelButton");
    // The predicate never becomes true, so the event loop just runs for 50 ms. A close that went
    // on in spite of Cancel would have happened by the next line.
    SpinUntil([] { return false; }, 50);
    // The tab is looked up by its engine and not by its title, as new documents share the title
    // Untitled.
    EXPECT_NE(vm().Tabs().FindDocumentForEngine(tab->Engine().get()), nullptr);

    RunCommand(vm().Features().FilesFeature().CloseDocumentCommand());
    ClickButton("ConfirmSaveView", "DontSaveButton");
    ASSERT_TRUE(SpinUntil([&] { return vm().StatusMessage() == "Document closed"; }));
    // The test's own shared pointer keeps the tab alive, so its engine can still be used as the
    // key although the tab has left the list.
    EXPECT_EQ(vm().Tabs().FindDocumentForEngine(tab->Engine().get()), nullptr);
    EXPECT_TRUE(fs::is_empty(folder_));
}

// Saved from the File menu, edited, and undone from the Edit menu: the
// document is what its file holds, so neither the tab nor the title shows
// the unsaved mark and closing the tab asks nothing; redone, both show it.
TEST_F(DocumentFilesUiTest, SaveEditAndUndoLeaveTheTabSavedAndClosingItAsksNothing) {
    // The saved state has to be recognized by where the history stands, not by a flag that an edit
    // sets once. The test therefore goes away from the saved state and back, twice.
    auto tab = NewPaintedDocument();
    RunCommand(vm().Features().FilesFeature().SaveAsExecuteCommand());
    AnswerFileDialog("SaveFileDialog", PathOf("undone.zamo"));
    ASSERT_TRUE(SpinUntil([&] { return vm().StatusMessage() == "Saved ZAMO to " + PathOf("undone.zamo"); }))
        << vm().StatusMessage();
    QWidget* window = runtime_->Window();
    auto* pane = window->findChild<QTabWidget*>(QStringLiteral("DocumentsPane"));
    ASSERT_NE(pane, nullptr);
    // Reads the tab's text at each call. The mark for unsaved changes is the filled dot at its
    // end.
    const auto tabText = [&] { return pane->tabText(pane->currentIndex()).toStdString(); };
    // The window title marks unsaved changes with an asterisk at its end.
    const auto titleMarked = [&] { return window->windowTitle().endsWith(QLatin1Char('*')); };

    // This edit is older than the save below, so the saved state lies in the middle of the history
    // and not at its start. Undoing one later edit must stop exactly there.
    tab->Engine()->AddLayer("Before the save");
    QAction* save = test::FindMenuAction(window, "Ui.Save");
    ASSERT_NE(save, nullptr);
    save->trigger();
    // Saving an existing native file asks nothing, so the cleared mark is the sign that it is
    // done.
    ASSERT_TRUE(SpinUntil([&] { return !tab->IsDirty(); }));

    tab->Engine()->AddLayer("Edit");
    // The tab and the title are updated by posted events, so the queue is emptied before they are
    // read.
    QCoreApplication::processEvents();
    EXPECT_EQ(tabText(), "undone.zamo \u25CF");
    EXPECT_TRUE(titleMarked());
    QAction* undo = test::FindMenuAction(window, "Ui.Undo");
    ASSERT_NE(undo, nullptr);
    undo->trigger();
    QCoreApplication::processEvents();
    EXPECT_EQ(tabText(), "undone.zamo");
    EXPECT_FALSE(titleMarked()) << window->windowTitle().toStdString();
    // The document's own flag is checked as well as the marks on screen, because closing decides
    // by the state and not by the title.
    EXPECT_FALSE(tab->Engine()->Engine().GetDocument().Modified);

    test::FindMenuAction(window, "Ui.Redo")->trigger();
    QCoreApplication::processEvents();
    EXPECT_EQ(tabText(), "undone.zamo \u25CF");
    EXPECT_TRUE(titleMarked());
    // Redo has brought the edit back. It is undone once more, so that the close below starts from
    // the saved state.
    undo->trigger();
    QCoreApplication::processEvents();

    test::FindMenuAction(window, "Ui.CloseDocument")->trigger();
    ASSERT_TRUE(SpinUntil([&] { return vm().StatusMessage() == "Document closed"; })) << vm().StatusMessage();
    // Checked once the document is closed: the question was not left open beside it.
    EXPECT_EQ(OpenWindow("ConfirmSaveView"), nullptr);
    EXPECT_EQ(vm().Tabs().FindDocumentForEngine(tab->Engine().get()), nullptr);
}

// A draft holds its tab's unsaved work: once that work is undone back to
// what the file holds, closing the tab, or the window, leaves no draft that
// the next start would offer as unsaved work.
TEST_F(DocumentFilesUiTest, ADraftOfWorkUndoneBackToTheFileIsNotOfferedOnceItsTabOrTheWindowCloses) {
    // The tab round comes first and keeps the runtime from SetUp. The window round needs that one,
    // as its callback sets exited_, and replaces it afterwards.
    for (const bool window : {false, true}) {
        SCOPED_TRACE(window ? "the window" : "the tab");
        auto tab = NewPaintedDocument();
        const std::string path = PathOf(window ? "window.zamo" : "tab.zamo");
        RunCommand(vm().Features().FilesFeature().SaveAsExecuteCommand());
        AnswerFileDialog("SaveFileDialog", path);
        ASSERT_TRUE(SpinUntil([&] { return vm().StatusMessage() == "Saved ZAMO to " + path; })) << vm().StatusMessage();
        // An edit after the save gives the draft something to hold, and gives Undo one step to
        // take back.
        tab->Engine()->AddLayer("Edit");
        QCoreApplication::processEvents();
        RecoveryDrafts& drafts = vm().Features().FilesFeature().Recovery();
        // Writes the draft directly, without waiting for one to be made in the background.
        ASSERT_TRUE(drafts.RecoveryService().SaveRecoverySnapshot(tab));
        test::FindMenuAction(runtime_->Window(), "Ui.Undo")->trigger();
        QCoreApplication::processEvents();
        // The document equals its file again while the draft is still stored. Both are asserted,
        // since the test is about this very combination.
        ASSERT_FALSE(tab->IsDirty());
        ASSERT_TRUE(drafts.HasPendingRecoveryDraft());
        if (window) {
            runtime_->Window()->close();
            // Closing the window ends the application later, after its close checks, and the
            // callback tells when.
            ASSERT_TRUE(SpinUntil([&] { return exited_; }));
            // The old application is destroyed before the new one is constructed, so the new start
            // finds the stored state and nothing else.
            runtime_.reset();
            runtime_ = std::make_unique<ApplicationRuntime>([](int) {});
            runtime_->Start({});
            // Gives the new start 200 ms in which a recovery prompt could appear.
            SpinUntil([] { return false; }, 200);
            EXPECT_EQ(OpenWindow("RecoveryPromptView"), nullptr);
        } else {
            test::FindMenuAction(runtime_->Window(), "Ui.CloseDocument")->trigger();
            ASSERT_TRUE(SpinUntil([&] { return vm().StatusMessage() == "Document closed"; })) << vm().StatusMessage();
            EXPECT_EQ(OpenWindow("ConfirmSaveView"), nullptr);
        }
        // Asked through vm(), which in the window round is the view model of the new start, so the
        // draft is gone from the store and not just from memory.
        EXPECT_FALSE(vm().Features().FilesFeature().Recovery().HasPendingRecoveryDraft());
    }
}

// The prompt's window is titled in the language the user chose, as its text is.
TEST_F(DocumentFilesUiTest, TheUnsavedChangesPromptIsTitledInTheCurrentLanguage) {
    // The German title is checked while the prompt is open; the language goes back to English
    // after the prompt was cancelled, and the tab must still be there.
    auto tab = NewPaintedDocument();
    test::ScopedLanguage language("de");
    RunCommand(vm().Features().FilesFeature().CloseDocumentCommand());
    QWidget* prompt = WaitForWindow("ConfirmSaveView");
    ASSERT_NE(prompt, nullptr);
    EXPECT_EQ(prompt->windowTitle().toStdString(), "Nicht gespeicherte \u00c4nderungen");
    ClickButton("ConfirmSaveView", "CancelButton");
    language.Switch("en");
    EXPECT_NE(vm().Tabs().FindDocumentForEngine(tab->Engine().get()), nullptr);
}

// A failed open has to leave three traces, a prompt that names the file, a heading and a status
// line, and no tab.
TEST_F(DocumentFilesUiTest, AFileThatCannotBeReadIsNamedInAPromptAndOpensNothing) {
    const std::string path = PathOf("damaged.png");
    // The eight signature bytes are those of a PNG, so the file is taken for one, and what follows
    // cannot be decoded. The file is opened as binary, because text mode may change line ends on
    // some platforms.
    std::ofstream(path, std::ios::binary) << "\x89PNG\r\n\x1a\n garbage";
    // Counted before the open, as the start may already have a document of its own.
    const size_t tabs = vm().Tabs().OpenDocuments().size();
    RunCommand(vm().Features().FilesFeature().OpenFileCommand());
    AnswerFileDialog("OpenFileDialog", path);
    const QString message = LabelText("MessageDialogView", "MessageBlock");
    EXPECT_TRUE(message.startsWith("damaged.png: ")) << message.toStdString();
    EXPECT_EQ(LabelText("MessageDialogView", "TitleBlock"), "Open failed");
    EXPECT_TRUE(vm().StatusMessage().starts_with("Open failed: ")) << vm().StatusMessage();
    EXPECT_EQ(vm().Tabs().OpenDocuments().size(), tabs);
    ClickButton("MessageDialogView", "OkButton");
    EXPECT_TRUE(SpinUntil([] { return OpenWindow("MessageDialog") == nullptr; }));
}

// A document kept away from the folder its SVG layer reads images from asks,
// naming that folder, before the open reads it; Yes lets the layer keep it.
TEST_F(DocumentFilesUiTest, OpeningADocumentThatLinksFilesOutsideItsFolderAsksFirst) {
    // Builds a document in one folder whose drawing takes an image from another: art holds the SVG
    // and its picture, away holds the native file.
    const std::filesystem::path art = std::filesystem::path(PathOf("art"));
    std::filesystem::create_directories(art);
    std::vector<uint8_t> green;
    for (int i = 0; i < 16; ++i) green.insert(green.end(), {0, 128, 0, 255});
    AtomicWriteFile(art / "pixel.png", ImageCodecs::EncodePng(green, 4, 4));
    // The image covers the red rectangle completely when it can be read, and it is named relative
    // to the folder of the SVG.
    const std::string markup =
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"8\" height=\"8\">"
        "<rect width=\"8\" height=\"8\" fill=\"red\"/>"
        "<image href=\"pixel.png\" width=\"8\" height=\"8\"/></svg>";
    AtomicWriteFile(art / "drawing.svg", std::vector<uint8_t>(markup.begin(), markup.end()));
    std::filesystem::create_directories(PathOf("away"));
    const std::string away = PathOf("away/kept.zamo");
    {
        // A separate engine imports the drawing and writes the native file. It is gone at the end
        // of the block, before the application opens the file.
        Engine source("x", 1, 1, false);
        source.Svg().ImportSvgDocument(art / "drawing.svg");
        source.Files().SaveNative(away);
    }
    RunCommand(vm().Features().FilesFeature().OpenFileCommand());
    AnswerFileDialog("OpenFileDialog", away);
    ASSERT_NE(WaitForWindow("ConfirmRemoveView"), nullptr);
    const QString question = LabelText("ConfirmRemoveView", "MessageText");
    EXPECT_TRUE(question.contains("kept.zamo")) << question.toStdString();
    // The question has to name the folder that would be read. It is compared in canonical form,
    // because the test folder may lie behind a symbolic link.
    EXPECT_TRUE(question.contains(QString::fromStdString(std::filesystem::weakly_canonical(art).string())))
        << question.toStdString();
    ClickButton("ConfirmRemoveView", "YesButton");
    ASSERT_TRUE(SpinUntil([&] { return vm().StatusMessage() == "Opened kept.zamo"; })) << vm().StatusMessage();
    const Engine& engine = vm().ActiveEngine()->Engine();
    const auto shapes = engine.Vectors().GetLayerShapesDirect(engine.GetDocument().Layers.at(0)->Id);
    // Asserted before front() is used below; the pointer is null for a layer without shapes.
    ASSERT_TRUE(shapes && !shapes->empty());
    // std::get throws if the shape were of another kind. The source folder is what lets the layer
    // find its image again, so Yes must leave it set.
    EXPECT_TRUE(std::get<SvgShape>(shapes->front()).SourceFolder.has_value());
}

// Enter where the focus first sits, and on the other button, gives the answer
// that loses nothing: New creates, the recovery prompt recovers.
TEST_F(DocumentFilesUiTest, EnterInTheNewImageAndRecoveryDialogsLosesNothing) {
    // Puts the focus on the button that would lose something and presses Enter there. The dialog
    // has to take its harmless answer all the same. The window is activated first, since keyboard
    // focus needs an active window.
    const auto pressEnterOn = [](QWidget* window, const char* focused) {
        window->activateWindow();
        QPushButton* button = window->findChild<QPushButton*>(QLatin1String(focused));
        ASSERT_NE(button, nullptr) << focused;
        button->setFocus();
        QTest::keyClick(button, Qt::Key_Return);
    };
    RunCommand(vm().Features().FilesFeature().NewDocumentCommand());
    QWidget* dialog = WaitForWindow("NewDocumentView");
    ASSERT_NE(dialog, nullptr);
    dialog->findChild<QDoubleSpinBox*>("Width")->setValue(40);
    // Enter on Cancel must create the document. The width set just before tells the new document
    // from others.
    pressEnterOn(dialog, "CancelButton");
    ASSERT_TRUE(SpinUntil([&] { return ActiveTab() && ActiveTab()->Engine()->CanvasWidth() == 40u; }))
        << "Enter on the focused Cancel cancelled the new image";

    auto tab = NewPaintedDocument();
    // A draft is stored so that the next start has something to offer.
    ASSERT_TRUE(vm().Features().FilesFeature().Recovery().RecoveryService().SaveRecoverySnapshot(tab));
    runtime_ = std::make_unique<ApplicationRuntime>([](int) {});
    runtime_->Start({});
    QWidget* prompt = WaitForWindow("RecoveryPromptView");
    ASSERT_NE(prompt, nullptr);
    // Enter on Discard must recover, and the status line below shows which answer was taken.
    pressEnterOn(prompt, "DiscardDraftButton");
    ASSERT_TRUE(SpinUntil([&] { return vm().StatusMessage() == "Recovered Untitled"; })) << vm().StatusMessage();
}

// A name typed as soon as the dialog opens replaces "Untitled" and names
// the new document; it does not run on after the old name.
TEST_F(DocumentFilesUiTest, ANameTypedAtOnceInTheNewImageDialogNamesTheDocument) {
    RunCommand(vm().Features().FilesFeature().NewDocumentCommand());
    QWidget* dialog = WaitForWindow("NewDocumentView");
    ASSERT_NE(dialog, nullptr);
    dialog->activateWindow();
    // Focus arrives with the window's activation, which takes a few events. The widget is then
    // taken from the application, so the keys go where a user's would.
    ASSERT_TRUE(SpinUntil([&] { return QApplication::focusWidget() != nullptr; }));
    QWidget* typed = QApplication::focusWidget();
    EXPECT_EQ(typed, dialog->findChild<QLineEdit*>("Name"));
    QTest::keyClicks(typed, "Poster");
    QTest::keyClick(typed, Qt::Key_Return);
    // The size was not touched, so the message carries the dialog's starting size, and the typed
    // name is found on the document.
    ASSERT_TRUE(SpinUntil([&] { return vm().StatusMessage() == "New document 1920\u00D71080"; }))
        << vm().StatusMessage();
    EXPECT_EQ(ActiveTab()->Engine()->Engine().GetDocument().Name, "Poster");
}

// A size or resolution typed past the dialog's limits makes a document at the
// limit: the box does not drop the keystroke that crosses it, which made
// "5000" pixels a document 500 wide.
TEST_F(DocumentFilesUiTest, ASizeOrResolutionTypedPastTheLimitsInTheNewImageDialogMakesTheLimit) {
    // Each row gives the unit's index, the typed texts and the document they must make. In the
    // first, 5000, 0 and 2000 become 4096, 1 and 1000, so both ends of a range are covered.
    const struct {
        int Unit;
        const char *Width, *Height, *Dpi;
        int32_t DocumentWidth, DocumentHeight;
        float Ppi;
    } cases[] = {
        {0, "5000", "0", "2000", 4096, 1, 1000},
        // 100 inches at 72 pixels an inch are more than 4096 pixels.
        {1, "100", "3", "72", 4096, 216, 72},
    };
    // The boxes limit the value when it is committed and not while it is typed, so a number that
    // is too large on the way is not cut in the middle.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Width);
        TriggerCommand(runtime_->Window(), "NewDocumentCommand");
        QWidget* dialog = WaitForWindow("NewDocumentView");
        ASSERT_NE(dialog, nullptr);
        dialog->activateWindow();
        dialog->findChild<QComboBox*>("Unit")->setCurrentIndex(c.Unit);
        // Types into a spin box as a user would: the old text is selected, so the keys replace it,
        // and Tab leaves the field, which commits the value.
        const auto type = [dialog](const char* box, const char* text) {
            auto* field = dialog->findChild<QAbstractSpinBox*>(QLatin1String(box));
            ASSERT_NE(field, nullptr) << box;
            field->setFocus();
            field->selectAll();
            QTest::keyClicks(field, text);
            QTest::keyClick(field, Qt::Key_Tab);
        };
        // The resolution goes in first because the second case converts inches with it: 3 inches
        // at 72 are 216 pixels, and 100 inches are 7200, which the limit turns into 4096.
        type("Dpi", c.Dpi);
        type("Width", c.Width);
        type("Height", c.Height);
        // The expected status is built from the limited size, so waiting for it also checks the
        // size the application reports.
        const std::string status =
            "New document " + std::to_string(c.DocumentWidth) + "\u00D7" + std::to_string(c.DocumentHeight);
        Click(dialog, "CreateButton");
        ASSERT_TRUE(SpinUntil([&] { return vm().StatusMessage() == status; })) << vm().StatusMessage();
        const Document& document = ActiveTab()->Engine()->Engine().GetDocument();
        EXPECT_EQ(document.Width, c.DocumentWidth);
        EXPECT_EQ(document.Height, c.DocumentHeight);
        // The resolution is compared on the document itself, as the status line does not mention
        // it.
        EXPECT_EQ(document.ResolutionPpi, c.Ppi);
    }
}

// Stores a draft, starts the application again and takes it back. Equal pixels show that the
// painted layer went through the store.
TEST_F(DocumentFilesUiTest, TheNextStartOffersTheDraftAndRecoverOpensIt) {
    auto tab = NewPaintedDocument();
    ASSERT_TRUE(vm().Features().FilesFeature().Recovery().RecoveryService().SaveRecoverySnapshot(tab));
    // A copy, made while the first application still exists.
    const auto pixels = tab->Engine()->Engine().GetDocument().Layers.back()->Pixels;
    // The old runtime ends without a save or a question, as an interrupted session would, so its
    // draft is still stored when the new one starts.
    runtime_ = std::make_unique<ApplicationRuntime>([](int) {});
    runtime_->Start({});
    ClickButton("RecoveryPromptView", "RecoverDocumentButton");
    ASSERT_TRUE(SpinUntil([&] { return vm().StatusMessage() == "Recovered Untitled"; })) << vm().StatusMessage();
    const auto recovered = ActiveTab();
    ASSERT_NE(recovered, nullptr);
    // Recovered work is not in a file yet, so the tab must count as modified.
    EXPECT_TRUE(recovered->IsDirty());
    EXPECT_EQ(recovered->Engine()->Engine().GetDocument().Layers.back()->Pixels, pixels);
}

// A draft whose record has no document name is offered and reported under
// the name a new document gets in the interface's language.
TEST_F(DocumentFilesUiTest, ADraftWithoutANameIsOfferedUnderTheUntitledNameOfTheLanguage) {
    // Shows the name a nameless draft is given, in the prompt and in the status line, when the
    // program starts in German.
    auto tab = NewPaintedDocument();
    ASSERT_TRUE(vm().Features().FilesFeature().Recovery().RecoveryService().SaveRecoverySnapshot(tab));
    const auto store = SettingsStoreHost::Current();
    // The stored record is read, changed and written back in its own format. An absent record
    // gives an empty text, which has to fail the assertion that follows.
    auto metadata = AppSettingsJsonContext::Deserialize<RecoveryDraftMetadata>(
        store->Read(DocumentRecoveryService::MetaKey).value_or(""));
    ASSERT_TRUE(metadata);
    metadata->DocumentName = std::nullopt;
    ASSERT_TRUE(store->Write(DocumentRecoveryService::MetaKey, AppSettingsJsonContext::Serialize(*metadata, "")));
    // The language is stored as a preference and not switched here, so the new start has to read
    // it before it asks about the draft.
    AppPreferencesData preferences = AppPreferencesStorage::Load();
    preferences.Language = "de";
    ASSERT_TRUE(AppPreferencesStorage::Save(preferences));
    // The editor starts in German; the test ends in the language it began in.
    test::ScopedLanguage language("en");
    runtime_ = std::make_unique<ApplicationRuntime>([](int) {});
    runtime_->Start({});
    QWidget* prompt = WaitForWindow("RecoveryPromptView");
    ASSERT_NE(prompt, nullptr);
    EXPECT_EQ(prompt->findChild<QLabel*>("DraftName")->text().toStdString(), "Unbenannt");
    ClickButton("RecoveryPromptView", "RecoverDocumentButton");
    // The outcome and the status are kept in variables while the language is still German. The
    // language is put back next, and the check comes last, so a failure does not leave German set.
    const bool recovered = SpinUntil([&] { return vm().StatusMessage() == "Unbenannt wiederhergestellt"; });
    const std::string status = vm().StatusMessage();
    language.Switch("en");
    EXPECT_TRUE(recovered) << status;
}

// The prompt tells how old the draft is from its record, and the recovered
// document keeps the file it came from, so Save writes there again.
TEST_F(DocumentFilesUiTest, TheRecoveryPromptShowsTheDraftsAgeAndTheRecoveredDocumentKeepsItsFile) {
    // Saves, edits again and stores a draft, so that the draft belongs to a file. Its record is
    // then made older, and the next start has to show that age.
    auto tab = NewPaintedDocument();
    RunCommand(vm().Features().FilesFeature().SaveAsExecuteCommand());
    AnswerFileDialog("SaveFileDialog", PathOf("kept.zamo"));
    ASSERT_TRUE(SpinUntil([&] { return vm().StatusMessage() == "Saved ZAMO to " + PathOf("kept.zamo"); }))
        << vm().StatusMessage();
    // Adds another painted layer after the save, so the draft holds work that the file lacks.
    Paint(*tab);
    DocumentRecoveryService& recovery = vm().Features().FilesFeature().Recovery().RecoveryService();
    ASSERT_TRUE(recovery.SaveRecoverySnapshot(tab));
    const auto store = SettingsStoreHost::Current();
    auto metadata = AppSettingsJsonContext::Deserialize<RecoveryDraftMetadata>(
        store->Read(DocumentRecoveryService::MetaKey).value_or(""));
    ASSERT_TRUE(metadata);
    EXPECT_EQ(metadata->OriginalFilePath, PathOf("kept.zamo"));
    // In ticks, 2 * 60 + 5 = 125 minutes. The five extra minutes keep the age clear of the border
    // between one and two hours, however long the test takes.
    const int64_t hours = 2 * 60 * DateTimeOffset::TicksPerMinute + 5 * DateTimeOffset::TicksPerMinute;
    // Moves the stored time back, so the prompt finds a draft that was written earlier.
    metadata->TimestampUtc.Ticks -= hours;
    ASSERT_TRUE(store->Write(DocumentRecoveryService::MetaKey, AppSettingsJsonContext::Serialize(*metadata, "")));
    const auto pixels = tab->Engine()->Engine().GetDocument().Layers.back()->Pixels;
    // Taken from the document and not written as a number, so the expected text follows the layers
    // that were really made.
    const size_t layerCount = tab->Engine()->Engine().GetDocument().Layers.size();

    runtime_ = std::make_unique<ApplicationRuntime>([](int) {});
    runtime_->Start({});
    QWidget* prompt = WaitForWindow("RecoveryPromptView");
    ASSERT_NE(prompt, nullptr);
    // A draft of a saved document goes by its file name, not by the name Untitled.
    EXPECT_EQ(prompt->findChild<QLabel*>("DraftName")->text().toStdString(), "kept.zamo");
    EXPECT_EQ(prompt->findChild<QLabel*>("DraftDetails")->text().toStdString(),
              "Saved 2 hours ago \u2022 40\u00d730 px \u2022 " + std::to_string(layerCount) +
                  (layerCount == 1 ? " layer" : " layers"));
    ClickButton("RecoveryPromptView", "RecoverDocumentButton");
    ASSERT_TRUE(SpinUntil([&] { return vm().StatusMessage() == "Recovered kept.zamo"; })) << vm().StatusMessage();
    const auto recovered = ActiveTab();
    ASSERT_NE(recovered, nullptr);
    EXPECT_TRUE(recovered->IsDirty());
    EXPECT_EQ(recovered->FilePath(), PathOf("kept.zamo"));
    // Save and not Save As. No picker is answered here, so the run can end only if the recovered
    // tab still knows its file.
    RunCommand(vm().Features().FilesFeature().SaveDocumentCommand());
    ASSERT_TRUE(SpinUntil([&] { return !recovered->IsDirty(); })) << vm().StatusMessage();
    // Reads the file from disk into a separate engine instead of trusting the open tab. The read
    // is capped at 64 MiB.
    const auto reopened =
        runtime_->Engines().OpenFromBytesDetached(ReadFileBytes(PathOf("kept.zamo"), 1u << 26), "kept.zamo");
    EXPECT_EQ(reopened->Engine().GetDocument().Layers.back()->Pixels, pixels);
}

// Goes through the dialog's focus, its refusals and one valid resize. A refusal must leave the
// dialog open and the document untouched.
TEST_F(DocumentFilesUiTest, CanvasSizeGrowsTheCanvasFromTheChosenAnchorAndRefusesBadFields) {
    auto tab = NewPaintedDocument();
    RunCommand(vm().Features().FilesFeature().OpenCanvasSizeDialogCommand());
    QWidget* dialog = WaitForWindow("CanvasSizeView");
    ASSERT_NE(dialog, nullptr);
    auto* width = dialog->findChild<QLineEdit*>("CanvasWidthBox");
    auto* height = dialog->findChild<QLineEdit*>("CanvasHeightBox");
    EXPECT_EQ(width->text(), "40");
    // The width has the focus with its number selected: typing replaces it.
    dialog->window()->activateWindow();
    // The window has to be active before the focus widget means anything.
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog->window()));
    ASSERT_EQ(QApplication::focusWidget(), width);
    QTest::keyClicks(width, "64");
    EXPECT_EQ(width->text(), "64");
    // A refusal says which field to correct and what it takes.
    auto* refusal = dialog->findChild<QLabel*>("SizeRefusal");
    ASSERT_NE(refusal, nullptr);
    EXPECT_FALSE(refusal->isVisible());
    // Pairs of fields with the reason expected: a zero, an unfinished expression, letters, and
    // both fields wrong at once, which has a sentence of its own.
    const struct {
        const char* Width;
        const char* Height;
        const char* Reason;
    } refused[] = {
        {"0", "30", "Enter a width of at least 1 pixel, as a number or an expression such as /2 or +100"},
        {"12+", "30", "Enter a width of at least 1 pixel, as a number or an expression such as /2 or +100"},
        {"50", "abc", "Enter a height of at least 1 pixel, as a number or an expression such as /2 or +100"},
        {"0", "0", "Enter a width and a height of at least 1 pixel each, as numbers or expressions such as /2 or +100"},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.Width + std::string(" x ") + c.Height);
        // setText replaces what the round before left in the field, so the rounds do not depend on
        // each other.
        width->setText(c.Width);
        height->setText(c.Height);
        dialog->findChild<QPushButton*>("OkButton")->click();
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_TRUE(width->styleSheet().contains("#FF0000"));
        EXPECT_TRUE(refusal->isVisible());
        EXPECT_EQ(refusal->text().toStdString(), c.Reason);
        // The reason takes up room that the dialog did not have at first. The window has to grow
        // with it, or its content would be squeezed.
        EXPECT_GE(dialog->window()->height(), dialog->window()->minimumSizeHint().height());
    }
    // After four refused attempts the document still has its first width.
    EXPECT_EQ(tab->Engine()->Engine().GetDocument().Width, 40);

    dialog->findChild<QPushButton*>("Anchor22")->click();  // bottom right stays
    // Valid values after the refusals, in the same dialog, so a refusal does not block later
    // input.
    width->setText("50");
    height->setText("35");
    dialog->findChild<QPushButton*>("OkButton")->click();
    ASSERT_TRUE(SpinUntil([&] { return vm().StatusMessage() == "Canvas resized to 50\u00d735"; }))
        << vm().StatusMessage();
    const Document& doc = tab->Engine()->Engine().GetDocument();
    EXPECT_EQ(doc.Width, 50);
    // The painted block moved by the growth, 10 right and 5 down.
    const Layer& ink = *doc.Layers.back();
    // Looks up a canvas pixel in a layer that may be moved or sized differently from the canvas.
    // The offset is subtracted first, and a point outside the layer counts as transparent. This
    // way the test holds whether the resize moves the layer or enlarges its buffer.
    const auto alphaAt = [&](int x, int y) {
        const int lx = x - static_cast<int>(ink.OffsetX), ly = y - static_cast<int>(ink.OffsetY);
        if (lx < 0 || ly < 0 || lx >= static_cast<int>(ink.Width) || ly >= static_cast<int>(ink.Height))
            return uint8_t{0};
        return ink.Pixels[(static_cast<size_t>(ly) * ink.Width + static_cast<size_t>(lx)) * 4 + 3];
    };
    // The canvas grew by 50 - 40 = 10 and 35 - 30 = 5 with its bottom right corner fixed. The
    // corner of the block went from (10, 5) to (20, 10), and the old place is empty.
    EXPECT_EQ(alphaAt(20, 10), 255);
    EXPECT_EQ(alphaAt(10, 5), 0);
}

// Image > Image Size as a user drives it: clicking into a field, selecting
// its text and typing, with the aspect lock on and off, in pixels and in
// percent; both fields take what is typed and OK resizes the document.
TEST_F(DocumentFilesUiTest, ImageSizeTakesTypedWidthAndHeightWithTheLockOnOrOff) {
    // One typed entry: the object name of the field and the text that goes into it.
    struct Typed {
        const char* box;
        const char* text;
    };
    // A 40 x 30 document, 4 to 3. With the lock on the last field typed decides: 80 and then 45
    // ends at 60 x 45. An expression stays as typed while the other field shows its result: %50 of
    // the height 30 is 15, so the width reads 20, and +40 on the width gives 80.
    struct Case {
        bool lock;
        std::vector<Typed> typed;
        const char* shownWidth;
        const char* shownHeight;
        int width, height;
    } cases[] = {
        {true, {{"ImageWidthBox", "80"}}, "80", "60", 80, 60},
        {true, {{"ImageHeightBox", "45"}}, "60", "45", 60, 45},
        {true, {{"ImageWidthBox", "80"}, {"ImageHeightBox", "45"}}, "60", "45", 60, 45},
        {true, {{"ImageHeightBox", "%50"}}, "20", "%50", 20, 15},
        {true, {{"ImageWidthBox", "+40"}}, "+40", "60", 80, 60},
        {false, {{"ImageWidthBox", "80"}, {"ImageHeightBox", "45"}}, "80", "45", 80, 45},
        {false, {{"ImageHeightBox", "12"}}, "40", "12", 40, 12},
        {false, {{"ImageWidthBox", "%50"}, {"ImageHeightBox", "%200"}}, "%50", "%200", 20, 60},
        {true, {{"ImageWidthBox", "50%"}}, "50%", "15", 20, 15},
        {false, {{"ImageWidthBox", "50%"}, {"ImageHeightBox", "200%"}}, "50%", "200%", 20, 60},
    };
    // Each case starts from a fresh 40 x 30 document, since the percentages and additions count
    // from the size the document has.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.lock ? "locked " : "free ") + c.typed.back().box + " " + c.typed.back().text);
        auto tab = NewPaintedDocument();
        RunCommand(vm().Features().FilesFeature().OpenImageSizeDialogCommand());
        QWidget* dialog = WaitForWindow("ImageSizeView");
        ASSERT_NE(dialog, nullptr);
        dialog->window()->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(dialog->window()));
        auto* lock = dialog->findChild<QCheckBox*>("ImageAspectLock");
        EXPECT_TRUE(lock->isChecked()) << "Image Size starts with the proportions kept";
        // The click goes to x 8, onto the box at the left end. The widget may be wider than its
        // box and text, and a click in the empty part beside them would not toggle it.
        if (lock->isChecked() != c.lock) QTest::mouseClick(lock, Qt::LeftButton, {}, QPoint(8, lock->height() / 2));
        ASSERT_EQ(lock->isChecked(), c.lock);
        for (const Typed& t : c.typed) {
            auto* box = dialog->findChild<QLineEdit*>(t.box);
            // Both fields must accept typing in either state of the lock; the lock may change a
            // value but not close a field.
            ASSERT_TRUE(box->isEnabled() && !box->isReadOnly()) << t.box;
            QTest::mouseClick(box, Qt::LeftButton);
            ASSERT_TRUE(box->hasFocus()) << t.box;
            // Selects the old number, so the typed text replaces it instead of being added to it.
            QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(box, QString::fromLatin1(t.text));
            // Read after each entry, so a field that rewrites the text while it is typed is caught
            // here, before the next field changes it.
            EXPECT_EQ(box->text().toStdString(), t.text);
        }
        // Compares both fields after the last entry, which includes the one that was changed by
        // the lock and not by the keyboard.
        EXPECT_EQ(dialog->findChild<QLineEdit*>("ImageWidthBox")->text().toStdString(), c.shownWidth);
        EXPECT_EQ(dialog->findChild<QLineEdit*>("ImageHeightBox")->text().toStdString(), c.shownHeight);
        QTest::mouseClick(dialog->findChild<QPushButton*>("OkButton"), Qt::LeftButton);
        const Document& doc = tab->Engine()->Engine().GetDocument();
        // The resize follows the click on OK through the event loop, so the size is waited for,
        // with the size reached printed on failure.
        ASSERT_TRUE(SpinUntil([&] { return doc.Width == c.width && doc.Height == c.height; }))
            << doc.Width << "x" << doc.Height << " " << vm().StatusMessage();
    }
}

// Follows the settings from the dialog into memory, into the stored settings and into the next
// save.
TEST_F(DocumentFilesUiTest, BackupSettingsAreWrittenAfterOkAndUsedByTheNextSave) {
    RunCommand(vm().Features().FilesFeature().OpenSaveBackupSettingsCommand());
    QDialog* dialog = WaitForWindow<QDialog>("SaveBackupSettingsDialog");
    ASSERT_NE(dialog, nullptr);
    dialog->findChild<QComboBox*>("RingCount")->setCurrentIndex(0);
    dialog->findChild<QLineEdit*>("BackupDirectory")->setText(QString::fromStdString(PathOf("kept")));
    dialog->findChild<QPushButton*>("OkButton")->click();
    ASSERT_TRUE(SpinUntil([&] { return vm().StatusMessage() == "Save & backup settings updated"; }))
        << vm().StatusMessage();
    // In memory and in storage separately, since either could be updated without the other.
    EXPECT_EQ(vm().Features().FilesFeature().SaveSettings.MaxRingBackups, 0);
    const auto stored = SaveSettingsStorage::Load();
    EXPECT_EQ(stored.MaxRingBackups, 0);
    EXPECT_EQ(stored.BackupDirectory, PathOf("kept"));

    auto tab = NewPaintedDocument();
    // An older file is needed, as there is nothing to back up when the target does not exist.
    std::ofstream(PathOf("over.zamo")) << "old";
    // Gives the tab a path without a picker, so the save below goes over that file at once.
    tab->SetFilePath(PathOf("over.zamo"));
    vm().Features().FilesFeature().SaveDocumentCommand().Execute(CommandParameter());
    ASSERT_TRUE(SpinUntil([&] { return vm().StatusMessage() == "Saved ZAMO to " + PathOf("over.zamo"); }))
        << vm().StatusMessage();
    // With no ring of numbered backups, the first original is still kept, in the folder that was
    // set, and no file with a number appears.
    EXPECT_TRUE(fs::exists(PathOf("kept/over.zamo~orig~")));
    EXPECT_FALSE(fs::exists(PathOf("kept/over.zamo~1~")));
    // Puts default settings back in the shared store, so later tests do not save with this folder
    // and count.
    SaveSettingsStorage::Save(SaveSettingsData{});
}

// close() only begins the matter: with unsaved work the window stays until the question is
// answered.
TEST_F(DocumentFilesUiTest, ClosingTheWindowAsksAboutUnsavedWorkAndClosesOnlyAfterTheAnswer) {
    NewPaintedDocument();
    runtime_->Window()->close();
    ClickButton("ConfirmSaveView", "CancelButton");
    // Runs the event loop for 100 ms, long enough for an exit that ignored Cancel to show in the
    // two checks below.
    SpinUntil([] { return false; }, 100);
    EXPECT_TRUE(runtime_->Window()->isVisible());
    EXPECT_FALSE(exited_);

    // A second close has to ask again, as the cancelled one leaves nothing behind.
    runtime_->Window()->close();
    ClickButton("ConfirmSaveView", "DontSaveButton");
    ASSERT_TRUE(SpinUntil([&] { return exited_; }));
    EXPECT_FALSE(runtime_->Window()->isVisible());
    // Don't Save ended the application without writing into the test's folder.
    EXPECT_TRUE(fs::is_empty(folder_));
}

// The document itself is saved, so the rotation made in the viewer is the one unsaved change.
// Closing the main window has to ask about it and has to wait for the answer.
TEST_F(DocumentFilesUiTest, ClosingTheWindowAsksAboutTheViewersUnsavedQuickEditsFirst) {
    auto tab = NewPaintedDocument();
    const std::string path = PathOf("viewed.png");
    MutableEngine(tab->Engine()).Files().SaveAs(path, "png", nullptr);
    tab->SetFilePath(path);
    // The file was written through the engine and not by the save command, so the modified mark is
    // cleared by hand. Otherwise the document would bring up a question of its own.
    MutableEngine(tab->Engine()).MutableDocument().Modified = false;
    RunCommand(vm().Features().FilesFeature().OpenViewerCommand());
    // Held by a QPointer, which turns null if the window is deleted, so the check after Cancel
    // cannot touch a deleted window.
    QPointer<QWidget> viewer = WaitForWindow("ViewerWindow");
    ASSERT_NE(viewer, nullptr);
    ViewerViewModel& model = ViewOf<ViewerView>(viewer)->Model();
    // The picture loads in the background, and there is nothing to rotate before it has arrived.
    ASSERT_TRUE(SpinUntil([&] { return model.CurrentPixels() != nullptr; }));
    viewer->findChild<QPushButton*>("RotateCwButton")->click();
    ASSERT_TRUE(model.HasUnsavedEdits());

    // Answers the viewer's own prompt through its view. The prompt is looked up anew each time,
    // because the two closes below each bring up a new one.
    const auto answer = [](SaveChoice choice) {
        QWidget* prompt = WaitForWindow("ViewerSavePrompt");
        ASSERT_NE(prompt, nullptr);
        prompt->findChild<ConfirmSaveView*>()->Answer(choice);
    };
    // Cancel keeps both windows and the edit.
    runtime_->Window()->close();
    answer(SaveChoice::Cancel);
    ASSERT_TRUE(SpinUntil([] { return OpenWindow("ViewerSavePrompt") == nullptr; }));
    // Cancel has closed the prompt; the extra 100 ms would let a wrongly continued close take
    // effect.
    SpinUntil([] { return false; }, 100);
    EXPECT_TRUE(runtime_->Window()->isVisible());
    EXPECT_TRUE(viewer && viewer->isVisible());
    EXPECT_TRUE(model.HasUnsavedEdits());
    EXPECT_FALSE(exited_);

    // Save writes the turned image, then the application ends.
    runtime_->Window()->close();
    answer(SaveChoice::Save);
    ASSERT_TRUE(SpinUntil([&] { return exited_; }));
    const RgbaImage saved = ImageCodecs::LoadRgbaFromPath(path);
    // A quarter turn exchanges the sides, so the 40 x 30 picture comes back from disk as 30 x 40.
    EXPECT_EQ(saved.Width, 30);
    EXPECT_EQ(saved.Height, 40);
}

// Files named at start-up are decoded before the window is laid out: each
// tab, brought forward later, shows its document fitted to the canvas, and the
// zoom box says so.
TEST_F(DocumentFilesUiTest, EveryFileNamedAtStartUpIsShownFittedWhenItsTabIsBroughtForward) {
    // Pictures of different proportions, wide, tall and square, so both the width and the height
    // get to be the side that limits the fit.
    std::vector<std::string> paths;
    for (const auto& [width, height] : {std::pair{100, 50}, {30, 90}, {200, 120}, {60, 60}}) {
        const std::string path = PathOf(std::to_string(width) + "x" + std::to_string(height) + ".png");
        // Filled with one value. The content does not matter here, the sizes do, and they also
        // make the file names distinct.
        std::vector<uint8_t> rgba(static_cast<size_t>(width) * height * 4, 200);
        AtomicWriteFile(path, ImageCodecs::EncodeByExtension(rgba, width, height, "png", nullptr));
        paths.push_back(path);
    }
    // Replaces the runtime from SetUp with one that is started with the files, as if they were
    // named on the command line.
    runtime_ = std::make_unique<ApplicationRuntime>([this](int) { exited_ = true; });
    runtime_->Start(paths);
    // The files open one after the other, so the count is waited for before the tabs are walked.
    ASSERT_TRUE(SpinUntil([&] { return vm().Tabs().OpenDocuments().size() == paths.size(); }));
    ViewViewModel& view = vm().Features().ViewFeature();
    for (const auto& tab : vm().Tabs().OpenDocuments()) {
        runtime_->Engines().Activate(tab->Engine());
        // A window has one canvas for each open document; the right one is found by its engine.
        DocumentCanvas* canvas = nullptr;
        for (auto* candidate : runtime_->Window()->findChildren<DocumentCanvas*>())
            if (candidate->Engine() == tab->Engine().get()) canvas = candidate;
        ASSERT_NE(canvas, nullptr);
        const CanvasCamera& camera = canvas->Controller().Camera();
        const double width = tab->Engine()->CanvasWidth(), height = tab->Engine()->CanvasHeight();
        // Fitted: the document spans the canvas along one side.
        const auto fitted = [&] {
            // The real scale is the zoom times the fit scale. A 100 x 50 document on a canvas of
            // 800 x 600 fits at 8: it is 800 wide, a share of 1, and 400 high, a share of 0.67.
            // The larger share must be 1.
            const double shown = camera.Zoom() * camera.FitScale();
            return canvas->isVisible() &&
                   std::abs(std::max(width * shown / canvas->width(), height * shown / canvas->height()) - 1) < 1e-6;
        };
        // A tab that was in the background gets its size when it comes forward, so the fit is
        // waited for. The zoom box has to agree with the camera at the same moment.
        EXPECT_TRUE(SpinUntil([&] { return fitted() && view.CanvasZoom() == camera.Zoom(); }))
            << tab->DisplayName() << " at zoom " << camera.Zoom() << ", the zoom box says " << view.CanvasZoom();
        // Fitted by mode and not just by a matching number, so a later change of the window's size
        // keeps the document fitted.
        EXPECT_EQ(view.CanvasZoomMode(), CanvasCameraMode::Fit) << tab->DisplayName();
    }
}

// One saved file is looked for in the menu and on the start surface, pinned and unpinned, and then
// picked while it is open and after it was closed.
TEST_F(DocumentFilesUiTest, ASavedFileIsOfferedInTheRecentMenuAndTheStartSurfaceAndReopens) {
    NewPaintedDocument();
    const std::string path = PathOf("again.zamo");
    RunCommand(vm().Features().FilesFeature().SaveAsExecuteCommand());
    AnswerFileDialog("SaveFileDialog", path);
    ASSERT_TRUE(SpinUntil([&] { return fs::exists(path); }));
    auto* recent = runtime_->Window()->findChild<QMenu*>("RecentFilesMenu");
    ASSERT_NE(recent, nullptr);
    QStringList texts;
    // Separators have no text, so they are written as three dashes, which makes the order of the
    // whole menu comparable in one step.
    for (QAction* action : recent->actions()) texts << (action->isSeparator() ? "---" : action->text());
    EXPECT_EQ(texts, (QStringList{"again.zamo", "---", "Pin to Top", "Clear Recent Files"}));
    EXPECT_TRUE(recent->menuAction()->isEnabled());
    // The pin marks the pin action, and the entry once it is pinned.
    EXPECT_TRUE(recent->actions().front()->icon().isNull());
    // Entry 2 is the pin action, after the file and the separator. It carries the icon from the
    // beginning, while the file's entry has none until it is pinned.
    EXPECT_FALSE(recent->actions()[2]->icon().isNull());
    vm().Features().RecentFilesFeature().PinRecentFile(path);
    // The menu is brought up to date after the list has changed, so its entries are read again in
    // each turn of the wait.
    ASSERT_TRUE(SpinUntil([&] { return !recent->actions().front()->icon().isNull(); }));
    EXPECT_EQ(recent->actions().front()->text(), "again.zamo");
    vm().Features().RecentFilesFeature().UnpinRecentFile(path);
    auto* start = runtime_->Window()->findChild<StartSurface*>();
    ASSERT_NE(start, nullptr);
    // Exactly one, which relies on SetUp having emptied the shared recent list.
    ASSERT_EQ(start->recentFileButtons().size(), 1);

    // The file is open in its tab: picked again from another tab, that tab
    // comes forward instead of a second copy of the file opening.
    const std::shared_ptr<DocumentViewModel> saved = ActiveTab();
    // Brings another tab to the front, so that the saved one coming forward can be told from
    // nothing happening.
    NewPaintedDocument();
    const size_t tabs = vm().Tabs().OpenDocuments().size();
    recent->actions().front()->trigger();
    ASSERT_TRUE(SpinUntil([&] { return vm().StatusMessage() == "again.zamo is already open"; }))
        << vm().StatusMessage();
    // No tab was added; the tab found active is the very object from before.
    EXPECT_EQ(vm().Tabs().OpenDocuments().size(), tabs);
    EXPECT_EQ(ActiveTab(), saved);

    // Once its tab is closed it opens again.
    ASSERT_TRUE(vm().Tabs().CloseTab(saved));
    recent->actions().front()->trigger();
    ASSERT_TRUE(SpinUntil([&] { return vm().StatusMessage() == "Opened again.zamo"; })) << vm().StatusMessage();
    // One tab was closed and one opened, so the count is as it was. The next line shows that the
    // tab is a new one.
    EXPECT_EQ(vm().Tabs().OpenDocuments().size(), tabs);
    EXPECT_NE(ActiveTab(), saved);
    EXPECT_EQ(ActiveTab()->FilePath(), path);
}

// Save pickers open in the active document's folder, open pickers in the
// folder chosen last, and a new session in the newest recent file's: never
// in whatever folder the program was started from.
TEST_F(DocumentFilesUiTest, FilePickersOpenInTheDocumentsFolderOrTheOneChosenLast) {
    // Two folders, so that the folder of the document and the folder chosen last can differ.
    const fs::path art = folder_ / "art", other = folder_ / "other";
    fs::create_directories(art);
    fs::create_directories(other);
    // Gives an empty text when the picker shows the expected folder and a description otherwise,
    // so the failure prints where it opened. Both paths are made canonical, as a symbolic link
    // could make equal folders look different.
    const auto opensIn = [](const char* name, const fs::path& expected) {
        auto* dialog = WaitForWindow<QFileDialog>(name);
        if (!dialog) return std::string("no ") + name;
        const QString shown = QDir(dialog->directory()).canonicalPath();
        const QString wanted = QDir(QString::fromStdString(expected.string())).canonicalPath();
        return shown == wanted ? std::string() : shown.toStdString() + " instead of " + wanted.toStdString();
    };
    NewPaintedDocument();
    RunCommand(vm().Features().FilesFeature().SaveAsExecuteCommand());
    AnswerFileDialog("SaveFileDialog", (art / "one.zamo").string());
    ASSERT_TRUE(SpinUntil([&] { return ActiveTab()->FilePath() == (art / "one.zamo").string(); }));
    // The second save makes other the folder chosen last, while one.zamo stays behind in art.
    RunCommand(vm().Features().FilesFeature().SaveAsExecuteCommand());
    AnswerFileDialog("SaveFileDialog", (other / "two.zamo").string());
    ASSERT_TRUE(SpinUntil([&] { return ActiveTab()->FilePath() == (other / "two.zamo").string(); }));

    // A file opened without a picker (here from the recent menu) is saved
    // again next to itself.
    auto* recent = runtime_->Window()->findChild<QMenu*>("RecentFilesMenu");
    ASSERT_NE(recent, nullptr);
    // Opened through the menu, so no picker is involved and the folder chosen last remains other.
    for (QAction* action : recent->actions())
        if (action->text() == "one.zamo") action->trigger();
    ASSERT_TRUE(SpinUntil([&] { return vm().StatusMessage() == "Opened one.zamo"; })) << vm().StatusMessage();
    RunCommand(vm().Features().FilesFeature().SaveAsExecuteCommand());
    // The document's own folder wins over the one chosen last for a save.
    EXPECT_EQ(opensIn("SaveFileDialog", art), "") << "Save As of a file opened from the recent menu";
    // Each picker is dismissed and waited for before the next command, so the next wait finds its
    // own window.
    QMetaObject::invokeMethod(WaitForWindow<QFileDialog>("SaveFileDialog"), "reject");
    ASSERT_TRUE(SpinUntil([] { return !OpenWindow("SaveFileDialog"); }));
    RunCommand(vm().Features().FilesFeature().OpenFileCommand());
    EXPECT_EQ(opensIn("OpenFileDialog", other), "") << "Open goes back to the folder chosen last";
    QMetaObject::invokeMethod(WaitForWindow<QFileDialog>("OpenFileDialog"), "reject");
    ASSERT_TRUE(SpinUntil([] { return !OpenWindow("OpenFileDialog"); }));

    // The next session has chosen nothing yet.
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget != runtime_->Window() && widget->isVisible()) widget->close();
    // A new session has no folder chosen last. The file opened most recently is one.zamo, so the
    // newest entry of the recent list points to art.
    runtime_ = std::make_unique<ApplicationRuntime>([this](int) { exited_ = true; });
    runtime_->Start({});
    RunCommand(vm().Features().FilesFeature().OpenFileCommand());
    EXPECT_EQ(opensIn("OpenFileDialog", art), "") << "the newest recent file's folder";
    QMetaObject::invokeMethod(WaitForWindow<QFileDialog>("OpenFileDialog"), "reject");
}

// The entry points to a file that was never made. Clicking it must ask, and the entry may go only
// after Yes.
TEST_F(DocumentFilesUiTest, ARecentFileThatIsGoneIsRemovedOnlyAfterYes) {
    const std::string path = PathOf("gone.png");
    vm().Features().RecentFilesFeature().List()->Add(path);
    auto* start = runtime_->Window()->findChild<StartSurface*>();
    ASSERT_EQ(start->recentFileButtons().size(), 1);
    // Compared at the end: neither answer may open a tab.
    const size_t tabs = vm().Tabs().OpenDocuments().size();
    start->recentFileButtons().front()->click();
    const QString question = LabelText("ConfirmRemoveView", "MessageText");
    EXPECT_EQ(question.toStdString(),
              "The file could not be found:\n" + path + "\n\nRemove it from the Recent Files list?");
    EXPECT_EQ(WaitForWindow("ConfirmRemoveView")->windowTitle(), "Confirm Removal");
    ClickButton("ConfirmRemoveView", "NoButton");
    // No has a status message of its own, which is what tells that the command has ended and the
    // button can be clicked again.
    ASSERT_TRUE(SpinUntil([&] { return vm().StatusMessage() == "Kept in the recent files list"; }));
    EXPECT_EQ(vm().Features().RecentFilesFeature().List()->Entries().size(), 1u);

    start->recentFileButtons().front()->click();
    ClickButton("ConfirmRemoveView", "YesButton");
    ASSERT_TRUE(SpinUntil([&] { return vm().StatusMessage() == "Removed from the recent files list"; }));
    EXPECT_TRUE(vm().Features().RecentFilesFeature().List()->Entries().empty());
    // The start surface follows the list, so the button goes with the entry.
    EXPECT_TRUE(start->recentFileButtons().isEmpty());
    EXPECT_EQ(vm().Tabs().OpenDocuments().size(), tabs);
}

// Types a password into the open prompt and presses OK.
void AnswerPassword(const char* password) {
    // setText takes the password as it is, blanks included. The ASSERT leaves this helper alone,
    // so a missing prompt shows up again in the test's next wait.
    QWidget* window = WaitForWindow("PasswordDialogView");
    ASSERT_NE(window, nullptr);
    window->findChild<QLineEdit*>("PasswordBox")->setText(QString::fromUtf8(password));
    window->findChild<QPushButton*>("OkButton")->click();
}

// A wrong password does not end the open: after its message the prompt comes back, and the right
// password then finishes the same run.
TEST_F(DocumentFilesUiTest, AnEncryptedFileOpensAfterItsPasswordAndAWrongOneAsksAgain) {
    const std::string path = PathOf("photo.zamo-enc");
    // Two opaque pixels side by side, written out so the decrypted result can be compared byte for
    // byte.
    const std::vector<uint8_t> rgba = {10, 20, 30, 255, 40, 50, 60, 255};
    AtomicWriteFile(path, ImageEncryption::EncryptImage(rgba, 2, 1, "open sesame", 1000));
    RunCommand(vm().Features().FilesFeature().OpenFileCommand());
    AnswerFileDialog("OpenFileDialog", path);
    EXPECT_EQ(WaitForWindow("PasswordDialogView")->windowTitle(), "Decrypt Image");
    AnswerPassword("wrong");
    EXPECT_EQ(LabelText("MessageDialogView", "TitleBlock"), "Decryption Failed");
    EXPECT_TRUE(vm().StatusMessage().starts_with("Decryption failed: ")) << vm().StatusMessage();
    ClickButton("MessageDialogView", "OkButton");
    // No command is run in between, so this answers the prompt that the first run brought up
    // again.
    AnswerPassword("open sesame");
    ASSERT_TRUE(SpinUntil([&] { return vm().StatusMessage() == "Decrypted photo.zamo-enc"; })) << vm().StatusMessage();
    // Compared with the composite, which for a picture of one layer is the picture itself.
    EXPECT_EQ(MutableEngine(ActiveTab()->Engine()).Rendering().GetCompositePixels(), rgba);
    // The tab is not tied to the encrypted file, so it has no path.
    EXPECT_FALSE(ActiveTab()->FilePath().has_value());
}

// Why a file did not decrypt reads in the language shown: a wrong password,
// a file that is no encrypted image and one cut short. The reasons stayed
// in English after the translated "Decryption failed:".
TEST_F(DocumentFilesUiTest, WhyAFileDidNotDecryptReadsInTheLanguageShown) {
    // Three files for three reasons: a real one that gets the wrong password, 100 bytes that carry
    // no signature, and 5 bytes that are too few to be read at all.
    const std::vector<uint8_t> rgba = {10, 20, 30, 255};
    AtomicWriteFile(PathOf("locked.zamo-enc"), ImageEncryption::EncryptImage(rgba, 1, 1, "right", 1000));
    AtomicWriteFile(PathOf("other.zamo-enc"), std::vector<uint8_t>(100, 7));
    AtomicWriteFile(PathOf("cut.zamo-enc"), std::vector<uint8_t>(5, 7));
    // The language differs from row to row, so a reason left in English would fail in each of
    // them.
    const struct {
        const char* Language;
        const char* File;
        const char* Status;
    } cases[] = {
        {"de", "locked.zamo-enc",
         "Entschl\u00FCsselung fehlgeschlagen: Das Bild konnte nicht entschl\u00FCsselt werden: falsches Passwort oder "
         "besch\u00E4digte Daten."},
        {"fr", "other.zamo-enc",
         "\u00C9chec du d\u00E9chiffrement : Ce n\u2019est pas un fichier d\u2019image chiffr\u00E9e Zamo ou de "
         "l\u2019ancien ZAMO valide (signature non valide)."},
        {"tr", "cut.zamo-enc",
         "\u015Eifre \u00E7\u00F6zme ba\u015Far\u0131s\u0131z: Ge\u00E7ersiz veya eksik \u015Fifreli "
         "g\u00F6r\u00FCnt\u00FC dosyas\u0131."},
    };
    // No failed attempt may add a tab; the count is compared after the loop.
    const size_t tabs = vm().Tabs().OpenDocuments().size();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.File);
        test::ScopedLanguage language(c.Language);
        ICommand& decrypt = vm().Features().FilesFeature().EncryptedImages().DecryptImageCommand();
        // The last one's run ends after its prompt has gone.
        ASSERT_TRUE(SpinUntil([&] { return decrypt.CanExecute(CommandParameter()); }));
        RunCommand(decrypt);
        AnswerFileDialog("OpenFileDialog", PathOf(c.File));
        // The password is asked for before the file is judged, so the two files that are not
        // encrypted images get one as well.
        AnswerPassword("wrong");
        ASSERT_NE(WaitForWindow("MessageDialogView"), nullptr);
        EXPECT_EQ(vm().StatusMessage(), c.Status);
        ClickButton("MessageDialogView", "OkButton");
        // After the message the prompt returns for another try. Cancel ends the run, and the next
        // round waits for that.
        ClickButton("PasswordDialogView", "CancelButton");
        ASSERT_TRUE(DialogGone("PasswordDialogView"));
    }
    EXPECT_EQ(vm().Tabs().OpenDocuments().size(), tabs);
}

// Encrypts what the composite shows and decrypts it again with the codec, without the user
// interface, to see that the written file is right.
TEST_F(DocumentFilesUiTest, EncryptImageAsksTwiceAndWritesWhatDecryptsToTheImage) {
    auto tab = NewPaintedDocument();
    RunCommand(vm().Features().FilesFeature().EncryptedImages().EncryptImageCommand());
    QWidget* prompt = WaitForWindow("PasswordDialogView");
    ASSERT_NE(prompt, nullptr);
    EXPECT_EQ(prompt->windowTitle(), "Encrypt Image");
    // Three blanks count as an empty password, and the prompt stays open with the reason in its
    // error line.
    prompt->findChild<QLineEdit*>("PasswordBox")->setText("   ");
    prompt->findChild<QPushButton*>("OkButton")->click();
    EXPECT_EQ(prompt->findChild<QLabel*>("ErrorText")->text(), "Password cannot be empty.");
    prompt->findChild<QLineEdit*>("PasswordBox")->setText("two");
    prompt->findChild<QLineEdit*>("ConfirmPasswordBox")->setText("two");
    prompt->findChild<QPushButton*>("OkButton")->click();
    const std::string path = PathOf("flat.zamo-enc");
    AnswerFileDialog("SaveFileDialog", path);
    // Allows 20 seconds, since deriving a key from a password is slow on purpose.
    ASSERT_TRUE(SpinUntil([&] { return vm().StatusMessage() == "Encrypted and saved to flat.zamo-enc"; }, 20000))
        << vm().StatusMessage();
    const RgbaImage image = ImageEncryption::DecryptImage(ReadFileBytes(path, 1 << 20), "two");
    EXPECT_EQ(image.Rgba, MutableEngine(tab->Engine()).Rendering().GetCompositePixels());
    // The encrypted file is a flat copy, so the layered document still counts as unsaved.
    EXPECT_TRUE(tab->IsDirty());
}

TEST_F(DocumentFilesUiTest, APsdThatLostItsDepthShowsTheImportNoticeUntilSilenced) {
    // The fixtures are shared files that may be missing on a machine; the test is then skipped and
    // not failed.
    const auto dir = test::PsdFixtureDir();
    if (!dir || !fs::exists(*dir / "16bit5x5.psd")) GTEST_SKIP() << "the shared PSD fixtures are not present";
    const std::string path = (*dir / "16bit5x5.psd").string();
    RunCommand(vm().Features().FilesFeature().OpenFileCommand());
    AnswerFileDialog("OpenFileDialog", path);
    QWidget* notice = WaitForWindow("ImportDegradationView");
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(notice->windowTitle(), "Some content could not be imported exactly");
    EXPECT_EQ(LabelText("ImportDegradationView", "SummaryText"),
              "Some document-level state in this Photoshop (PSD) file could not be carried over.");
    EXPECT_EQ(LabelText("ImportDegradationView", "Where"), "Document");
    // The copied details begin with the place a note belongs to, as the dialog shows it.
    notice->findChild<QPushButton*>("CopyDetailsButton")->click();
    EXPECT_TRUE(QGuiApplication::clipboard()->text().startsWith("Document: "))
        << QGuiApplication::clipboard()->text().toStdString();
    // The box is ticked before OK, so the choice is in force for the next file of this session.
    notice->findChild<QCheckBox*>("SuppressForSession")->setChecked(true);
    ClickButton("ImportDegradationView", "OkButton");
    ASSERT_TRUE(SpinUntil([] { return OpenWindow("ImportDegradationView") == nullptr; }));
    EXPECT_EQ(vm().StatusMessage(), "Opened 16bit5x5.psd");
    // Closed and opened again (an open file's tab would only come forward).
    ASSERT_TRUE(vm().Tabs().CloseTab(ActiveTab()));
    // Counted after the tab was closed, so the second open has to bring it to exactly one more.
    const size_t tabs = vm().Tabs().OpenDocuments().size();
    // The first run of the command ends after its notice has gone, and it cannot be started again
    // earlier.
    ASSERT_TRUE(SpinUntil([&] { return vm().Features().FilesFeature().OpenFileCommand().CanExecute({}); }));

    RunCommand(vm().Features().FilesFeature().OpenFileCommand());
    AnswerFileDialog("OpenFileDialog", path);
    ASSERT_TRUE(SpinUntil([&] { return vm().Tabs().OpenDocuments().size() == tabs + 1; }));
    // Runs the loop for another 200 ms after the tab has appeared, as the notice follows the open
    // and could still be on its way.
    SpinUntil([] { return false; }, 200);
    EXPECT_EQ(OpenWindow("ImportDegradationView"), nullptr);
}

// Saved as KRA through Save As, a Photoshop file's adjustments that KRA
// keeps as filters are not announced as turning into pixels: the warning
// names the adjustment only its bytes held and the one KRA has no filter
// for, and the reopened file still holds the others as adjustments.
TEST_F(DocumentFilesUiTest, SavingAPsdAsKraWarnsOnlyAboutTheAdjustmentsThatBecomePixels) {
    // Opens a Photoshop file, saves it as KRA and opens the result, and compares what the warning
    // announced with what became of the layers.
    const auto dir = test::PsdFixtureDir();
    if (!dir || !fs::exists(*dir / "fill_adjustments.psd")) GTEST_SKIP() << "the shared PSD fixtures are not present";
    RunCommand(vm().Features().FilesFeature().OpenFileCommand());
    AnswerFileDialog("OpenFileDialog", (*dir / "fill_adjustments.psd").string());
    ASSERT_TRUE(SpinUntil([&] { return vm().StatusMessage() == "Opened fill_adjustments.psd"; }))
        << vm().StatusMessage();
    // The import notice is optional here: it is waited for up to two seconds and dismissed if it
    // comes, so that it does not stand in the way of the picker.
    if (WaitForWindow("ImportDegradationView", 2000)) ClickButton("ImportDegradationView", "OkButton");
    test::FindMenuAction(runtime_->Window(), "Ui.SaveAs")->trigger();
    AnswerFileDialog("SaveFileDialog", PathOf("adjusted.kra"));
    QWidget* warning = WaitForWindow("FlatSaveWarningView");
    ASSERT_NE(warning, nullptr);
    std::string raw;
    // The warning has one line for each kind of loss. The one about adjustments is picked out by
    // its prefix; without such a line raw stays empty and the two searches below fail.
    for (const QLabel* line : warning->findChildren<QLabel*>("Reason"))
        if (line->text().startsWith("RawAdjustmentPayload: ")) raw = line->text().toStdString();
    EXPECT_NE(raw.find("Color Lookup 1"), std::string::npos) << raw;
    EXPECT_NE(raw.find("Vibrance 1"), std::string::npos) << raw;
    // The adjustments that survive must not be named, or the warning would announce a loss that
    // does not happen.
    for (const char* kept : {"Levels 1", "Curves 1", "Brightness/Contrast 1", "Invert 1"})
        EXPECT_EQ(raw.find(kept), std::string::npos) << kept << " in " << raw;
    ClickButton("FlatSaveWarningView", "ContinueButton");
    ASSERT_TRUE(SpinUntil([&] { return vm().StatusMessage() == "Saved KRA to " + PathOf("adjusted.kra"); }))
        << vm().StatusMessage();

    RunCommand(vm().Features().FilesFeature().CloseDocumentCommand());
    ASSERT_TRUE(SpinUntil([&] { return vm().StatusMessage() == "Document closed"; })) << vm().StatusMessage();
    // The open command of the beginning has to have ended before it can run a second time.
    ASSERT_TRUE(SpinUntil([&] { return vm().Features().FilesFeature().OpenFileCommand().CanExecute({}); }));
    RunCommand(vm().Features().FilesFeature().OpenFileCommand());
    AnswerFileDialog("OpenFileDialog", PathOf("adjusted.kra"));
    ASSERT_TRUE(SpinUntil([&] { return vm().StatusMessage() == "Opened adjusted.kra"; })) << vm().StatusMessage();
    // Maps a layer's name to whether it is still an adjustment. A name that is missing reads as
    // false, so a lost layer fails the check for the ones that are kept.
    std::map<std::string, bool> adjusts;
    for (const auto& layer : ActiveTab()->Engine()->Engine().GetDocument().Layers)
        adjusts[layer->Name] = layer->Adjustment.has_value();
    for (const char* kept : {"Levels 1", "Curves 1", "Brightness/Contrast 1", "Invert 1"})
        EXPECT_TRUE(adjusts[kept]) << kept;
    EXPECT_FALSE(adjusts["Vibrance 1"]);
}

// A start with a recovery draft waiting and a file named whose import leaves
// notes asks the recovery question first: the notes, which would stand over
// it, wait for its answer.
TEST_F(DocumentFilesUiTest, AtStartTheRecoveryQuestionComesBeforeTheImportNotes) {
    // Needs the fixture whose import leaves notes, so it is skipped when the fixture is absent.
    const auto dir = test::PsdFixtureDir();
    if (!dir || !fs::exists(*dir / "16bit5x5.psd")) GTEST_SKIP() << "the shared PSD fixtures are not present";
    auto tab = NewPaintedDocument();
    ASSERT_TRUE(vm().Features().FilesFeature().Recovery().RecoveryService().SaveRecoverySnapshot(tab));
    runtime_ = std::make_unique<ApplicationRuntime>([](int) {});
    // The draft and the file come together in one start, which is the situation in which two
    // dialogs compete.
    runtime_->Start({(*dir / "16bit5x5.psd").string()});
    ASSERT_NE(WaitForWindow("RecoveryPromptView"), nullptr);
    // The file does open while the question is up; it is its notes that have to wait.
    ASSERT_TRUE(SpinUntil([&] { return vm().StatusMessage() == "Opened 16bit5x5.psd"; })) << vm().StatusMessage();
    // The file is already open here, so notes that did not wait would appear within these 200 ms.
    SpinUntil([] { return false; }, 200);
    EXPECT_EQ(OpenWindow("ImportDegradationView"), nullptr) << "the notes stand over the question";

    ClickButton("RecoveryPromptView", "RecoverDocumentButton");
    EXPECT_NE(WaitForWindow("ImportDegradationView"), nullptr) << "the notes follow the answer";
    ClickButton("ImportDegradationView", "OkButton");
    ASSERT_TRUE(SpinUntil([&] { return vm().StatusMessage() == "Recovered Untitled"; })) << vm().StatusMessage();
}

TEST_F(DocumentFilesUiTest, GenerateAssetsWritesTheNamedLayersIntoTheChosenFolder) {
    // A layer's name can ask for a file: ink.png@2x means a PNG of the layer at twice its size.
    // Other layers have ordinary names, so one asset is expected.
    auto tab = NewPaintedDocument();
    MutableEngine(tab->Engine()).MutableDocument().Layers.back()->Name = "ink.png@2x";
    RunCommand(vm().Features().FilesFeature().Exports().GenerateAssetsCommand());
    auto* picker = WaitForWindow<QFileDialog>("FolderDialog");
    ASSERT_NE(picker, nullptr);
    // A folder picker is answered by going into the folder, selecting it and accepting, since
    // there is no file name to type.
    picker->setDirectory(QString::fromStdString(folder_.string()));
    picker->selectFile(QString::fromStdString(folder_.string()));
    QMetaObject::invokeMethod(picker, "accept");
    // Waits for the beginning of the message and compares the whole afterwards, so a wrong count
    // or path is reported as a difference and not as a timeout.
    ASSERT_TRUE(SpinUntil([&] { return vm().StatusMessage().starts_with("Generated "); })) << vm().StatusMessage();
    EXPECT_EQ(vm().StatusMessage(), "Generated 1 asset into " + (folder_ / "assets").string() + ".");
    const auto png = ReadFileBytes(folder_ / "assets" / "ink@2x.png", 1 << 20);
    ASSERT_GT(png.size(), 24u);
    // The width in a PNG header takes bytes 16 to 19 with the highest first. 2 * 40 = 80 fits into
    // the last of them.
    EXPECT_EQ(png[19], 80);  // IHDR width: twice the 40 px layer
}

// The rows of a tab of the information dialog, each under its section:
// (section, label, value), in the order shown.
struct InfoRow {
    // Kept as the texts on screen, so comparisons see what a user reads.
    QString Section, Label, Value;
};
// Walks the page's layout from top to bottom. A header sets the section for the rows after it,
// until the next header; rows before the first header have an empty one. A missing page gives an
// empty list, as the loop tests for it.
std::vector<InfoRow> RowsOf(ImageInformationView& view, int tab) {
    std::vector<InfoRow> rows;
    auto* page = view.findChild<QWidget*>(QStringLiteral("InformationTab%1").arg(tab));
    QString section;
    for (int i = 0; page && i < page->layout()->count(); ++i) {
        QWidget* widget = page->layout()->itemAt(i)->widget();
        // Spacers and nested layouts have no widget and are passed over.
        if (!widget) continue;
        if (widget->objectName() == "SectionHeader") section = static_cast<QLabel*>(widget)->text();
        if (widget->objectName() == "InfoRow") {
            auto* label = widget->findChild<QLabel*>("RowLabel");
            auto* value = widget->findChild<QLabel*>("RowValue");
            // File texts may contain markup, and a label that guessed the format would render it.
            // Each row is checked for plain text while it is read.
            EXPECT_EQ(value->textFormat(), Qt::PlainText);
            rows.push_back({section, label->text(), value->text()});
        }
    }
    return rows;
}

// exiftool's EXIF tags of a file: name (as `-s` prints it) and value. With
// `-a`, since a composite tag of the same name (GPSLatitude) would
// otherwise hide the EXIF one.
std::map<std::string, std::string> ExiftoolFields(const std::string& path) {
    // Runs the tool and parses lines of the form name, colon, value. A timeout, a failed start or
    // a non-zero exit gives an empty map, which the caller then compares with what the dialog
    // shows.
    QProcess exiftool;
    exiftool.start(QStringLiteral("exiftool"), {QStringLiteral("-a"), QStringLiteral("-s"), QStringLiteral("-EXIF:All"),
                                                QString::fromStdString(path)});
    std::map<std::string, std::string> fields;
    if (!exiftool.waitForFinished(20000) || exiftool.exitCode() != 0) return fields;
    for (const QString& line : QString::fromUtf8(exiftool.readAllStandardOutput()).split('\n')) {
        // Split at the first colon, so a value may contain further ones: Make : A:B gives the name
        // Make and the value A:B. Lines without a colon, or with nothing before it, are dropped.
        const qsizetype colon = line.indexOf(':');
        if (colon > 0) fields[line.left(colon).trimmed().toStdString()] = line.mid(colon + 1).trimmed().toStdString();
    }
    return fields;
}

// The EXIF rows of the information dialog's metadata tab, named as
// exiftool -s names them (exiv2's names without blanks).
std::map<std::string, std::string> ShownExifFields(ImageInformationView& view) {
    // exiv2 and exiftool name one tag differently.
    const std::map<std::string, std::string> aliases{{"ISOSpeedRatings", "ISO"}};
    // Tab 3 is the metadata tab, and sections that do not begin with EXIF are skipped. Blanks are
    // erased, so Date Time Original becomes DateTimeOriginal, and the alias is applied after that
    // because it is keyed by the name without blanks.
    std::map<std::string, std::string> shown;
    for (const InfoRow& row : RowsOf(view, 3)) {
        if (!row.Section.startsWith("EXIF (")) continue;
        std::string name = row.Label.toStdString();
        std::erase(name, ' ');
        if (const auto alias = aliases.find(name); alias != aliases.end()) name = alias->second;
        // A name that occurs in two EXIF sections keeps its last value, as it does in the map read
        // from the tool.
        shown[name] = row.Value.toStdString();
    }
    return shown;
}

// A map is ordered by key, so both lists come out sorted and can be compared whatever order the
// fields were read in.
std::vector<std::string> NamesOf(const std::map<std::string, std::string>& fields) {
    std::vector<std::string> names;
    for (const auto& [name, value] : fields) names.push_back(name);
    return names;
}

// Opens a file and then its information dialog, and waits until the report is there. Null means
// that a step failed, so callers assert on it. The view belongs to its window and is valid until
// the dialog is closed.
ImageInformationView* OpenInformationOf(MainViewModel& viewModel, const std::string& path) {
    viewModel.Features().FilesFeature().OpenFileCommand().Execute(CommandParameter());
    AnswerFileDialog("OpenFileDialog", path);
    // The status line names the file without its folder.
    const std::string opened = "Opened " + fs::path(path).filename().string();
    if (!SpinUntil([&] { return viewModel.StatusMessage() == opened; })) {
        // Records the status that was reached, since the caller sees nothing but a null pointer.
        ADD_FAILURE() << viewModel.StatusMessage();
        return nullptr;
    }
    viewModel.Features().FilesFeature().OpenImageInformationCommand().Execute(CommandParameter());
    QWidget* window = WaitForWindow("ImageInformationView");
    if (!window) return nullptr;
    auto* view = ViewOf<ImageInformationView>(window);
    // The dialog opens before its report has been made. The rows read by the callers exist only
    // afterwards, so up to 20 seconds are allowed.
    if (view && !SpinUntil([&] { return view->Report().File.has_value(); }, 20000)) return nullptr;
    return view;
}

// Closes the dialog if it is open and waits for it to go. The view pointers handed out by
// OpenInformationOf are not to be used after this.
void CloseInformation() {
    if (QWidget* window = OpenWindow("ImageInformationView")) window->findChild<QPushButton*>("CloseButton")->click();
    EXPECT_TRUE(SpinUntil([] { return OpenWindow("ImageInformationView") == nullptr; }));
}

TEST_F(DocumentFilesUiTest, ImageInformationShowsTheSameExifFieldsAsExiftool) {
    // The comparison needs the external tool, so the test is skipped on machines without it.
    if (QStandardPaths::findExecutable(QStringLiteral("exiftool")).isEmpty())
        GTEST_SKIP() << "exiftool (libimage-exiftool-perl) is not installed";
    // Every JPEG fixture: a camera's tags with markup in a text, a GPS
    // directory with centimetre resolution, and files with no EXIF at all.
    const std::string data = std::string(ZAMO_SOURCE_DIR) + "/tests/data/";
    for (const char* fixture : {"app/exif-camera.jpg", "io/inspection/exif-cm.jpg", "io/inspection/jfif-cm.jpg",
                                "io/decode/ycc420.jpg", "io/decode/progressive.jpg", "io/decode/gray.jpg"}) {
        SCOPED_TRACE(fixture);
        const std::string path = data + fixture;
        // Read before the dialog opens, straight from the same file, so the dialog is measured
        // against an independent reader.
        const auto expected = ExiftoolFields(path);
        ImageInformationView* view = OpenInformationOf(vm(), path);
        ASSERT_NE(view, nullptr);
        const auto shown = ShownExifFields(*view);
        // Names are compared in full, in both directions: a field missing in the dialog fails as
        // much as one too many. For files without EXIF both lists are empty.
        EXPECT_EQ(NamesOf(shown), NamesOf(expected));
        // Texts come across as they are, markup included; numbers are shown
        // with their units, which exiftool leaves out.
        for (const char* text :
             {"Make", "Model", "Software", "Artist", "Copyright", "DateTimeOriginal", "ImageDescription", "ISO"})
            if (expected.contains(text)) {
                // The list of names has already been compared, so at() finds the field; if it does
                // not, it throws and fails the test.
                EXPECT_EQ(shown.at(text), expected.at(text)) << text;
            }
        CloseInformation();
    }
}

TEST_F(DocumentFilesUiTest, ImageInformationOfAPhotoHasItsFileFactsHistogramAndACopyableReport) {
    // The picture is 8 x 6 pixels, and its description holds markup, so sizes, counts and literal
    // text can all be checked on one file.
    const std::string path = std::string(ZAMO_SOURCE_DIR) + "/tests/data/app/exif-camera.jpg";
    ImageInformationView* view = OpenInformationOf(vm(), path);
    ASSERT_NE(view, nullptr);
    QWidget* window = view->window();
    EXPECT_EQ(window->windowTitle(), "Image Information");
    // Five tabs. RowsOf addresses their pages by number, so the position of the metadata tab is
    // checked along with the count.
    EXPECT_EQ(view->Tabs()->count(), 5);
    EXPECT_EQ(view->Tabs()->tabText(3), "Metadata");
    EXPECT_EQ(ShownExifFields(*view).at("ImageDescription"), "<b>x</b>");

    // The overview has the file's facts, the histogram tab the composite's.
    std::map<QString, QString> overview;
    for (const InfoRow& row : RowsOf(*view, 0)) overview[row.Label] = row.Value;
    EXPECT_EQ(overview["File name"], "exif-camera.jpg");
    EXPECT_EQ(overview["Dimensions"], "8 \u00D7 6 px");
    // The size is taken from the file system and not written down, so the fixture may change
    // without breaking this line.
    EXPECT_EQ(overview["File size"], QString::number(fs::file_size(path)) + " B");
    ASSERT_EQ(view->Report().Channels.size(), 5u);
    EXPECT_EQ(view->Histogram()->report()->Channels.size(), 5u);
    // A photo has no transparency: all 8 * 6 = 48 pixels are opaque.
    EXPECT_EQ(view->Report().Alpha.Opaque, 48);

    window->findChild<QPushButton*>("CopyButton")->click();
    // The report is copied as text with its section in brackets before each field.
    const QString copied = QGuiApplication::clipboard()->text();
    EXPECT_TRUE(copied.startsWith("ZAMO Image Information\n")) << copied.toStdString();
    EXPECT_TRUE(copied.contains("[EXIF] Make = Zamo Test Camera\n"));
    CloseInformation();
}

// One long run through the dialog: the refusals first, then encrypting two pictures, then
// decrypting them into another folder. The order matters, as the second run reads what the first
// has written.
TEST_F(DocumentFilesUiTest, BatchEncryptionChecksItsFieldsEncryptsAFolderAndDecryptsItBack) {
    for (const char* name : {"a.png", "b.bmp"}) {
        auto tab = NewPaintedDocument();
        // The format is the file name's extension without its dot, so .png becomes png.
        MutableEngine(tab->Engine())
            .Files()
            .SaveAs(PathOf(name), fs::path(name).extension().string().substr(1), nullptr);
    }
    fs::create_directories(folder_ / "inner");
    // A third picture in a subfolder. The file list below must not contain it.
    fs::copy_file(PathOf("a.png"), folder_ / "inner" / "c.png");
    RunCommand(vm().Features().FilesFeature().EncryptedImages().BatchEncryptionCommand());
    QWidget* window = WaitForWindow("BatchEncryptionDialogView");
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle(), "Batch Image Encryption & Decryption");
    auto* view = ViewOf<BatchEncryptionDialogView>(window);
    ASSERT_NE(view, nullptr);
    auto* status = window->findChild<QLabel*>("StatusText");
    EXPECT_EQ(status->text(), "Ready.");
    // Presses Start, expects a message with this text and closes it again. It waits until the
    // message is gone, so the next call cannot find the old one.
    auto notice = [&](const char* expected) {
        window->findChild<QPushButton*>("StartButton")->click();
        QWidget* message = WaitForWindow("MessageDialog");
        ASSERT_NE(message, nullptr) << expected;
        EXPECT_EQ(message->findChild<QLabel*>("MessageBlock")->text(), expected);
        message->close();
        ASSERT_TRUE(SpinUntil([] { return OpenWindow("MessageDialog") == nullptr; }));
    };
    notice("Please add at least one file to process.");

    // A folder is scanned without its subfolders, and fills the output folder.
    view->AddFolder(folder_.string());
    // The folder is added a second time. Files already in the list are not added again, hence 0
    // added and 2 in total.
    view->AddFolder(folder_.string());
    EXPECT_EQ(view->Files().Files(), (std::vector<std::string>{PathOf("a.png"), PathOf("b.bmp")}));
    EXPECT_EQ(status->text(), "Added 0 files from folder (2 total).");
    auto* output = window->findChild<QLineEdit*>("OutputFolderBox");
    // Adding a folder has filled in the output folder; the test then moves it to a folder that
    // does not exist yet.
    EXPECT_EQ(output->text().toStdString(), folder_.string());
    output->setText(QString::fromStdString((folder_ / "out").string()));
    // Blanks alone count as empty, though blanks around a password belong to it, as the next step
    // shows.
    window->findChild<QLineEdit*>("PasswordBox")->setText("  ");
    notice("Password cannot be empty.");
    window->findChild<QLineEdit*>("PasswordBox")->setText(" s3cret ");
    // Differs from the password in its surrounding blanks alone. The mismatch shows that neither
    // field is trimmed.
    window->findChild<QLineEdit*>("ConfirmPasswordBox")->setText("s3cret");
    notice("Passwords do not match.");
    window->findChild<QLineEdit*>("ConfirmPasswordBox")->setText(" s3cret ");
    window->findChild<QPushButton*>("StartButton")->click();
    // While files are being worked on, the dialog cannot be closed.
    EXPECT_FALSE(window->findChild<QPushButton*>("CloseButton")->isEnabled());
    // The key derivation runs once per file: slow on a busy machine.
    QWidget* done = WaitForWindow("MessageDialog", 60000);
    ASSERT_NE(done, nullptr);
    EXPECT_EQ(status->text(), "Completed: All 2 files processed successfully.");
    // Progress ends at its full value, and closing is possible again.
    EXPECT_EQ(window->findChild<QProgressBar*>("BatchProgressBar")->value(), 100);
    EXPECT_TRUE(window->findChild<QPushButton*>("CloseButton")->isEnabled());
    done->close();
    ASSERT_TRUE(SpinUntil([] { return OpenWindow("MessageDialog") == nullptr; }));
    const RgbaImage a =
        ImageEncryption::DecryptImage(ReadFileBytes(folder_ / "out" / "a.durv-enc", 1 << 20), " s3cret ");
    // Decrypting with the blanks in place gives the 40 pixel wide picture, so the key was made
    // from the password exactly as typed.
    EXPECT_EQ(a.Width, 40u);

    // Decrypting the run's output into another folder gives the pixels back.
    window->findChild<QRadioButton*>("DecryptRadio")->setChecked(true);
    EXPECT_FALSE(window->findChild<QWidget*>("ConfirmPasswordPanel")->isVisible());
    // The list still holds the original pictures, which are not to be decrypted.
    window->findChild<QPushButton*>("ClearAllButton")->click();
    EXPECT_EQ(status->text(), "Cleared files list.");
    view->AddFolder((folder_ / "out").string());
    // The two encrypted files of the first run are what the folder scan finds in this mode.
    EXPECT_EQ(view->Files().Files().size(), 2u);
    output->setText(QString::fromStdString((folder_ / "back").string()));
    window->findChild<QPushButton*>("StartButton")->click();
    // The password typed for encrypting is still in its field and is used again.
    done = WaitForWindow("MessageDialog", 60000);
    ASSERT_NE(done, nullptr);
    EXPECT_EQ(status->text(), "Completed: All 2 files processed successfully.");
    done->close();
    ASSERT_TRUE(SpinUntil([] { return OpenWindow("MessageDialog") == nullptr; }));
    // The original name, extension included, is restored although the encrypted file was named
    // differently.
    EXPECT_TRUE(fs::exists(folder_ / "back" / "a.png"));

    // Closing takes the typed password away with the dialog.
    QPointer<QLineEdit> password = window->findChild<QLineEdit*>("PasswordBox");
    window->findChild<QPushButton*>("CloseButton")->click();
    ASSERT_TRUE(SpinUntil([] { return OpenWindow("BatchEncryptionDialogView") == nullptr; }));
    // Either the field was deleted with the dialog or it was emptied; the QPointer tells the two
    // apart without touching freed memory.
    EXPECT_TRUE(!password || password->text().isEmpty());
}

// A batch that cannot start gives our own reason in the language shown, and
// the system's reason as the system words it.
TEST_F(DocumentFilesUiTest, ABatchThatCannotCreateItsOutputFolderSaysWhyInTheLanguageShown) {
    // Brings about a failure that comes from the system and not from a picture, to see which part
    // of the text is translated.
    auto tab = NewPaintedDocument();
    MutableEngine(tab->Engine()).Files().SaveAs(PathOf("a.png"), "png", nullptr);
    // A plain file stands where a folder is needed, so creating a folder below it fails with the
    // system's error for not a directory.
    std::ofstream(folder_ / "plain") << "not a folder";
    const fs::path output = folder_ / "plain" / "out";
    test::ScopedLanguage language("de");
    RunCommand(vm().Features().FilesFeature().EncryptedImages().BatchEncryptionCommand());
    QWidget* window = WaitForWindow("BatchEncryptionDialogView");
    ASSERT_NE(window, nullptr);
    auto* view = ViewOf<BatchEncryptionDialogView>(window);
    view->AddFolder(folder_.string());
    window->findChild<QLineEdit*>("OutputFolderBox")->setText(QString::fromStdString(output.string()));
    window->findChild<QLineEdit*>("PasswordBox")->setText("s3cret");
    window->findChild<QLineEdit*>("ConfirmPasswordBox")->setText("s3cret");
    window->findChild<QPushButton*>("StartButton")->click();
    QWidget* message = WaitForWindow("MessageDialog", 60000);
    // The language goes back before the asserts, which could end the test early. The texts checked
    // below were set before the switch and stay as they were written.
    language.Switch("en");
    ASSERT_NE(message, nullptr);
    // The system's part is built from the same error code, so the comparison does not depend on
    // how the platform words it.
    const std::string reason = "Der Ausgabeordner \u201E" + output.string() + "\u201C kann nicht erstellt werden: " +
                               std::make_error_code(std::errc::not_a_directory).message();
    // The status line and the message introduce the same reason with sentences of their own.
    EXPECT_EQ(window->findChild<QLabel*>("StatusText")->text().toStdString(),
              "Stapelverarbeitung fehlgeschlagen: " + reason);
    EXPECT_EQ(message->findChild<QLabel*>("MessageBlock")->text().toStdString(),
              "Die Stapelverarbeitung ist fehlgeschlagen: " + reason);
    message->close();
    ASSERT_TRUE(SpinUntil([] { return OpenWindow("MessageDialog") == nullptr; }));
    window->findChild<QPushButton*>("CloseButton")->click();
    ASSERT_TRUE(SpinUntil([] { return OpenWindow("BatchEncryptionDialogView") == nullptr; }));
}

TEST_F(DocumentFilesUiTest, TheHistogramPanelPlotsTheActiveDocumentAndSwitchesChannels) {
    // A panel made by the test on the application's own view models. It is built before the
    // document, so it has to react to one that arrives later.
    HistogramPanel panel(vm().Features().HistogramFeature(), vm());
    panel.resize(300, 240);
    panel.show();  // a panel that shows nowhere is computed for no one
    auto tab = NewPaintedDocument();
    // The painted layer announces its new pixels to the composite.
    MutableEngine(tab->Engine()).MutableDocument().Layers.back()->MarkContentChanged();
    MutableEngine(tab->Engine()).MutableDocument().Dirty = true;
    // The composite has to be fresh before the change is announced, as the histogram is counted
    // from it.
    tab->Engine()->RefreshComposite();
    tab->Engine()->NotifyDocumentChanged();
    // The channel named RGB plots three curves at once; a single channel plots one.
    ASSERT_TRUE(SpinUntil([&] { return panel.Plot()->series() && panel.Plot()->series()->size() == 3; }));
    EXPECT_EQ(panel.StatsText()->toolTip(), "1,200 px \u00B7 256 bins");
    QComboBox* channel = panel.ChannelSelector();
    ASSERT_EQ(channel->count(), 5);
    EXPECT_EQ(channel->currentText(), "RGB");
    // Selected by the stored identifier and not by the visible text, which follows the language.
    channel->setCurrentIndex(channel->findData("Red"));
    EXPECT_EQ(vm().Features().HistogramFeature().HistogramChannel(), "Red");
    // Asserted before entry 0 is read below.
    ASSERT_EQ(panel.Plot()->series()->size(), 1u);
    // 40 of 1200 pixels are painted red (200).
    EXPECT_TRUE(SpinUntil([&] { return (*panel.Plot()->series())[0].Bins->at(200) == 40; }));
    EXPECT_TRUE(panel.StatsText()->toolTip().startsWith("Mean ")) << panel.StatsText()->toolTip().toStdString();
    // The other direction: the channel is set on the view model, and the selector has to follow.
    vm().Features().HistogramFeature().SetHistogramChannel("Blue");
    EXPECT_EQ(channel->currentText(), "Blue");
}

// The Paths and Slices panels show the active document's: a file's as it
// opens, none for a new document, the file's again when it is active again;
// an edit that leaves the paths alone keeps the row the user picked.
TEST_F(DocumentFilesUiTest, ThePathsAndSlicesPanelsFollowTheActiveDocument) {
    // Both panels are standing before a document opens, so what they show comes from the change of
    // document and not from their construction.
    PathsPanel paths(vm().Features().PathsFeature());
    SlicesPanel slices(vm().Features().SlicesFeature());
    // A document with two paths and one slice is put together in memory and written as a native
    // file, so the panels get their content through a real open.
    Document declared("Declared", 40, 30, true);
    DocumentPaths declaredPaths;
    for (const char* name : {"Outline", "Cut"}) {
        DocumentPath path;
        path.Name = name;
        // A closed contour with four default knots. The panel lists names, so the shape itself
        // does not matter.
        path.Contours.push_back(PathContour{true, 0, 0, std::vector<PathKnot>(4)});
        declaredPaths.Paths.push_back(path);
    }
    declaredPaths.ClippingPathName = "Outline";
    declaredPaths.ClippingFlatness = 0.5;
    declared.Paths = declaredPaths;
    DocumentSlice banner;
    banner.SliceId = 2;
    banner.Name = "Banner";
    banner.Right = 20;
    banner.Bottom = 10;
    declared.Slices = DocumentSlices{};
    declared.Slices->Slices = {banner};
    // Written with the codec directly, without a tab, so that nothing is active yet when the open
    // starts.
    ZamoNativeCodec::SaveNativeDocument(ZamoNativeCodec::FromDocument(declared), PathOf("declared.zamo"));

    // The open is started as a task. Its result is read after it has completed, which takes the
    // event loop run by the wait.
    Task<bool> open = vm().Features().FilesFeature().OpenDocumentAsync(PathOf("declared.zamo"));
    ASSERT_TRUE(SpinUntil([&] { return open.IsCompleted(); }));
    ASSERT_TRUE(open.Result()) << vm().StatusMessage();
    const auto opened = ActiveTab();
    ASSERT_TRUE(opened);
    QCoreApplication::processEvents();
    EXPECT_FALSE(paths.isShowingEmptyState());
    ASSERT_EQ(paths.list()->count(), 2);
    // The clipping path is one of the two, and the summary names it with its flatness.
    EXPECT_EQ(paths.summaryText(), "Clipping path: Outline \u00B7 flatness 0.5 (0.2-100)");
    EXPECT_FALSE(slices.isShowingEmptyState());
    EXPECT_EQ(slices.list()->count(), 1);

    // A new document has neither paths nor slices, so both panels must let go of the first
    // document's rows.
    NewPaintedDocument();
    QCoreApplication::processEvents();
    EXPECT_TRUE(paths.isShowingEmptyState());
    EXPECT_EQ(paths.list()->count(), 0);
    EXPECT_TRUE(slices.isShowingEmptyState());
    EXPECT_EQ(slices.emptyStateText(), "Slices are a PSD resource. This document is not PSD-sourced.");
    // The lines the panels show follow the language.
    test::ScopedLanguage language("de");
    // Asked for again after the switch without a change of document, so the texts must be made
    // when they are read or refreshed by the switch.
    EXPECT_EQ(slices.emptyStateText(),
              "Slices sind eine PSD-Ressource. Dieses Dokument stammt nicht aus einer PSD-Datei.");
    EXPECT_EQ(paths.summaryText(), "Dieses Dokument enth\u00E4lt keine Pfade.");
    language.Switch("en");

    // Back to the first document, whose rows have to come back complete.
    runtime_->Engines().Activate(opened->Engine());
    QCoreApplication::processEvents();
    ASSERT_EQ(paths.list()->count(), 2);
    EXPECT_EQ(slices.list()->count(), 1);
    // The second row is chosen because a refilled list would fall back to the first one or to
    // none.
    paths.list()->setCurrentRow(1);
    QCoreApplication::processEvents();
    opened->Engine()->AddLayer("Ink");
    QCoreApplication::processEvents();
    EXPECT_EQ(paths.list()->currentRow(), 1);
    ASSERT_TRUE(vm().Features().PathsFeature().SelectedPathRow());
    // The view model has the same choice as the list, so a command on the selected path would act
    // on the row shown.
    EXPECT_EQ(vm().Features().PathsFeature().SelectedPathRow()->DisplayName, "Cut");
}

// The Fade dialog over an invert: every change previews on the layer, Cancel
// and the close box give the full result back with the fade still pending,
// and OK keeps what was previewed as one entry named after the filter.
TEST_F(DocumentFilesUiTest, FadePreviewsTheLastFilterAndOnlyOkKeepsTheBlend) {
    // The filter is applied to the whole layer, and one pixel inside the painted block is followed
    // through every step.
    auto tab = NewPaintedDocument();
    EngineService& service = *tab->Engine();
    MutableEngine(service).Filters().ApplyFilter("invert", nullptr);
    service.NotifyDocumentChanged();
    const Layer& ink = *service.Engine().GetDocument().Layers.back();
    // Reads the pixel at x 12 and y 6, inside the block of x 10 to 19 and y 5 to 8. The layer is
    // 40 wide, so it starts at byte (6 * 40 + 12) * 4 = 1008. The bytes are read anew at each
    // call.
    auto pixel = [&ink] {
        const uint8_t* p = ink.Pixels.data() + (6 * 40 + 12) * 4;
        return std::array<int, 4>{p[0], p[1], p[2], p[3]};
    };
    const std::array<int, 4> inverted = pixel();
    // Inverting subtracts from 255: 200, 30, 40 become 55, 225, 215. The alpha stays at 255.
    ASSERT_EQ(inverted, (std::array<int, 4>{55, 225, 215, 255}));
    ASSERT_TRUE(vm().Features().EditFeature().OpenFadeDialogCommand().CanExecute({}));
    // Named as the Filter menu names the filter, not by its id.
    EXPECT_EQ(vm().Features().EditFeature().FadeMenuHeader(), "Fade Invert Colors\u2026");
    // The number of history entries before fading; a cancelled dialog must leave it, and OK must
    // add one.
    const int history = service.HistoryLen();

    for (const bool closeBox : {false, true}) {
        SCOPED_TRACE(closeBox ? "close box" : "cancel");
        // The previous round's command ends once its dialog is gone.
        ASSERT_TRUE(SpinUntil([&] { return vm().Features().EditFeature().OpenFadeDialogCommand().CanExecute({}); }));
        RunCommand(vm().Features().EditFeature().OpenFadeDialogCommand());
        QWidget* window = WaitForWindow("FadeView");
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->windowTitle(), "Fade Invert Colors");
        EXPECT_EQ(window->findChild<QLabel*>("DialogHeading")->text(), "Fade Invert Colors");
        window->findChild<DoubleSlider*>("FadeOpacitySlider")->setDoubleValue(50);
        EXPECT_EQ(window->findChild<QLabel*>("FadeOpacityValue")->text(), "50%");
        // At 50% the result lies halfway between the original 200 and the inverted 55, which is
        // 127. A difference of 1 is allowed for rounding.
        EXPECT_NEAR(pixel()[0], (200 + 55) / 2, 1);
        auto* preview = window->findChild<QCheckBox*>("FadePreviewCheck");
        preview->setChecked(false);
        // With the preview off the layer shows the full filter result, not the state before the
        // filter.
        EXPECT_EQ(pixel(), inverted);
        preview->setChecked(true);
        // Turning the preview on again has to use the opacity that is still set.
        EXPECT_NEAR(pixel()[0], (200 + 55) / 2, 1);
        if (closeBox)
            window->close();
        else
            window->findChild<QPushButton*>("FadeCancelButton")->click();
        ASSERT_TRUE(SpinUntil([] { return OpenWindow("FadeView") == nullptr; }));
        EXPECT_TRUE(SpinUntil([&] { return pixel() == inverted; }));
        // Previews write into the layer but leave no trace in the history.
        EXPECT_EQ(service.HistoryLen(), history);
        // The fade is still on offer, which the next round and the part after the loop depend on.
        EXPECT_TRUE(vm().Features().EditFeature().CanFade());
    }

    ASSERT_TRUE(SpinUntil([&] { return vm().Features().EditFeature().OpenFadeDialogCommand().CanExecute({}); }));
    RunCommand(vm().Features().EditFeature().OpenFadeDialogCommand());
    QWidget* window = WaitForWindow("FadeView");
    ASSERT_NE(window, nullptr);
    window->findChild<DoubleSlider*>("FadeOpacitySlider")->setDoubleValue(50);
    auto* mode = window->findChild<QComboBox*>("FadeBlendMode");
    // Every blend mode but Pass Through, which is for groups only.
    ASSERT_EQ(mode->count(), 27);
    EXPECT_EQ(mode->findData(static_cast<int>(BlendMode::PassThrough)), -1);
    // Chosen by the mode's value, so the position in the list does not matter.
    mode->setCurrentIndex(mode->findData(static_cast<int>(BlendMode::Multiply)));
    // Taken while the dialog is open and compared after OK, so what is kept is what was seen.
    const std::array<int, 4> previewed = pixel();
    EXPECT_NE(previewed, inverted);
    window->findChild<QPushButton*>("FadeOkButton")->click();
    ASSERT_TRUE(SpinUntil([&] { return vm().StatusMessage() == "Applied fade."; })) << vm().StatusMessage();
    EXPECT_EQ(pixel(), previewed);
    ASSERT_EQ(service.HistoryLen(), history + 1);
    // Entries count from 0, so the number of entries before the fade is the index of the new one.
    EXPECT_EQ(service.HistoryDescription(history), "Fade invert");
    // The same edit cannot be faded twice.
    EXPECT_FALSE(vm().Features().EditFeature().OpenFadeDialogCommand().CanExecute({}));
    EXPECT_EQ(vm().Features().EditFeature().FadeMenuHeader(), "Fade\u2026");
}

namespace {

// The new image dialog at the size it opens in, laid out.
std::unique_ptr<NewDocumentView> ShownNewDocumentView(const std::shared_ptr<NewDocumentDialogViewModel>& model) {
    // Shown at a fixed size, with the events run, because the positions of chips and cards are
    // known only after a layout. The caller owns the view; the model is shared with it, so a test
    // can look at both sides.
    auto view = std::make_unique<NewDocumentView>(model);
    view->resize(450, 680);
    view->show();
    QCoreApplication::processEvents();
    return view;
}

// The names of the preset cards shown, in their order on screen.
QStringList ShownCards(QWidget* view) {
    // Cards hidden by a category or by the search are left out; they stay children of the box and
    // would still be found.
    QStringList names;
    for (auto* card : view->findChild<QWidget*>("PresetCards")->findChildren<QPushButton*>("PresetCard"))
        if (card->isVisible()) names << card->accessibleName();
    return names;
}

QPushButton* CardNamed(QWidget* view, const QString& name) {
    // Finds hidden cards as well, and gives null for an unknown name. The name is the one shown in
    // the current language, so a test that switches the language keeps the pointer it found
    // before.
    for (auto* card : view->findChildren<QPushButton*>("PresetCard"))
        if (card->accessibleName() == name) return card;
    return nullptr;
}

// Buttons laid out left to right in lines: none passes the right edge of
// their box, none overlaps the one before, and a later line lies lower.
void ExpectFlowed(const QList<QPushButton*>& buttons, int boxWidth) {
    // Remembers the last visible button; hidden ones take no part, so gaps left by a filter do not
    // count as an error.
    const QPushButton* previous = nullptr;
    for (const QPushButton* button : buttons) {
        if (!button->isVisible()) continue;
        const QRect at = button->geometry();
        // right() of a QRect is the last column inside it, x + width - 1. In a box 300 wide, a
        // card at x 182 with width 118 ends at 299, which is still allowed.
        EXPECT_LE(at.right(), boxWidth - 1) << button->text().toStdString();
        if (previous) {
            const QRect before = previous->geometry();
            // The same y means the same line, so the button must start beyond the one before. Any
            // other y must lie below it, which also rejects a line that goes back up.
            if (at.y() == before.y())
                EXPECT_GT(at.x(), before.right());
            else
                EXPECT_GT(at.y(), before.bottom());
        }
        previous = button;
    }
}

}  // namespace

// The preset categories are chips in the language chosen, in lines;
// clicking one filters by the model's own name for it and
// marks it alone.
TEST(NewDocumentViewTest, CategoryChipsReadInTheLanguageChosenAndFilterTheCards) {
    // The view is built after the language is chosen, so the chips read in German from the start.
    QtTestApplication::Ensure();
    const test::ScopedLanguage language("de");
    auto model = std::make_shared<NewDocumentDialogViewModel>();
    auto view = ShownNewDocumentView(model);
    auto* box = view->findChild<QWidget*>("PresetCategories");
    ASSERT_NE(box, nullptr);
    // All buttons of the box are chips, in the order they are shown.
    const QList<QPushButton*> chips = box->findChildren<QPushButton*>();
    QStringList shown;
    for (const QPushButton* chip : chips) shown << chip->text();
    EXPECT_EQ(shown, (QStringList{"Alle", "Foto", "Druck", "Bildschirm", "Soziale Medien", "Mobil", "Film"}));
    ExpectFlowed(chips, box->width());
    EXPECT_TRUE(chips.front()->isChecked());

    // Found by its visible text, so the test does not rely on a position.
    QPushButton* screen = chips[shown.indexOf("Bildschirm")];
    QTest::mouseClick(screen, Qt::LeftButton);
    // The model keeps its own English name, whatever the chip says. The filter would find nothing
    // if the translated text were handed on.
    EXPECT_EQ(model->SelectedCategory(), "Screen");
    // One mark at a time: the chip pressed is checked, and the others, All included, are not.
    for (const QPushButton* chip : chips) EXPECT_EQ(chip->isChecked(), chip == screen) << chip->text().toStdString();
    EXPECT_EQ(ShownCards(view.get()), (QStringList{"HD", "Full HD", "4K"}));
    // The selected chip pressed again stays marked.
    QTest::mouseClick(screen, Qt::LeftButton);
    EXPECT_TRUE(screen->isChecked());
    QTest::mouseClick(chips.front(), Qt::LeftButton);
    EXPECT_EQ(model->SelectedCategory(), "All");
    // Going back to the first chip shows as many cards as the model has presets.
    EXPECT_EQ(ShownCards(view.get()).size(), static_cast<int>(model->Presets().size()));
}

// The dialog left open while the language changes reads in the new one:
// its captions, chips, choices and the preset cards, and the model keeps
// its own names.
TEST(NewDocumentViewTest, AnOpenDialogFollowsALanguageSwitch) {
    QtTestApplication::Ensure();
    test::ScopedLanguage language("en");
    auto model = std::make_shared<NewDocumentDialogViewModel>();
    auto view = ShownNewDocumentView(model);
    // Collects the texts of the labels as they are now; empty ones say nothing and are left out.
    const auto labels = [&] {
        QStringList texts;
        for (const QLabel* label : view->findChildren<QLabel*>())
            if (!label->text().isEmpty()) texts << label->text();
        return texts;
    };
    // Looked up once under its English name. The pointer is used in each language below, so the
    // cards must be relabelled in place and not built again.
    auto* square = CardNamed(view.get(), "Square");
    ASSERT_NE(square, nullptr);
    const struct {
        const char* Language;
        const char* Caption;
        const char* Chip;
        const char* Portrait;
        const char* Unit;
        const char* Transparent;
        const char* Placeholder;
        const char* Square;
        const char* Story;
    } cases[] = {
        {"de", "Breite:", "Bildschirm", "Hochformat", "Pixel (px)", "Transparenter Hintergrund",
         "Vorgaben suchen (Name oder Größe)…", "Quadrat", "Instagram-Story"},
        {"tr", "Genişlik:", "Ekran", "Dikey", "Piksel (px)", "Saydam arka plan", "Hazır ayar ara (ad veya boyut)…",
         "Kare", "Instagram hikâyesi"},
        {"en", "Width:", "Screen", "Portrait", "Pixels (px)", "Transparent background",
         "Search presets (name or size)…", "Square", "Instagram Story"},
    };
    // English comes last, so the dialog is taken away from its first language and also back to it.
    for (const auto& c : cases) {
        language.Switch(c.Language);
        EXPECT_TRUE(labels().contains(QString::fromUtf8(c.Caption))) << c.Language;
        // Looked up by an object name made of the model's category, which does not change with the
        // language.
        EXPECT_EQ(view->findChild<QPushButton*>("CategoryChipScreen")->text(), QString::fromUtf8(c.Chip));
        EXPECT_EQ(view->findChild<QPushButton*>("Portrait")->text(), QString::fromUtf8(c.Portrait));
        EXPECT_EQ(view->findChild<QComboBox*>("Unit")->itemText(0), QString::fromUtf8(c.Unit));
        EXPECT_EQ(view->findChild<QCheckBox*>("Transparent")->text(), QString::fromUtf8(c.Transparent));
        EXPECT_EQ(view->findChild<QLineEdit*>("PresetSearch")->placeholderText(), QString::fromUtf8(c.Placeholder));
        EXPECT_EQ(square->accessibleName(), QString::fromUtf8(c.Square)) << c.Language;
        EXPECT_TRUE(square->findChildren<QLabel*>().front()->text() == QString::fromUtf8(c.Square))
            << square->findChildren<QLabel*>().front()->text().toStdString();
        // The eleventh card in the order of the presets. Its tool tip carries the full name, as
        // the card itself may cut it.
        EXPECT_EQ(view->findChildren<QPushButton*>("PresetCard")[10]->toolTip(), QString::fromUtf8(c.Story));
    }
    QTest::mouseClick(view->findChild<QPushButton*>("CategoryChipSocial"), Qt::LeftButton);
    // After three switches the chip still filters by the model's own name, and the model's presets
    // have kept theirs.
    EXPECT_EQ(model->SelectedCategory(), "Social");
    EXPECT_EQ(model->Presets()[0].Name, "Square");
}

// The presets are cards of the preset's proportions, name and size, in
// lines in an area that scrolls past three rows; a click on one takes its
// size and resolution and marks it alone, and the search hides the others.
TEST(NewDocumentViewTest, PresetCardsShowEachPresetAndAClickTakesIt) {
    // Measures the cards as laid out, then works with them: a click, a second click and a search.
    QtTestApplication::Ensure();
    auto model = std::make_shared<NewDocumentDialogViewModel>();
    auto view = ShownNewDocumentView(model);
    auto* area = view->findChild<QScrollArea*>("PresetCardsArea");
    ASSERT_NE(area, nullptr);
    // Three rows of 54 with two gaps of 6 make 3 * 54 + 2 * 6 = 174; further rows are reached by
    // scrolling.
    EXPECT_EQ(area->height(), 174);
    EXPECT_EQ(area->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    const QList<QPushButton*> cards = view->findChildren<QPushButton*>("PresetCard");
    ASSERT_EQ(cards.size(), static_cast<int>(model->Presets().size()));
    // Measured against the viewport and not the area, since the vertical scroll bar takes some of
    // the width.
    ExpectFlowed(cards, area->viewport()->width());
    EXPECT_EQ(cards[1]->y(), cards[0]->y()) << "cards side by side";
    EXPECT_GE(area->verticalScrollBar()->maximum() + area->viewport()->height(), cards.back()->geometry().bottom())
        << "the last card scrolls into view";
    for (const QPushButton* card : cards) {
        EXPECT_EQ(card->size(), QSize(118, 54));
        // Full HD is the preset the dialog begins with, so its card alone is marked.
        EXPECT_EQ(card->isChecked(), card->accessibleName() == "Full HD") << card->accessibleName().toStdString();
    }

    // The small picture on a card has the proportions of its preset, with the longer side at 22.
    struct Swatch {
        const char* Preset;
        QSize Size;
    };
    // A4 is 2480 x 3508 pixels here, so the short side is 22 * 2480 / 3508 = 15.6, shown as 16. A
    // square one fills both sides.
    for (const Swatch& c : {Swatch{"A4", {16, 22}}, Swatch{"DCI 4K", {22, 12}}, Swatch{"Instagram Post", {22, 22}}}) {
        QPushButton* card = CardNamed(view.get(), c.Preset);
        ASSERT_NE(card, nullptr) << c.Preset;
        EXPECT_EQ(card->findChild<QWidget*>("PresetSwatch")->size(), c.Size) << c.Preset;
    }
    // A name too long for the card is cut, its size shown whole.
    QStringList lines;
    for (const QLabel* line : CardNamed(view.get(), "iPhone 15 Pro Max")->findChildren<QLabel*>())
        lines << line->text();
    ASSERT_EQ(lines.size(), 2);
    // The cut name ends with an ellipsis. Without this last character it must be the beginning of
    // the full name.
    EXPECT_TRUE(lines[0].endsWith(QChar(0x2026)) && QString("iPhone 15 Pro Max").startsWith(lines[0].chopped(1)))
        << lines[0].toStdString();
    EXPECT_EQ(lines[1], QString::fromUtf8("1290 × 2796"));

    QPushButton* a4 = CardNamed(view.get(), "A4");
    // The point lies on a label inside the card, so the click has to pass through the label to the
    // button.
    QTest::mouseClick(a4, Qt::LeftButton, {}, QPoint(80, 27));  // on its name
    EXPECT_EQ(model->DocumentWidth(), 2480);
    EXPECT_EQ(model->DocumentHeight(), 3508);
    EXPECT_EQ(model->Dpi(), 300);
    EXPECT_EQ(model->Orientation(), DocumentOrientation::Portrait);
    EXPECT_TRUE(a4->isChecked());
    EXPECT_FALSE(CardNamed(view.get(), "Full HD")->isChecked());
    QTest::mouseClick(a4, Qt::LeftButton);
    EXPECT_TRUE(a4->isChecked()) << "the selected card pressed again stays marked";

    auto* search = view->findChild<QLineEdit*>("PresetSearch");
    search->setFocus();
    // Finds presets by name or by size: Full HD 1080p has the number in its name, the others in
    // their width or height.
    QTest::keyClicks(search, "1080");
    EXPECT_EQ(ShownCards(view.get()),
              (QStringList{"Full HD", "Instagram Post", "Instagram Story", "Galaxy S24", "Full HD 1080p", "DCI 2K"}));
    QCoreApplication::processEvents();
    // The area shrinks to the rows it needs: two of 54 with a gap of 6. Events are run first, as
    // the layout follows the search.
    EXPECT_EQ(area->height(), 54 + 6 + 54) << "two rows need no more";
    // The cards that are left have moved up to fill the lines, and hidden ones are passed over by
    // the check.
    ExpectFlowed(cards, area->viewport()->width());
}

// Sizes typed into the new image dialog key by key in every unit, a point
// and decimals among them, reach the model as typed: the box shown again
// after each key kept its text, so "8.5" inches made 612 pixels, not the
// 8 inches the box had rewritten as "8.000" under the caret. The boxes show
// inches and centimetres without trailing zeros ("15", not "15.000").
TEST(NewDocumentViewTest, SizesTypedKeyByKeyInEveryUnitReachTheModel) {
    QtTestApplication::Ensure();
    // The resolution is 72 pixels an inch: 8.5 * 72 = 612, 0.5 * 72 = 36, and 12.25 cm / 2.54 * 72
    // = 347.2, which becomes 347. The height of 1080 pixels reads 15 inches or 38.1 cm.
    struct Case {
        int Unit;
        const char* Typed;
        double Display;
        int32_t Pixels;
        // 1080 pixels in the unit, as the height box shows it.
        const char* Height;
    };
    for (const Case& c : {Case{0, "800", 800, 800, "1080"}, Case{1, "8.5", 8.5, 612, "15"},
                          Case{2, "12.25", 12.25, 347, "38.1"}, Case{1, "0.5", 0.5, 36, "15"}}) {
        SCOPED_TRACE(c.Typed);
        // A new model and view for each case, so the unit and width of one case do not carry over.
        auto model = std::make_shared<NewDocumentDialogViewModel>();
        NewDocumentView view(model);
        view.show();
        auto* unit = view.findChild<QComboBox*>("Unit");
        auto* width = view.findChild<QDoubleSpinBox*>("Width");
        auto* height = view.findChild<QDoubleSpinBox*>("Height");
        ASSERT_TRUE(unit && width && height);
        unit->setCurrentIndex(c.Unit);
        // Read before anything is typed: changing the unit converts the shown value and leaves the
        // pixels alone.
        EXPECT_EQ(height->text().toStdString(), c.Height) << "no trailing zeros";
        width->setFocus();
        width->selectAll();
        QTest::keyClicks(width, c.Typed);
        // Checked before the field is left, so the model has followed the keys and not waited for
        // the box to be committed.
        EXPECT_EQ(model->DisplayWidth(), c.Display);
        EXPECT_EQ(model->DocumentWidth(), c.Pixels);
        // Typing the width must not disturb the height, which was converted for display but not
        // changed.
        EXPECT_EQ(model->DocumentHeight(), 1080);
        QTest::keyClick(width, Qt::Key_Tab);
        // Leaving the box commits it once more; neither the value nor the text may change through
        // that.
        EXPECT_EQ(model->DisplayWidth(), c.Display);
        EXPECT_EQ(width->text().toStdString(), c.Typed);
    }
}

// The welcome picture: the dark gradient from corner to corner under the
// faint strip, and the product's name in light text across the middle.
TEST(StarterSampleTest, ThePictureIsTheGradientWithTheNameAcrossIt) {
    QtTestApplication::Ensure();
    // The buffer holds four bytes a pixel, row by row. The size is asserted first, as the lambda
    // below reads without a bounds check.
    const std::vector<uint8_t> rgba = PaintStarterSample();
    ASSERT_EQ(rgba.size(), size_t(StarterSample::Width) * StarterSample::Height * 4);
    auto at = [&rgba](int x, int y) {
        const uint8_t* p = rgba.data() + (size_t(y) * StarterSample::Width + x) * 4;
        return std::array<int, 4>{p[0], p[1], p[2], p[3]};
    };
    // Allows a difference of 2 in a channel, since blending and gradients may round differently.
    // For the first pixel, red is 27 + (255 - 27) * 13 / 255 = 38.6, expected as 39.
    auto near = [](std::array<int, 4> a, std::array<int, 4> b) {
        for (int i = 0; i < 4; ++i)
            if (std::abs(a[i] - b[i]) > 2) return false;
        return true;
    };
    // #1B1B22 under #FF9958 at 13/255, then the gradient's far end.
    EXPECT_TRUE(near(at(0, 0), {39, 33, 37, 255}));
    // Row 10 lies below the strip, so the first colour of the gradient shows there unmixed.
    EXPECT_TRUE(near(at(0, 10), {0x1B, 0x1B, 0x22, 255}));
    EXPECT_TRUE(near(at(1279, 719), {0x10, 0x10, 0x15, 255}));
    // Counts light pixels in a box around the middle. A count is used and not a shape, so the font
    // may differ from one machine to another.
    int bright = 0;
    for (int y = 290; y < 335; ++y)
        for (int x = 500; x < 780; ++x) bright += at(x, y)[0] > 200;
    EXPECT_GT(bright, 200) << "the name is drawn";
    // The same rows at the left edge must have no light pixel, which rules out a name that starts
    // too far to the left.
    int margins = 0;
    for (int y = 290; y < 335; ++y)
        for (int x = 0; x < 300; ++x) margins += at(x, y)[0] > 200;
    EXPECT_EQ(margins, 0) << "and centred";
    if (const char* folder = std::getenv("ZAMO_SCREENSHOT_DIR")) {
        fs::create_directories(folder);
        // This QImage uses the vector's memory and does not copy it, so the vector has to live
        // until the image is saved.
        const QImage image(rgba.data(), StarterSample::Width, StarterSample::Height, QImage::Format_RGBA8888);
        EXPECT_TRUE(image.save(QString::fromLocal8Bit(folder) + "/starter-sample.png"));
    }
}

// Runs a program while the event loop keeps serving the X clipboard (the
// program asks this process for the data it reads).
QByteArray RunServed(const QString& program, const QStringList& arguments, int* exitCode = nullptr) {
    // Waiting with the event loop matters: a blocking wait for the program would stop this process
    // from answering the request for clipboard data, and both would wait for each other.
    QProcess process;
    process.start(program, arguments);
    SpinUntil([&] { return process.state() == QProcess::NotRunning; }, 30000);
    // A program that crashed has no exit code of its own and is reported as -1.
    if (exitCode) *exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return process.readAllStandardOutput();
}

// Runs this same test again in an X server of its own (xvfb-run), where the
// child does the exchange; the child's result is this test's.
void RunInAnXServer(const char* testName) {
    // Checks the tools first and names the missing one. A child that could not start its X server
    // would say much less.
    for (const char* tool : {"xvfb-run", "Xvfb", "xclip"})
        ASSERT_FALSE(QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty())
            << tool << " is not installed (packages xvfb and xclip, which scripts/install-deps installs)";
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "xcb");
    // Tells the child that it is the child. Without this variable the test would start itself
    // again without end.
    environment.insert("ZAMO_X_CLIPBOARD_CHILD", "1");
    child.setProcessEnvironment(environment);
    // Errors and normal output come in one stream, so a failure message below shows everything the
    // child wrote.
    child.setProcessChannelMode(QProcess::MergedChannels);
    // Starts the same executable, found through the link that Linux keeps for the running process,
    // with a filter for this one test. The option -a lets xvfb-run pick a free display number.
    child.start("xvfb-run", {"-a", "-s", "-screen 0 1280x800x24",
                             QString::fromStdString(fs::read_symlink("/proc/self/exe").string()),
                             QStringLiteral("--gtest_filter=") + QLatin1String(testName)});
    ASSERT_TRUE(child.waitForStarted());
    // Three minutes, as the child exchanges a picture of twelve million pixels.
    ASSERT_TRUE(child.waitForFinished(180000));
    const QString output = QString::fromUtf8(child.readAll());
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    // The exit code alone is not enough: a filter that matches no test also ends with 0. The
    // output has to say that one test has passed.
    EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();
}

// Under a real X server (the test starts one and runs itself in it): Zamo owns the
// clipboard after a copy and xclip reads the pixels; xclip owns it after
// placing a picture and Zamo pastes that.
TEST_F(DocumentFilesUiTest, SystemClipboardUnderXExchangesPicturesWithXclip) {
    if (qgetenv("ZAMO_X_CLIPBOARD_CHILD") != "1")
        return RunInAnXServer("DocumentFilesUiTest.SystemClipboardUnderXExchangesPicturesWithXclip");
    // The child must really be on X; another platform plugin would keep the clipboard inside the
    // process.
    ASSERT_EQ(QGuiApplication::platformName(), "xcb");
    auto tab = NewPaintedDocument();
    Layer& ink = *MutableEngine(tab->Engine()).MutableDocument().Layers.back();
    RunCommand(vm().Features().ClipboardFeature().CopyCommand());
    ASSERT_TRUE(SpinUntil([&] { return vm().StatusMessage() == "Copied 40\u00D730 px to clipboard."; }))
        << vm().StatusMessage();
    // Waits until the copy has reached the system clipboard, since the program run next asks
    // there.
    ASSERT_TRUE(SpinUntil([] { return QGuiApplication::clipboard()->ownsClipboard(); }));
    // Asks for the list of formats on offer: two picture formats for other programs, and the token
    // by which the application knows its own copy.
    const QString targets = RunServed("xclip", {"-selection", "clipboard", "-t", "TARGETS", "-o"});
    for (const char* target : {"image/png", "image/bmp", "application/x-zamo-token"})
        EXPECT_TRUE(targets.contains(QLatin1String(target))) << target << " in " << targets.toStdString();
    int exit = -1;
    const QByteArray png = RunServed("xclip", {"-selection", "clipboard", "-t", "image/png", "-o"}, &exit);
    ASSERT_EQ(exit, 0);
    const QImage copied = QImage::fromData(png, "PNG").convertToFormat(QImage::Format_RGBA8888);
    ASSERT_EQ(copied.size(), QSize(40, 30));
    // Compared line by line with the layer, 40 * 4 = 160 bytes each, so pixels and alpha have to
    // come through unchanged.
    for (int y = 0; y < 30; ++y)
        ASSERT_EQ(0, std::memcmp(copied.constScanLine(y), ink.Pixels.data() + size_t(y) * 40 * 4, 40 * 4)) << y;
    // The clipboard still holds the application's own copy, so a paste could use the layer
    // directly. After another program takes over, this must turn false.
    EXPECT_TRUE(vm().Features().ClipboardFeature().IsInternalClipboard());

    // A 4000 x 3000 picture another program placed there.
    QImage outside(4000, 3000, QImage::Format_RGBA8888);
    // The colour encodes the position, so a picture that arrives shifted or with swapped sides is
    // noticed at the points checked below.
    for (int y = 0; y < outside.height(); ++y)
        for (int x = 0; x < outside.width(); ++x) outside.setPixelColor(x, y, QColor(x % 256, y % 256, 77, 255));
    const QString file = QString::fromStdString(PathOf("outside.png"));
    ASSERT_TRUE(outside.save(file, "PNG"));
    // Started detached, because xclip stays in the background to serve the data after the command
    // has returned.
    ASSERT_TRUE(QProcess::startDetached("xclip", {"-selection", "clipboard", "-t", "image/png", "-i", file}));
    ASSERT_TRUE(SpinUntil([] { return !QGuiApplication::clipboard()->ownsClipboard(); }, 10000));
    EXPECT_FALSE(vm().Features().ClipboardFeature().IsInternalClipboard());
    RunCommand(vm().Features().ClipboardFeature().PasteCommand());
    ASSERT_TRUE(SpinUntil([&] { return vm().StatusMessage().starts_with("Pasted "); }, 60000)) << vm().StatusMessage();
    // The document had two layers, so the pasted one is called the third.
    EXPECT_EQ(vm().StatusMessage(), "Pasted 4000\u00D73000 px as 'Pasted Layer 3'.");
    const Document& document = tab->Engine()->Engine().GetDocument();
    // Taken by the active index, as a paste makes its new layer the active one.
    const Layer& pasted = *document.Layers[static_cast<size_t>(document.ActiveLayerIndex)];
    ASSERT_EQ(pasted.Width, 4000);
    ASSERT_EQ(pasted.Height, 3000);
    // Two opposite corners and a point in between. At (1234, 567) the colour is 1234 % 256 = 210
    // and 567 % 256 = 55.
    for (const QPoint p : {QPoint(0, 0), QPoint(3999, 2999), QPoint(1234, 567)}) {
        const uint8_t* px = pasted.Pixels.data() + (size_t(p.y()) * 4000 + p.x()) * 4;
        EXPECT_EQ(px[0], p.x() % 256);
        EXPECT_EQ(px[1], p.y() % 256);
        EXPECT_EQ(px[2], 77);
        EXPECT_EQ(px[3], 255);
    }
}

// Pictures of the information dialog's tabs, the batch dialog and the
// document set-up dialogs, written when ZAMO_SCREENSHOT_DIR is set
// (scripts/screenshots).
// The data-loss warning of a PNG save of a document with layers of several
// kinds, and the unsaved-changes question, in the light and the dark theme
// (scripts/screenshots keeps them): nothing in them is cut off or overlaps.
TEST_F(DocumentFilesUiTest, SavePromptsFitTheirWindowsInBothThemes) {
    // Without the variable no picture is written, but the dialogs are still opened and measured,
    // so the test is useful in an ordinary run.
    const char* folder = std::getenv("ZAMO_SCREENSHOT_DIR");
    if (folder) fs::create_directories(folder);
    auto tab = NewPaintedDocument();
    Engine& engine = MutableEngine(tab->Engine());
    // One line each in the warning: more than its first size holds.
    for (const char* name : {"Title", "Caption", "Credits", "Words"}) engine.LayerList().AddTextLayer(name);
    engine.LayerList().AddVectorLayer("Shapes");
    // A layer that is hidden and half transparent adds further kinds of loss to the warning's
    // list.
    engine.LayerList().AddLayer("Hidden");
    engine.MutableDocument().Layers.back()->Visible = false;
    engine.MutableDocument().Layers.back()->Opacity = 0.5f;
    tab->Engine()->RefreshComposite();
    for (const char* theme : {"studio_light", "studio_dark"}) {
        // The theme changes fonts, margins and colours through the style, so the fit is measured
        // again in each.
        vm().Features().ViewFeature().SetTheme(theme);
        const QString suffix = std::string(theme) == "studio_light" ? "-light" : "-dark";
        RunCommand(vm().Features().FilesFeature().SaveAsExecuteCommand());
        AnswerFileDialog("SaveFileDialog", PathOf("flat.png"));
        ClickButton("SaveFormatOptionsView", "OkButton");
        QWidget* warning = WaitForWindow("FlatSaveWarningView");
        ASSERT_NE(warning, nullptr);
        // The layout settles with the events that are waiting; measuring earlier would report
        // faults of a window that is not finished.
        QCoreApplication::processEvents();
        EXPECT_EQ(LayoutFaults(warning), std::vector<std::string>{}) << suffix.toStdString();
        if (folder) {
            EXPECT_TRUE(warning->grab().save(QString::fromLocal8Bit(folder) + "/data-loss" + suffix + ".png"));
        }
        // Cancel ends the save, so the document stays as it is for the other theme.
        ClickButton("FlatSaveWarningView", "CancelButton");
        ASSERT_TRUE(SpinUntil([] { return OpenWindow("FlatSaveWarningView") == nullptr; }));
        // The document is unsaved, so closing it brings up the question, and Cancel keeps it open
        // for the next round.
        RunCommand(vm().Features().FilesFeature().CloseDocumentCommand());
        QWidget* question = WaitForWindow("ConfirmSaveView");
        ASSERT_NE(question, nullptr);
        QCoreApplication::processEvents();
        EXPECT_EQ(LayoutFaults(question), std::vector<std::string>{}) << suffix.toStdString();
        if (folder) {
            EXPECT_TRUE(question->grab().save(QString::fromLocal8Bit(folder) + "/save-changes" + suffix + ".png"));
        }
        ClickButton("ConfirmSaveView", "CancelButton");
        ASSERT_TRUE(SpinUntil([] { return OpenWindow("ConfirmSaveView") == nullptr; }));
    }
    vm().Features().ViewFeature().SetTheme("studio_dark");
}

TEST_F(DocumentFilesUiTest, FileDialogScreenshots) {
    // Opens one dialog after another and takes a picture of each. Without a folder the pictures
    // are made and checked for their width but not saved.
    const char* folder = std::getenv("ZAMO_SCREENSHOT_DIR");
    if (folder) fs::create_directories(folder);
    // Runs the waiting events, draws the window into an image and checks that it has a plausible
    // width. The file is written only if a folder was given.
    auto save = [&](QWidget* window, const QString& name) {
        QCoreApplication::processEvents();
        const QImage shot = window->grab().toImage();
        EXPECT_GT(shot.width(), 300) << name.toStdString();
        if (folder) {
            EXPECT_TRUE(shot.save(QString::fromLocal8Bit(folder) + "/" + name + ".png"));
        }
    };
    RunCommand(vm().Features().FilesFeature().OpenFileCommand());
    AnswerFileDialog("OpenFileDialog", std::string(ZAMO_SOURCE_DIR) + "/tests/data/app/exif-camera.jpg");
    ASSERT_TRUE(SpinUntil([&] { return vm().StatusMessage() == "Opened exif-camera.jpg"; })) << vm().StatusMessage();
    RunCommand(vm().Features().FilesFeature().OpenImageInformationCommand());
    QWidget* window = WaitForWindow("ImageInformationView");
    ASSERT_NE(window, nullptr);
    auto* view = ViewOf<ImageInformationView>(window);
    ASSERT_NE(view, nullptr);
    // The tabs are empty until the report has been made, so the pictures wait for it.
    ASSERT_TRUE(SpinUntil([&] { return view->Report().File.has_value(); }, 20000));
    // One file name for each tab, in the order of the tabs; the loop below uses the tab's number
    // as the index.
    const char* names[] = {"overview", "histogram", "transparency", "metadata", "application"};
    for (int tab = 0; tab < ImageInformationView::TabCount; ++tab) {
        view->Tabs()->setCurrentIndex(tab);
        save(window, QStringLiteral("image-information-") + names[tab]);
    }
    window->findChild<QPushButton*>("CloseButton")->click();
    ASSERT_TRUE(SpinUntil([] { return OpenWindow("ImageInformationView") == nullptr; }));

    RunCommand(vm().Features().FilesFeature().EncryptedImages().BatchEncryptionCommand());
    QWidget* batch = WaitForWindow("BatchEncryptionDialogView");
    ASSERT_NE(batch, nullptr);
    auto* batchView = ViewOf<BatchEncryptionDialogView>(batch);
    ASSERT_NE(batchView, nullptr);
    // Two files, so the list in the picture is not empty. They are added as paths, without a
    // picker.
    batchView->AddPaths({std::string(ZAMO_SOURCE_DIR) + "/tests/data/app/exif-camera.jpg",
                         std::string(ZAMO_SOURCE_DIR) + "/tests/data/app/red-3x2.png"});
    save(batch, QStringLiteral("batch-encryption"));
    batch->findChild<QPushButton*>("CloseButton")->click();
    ASSERT_TRUE(SpinUntil([] { return OpenWindow("BatchEncryptionDialogView") == nullptr; }));

    // Three dialogs that are opened and cancelled in the same way: the command's name, the view's
    // object name and the name of the picture. The new image dialog comes first; the others act on
    // the document that is open.
    for (auto [command, view, name] : {std::tuple{"NewDocumentCommand", "NewDocumentView", "new-document"},
                                       std::tuple{"OpenCanvasSizeDialogCommand", "CanvasSizeView", "canvas-size"},
                                       std::tuple{"OpenImageSizeDialogCommand", "ImageSizeView", "image-size"}}) {
        RunCommand(*vm().FindCommand(command));
        QWidget* shown = WaitForWindow(view);
        ASSERT_NE(shown, nullptr) << view;
        save(shown, QString::fromLatin1(name));
        shown->findChild<QPushButton*>("CancelButton")->click();
        // The dialog must have closed before the next command runs.
        ASSERT_TRUE(SpinUntil([view] { return OpenWindow(view) == nullptr; })) << view;
    }

    auto faded = NewPaintedDocument();
    // The Fade dialog needs a filter to fade, so one is applied and announced first.
    MutableEngine(faded->Engine()).Filters().ApplyFilter("gaussian_blur", nullptr);
    faded->Engine()->NotifyDocumentChanged();
    RunCommand(vm().Features().EditFeature().OpenFadeDialogCommand());
    QWidget* fade = WaitForWindow("FadeView");
    ASSERT_NE(fade, nullptr);
    save(fade, QStringLiteral("fade"));
    fade->findChild<QPushButton*>("FadeCancelButton")->click();
    ASSERT_TRUE(SpinUntil([] { return OpenWindow("FadeView") == nullptr; }));

    RunCommand(vm().Features().FilesFeature().OpenViewerCommand());
    QWidget* viewer = WaitForWindow("ViewerWindow");
    ASSERT_NE(viewer, nullptr);
    ViewerViewModel& browsing = ViewOf<ViewerView>(viewer)->Model();
    browsing.LoadFolder(std::string(ZAMO_SOURCE_DIR) + "/tests/data/app");
    // The folder is listed in the background; a picture taken earlier would show an unfinished
    // browser.
    ASSERT_TRUE(SpinUntil([&] { return !browsing.IsListing(); }));
    save(viewer, QStringLiteral("image-viewer"));
    browsing.SelectFileByPath(std::string(ZAMO_SOURCE_DIR) + "/tests/data/app/rose-blemish.png");
    browsing.SetMode(ViewerDisplayMode::ImageView);
    // Waits for the picture to load, as the image view would be empty before.
    ASSERT_TRUE(SpinUntil([&] { return !browsing.IsLoadingImage(); }));
    save(viewer, QStringLiteral("image-viewer-image"));
    // Back to the browser mode before the batch dialog is opened from its button.
    browsing.SetMode(ViewerDisplayMode::Browser);
    viewer->findChild<QPushButton*>("BatchButton")->click();
    QWidget* batchDialog = WaitForWindow("ViewerBatchDialog");
    ASSERT_NE(batchDialog, nullptr);
    save(batchDialog, QStringLiteral("viewer-batch"));
    batchDialog->close();
    viewer->close();
}

TEST_F(DocumentFilesUiTest, TheViewerShowsTheSavedFileOpensItInTheEditorAndClosesOnTheSecondRun) {
    // Starts the viewer on the document's file, opens a neighbouring file in the editor from there
    // and then uses the viewer command as a switch.
    auto tab = NewPaintedDocument();
    const std::string path = PathOf("viewed.png");
    MutableEngine(tab->Engine()).Files().SaveAs(path, "png", nullptr);
    tab->SetFilePath(path);
    // A second file in the folder. By name it comes before viewed.png, so it takes row 0.
    fs::copy_file(path, PathOf("another.png"));
    RunCommand(vm().Features().FilesFeature().OpenViewerCommand());
    QWidget* window = WaitForWindow("ViewerWindow");
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle(), "Zamo Image Viewer");
    auto* view = ViewOf<ViewerView>(window);
    ASSERT_NE(view, nullptr);
    // The saved file is shown in the image view once its thumbnail arrives.
    ASSERT_TRUE(SpinUntil([&] { return !view->Model().IsListing() && !view->Model().IsLoadingImage(); }));
    // Both files of the folder are listed, the one shown and its copy.
    ASSERT_EQ(view->ThumbnailList()->count(), 2);
    EXPECT_EQ(view->Model().DisplayMode(), ViewerDisplayMode::ImageView);
    // The viewer begins with the file of the active document and not with the first one of the
    // folder.
    EXPECT_EQ(view->Model().LoadedImagePath(), path);
    EXPECT_FALSE(window->findChild<ViewerPicture*>("MainViewportImage")->Image().isNull());
    EXPECT_EQ(window->findChild<QLabel*>("StatusBarText")->text(), "Viewing: viewed.png (40×30)");

    view->ThumbnailList()->setCurrentRow(0);  // another.png
    const size_t tabs = vm().Tabs().OpenDocuments().size();
    // Opens the file selected in the list, not the one the viewer started with.
    window->findChild<QPushButton*>("OpenInEditorButton")->click();
    ASSERT_TRUE(SpinUntil([&] { return vm().StatusMessage() == "Opened another.png"; })) << vm().StatusMessage();
    EXPECT_EQ(vm().Tabs().OpenDocuments().size(), tabs + 1);
    // Opening in the editor closes the viewer; the command then opens it
    // again, and a second run closes it.
    EXPECT_TRUE(SpinUntil([] { return OpenWindow("ViewerWindow") == nullptr; }));
    RunCommand(vm().Features().FilesFeature().OpenViewerCommand());
    ASSERT_NE(WaitForWindow("ViewerWindow"), nullptr);
    // The same command again while the viewer is open closes it.
    RunCommand(vm().Features().FilesFeature().OpenViewerCommand());
    EXPECT_TRUE(SpinUntil([] { return OpenWindow("ViewerWindow") == nullptr; }));
}

TEST_F(DocumentFilesUiTest, PlaceEmbeddedPutsThePickedPngOnItsOwnLayerAndUndoTakesItAway) {
    auto tab = NewPaintedDocument();
    EngineService& service = *tab->Engine();
    // Six by four pixels at four bytes, 96 in all, start as zero. The loop then sets red and
    // alpha, which gives an opaque red picture.
    std::vector<uint8_t> rgba(6 * 4 * 4, 0);
    for (size_t i = 0; i < rgba.size(); i += 4) rgba[i] = 255, rgba[i + 3] = 255;
    const std::string path = PathOf("badge.png");
    AtomicWriteFile(path, PngCodec::EncodeWithOptions(rgba, 6, 4, nullptr));
    // Counted before placing, so the test can say one layer more and, after Undo, the same number
    // again.
    const size_t layers = service.Engine().GetDocument().Layers.size();

    RunCommand(vm().Features().PlacedGraphicsFeature().PlaceEmbeddedSmartObjectCommand());
    QFileDialog* picker = WaitForWindow<QFileDialog>("OpenFileDialog");
    ASSERT_NE(picker, nullptr);
    // The picker is the common one for opening files, told apart here by its title and file types.
    EXPECT_EQ(picker->windowTitle(), "Place Embedded");
    EXPECT_EQ(picker->nameFilters().front(), "Smart Object source files (*.png *.jpg *.jpeg *.psd)");
    AnswerFileDialog("OpenFileDialog", path);
    ASSERT_TRUE(SpinUntil([&] { return vm().StatusMessage() == "Placed 'badge.png' as a Smart Object."; }))
        << vm().StatusMessage();
    // Kept as a reference and used again after Undo, so it has to be the same document object
    // throughout.
    const Document& document = service.Engine().GetDocument();
    ASSERT_EQ(document.Layers.size(), layers + 1);
    const Layer& placed = *document.Layers.back();
    // The layer takes the file's name without its extension, while its source remembers the full
    // name.
    EXPECT_EQ(placed.Name, "badge");
    EXPECT_EQ(placed.Pixels, rgba);
    ASSERT_TRUE(placed.PlacedGraphicSource);
    EXPECT_EQ(placed.PlacedGraphicSource->FileName, "badge.png");
    // The panel lists the top layer first, while the document keeps it last.
    EXPECT_EQ(vm().Features().LayersFeature().Layers().front()->Name(), "badge");

    // The layers panel of the window offers the source items for this row.
    auto* panel = runtime_->Window()->findChild<LayersPanel*>();
    ASSERT_NE(panel, nullptr);
    // The menu is made for this one row, and the caller owns it, so it is held by a unique
    // pointer.
    std::unique_ptr<QMenu> menu(panel->contextMenuFor(vm().Features().LayersFeature().Layers().front()));
    for (const char* item : {"ExportContents", "ReplaceContents", "EditContents", "RasterizeLayer"}) {
        ASSERT_NE(menu->findChild<QAction*>(item), nullptr) << item;
        EXPECT_TRUE(menu->findChild<QAction*>(item)->isEnabled()) << item;
    }
    // The bottom layer has no source: its contents cannot be edited, but it can still be
    // rasterized.
    std::unique_ptr<QMenu> other(panel->contextMenuFor(vm().Features().LayersFeature().Layers().back()));
    EXPECT_FALSE(other->findChild<QAction*>("EditContents")->isEnabled());
    EXPECT_TRUE(other->findChild<QAction*>("RasterizeLayer")->isEnabled());
    EXPECT_TRUE(vm().Features().PlacedGraphicsFeature().CanEditContentsWithExternalEditor());

    // One Undo removes the placed layer from the document and its row from the panel.
    RunCommand(vm().Features().HistoryFeature().UndoCommand());
    EXPECT_EQ(document.Layers.size(), layers);
    EXPECT_NE(vm().Features().LayersFeature().Layers().front()->Name(), "badge");
}

TEST_F(DocumentFilesUiTest, TheDesktopWatchSeesSavesInPlaceAndByRenameAndAsksBeforeAForeignFile) {
    // The host belongs to the main window. It watches a file that an external editor works on and
    // reports when it was saved.
    auto* host = runtime_->Window()->findChild<QtExternalEditorHost*>();
    ASSERT_NE(host, nullptr);
    const std::string path = PathOf("watched.png");
    AtomicWriteFile(path, std::vector<uint8_t>{1});
    int saves = 0;
    // The watch lasts as long as the returned object lives, and the callback counts the saves.
    auto watch = host->WatchFile(path, [&] { ++saves; });
    // Written in place, in two bursts: one save once the writes settle.
    {
        // Each stream is closed at the end of its statement, so the file is written twice in quick
        // succession. An editor may do the same within one save.
        std::ofstream(path, std::ios::binary) << "ab";
        std::ofstream(path, std::ios::binary | std::ios::app) << "cd";
    }
    ASSERT_TRUE(SpinUntil([&] { return saves == 1; }, 5000)) << saves;
    // Saved by renaming a new file over it, as many editors do; then in place again.
    AtomicWriteFile(path, std::vector<uint8_t>{2, 3});
    // The rename puts a new file in the place of the old one. A watch bound to the old file would
    // go silent here.
    ASSERT_TRUE(SpinUntil([&] { return saves == 2; }, 5000)) << saves;
    std::ofstream(path, std::ios::binary) << "e";
    // One more save in place proves that the watch has moved on to the new file and did not just
    // notice the rename.
    ASSERT_TRUE(SpinUntil([&] { return saves == 3; }, 5000)) << saves;
    // Dropped, the watch reports nothing more.
    watch.reset();
    std::ofstream(path, std::ios::binary) << "f";
    // Twice the settling time, so a late report of the last write would have arrived before the
    // count is compared.
    SpinUntil([] { return false; }, 2 * QtExternalEditorHost::SettleMilliseconds);
    EXPECT_EQ(saves, 3);

    // The question names the path and No declines.
    Task<bool> asked = host->ConfirmOpenLinkedFile("/home/someone/art.png");
    QWidget* prompt = WaitForWindow("ConfirmRemoveView");
    // The prompt is asked for through a task, which completes after the button was pressed.
    ASSERT_NE(prompt, nullptr);
    EXPECT_TRUE(LabelText("ConfirmRemoveView", "MessageText").contains("/home/someone/art.png"));
    ClickButton("ConfirmRemoveView", "NoButton");
    ASSERT_TRUE(SpinUntil([&] { return asked.IsCompleted(); }));
    // The task's result is the answer, and No gives false.
    EXPECT_FALSE(asked.Result());
}

// The dialog's counts read in the form their number takes in the language.
TEST(BatchEncryptionDialogViewTest, ItsCountsTakeTheirLanguagesPluralForms) {
    // One and two files are tried, since German and English, like Spanish, have a form for one and
    // another for more.
    QtTestApplication::Ensure();
    const struct {
        const char* Language;
        std::vector<std::string> Paths;
        const char* Status;
    } cases[] = {
        {"de", {"/tmp/a.png"}, "1 Datei ausgewählt."},
        {"de", {"/tmp/a.png", "/tmp/b.png"}, "2 Dateien ausgewählt."},
        {"es", {"/tmp/a.png"}, "1 archivo seleccionado."},
        {"en", {"/tmp/a.png"}, "1 file selected."},
        {"en", {"/tmp/a.png", "/tmp/b.png"}, "2 files selected."},
    };
    test::ScopedLanguage language("en");
    for (const auto& c : cases) {
        // The language is set before the view is made, so its first status is already in the right
        // one.
        language.Switch(c.Language);
        BatchEncryptionDialogView view(nullptr);
        // The count is taken from the paths added here, and the status line is written at once,
        // without the event loop.
        view.AddPaths(c.Paths);
        EXPECT_EQ(view.findChild<QLabel*>("StatusText")->text().toStdString(), c.Status) << c.Language;
    }
}

}  // namespace
}  // namespace zamo
