// SVG files and dialogs in the running window: Import SVG as Vector Shape
// through the real file picker with its one-line report, the document
// properties dialog, and the confirmation before an SVG save drops content.

#include <fstream>

#include <algorithm>
#include <optional>

#include <gtest/gtest.h>
#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QTest>

#include "app/AppTestEnvironment.h"
#include "app/MenuDialogTestSupport.h"
#include "app/QtTestApplication.h"
#include "app/documents/FilePrompts.h"
#include "app/main/MainWindow.h"
#include "app/main/TitleBar.h"
#include "app/main/WorkspaceChrome.h"
#include "app/startup/ApplicationRuntime.h"
#include "app/svg/SvgDocumentPropertiesView.h"
#include "engine/Engine.h"
#include "shell/documents/FilesViewModel.h"
#include "shell/documents/SvgExportLossCheck.h"
#include "shell/engine/EngineManager.h"
#include "shell/engine/EngineService.h"
#include "shell/engine/EngineServiceTestAccess.h"
#include "shell/i18n/I18nService.h"
#include "shell/main/MainViewModel.h"
#include "shell/support/ScopedLanguage.h"
#include "shell/svg/SvgEditViewModel.h"

namespace zamo {
namespace {

namespace fs = std::filesystem;

// The window of the shown dialog whose body (or the window itself) is a
// View of that name. The name alone races the show: the main window owns
// every dialog window it opens, each named after its body, so a lookup
// through a window's children can take the main window before the dialog.
template <typename View>
QWidget* WaitForWindow(const char* objectName) {
    // OpenDialogView finds the body by type and name, and window() then climbs to its top-level
    // widget. A QFileDialog is its own window, so for it the call returns the dialog itself. A
    // dialog that never comes gives null, which callers assert on.
    View* view = OpenDialogView<View>(objectName);
    return view ? view->window() : nullptr;
}

// Passes a null window through as null, so a failed WaitForWindow can be handed straight in. The
// result is also null when no child has both this type and this name.
template <typename T>
T* Child(QWidget* window, const char* name) {
    return window ? window->findChild<T*>(QLatin1String(name)) : nullptr;
}

// Gives each test its own folder and its own running application; the tests reach the documents
// through the runtime's view model.
class SvgModeDialogsUiTest : public ::testing::Test {
protected:
    // GTEST_SKIP returns from here and skips the test body, but TearDown still runs, which is why
    // it has to cope with a null runtime_.
    void SetUp() override {
        if (test::AppTestHome().empty()) GTEST_SKIP() << "no test home";
        QtTestApplication::Ensure();
        folder_ = test::AppTestHome() / ("svg-dialogs-" + std::to_string(counter_++));
        fs::create_directories(folder_);
        // The search box is typed into.
        noSplash_.emplace();
        // noSplash_ is set before this point because it has to be in force when the runtime
        // starts; TearDown lets go of the two in reverse order.
        runtime_ = std::make_unique<ApplicationRuntime>([](int) {});
        runtime_->Start({});
    }
    void TearDown() override {
        // Dialogs a failed test left open are closed while the runtime they belong to still
        // exists. topLevelWidgets returns a list by value, so closing windows does not disturb the
        // loop.
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (runtime_ && widget != runtime_->Window() && widget->isVisible()) widget->close();
        runtime_.reset();
        noSplash_.reset();
    }
    MainViewModel& vm() { return runtime_->ViewModel(); }
    // Adds the tab first and then announces the change of active document, so that afterwards
    // vm().ActiveEngine() leads to this document.
    std::shared_ptr<DocumentViewModel> NewDocument(uint32_t width, uint32_t height) {
        auto tab = std::make_shared<DocumentViewModel>(runtime_->Engines().OpenEmpty(width, height), std::nullopt);
        vm().Tabs().AddOpenDocument(tab);
        vm().Tabs().OnActiveDocumentChanged();
        return tab;
    }
    // Binary mode keeps the bytes as given, with no newline translation. The unnamed stream closes
    // at the end of its statement, so the file is complete before its path is returned.
    std::string Write(const std::string& name, const std::string& text) {
        const fs::path path = folder_ / name;
        std::ofstream(path, std::ios::binary) << text;
        return path.string();
    }

    // Shared by the tests of one process, so the folders run svg-dialogs-0, svg-dialogs-1 and so
    // on, and no test sees another's files.
    static inline int counter_ = 0;
    std::optional<test::NoSplash> noSplash_;
    fs::path folder_;
    std::unique_ptr<ApplicationRuntime> runtime_;
};

TEST_F(SvgModeDialogsUiTest, AnImportedFileBecomesOneShapeInTheModeAndReportsWhatItKeeps) {
    NewDocument(400, 200);
    const std::string path = Write("badge.svg",
                                   "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 100 100\">"
                                   "<g id=\"g\"><rect x=\"10\" y=\"10\" width=\"40\" height=\"40\" fill=\"#00aa00\"/>"
                                   "<circle cx=\"70\" cy=\"70\" r=\"20\" fill=\"#0000aa\"/></g></svg>");
    // Counted beforehand because a new document may already hold layers; the check below is for
    // one more, not for a fixed number.
    const size_t layers = vm().ActiveEngine()->Engine().GetDocument().Layers.size();
    vm().FindCommand("ImportSvgCommand")->Execute({});
    auto* picker = qobject_cast<QFileDialog*>(WaitForWindow<QFileDialog>("OpenFileDialog"));
    ASSERT_NE(picker, nullptr);
    EXPECT_TRUE(picker->nameFilters().join(' ').contains("*.svgz"));
    picker->setDirectory(QString::fromStdString(folder_.string()));
    picker->selectFile(QString::fromStdString(path));
    // The path also goes into the name field of Qt's own file dialog, from which accept takes
    // typed names. The condition skips this when the dialog has no such field.
    if (auto* name = picker->findChild<QLineEdit*>("fileNameEdit")) name->setText(QString::fromStdString(path));
    // accept is protected in QFileDialog, so it is called by name through the meta-object system.
    QMetaObject::invokeMethod(picker, "accept");
    // The import finishes after accept has returned. qWaitFor keeps the event loop running
    // meanwhile, and on a timeout the status message tells how far the import got.
    ASSERT_TRUE(QTest::qWaitFor([&] { return vm().Features().SvgEditFeature().IsSvgEditMode(); }, 20000))
        << vm().StatusMessage();
    const Document& doc = vm().ActiveEngine()->Engine().GetDocument();
    EXPECT_EQ(doc.Layers.size(), layers + 1);
    // std::get throws on another alternative, so a layer that is not vector data, or a shape that
    // is not SVG, fails the test here.
    const auto& shape = std::get<SvgShape>(std::get<VectorData>(doc.Layers.back()->Data).Shapes.back());
    // The 100 by 100 viewBox keeps its size and is centred on the 400 by 200 canvas: (400 - 100) /
    // 2 = 150 and (200 - 100) / 2 = 50, so the box runs from 150,50 to 250,150.
    EXPECT_EQ(std::make_tuple(shape.X1, shape.Y1, shape.X2, shape.Y2), std::make_tuple(150.0f, 50.0f, 250.0f, 150.0f));
    // rfind with position 0 can match at the very start alone, which makes this a prefix test;
    // what follows the middle dot is left open.
    EXPECT_EQ(vm().StatusMessage().rfind("Imported SVG as grouped scene: badge \xC2\xB7 ", 0), 0u)
        << vm().StatusMessage();
    EXPECT_EQ(vm().Features().SvgEditFeature().SvgImportCapabilitySummary(), vm().StatusMessage());
}

// Markup that is no XML and holds nothing to convert is refused with the
// reason; an import cancelled from the command search while its picker is
// open reads nothing, whatever is picked after.
TEST_F(SvgModeDialogsUiTest, AMalformedFileIsRefusedAndACancelledImportAddsNothing) {
    runtime_->Window()->show();
    NewDocument(400, 200);
    const Document& doc = vm().ActiveEngine()->Engine().GetDocument();
    const size_t layers = doc.Layers.size();
    // An ASSERT inside a lambda returns from the lambda only. Without a picker the test goes on,
    // and the wait after the call fails instead.
    auto pick = [this](const std::string& path) {
        auto* picker = qobject_cast<QFileDialog*>(WaitForWindow<QFileDialog>("OpenFileDialog"));
        ASSERT_NE(picker, nullptr);
        picker->setDirectory(QString::fromStdString(folder_.string()));
        picker->selectFile(QString::fromStdString(path));
        if (auto* name = picker->findChild<QLineEdit*>("fileNameEdit")) name->setText(QString::fromStdString(path));
        QMetaObject::invokeMethod(picker, "accept");
    };
    // The title element is never closed, so this is not well-formed XML, and there is no shape in
    // it to fall back on.
    const std::string broken = Write("broken.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\"><g><title>t</g></svg>");
    vm().FindCommand("ImportSvgCommand")->Execute({});
    pick(broken);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return vm().StatusMessage() == "SVG contains no convertible path elements (malformed XML)"; }, 20000))
        << vm().StatusMessage();
    EXPECT_EQ(doc.Layers.size(), layers);

    // This file is well-formed and has a shape, so if no layer appears later, the cancel is the
    // reason and not the content.
    const std::string square = Write("square.svg",
                                     "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 10 10\">"
                                     "<rect width=\"5\" height=\"5\"/></svg>");
    ICommand& cancel = *vm().FindCommand("ImportSvgCancelCommand");
    EXPECT_FALSE(cancel.CanExecute({}));
    vm().FindCommand("ImportSvgCommand")->Execute({});
    // The import has to be waiting at its picker before the cancel command is available, hence the
    // wait although the dialog is not used yet.
    ASSERT_NE(WaitForWindow<QFileDialog>("OpenFileDialog"), nullptr);
    EXPECT_TRUE(cancel.CanExecute({}));
    QLineEdit* search = runtime_->Window()->Chrome()->Title()->SearchBox();
    QTest::keyClicks(search, "cancel svg import");
    ASSERT_FALSE(runtime_->Window()->Palette().Results().empty());
    // Return is pressed without moving through the results, so the cancel command must be the
    // first of them.
    EXPECT_EQ(runtime_->Window()->Palette().Results().front().Command, "ImportSvgCancelCommand");
    QTest::keyClick(search, Qt::Key_Return);
    // Cancelling left the picker open. Picking a good file now lets the waiting import go on, and
    // it must end as cancelled instead of reading the file.
    pick(square);
    ASSERT_TRUE(QTest::qWaitFor([&] { return vm().StatusMessage() == "SVG import cancelled"; }, 20000))
        << vm().StatusMessage();
    EXPECT_EQ(doc.Layers.size(), layers);
    EXPECT_FALSE(vm().Features().SvgEditFeature().IsSvgEditMode());
    EXPECT_FALSE(cancel.CanExecute({}));
}

TEST_F(SvgModeDialogsUiTest, DocumentPropertiesShowMillimetresAndApplyTheTypedSize) {
    auto tab = NewDocument(800, 600);
    // Fixes the scale before the dialog opens: at 96 pixels per inch a millimetre is 96 / 25.4
    // pixels, and the sizes below follow from that.
    MutableEngine(*tab->Engine()).MutableDocument().ResolutionPpi = 96;
    vm().FindCommand("OpenSvgDocumentPropertiesDialogCommand")->Execute({});
    QWidget* window = WaitForWindow<SvgDocumentPropertiesView>("SvgDocumentPropertiesView");
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle(), "Document Properties");
    auto* unit = Child<QComboBox>(window, "UnitBox");
    auto* width = Child<QLineEdit>(window, "WidthBox");
    auto* height = Child<QLineEdit>(window, "HeightBox");
    ASSERT_TRUE(unit && width && height);
    EXPECT_EQ(width->text(), "800");
    // Index 1 is millimetres. The sizes are converted and shown with two decimals: 800 * 25.4 / 96
    // = 211.67 and 600 * 25.4 / 96 = 158.75.
    unit->setCurrentIndex(1);
    EXPECT_EQ(width->text(), "211.67");
    EXPECT_EQ(height->text(), "158.75");
    EXPECT_EQ(Child<QLabel>(window, "WidthUnitLabel")->text(), "mm");
    {
        // The inch is named in the interface's language beside the sizes.
        test::ScopedLanguage german("de");
        unit->setCurrentIndex(2);
        EXPECT_EQ(Child<QLabel>(window, "WidthUnitLabel")->text(), "Zoll");
    }
    unit->setCurrentIndex(1);
    // A picture of the dialog beside the test's files, for review.
    window->grab().save(QString::fromStdString((folder_ / "svg-document-properties.png").string()));

    // A comma is refused in sight, and nothing changes.
    width->setText("105,83");
    Child<QPushButton>(window, "ApplyButton")->click();
    QCoreApplication::processEvents();
    EXPECT_TRUE(Child<QLabel>(window, "ValidationText")->isVisible());
    EXPECT_EQ(tab->Engine()->CanvasWidth(), 800u);
    // The refusal reads in the interface language.
    test::ScopedLanguage language("de");
    Child<QPushButton>(window, "ApplyButton")->click();
    QCoreApplication::processEvents();
    // The text is copied out before the language goes back to English, since the label itself may
    // be retranslated by the switch.
    const std::string refused = Child<QLabel>(window, "ValidationText")->text().toStdString();
    language.Switch("en");
    EXPECT_EQ(refused, "Geben Sie die Größe als einfache Zahl ein, mit einem Punkt für Dezimalstellen");

    // 105.83 mm * 96 / 25.4 = 399.99, which becomes 400 whole pixels. The height is not retyped
    // and stays at 600.
    width->setText("105.83");
    Child<QComboBox>(window, "AnchorXBox")->setCurrentIndex(0);
    Child<QPushButton>(window, "ApplyButton")->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return tab->Engine()->CanvasWidth() == 400; }, 20000)) << vm().StatusMessage();
    EXPECT_EQ(tab->Engine()->CanvasHeight(), 600u);
    // The resize is a single undo step; the resolution written directly at the start of the test
    // added none.
    EXPECT_EQ(tab->Engine()->Engine().GetDocument().History.EntryCount(), 1);
}

TEST_F(SvgModeDialogsUiTest, TheLossConfirmationListsEveryLineInAFrameAndCancelStopsTheSave) {
    NewDocument(40, 30);
    std::vector<std::string> lines;
    for (int i = 1; i <= 40; ++i) lines.push_back("Loss " + std::to_string(i));
    // The task completes when a button answers the dialog, so it is kept here and checked after
    // the click; waiting for it now would never end.
    Task<bool> asked = vm().Features().FilesFeature().SvgExportLosses().ConfirmSvgExportLossesInteractiveAsync(lines);
    QWidget* window = WaitForWindow<SvgExportLossView>("SvgExportLossView");
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->findChildren<QLabel*>("LossLine").size(), 40);
    auto* frame = Child<QFrame>(window, "LossFrame");
    ASSERT_NE(frame, nullptr);
    // Forty lines in 340 pixels would leave 8.5 pixels for each, so this holds only if the frame
    // does not grow with its content, while all forty labels still exist.
    EXPECT_LE(frame->height(), 340);
    window->grab().save(QString::fromStdString((folder_ / "svg-export-loss.png").string()));
    Child<QPushButton>(window, "CancelButton")->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return asked.IsCompleted(); }, 20000));
    EXPECT_FALSE(asked.Result());
    EXPECT_EQ(vm().StatusMessage(), "SVG export cancelled");

    // Asked only after the first question is answered, because both dialogs carry the same name
    // and the lookup could otherwise find the old one.
    Task<bool> again =
        vm().Features().FilesFeature().SvgExportLosses().ConfirmSvgExportLossesInteractiveAsync({"Loss A", "Loss B"});
    window = WaitForWindow<SvgExportLossView>("SvgExportLossView");
    ASSERT_NE(window, nullptr);
    Child<QPushButton>(window, "SaveAnywayButton")->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return again.IsCompleted(); }, 20000));
    EXPECT_TRUE(again.Result());
    // The message counts the losses and joins them with a line break.
    EXPECT_EQ(vm().StatusMessage(), "Saving SVG with 2 known losses: Loss A\nLoss B");
}

}  // namespace
}  // namespace zamo
