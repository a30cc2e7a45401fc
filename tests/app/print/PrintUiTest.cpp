/*
 * Tests printing and contact sheets from the menu to the finished PDF, and the dialogs' texts on
 * their own. The runtime tests trigger a menu action, edit the dialog's widgets, answer the file
 * pickers, wait for the file and the status message, and then compare page size and pixels with
 * positions worked out from the layout. They read the PDF through the outside programs pdfinfo and
 * pdftoppm, and the fixture skips when pdftoppm is not found. The other tests build a dialog over
 * its view model and check its wording in several languages. Dialogs and files appear later than
 * the click that asks for them, so the waits spin the event loop.
 */
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>

#include <gtest/gtest.h>
#include <QApplication>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPrintPreviewWidget>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>

#include "app/QtTestApplication.h"
#include "app/RuntimeCanvasTestSupport.h"
#include "app/print/PrintDialogs.h"
#include "core/Files.h"
#include "engine/Engine.h"
#include "engine/print/ContactSheet.h"
#include "io/ImageCodecs.h"
#include "shell/canvas/ViewViewModel.h"
#include "shell/i18n/I18nService.h"
#include "shell/main/MainViewModel.h"
#include "shell/print/ContactSheetDialogViewModel.h"
#include "shell/print/PrintDialogViewModel.h"
#include "shell/print/PrintViewModel.h"
#include "shell/support/ScopedLanguage.h"
#include "shell/theme/ThemeManager.h"

namespace zamo {
namespace {

namespace fs = std::filesystem;

// Returns the top-level window that has this object name or contains a widget with it, not the
// named widget itself. Hidden windows do not count, so a dialog that is closed but not yet deleted
// reads as gone.
QWidget* ShownWindow(const char* objectName) {
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->isVisible() && (widget->objectName() == QLatin1String(objectName) ||
                                    widget->findChild<QWidget*>(QLatin1String(objectName))))
            return widget;
    return nullptr;
}

// Waits for such a window, then returns the named widget, whether that is the window or a child of
// it. The result is null if the wait ends without one.
QWidget* WaitForView(const char* objectName) {
    QWidget* found = nullptr;
    SpinUntil([&] { return (found = ShownWindow(objectName)) != nullptr; });
    return found ? (found->objectName() == QLatin1String(objectName)
                        ? found
                        : found->findChild<QWidget*>(QLatin1String(objectName)))
                 : nullptr;
}

// Answers the save or open picker with these files (several are quoted).
void AnswerPicker(const char* objectName, const std::vector<std::string>& paths) {
    // A failed assertion here returns from this helper only. The calling test goes on, so it has
    // to check for the result it expects, as by waiting for the file.
    auto* dialog = qobject_cast<QFileDialog*>(WaitForView(objectName));
    ASSERT_NE(dialog, nullptr) << objectName;
    // The folder comes from the first path, since several files are typed as bare names. The list
    // must not be empty and its files must share that folder.
    dialog->setDirectory(QString::fromStdString(fs::path(paths[0]).parent_path().string()));
    QString typed;
    // One path is typed in full; two become "img00.png" "img01.png" with the quotes, and the last
    // blank is trimmed before the text is set.
    for (const std::string& path : paths)
        typed += paths.size() == 1 ? QString::fromStdString(path)
                                   : "\"" + QString::fromStdString(fs::path(path).filename().string()) + "\" ";
    if (auto* name = dialog->findChild<QLineEdit*>("fileNameEdit")) name->setText(typed.trimmed());
    // QFileDialog keeps accept() protected, so the slot is called by its name.
    QMetaObject::invokeMethod(dialog, "accept");
}

// What pdfinfo says about the file: page count and the first page's size.
struct PdfFacts {
    // The zeros stay when pdfinfo gives no output or a line does not match, and then the checks on
    // pages and size fail.
    int Pages = 0;
    double Width = 0, Height = 0;
};

PdfFacts ReadPdf(const fs::path& pdf) {
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {QString::fromStdString(pdf.string())});
    info.waitForFinished(30000);
    const std::string text = info.readAllStandardOutput().toStdString();
    PdfFacts facts;
    std::smatch match;
    // A line such as "Page size: 612 x 792 pts (letter)" gives width 612 and height 792, in points
    // of 1/72 inch.
    if (std::regex_search(text, match, std::regex(R"(Pages:\s+(\d+))"))) facts.Pages = std::stoi(match[1]);
    if (std::regex_search(text, match, std::regex(R"(Page size:\s+([\d.]+) x ([\d.]+) pts)"))) {
        facts.Width = std::stod(match[1]);
        facts.Height = std::stod(match[2]);
    }
    return facts;
}

// Page `page` (from 1) rasterised by poppler at `dpi`.
RgbaImage Rasterise(const fs::path& pdf, int page, int dpi) {
    // The stem has no extension: with -singlefile pdftoppm adds ".png" and no page number. The
    // image lies beside the PDF, so rendering the same page number of another PDF in that folder
    // replaces it.
    const fs::path stem = pdf.parent_path() / ("page" + std::to_string(page));
    QProcess raster;
    raster.start(QStringLiteral("pdftoppm"),
                 {"-png", "-r", QString::number(dpi), "-f", QString::number(page), "-l", QString::number(page),
                  "-singlefile", QString::fromStdString(pdf.string()), QString::fromStdString(stem.string())});
    raster.waitForFinished(60000);
    return ImageCodecs::LoadRgbaFromPath(stem.string() + ".png");
}

// Cuts the coordinates down to whole pixels and returns red, green and blue without alpha. The
// point must lie inside the image. On a page 612 pixels wide, (236, 362) starts at byte (362 × 612
// + 236) × 4 = 887120.
std::array<int, 3> PixelAt(const RgbaImage& image, double x, double y) {
    const size_t i = (static_cast<size_t>(y) * image.Width + static_cast<size_t>(x)) * 4;
    return {image.Rgba[i], image.Rgba[i + 1], image.Rgba[i + 2]};
}

// Each channel may differ by up to the tolerance either way: with 12, a wanted 220 accepts 208 to
// 232.
bool Near(std::array<int, 3> a, std::array<int, 3> b, int tolerance = 12) {
    for (int c = 0; c < 3; ++c)
        if (std::abs(a[c] - b[c]) > tolerance) return false;
    return true;
}

// Gives each test a shown runtime and an empty folder of its own for the files it writes.
class PrintUiTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (test::AppTestHome().empty()) GTEST_SKIP() << "no test home";
        if (QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty()) GTEST_SKIP() << "no poppler-utils";
        // Started only after both skip checks, so the pointer is null in a skipped test and
        // TearDown has to allow for that.
        runtime_ = test::StartShownRuntime();
        folder_ = test::AppTestHome() / ("print-" + std::to_string(counter_++));
        // A PDF left from an earlier run would satisfy a wait for the file before anything is
        // printed, so the folder is emptied first.
        fs::remove_all(folder_);
        fs::create_directories(folder_);
    }
    void TearDown() override {
        // Dialogs that a failed test left open are closed while the runtime behind them still
        // exists. The main window is left to the runtime.
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (runtime_ && widget != runtime_->Window() && widget->isVisible()) widget->close();
        runtime_.reset();
    }
    // The tab's layer in one opaque colour, composited.
    static void FillOpaque(DocumentViewModel& tab, uint8_t r, uint8_t g, uint8_t b) {
        // Takes the last layer of the list, so the document must have at least one.
        Layer& layer = *MutableEngine(tab.Engine()).MutableDocument().Layers.back();
        for (size_t i = 0; i < layer.Pixels.size(); i += 4) {
            layer.Pixels[i] = r;
            layer.Pixels[i + 1] = g;
            layer.Pixels[i + 2] = b;
            layer.Pixels[i + 3] = 255;
        }
        // The bytes were written straight into the layer's buffer, so the change has to be
        // announced and the composite rebuilt by hand before a print or preview can show it.
        layer.MarkContentChanged();
        tab.Engine()->RefreshComposite();
    }
    // Finds the action by its text key and not by the words shown, so it works in a German
    // interface as well. Its assertion ends only this helper; the caller's check for the dialog
    // catches the failure.
    void Trigger(const char* key) {
        QAction* action = test::FindMenuAction(runtime_->Window(), key);
        ASSERT_NE(action, nullptr) << key;
        action->trigger();
    }
    // Null in gives null out, and so does a missing child or one of another type.
    template <typename W>
    W* Child(QWidget* view, const char* name) {
        return view ? view->findChild<W*>(QLatin1String(name)) : nullptr;
    }
    // The file alone is not enough, as it can exist before the print has reported its end, so a
    // status message is needed too. The message must be empty when the print begins, or an old one
    // would count.
    bool WaitForFile(const fs::path& path) {
        return SpinUntil([&] { return fs::exists(path) && !runtime_->ViewModel().StatusMessage().empty(); });
    }

    std::unique_ptr<ApplicationRuntime> runtime_;
    fs::path folder_;
    static inline int counter_ = 0;
};

TEST_F(PrintUiTest, FilePrintPlacesTheDocumentOnAPdfPageAsTheLayoutSays) {
    auto tab = test::OpenEmptyTab(*runtime_, 600, 300);
    Engine& engine = MutableEngine(tab->Engine());
    // Set before the dialog opens, which takes the resolution into its layout: 600 × 300 px at 300
    // ppi is 2 × 1 in.
    engine.MutableDocument().ResolutionPpi = 300;
    FillOpaque(*tab, 220, 30, 40);

    Trigger("Ui.PrintOpen");
    QWidget* view = WaitForView("PrintDialogView");
    ASSERT_NE(view, nullptr);
    auto* summary = Child<QLabel>(view, "PrintSummaryText");
    // Fit does not enlarge here. A Letter sheet is 2550 × 3300 px at 300 ppi and would let the
    // image grow 4.25 times, yet the line says 100%.
    EXPECT_EQ(summary->text().toStdString(),
              "Letter Portrait \xC2\xB7 Fit \xC2\xB7 100% \xC2\xB7 600\xC3\x97"
              "300 px \xC2\xB7 margin 0 in");
    auto* margin = Child<QDoubleSpinBox>(view, "PrintMargin");
    ASSERT_NE(margin, nullptr);
    // Text that is no number leaves the margin as it was.
    QTest::keyClicks(margin, "x");
    // The first 16 characters are enough: an invalid margin would leave the summary empty.
    EXPECT_EQ(summary->text().toStdString().substr(0, 16), "Letter Portrait ");
    margin->clear();
    // Two margins of 5 in take 10 in of a sheet 8.5 in wide, so no room is left for the image.
    QTest::keyClicks(margin, "5");
    auto* error = Child<QLabel>(view, "PrintDialogError");
    EXPECT_TRUE(error->isVisible());
    EXPECT_TRUE(summary->text().isEmpty());
    Child<QPushButton>(view, "PrintDialogPrintButton")->click();
    EXPECT_TRUE(ShownWindow("PrintDialogView")) << "an invalid margin keeps the dialog open";
    // A margin of 1 in leaves 6.5 × 9 in, enough for the image at its full size, so the error has
    // to go away again.
    margin->clear();
    QTest::keyClicks(margin, "1");
    QTest::keyClicks(Child<QLineEdit>(view, "PrintCaption"), "Proof sheet");
    EXPECT_FALSE(error->isVisible());
    Child<QPushButton>(view, "PrintDialogPrintButton")->click();

    const fs::path pdf = folder_ / "document.pdf";
    AnswerPicker("SaveFileDialog", {pdf.string()});
    ASSERT_TRUE(WaitForFile(pdf));
    EXPECT_EQ(runtime_->ViewModel().StatusMessage(), "Untitled printed to " + pdf.string());
    ASSERT_TRUE(runtime_->ViewModel().Features().PrintFeature().LastPrintSettings());

    const PdfFacts facts = ReadPdf(pdf);
    EXPECT_EQ(facts.Pages, 1);
    // Letter is 8.5 × 11 in, which at 72 points to the inch is 612 × 792.
    EXPECT_NEAR(facts.Width, 612, 0.5);
    EXPECT_NEAR(facts.Height, 792, 0.5);
    // At 72 dpi a pixel is a point: 600 × 300 px at 300 ppi is 144 × 72 pt,
    // centred at (270, 360).
    const RgbaImage page = Rasterise(pdf, 1, 72);
    ASSERT_EQ(page.Width, 612);
    const std::array<int, 3> red{220, 30, 40}, white{255, 255, 255};
    // The top left corner is at (612 - 144) / 2 = 234 and (792 - 72) / 2 = 360, so the image
    // covers x 234 to 378 and y 360 to 432. The red points lie 2 px inside that area and the white
    // ones 2 px outside.
    EXPECT_TRUE(Near(PixelAt(page, 234 + 2, 360 + 2), red));
    EXPECT_TRUE(Near(PixelAt(page, 234 + 142, 360 + 70), red));
    EXPECT_TRUE(Near(PixelAt(page, 234 - 2, 396), white));
    EXPECT_TRUE(Near(PixelAt(page, 234 + 146, 396), white));
    EXPECT_TRUE(Near(PixelAt(page, 306, 360 - 2), white));
    // The caption sits under the image.
    int dark = 0;
    // Looks at a box of 112 × 15 px that starts 4 px below the image's lower edge at 432, and
    // counts the pixels dark enough to be text.
    for (int y = 436; y < 451; ++y)
        for (int x = 250; x < 362; ++x) dark += PixelAt(page, x, y)[0] < 128;
    EXPECT_GT(dark, 20);
}

// The document prints at its own resolution: 400 x 300 px at 72 ppi is
// 5.56 x 4.17 in on the page, as the dialog's preview and size line show
// before anything is printed; its numbers are spin boxes.
TEST_F(PrintUiTest, APrintFollowsTheDocumentsResolutionAndItsPreviewShowsThePage) {
    auto tab = test::OpenEmptyTab(*runtime_, 400, 300);
    Engine& engine = MutableEngine(tab->Engine());
    // The sizes below rest on this default: 400 / 72 is 5.56 in and 300 / 72 is 4.17 in.
    ASSERT_EQ(engine.GetDocument().ResolutionPpi, 72);
    FillOpaque(*tab, 30, 60, 210);

    Trigger("Ui.PrintOpen");
    QWidget* view = WaitForView("PrintDialogView");
    ASSERT_NE(view, nullptr);
    for (const char* name : {"PrintMargin", "PrintScale", "PrintCustomWidth", "PrintCustomHeight"}) {
        EXPECT_NE(Child<QDoubleSpinBox>(view, name), nullptr) << name;
        EXPECT_EQ(Child<QLineEdit>(view, name), nullptr) << name;
    }
    auto* size = Child<QLabel>(view, "PrintPrintedSize");
    ASSERT_NE(size, nullptr);
    EXPECT_EQ(size->text().toStdString(), "Printed size: 5.56 \u00D7 4.17 in at 72 ppi");
    // Index 2 is millimetres. The size is converted before it is rounded: 400 / 72 × 25.4 gives
    // 141.11, while the rounded 5.56 in would give 141.22.
    Child<QComboBox>(view, "PrintUnits")->setCurrentIndex(2);
    EXPECT_EQ(size->text().toStdString(), "Printed size: 141.11 \u00D7 105.83 mm at 72 ppi");

    // The preview draws the page: one sheet, turned with the orientation,
    // the document's blue on it.
    auto* preview = Child<QPrintPreviewWidget>(view, "PrintPreview");
    ASSERT_NE(preview, nullptr);
    // Searches a picture of the preview for one pixel close to the document's blue (30, 60, 210).
    // The wide limits leave room for the blending that comes with scaling the page down.
    auto blueShown = [&] {
        const QImage shot = preview->grab().toImage();
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x) {
                const QColor c = shot.pixelColor(x, y);
                if (c.blue() > 180 && c.red() < 70 && c.green() < 100) return true;
            }
        return false;
    };
    // The page count can be right before the page is painted, so the wait asks for both.
    ASSERT_TRUE(SpinUntil([&] { return preview->pageCount() == 1 && blueShown(); }));
    EXPECT_EQ(preview->orientation(), QPageLayout::Portrait);
    Child<QComboBox>(view, "PrintOrientation")->setCurrentIndex(1);
    ASSERT_TRUE(SpinUntil([&] { return preview->orientation() == QPageLayout::Landscape; }));
    // Orientation and units go back to portrait and inches, because this same dialog prints the
    // page measured at the end.
    Child<QComboBox>(view, "PrintOrientation")->setCurrentIndex(0);
    Child<QComboBox>(view, "PrintUnits")->setCurrentIndex(0);

    // The dialog as each theme builds it, kept for review when a folder is
    // named.
    const std::string theme = ThemeManager::Current().Key;
    // The dialog from the menu was built under the starting theme, so each pass sets a theme first
    // and then builds a second dialog of its own.
    for (const char* shown : {"studio_light", "studio_dark"}) {
        runtime_->ViewModel().Features().ViewFeature().SetTheme(shown);
        QApplication::processEvents();
        auto model = std::make_shared<PrintDialogViewModel>(400, 300, 72.0);
        // A model made by hand has no link to the tab, so it is given the composited pixels with
        // the same size and resolution.
        model->Image = std::make_shared<const RgbaImage>(tab->Engine()->CompositePixels(), 400, 300);
        PrintDialogView themed(model);
        themed.resize(PrintDialogView::PreferredWidth, PrintDialogView::PreferredHeight);
        themed.show();
        auto* themedPreview = Child<QPrintPreviewWidget>(&themed, "PrintPreview");
        ASSERT_TRUE(SpinUntil([&] { return themedPreview->pageCount() == 1; })) << shown;
        QApplication::processEvents();
        const QImage shot = themed.grab().toImage();
        EXPECT_GE(shot.width(), 700) << shown;
        if (const char* folder = std::getenv("ZAMO_SCREENSHOT_DIR")) {
            fs::create_directories(folder);
            EXPECT_TRUE(shot.save(QStringLiteral("%1/print-dialog-%2.png")
                                      .arg(QString::fromLocal8Bit(folder), QString::fromLatin1(shown))));
        }
    }
    // The theme is read through a static call and not from the dialog, so the first one is put
    // back before the test goes on.
    runtime_->ViewModel().Features().ViewFeature().SetTheme(theme);
    QApplication::processEvents();
    Child<QPushButton>(view, "PrintDialogPrintButton")->click();

    const fs::path pdf = folder_ / "resolution.pdf";
    AnswerPicker("SaveFileDialog", {pdf.string()});
    ASSERT_TRUE(WaitForFile(pdf));
    // At 72 dpi a point is a pixel: 400 x 300 pt centred on the letter sheet,
    // from (106, 246) to (506, 546).
    const RgbaImage page = Rasterise(pdf, 1, 72);
    ASSERT_EQ(page.Width, 612);
    const std::array<int, 3> blue{30, 60, 210}, white{255, 255, 255};
    // These points lie 2 px inside each corner of the printed image.
    for (auto [x, y] : {std::pair{108, 248}, {504, 248}, {108, 544}, {504, 544}})
        EXPECT_TRUE(Near(PixelAt(page, x, y), blue)) << x << ", " << y;
    // These lie 3 px outside the middle of each side, so an image shifted or scaled by more than
    // that would be caught.
    for (auto [x, y] : {std::pair{103, 396}, {509, 396}, {306, 243}, {306, 549}})
        EXPECT_TRUE(Near(PixelAt(page, x, y), white)) << x << ", " << y;
}

// File > Print opened again shows the paper and orientation the last print
// was made with, and prints on that sheet.
TEST_F(PrintUiTest, PrintOpenedAgainKeepsThePaperTheLastPrintUsed) {
    auto tab = test::OpenEmptyTab(*runtime_, 400, 300);
    FillOpaque(*tab, 30, 160, 60);
    // The first pass chooses A4 landscape by hand; the second touches neither list and must find
    // the same choice.
    for (const char* name : {"first.pdf", "second.pdf"}) {
        // The last pass's windows have to be gone, or the next wait could find the old dialog in
        // place of the new one.
        ASSERT_TRUE(SpinUntil([] { return !ShownWindow("PrintDialogView") && !ShownWindow("SaveFileDialog"); }))
            << name;
        Trigger("Ui.PrintOpen");
        QWidget* view = WaitForView("PrintDialogView");
        ASSERT_NE(view, nullptr) << name;
        auto* paper = Child<QComboBox>(view, "PrintPaper");
        auto* orientation = Child<QComboBox>(view, "PrintOrientation");
        ASSERT_TRUE(paper && orientation);
        // Compared as a std::string, since == on two char pointers would compare addresses and not
        // the text.
        if (name == std::string("first.pdf")) {
            EXPECT_EQ(paper->currentIndex(), 0);
            paper->setCurrentIndex(1);
            orientation->setCurrentIndex(1);
        } else {
            EXPECT_EQ(paper->currentIndex(), 1);
            EXPECT_EQ(orientation->currentIndex(), 1);
        }
        // "A4 Landscape" is 12 characters long. In the second pass the summary has to show it
        // without any edit, so the remembered choice reaches the layout and not just the lists.
        EXPECT_EQ(Child<QLabel>(view, "PrintSummaryText")->text().toStdString().substr(0, 12), "A4 Landscape") << name;
        Child<QPushButton>(view, "PrintDialogPrintButton")->click();
        const fs::path pdf = folder_ / name;
        AnswerPicker("SaveFileDialog", {pdf.string()});
        ASSERT_TRUE(WaitForFile(pdf)) << name;
        const PdfFacts facts = ReadPdf(pdf);
        // A4 turned on its side is 297 × 210 mm: 297 / 25.4 × 72 is 841.89 and 210 / 25.4 × 72 is
        // 595.28.
        EXPECT_NEAR(facts.Width, 841.89, 0.5) << name;
        EXPECT_NEAR(facts.Height, 595.28, 0.5) << name;
        // 400 x 300 pt centred on the turned sheet.
        const RgbaImage page = Rasterise(pdf, 1, 72);
        // (421, 298) is about the centre of the sheet. The image reaches 200 px to each side, so
        // the point 204 px to the left is already on white paper.
        EXPECT_TRUE(Near(PixelAt(page, 421, 298), {30, 160, 60})) << name;
        EXPECT_TRUE(Near(PixelAt(page, 421 - 204, 298), {255, 255, 255})) << name;
        // Cleared for the next pass: WaitForFile takes any message as the end of a print, and this
        // one would let it return while second.pdf is still being written.
        runtime_->ViewModel().SetStatusMessage({});
    }
}

// A PDF that cannot be written says so, with the reason in the user's
// language.
TEST_F(PrintUiTest, APrintThatCannotStartSaysWhyInTheUsersLanguage) {
    const test::ScopedLanguage language("de");
    auto tab = test::OpenEmptyTab(*runtime_, 40, 30);
    Trigger("Ui.PrintOpen");
    QWidget* view = WaitForView("PrintDialogView");
    ASSERT_NE(view, nullptr);
    Child<QPushButton>(view, "PrintDialogPrintButton")->click();
    // Not even the system's administrator may make a file there.
    AnswerPicker("SaveFileDialog", {"/proc/zamo-print.pdf"});
    // No file will appear here, so the wait is for the status message alone.
    ASSERT_TRUE(SpinUntil([&] { return !runtime_->ViewModel().StatusMessage().empty(); }));
    // The sentence and its reason are translated, while the path stays as it was typed.
    EXPECT_EQ(runtime_->ViewModel().StatusMessage(),
              "Drucken fehlgeschlagen: Der Druck konnte nicht beginnen (/proc/zamo-print.pdf).");
}

TEST_F(PrintUiTest, ContactSheetOfTwelveImagesHasTheGridCaptionsAndPages) {
    // Escape cancels; nothing is asked or printed.
    Trigger("Ui.ContactSheetOpen");
    QWidget* first = WaitForView("ContactSheetDialogView");
    ASSERT_NE(first, nullptr);
    // The starting grid of 5 × 6 has 30 slots, so 12 images fit on one page.
    EXPECT_EQ(Child<QLabel>(first, "ContactSheetPreviewText")->text().toStdString(),
              "12 images \xC2\xB7 5 \xC3\x97 6 \xC2\xB7 1 page \xC2\xB7 cell 439.7 \xC3\x97 460.8 px");
    QTest::keyClick(Child<QLineEdit>(first, "ContactSheetColumns"), Qt::Key_Return);
    EXPECT_TRUE(ShownWindow("ContactSheetDialogView")) << "Enter confirms nothing";
    QTest::keyClick(Child<QLineEdit>(first, "ContactSheetColumns"), Qt::Key_Escape);
    // The dialog has to be gone before it is opened again below, or the wait there could return
    // this one.
    ASSERT_TRUE(SpinUntil([] { return !ShownWindow("ContactSheetDialogView"); }));

    std::vector<std::string> paths;
    std::vector<std::array<int, 3>> colours;
    for (int i = 0; i < 12; ++i) {
        // The channels stay within 0 to 255: image 0 is (40, 200, 0) and image 11 is (238, 35,
        // 200). Red alone differs by 18 from one image to the next, more than the tolerance of 12,
        // so two images in the wrong order would be noticed.
        const std::array<int, 3> colour{40 + 18 * i, 200 - 15 * i, (i % 3) * 100};
        std::vector<uint8_t> rgba;
        for (int p = 0; p < 240 * 160; ++p)
            rgba.insert(rgba.end(), {uint8_t(colour[0]), uint8_t(colour[1]), uint8_t(colour[2]), 255});
        char name[16];
        // Two digits keep the order by name the same as the order by number, with img02 before
        // img10.
        std::snprintf(name, sizeof name, "img%02d.png", i);
        paths.push_back((folder_ / name).string());
        AtomicWriteFile(paths.back(), ImageCodecs::EncodePng(rgba, 240, 160));
        colours.push_back(colour);
    }

    Trigger("Ui.ContactSheetOpen");
    QWidget* view = WaitForView("ContactSheetDialogView");
    ASSERT_NE(view, nullptr);
    // A grid of 4 × 2 holds 8 images, so 12 of them fill one page and half of a second.
    for (const auto& [name, text] : {std::pair{"ContactSheetColumns", "4"}, std::pair{"ContactSheetRows", "2"}}) {
        auto* box = Child<QLineEdit>(view, name);
        // Typed characters go into the text already there, so the old number is removed first.
        box->clear();
        QTest::keyClicks(box, text);
    }
    Child<QPushButton>(view, "ContactSheetOkButton")->click();
    // The pictures are asked for first and the PDF's name after that, so the pickers are answered
    // in this order.
    AnswerPicker("OpenFileDialog", paths);
    const fs::path pdf = folder_ / "sheet.pdf";
    AnswerPicker("SaveFileDialog", {pdf.string()});
    ASSERT_TRUE(WaitForFile(pdf));
    EXPECT_EQ(
        runtime_->ViewModel().StatusMessage(),
        "Contact sheet: 4 \xC3\x97 2 grid, 8 \xC3\x97 10 inches, 12 images on 2 pages printed to " + pdf.string());

    const PdfFacts facts = ReadPdf(pdf);
    EXPECT_EQ(facts.Pages, 2);
    // A sheet of 8 × 10 in is 576 × 720 points.
    EXPECT_NEAR(facts.Width, 576, 0.5);
    EXPECT_NEAR(facts.Height, 720, 0.5);

    ContactSheetRequest request;
    request.Columns = 4;
    request.Rows = 2;
    // The expected positions come from the engine's own layout. Only the grid is set, so this
    // request's other defaults must match those the dialog was left with.
    const ContactSheetLayout layout = ContactSheet::CreateLayout(12, request);
    constexpr int Dpi = 30;  // a tenth of the sheet's 300 ppi
    // Turns layout pixels at 300 ppi into pixels of the rendered page: the 2400 × 3000 px sheet
    // becomes 240 × 300.
    const double k = Dpi / 300.0;
    const RgbaImage pages[] = {Rasterise(pdf, 1, Dpi), Rasterise(pdf, 2, Dpi)};
    ASSERT_EQ(pages[0].Width, 240);
    ASSERT_EQ(pages[0].Height, 300);
    const std::array<int, 3> white{255, 255, 255};
    // Walks all 16 slots of both pages. Slot 13 is on the second page with index 5, which is
    // column 1 and row 1.
    for (int slot = 0; slot < 16; ++slot) {
        SCOPED_TRACE("slot " + std::to_string(slot));
        const RgbaImage& page = pages[slot / 8];
        const int index = slot % 8;
        // A gap comes before each cell, the first included, so column 0 starts one gap in from the
        // edge of the sheet.
        const double cellX =
            layout.HorizontalSpacingPx() + (index % 4) * (layout.CellWidth() + layout.HorizontalSpacingPx());
        const double cellY =
            layout.VerticalSpacingPx() + (index / 4) * (layout.CellHeight() + layout.VerticalSpacingPx());
        // Takes the middle of the thumbnail area and not of the cell, because the lower part of
        // the cell belongs to the caption.
        const auto centre =
            PixelAt(page, (cellX + layout.CellWidth() / 2) * k, (cellY + layout.ThumbnailAreaHeight() / 2) * k);
        // The gutter left of every cell stays white.
        EXPECT_TRUE(Near(PixelAt(page, (cellX - layout.HorizontalSpacingPx() / 2) * k, (cellY + 50) * k), white));
        int dark = 0;
        // The caption strip is scanned in steps of 1 / k = 10 layout pixels, which is one pixel of
        // the rendered page.
        for (double y = cellY + layout.ThumbnailAreaHeight(); y < cellY + layout.CellHeight(); y += 1 / k)
            for (double x = cellX; x < cellX + layout.CellWidth(); x += 1 / k)
                dark += PixelAt(page, x * k, y * k)[0] < 160;
        // Slots 0 to 11 hold an image and a caption; 12 to 15 are the unused end of the second
        // page and must be blank.
        if (slot < 12) {
            EXPECT_TRUE(Near(centre, colours[slot])) << centre[0] << "," << centre[1] << "," << centre[2];
            EXPECT_GT(dark, 3) << "a caption under the thumbnail";
        } else {
            EXPECT_TRUE(Near(centre, white));
            EXPECT_EQ(dark, 0);
        }
    }

    // Opened again, the dialog starts from the grid of the sheet just made.
    Trigger("Ui.ContactSheetOpen");
    QWidget* again = WaitForView("ContactSheetDialogView");
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(Child<QLineEdit>(again, "ContactSheetColumns")->text(), "4");
    EXPECT_EQ(Child<QLineEdit>(again, "ContactSheetRows")->text(), "2");
    // The first 24 bytes end right after the page count, as the middle dot and the multiplication
    // sign take two bytes each in UTF-8.
    EXPECT_EQ(Child<QLabel>(again, "ContactSheetPreviewText")->text().toStdString().substr(0, 24),
              "12 images \xC2\xB7 4 \xC3\x97 2 \xC2\xB7 2");
    QTest::keyClick(Child<QLineEdit>(again, "ContactSheetColumns"), Qt::Key_Escape);
    ASSERT_TRUE(SpinUntil([] { return !ShownWindow("ContactSheetDialogView"); }));
}

// What the contact sheet dialog refuses is said in the interface language.
TEST(ContactSheetDialogViewTest, ItsErrorsReadInTheInterfaceLanguage) {
    QtTestApplication::Ensure();
    auto model = std::make_shared<ContactSheetDialogViewModel>();
    ContactSheetDialogView view(model);
    auto* error = view.findChild<QLabel*>(QStringLiteral("ContactSheetError"));
    auto* ok = view.findChild<QPushButton*>(QStringLiteral("ContactSheetOkButton"));
    ASSERT_NE(error, nullptr);
    ASSERT_NE(ok, nullptr);
    // Each edit makes one field invalid. The Turkish text is cut after \xB1 where an f or d
    // follows, because a hex escape would read those letters as further digits.
    const struct {
        const char* Language;
        std::function<void()> Edit;
        std::string Shown;
    } cases[] = {
        {"de", [&] { model->SetColumns(30); }, "Die Spaltenzahl muss zwischen 1 und 20 liegen."},
        {"fr", [&] { model->SetRows(0); }, "Le nombre de lignes doit \xC3\xAAtre compris entre 1 et 20."},
        {"tr", [&] { model->SetResolution(0); },
         std::string("\xC3\x87\xC3\xB6z\xC3\xBCn\xC3\xBCrl\xC3\xBCk s\xC4\xB1") +
             "f\xC4\xB1rdan b\xC3\xBCy\xC3\xBCk, sonlu bir say\xC4\xB1 olmal\xC4\xB1" + "d\xC4\xB1r."},
    };
    test::ScopedLanguage language("en");
    for (const auto& c : cases) {
        language.Switch(c.Language);
        // The model is shared by all passes, so the bad value of the last one has to be replaced,
        // or its error could be the one shown.
        model->SetColumns(5);
        model->SetRows(6);
        model->SetResolution(300);
        c.Edit();
        ok->click();
        QCoreApplication::processEvents();
        EXPECT_EQ(error->text().toStdString(), c.Shown) << c.Language;
    }
}

// The contact sheet's preview reads in the language chosen while the dialog
// is open, with the counts in their plural forms.
TEST(ContactSheetDialogViewTest, ThePreviewFollowsALanguageSwitchWithItsCounts) {
    QtTestApplication::Ensure();
    auto model = std::make_shared<ContactSheetDialogViewModel>();
    ContactSheetDialogView view(model);
    const auto text = [&](const char* name) {
        return view.findChild<QLabel*>(QLatin1String(name))->text().toStdString();
    };
    // A null detail is not checked. With 30 slots to a page, 31 is the first count that needs a
    // second page; 1 asks for the singular forms and 0 leaves nothing to preview.
    const struct {
        const char* Language;
        int32_t Images;
        const char* Text;
        const char* Detail;
    } cases[] = {
        {"de", 12, "12 Bilder · 5 × 6 · 1 Seite · Zelle 439.7 × 460.8 px",
         "Miniatur 440 × 293 px · nutzbare Fläche 2332.8 × 2932.8 px · 30 pro Seite"},
        {"de", 31, "31 Bilder · 5 × 6 · 2 Seiten · Zelle 439.7 × 460.8 px", nullptr},
        {"en", 1, "1 image · 5 × 6 · 1 page · cell 439.7 × 460.8 px", nullptr},
        {"tr", 31, "31 görüntü · 5 × 6 · 2 sayfa · hücre 439.7 × 460.8 px",
         "Küçük resim 440 × 293 px · etkin alan 2332.8 × 2932.8 px · sayfa başına 30"},
        {"fr", 0, "Aperçu indisponible.", "Ajustez les valeurs pour voir un aperçu."},
    };
    test::ScopedLanguage language("en");
    for (const auto& c : cases) {
        model->SetPreviewImageCount(c.Images);
        // The text is read right after this with no further edit, so where the language changes,
        // the switch itself has to rewrite the preview.
        language.Switch(c.Language);
        EXPECT_EQ(text("ContactSheetPreviewText"), c.Text) << c.Language;
        if (c.Detail) {
            EXPECT_EQ(text("ContactSheetPreviewDetail"), c.Detail) << c.Language;
        }
    }
}

// A layout the page cannot hold is refused in the interface's language, its
// numbers kept; the checks the dialog makes itself read so too.
TEST(ContactSheetDialogViewTest, ItsErrorLineReadsInTheChosenLanguage) {
    QtTestApplication::Ensure();
    auto model = std::make_shared<ContactSheetDialogViewModel>();
    ContactSheetDialogView view(model);
    // Two inches are 600 px, and there is one more gap than there are cells. Across, 2400 - 6 ×
    // 600 is -1200; down, 3000 - 7 × 600 is -1200 as well. A negative gap is refused by a check of
    // its own with another message.
    const struct {
        const char* Language;
        double Spacing;
        const char* Error;
    } cases[] = {
        {"de", 2, "Kontaktabzug: die Zwischenräume lassen keine Zellfläche übrig (-1200 × -1200 px für 5×6 Plätze)."},
        {"tr", 2, "Kontak sayfası: aralıklar hücre alanı bırakmıyor (5×6 yuva için -1200 × -1200 px)."},
        {"en", 2, "Contact sheet: the gutters leave no cell area (-1200 × -1200 px for 5×6 slots)."},
        {"fr", -1, "L'espacement horizontal ne peut pas être négatif."},
    };
    test::ScopedLanguage language("en");
    for (const auto& c : cases) {
        language.Switch(c.Language);
        // With automatic spacing off, the two values set next are the ones that count.
        model->SetAutoSpacing(false);
        model->SetHorizontalSpacingUnits(c.Spacing);
        model->SetVerticalSpacingUnits(c.Spacing);
        view.OkClick();
        EXPECT_FALSE(view.Confirmed()) << c.Language;
        // In the French case both gaps are negative, and the line names the horizontal one.
        EXPECT_EQ(view.findChild<QLabel*>("ContactSheetError")->text().toStdString(), c.Error) << c.Language;
    }
}

// The print dialog's layout line reads in the interface's language, also
// after a switch while the dialog is open, with the words its lists show.
TEST(PrintDialogViewTest, ItsLayoutSummaryReadsInTheInterfaceLanguage) {
    QtTestApplication::Ensure();
    auto model = std::make_shared<PrintDialogViewModel>(600, 300, 300.0);
    PrintDialogView view(model);
    auto* summary = view.findChild<QLabel*>(QStringLiteral("PrintSummaryText"));
    ASSERT_NE(summary, nullptr);
    // Makes a choice in one of the dialog's lists by its position, which stays the same whatever
    // language the entries are shown in.
    const auto choose = [&](const char* name, int index) {
        auto* list = view.findChild<QComboBox*>(QLatin1String(name));
        ASSERT_NE(list, nullptr) << name;
        list->setCurrentIndex(index);
    };
    // Fill takes the larger ratio and crops the rest. Letter turned is 3300 × 2550 px, so 600 ×
    // 300 px grows by the larger of 5.5 and 8.5 to 5100 × 2550; upright it grows by the larger of
    // 4.25 and 11 to 6600 × 3300.
    const struct {
        const char* Language;
        int Paper, Orientation, Fit, Unit;
        std::string Shown;
    } cases[] = {
        {"en", 0, 0, 0, 0, "Letter Portrait \u00B7 Fit \u00B7 100% \u00B7 600\u00D7300 px \u00B7 margin 0 in"},
        {"de", 1, 1, 0, 2, "A4 Querformat \u00B7 Einpassen \u00B7 100% \u00B7 600\u00D7300 px \u00B7 Rand 0 mm"},
        {"fr", 2, 0, 2, 1,
         "Personnalis\u00E9 Portrait \u00B7 Aucun \u00B7 100% \u00B7 600\u00D7300 px \u00B7 marge 0 cm"},
        {"es", 0, 1, 1, 0,
         "Carta Horizontal \u00B7 Rellenar \u00B7 850% \u00B7 5100\u00D72550 px \u00B7 margen 0 pulg. \u00B7 "
         "recortado"},
        {"tr", 0, 0, 1, 0,
         "Letter Dikey \u00B7 Doldur \u00B7 1100% \u00B7 6600\u00D73300 px \u00B7 kenar bo\u015Flu\u011Fu 0 in\u00E7 "
         "\u00B7 "
         "k\u0131rp\u0131ld\u0131"},
    };
    test::ScopedLanguage language("en");
    for (const auto& c : cases) {
        choose("PrintPaper", c.Paper);
        choose("PrintOrientation", c.Orientation);
        choose("PrintFitMode", c.Fit);
        choose("PrintUnits", c.Unit);
        // Switched after the choices are made, so the summary has to be rewritten by the change of
        // language and not by an edit.
        language.Switch(c.Language);
        EXPECT_EQ(summary->text().toStdString(), c.Shown) << c.Language;
    }
    // The printed size names the inch as the summary does.
    auto* printed = view.findChild<QLabel*>(QStringLiteral("PrintPrintedSize"));
    ASSERT_NE(printed, nullptr);
    // This relies on the last case of the loop, which leaves the dialog in Turkish with inches as
    // the unit.
    EXPECT_NE(printed->text().toStdString().find(" in\u00E7, 300 ppi"), std::string::npos)
        << printed->text().toStdString();
}

}  // namespace
}  // namespace zamo
