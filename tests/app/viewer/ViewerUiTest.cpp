/*
 * Drives the image viewer window and its batch dialog as a user would: real windows are shown,
 * buttons are found by object name, and keys, clicks and wheel turns go through Qt. Tests
 * typically write pictures into the fixture's folder, open a window or dialog on it and wait with
 * SpinUntil, because listing, decoding and batch jobs finish later than the call that starts them.
 * They then compare what the widgets show with the view's model and with the files on disk. The
 * fixture finds notices and prompts among the application's top-level widgets, so a window left
 * open by one test would be counted by the next, and TearDown removes them.
 */
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <string>
#include <string_view>
#include <thread>

#include "app/QtTestApplication.h"
#include "app/documents/FilePrompts.h"
#include "app/viewer/ViewerBatchDialog.h"
#include "app/viewer/ViewerPicture.h"
#include "app/viewer/ViewerView.h"
#include "io/ImageCodecs.h"
#include "shell/i18n/I18nService.h"
#include "shell/support/ScopedLanguage.h"
#include "shell/viewer/ViewerTestFolder.h"

namespace zamo {
namespace {

namespace fs = std::filesystem;

// googletest builds a new fixture for each test and runs TearDown before destroying it. The viewer
// windows are therefore gone before the folder member that holds their pictures is destroyed.
class ViewerUiTest : public ::testing::Test {
protected:
    // Widgets cannot be built without a QApplication, so it has to exist before the test body
    // makes its first window.
    void SetUp() override { QtTestApplication::Ensure(); }
    void TearDown() override {
        // Deleting a window deletes the dialogs it owns, so each is held weakly.
        std::vector<QPointer<QWidget>> windows;
        // Gathers first and deletes afterwards, so the widget list is not walked while deletions
        // change what is in it. Hidden windows are taken too, since a closed one may still exist.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == "ViewerWindow" || w->objectName() == "ViewerBatchDialog") windows.emplace_back(w);
        // When a window takes its batch dialog down with it, the dialog's pointer turns null and
        // deleting null does nothing. With raw pointers the same dialog would be deleted twice.
        for (const QPointer<QWidget>& w : windows) delete w.data();
        // Lets events posted during the deletions run now, rather than in the next test's first
        // wait.
        QCoreApplication::processEvents();
    }
    // Returns the first visible top-level widget with this object name, or null when there is
    // none. Hidden widgets are skipped, so a closed dialog that has not been deleted yet counts as
    // gone.
    static QWidget* Shown(const char* name) {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && w->objectName() == name) return w;
        return nullptr;
    }
    // Used to wait for a notice or prompt to appear or go, and to prove that exactly one is up.
    // The comparison is a bool, so a widget adds 0 or 1.
    static int CountShown(const char* name) {
        int count = 0;
        for (QWidget* w : QApplication::topLevelWidgets()) count += w->isVisible() && w->objectName() == name;
        return count;
    }
    // Searches the whole tree below root. A missing name, or one whose widget has another type, is
    // recorded as a failure and returned as null. EXPECT is used because googletest's ASSERT
    // macros return without a value, which this function cannot do.
    template <typename T = QWidget>
    static T* Child(QWidget* root, const char* name) {
        T* child = root->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(child, nullptr) << name;
        return child;
    }
    // Reads the text as displayed, so tests check the translated, formatted line and not a state
    // behind it.
    static std::string Status(QWidget* window) { return Child<QLabel>(window, "StatusBarText")->text().toStdString(); }
    // Runs a batch dialog's Apply, closes its result notice and waits until
    // the dialog takes another run.
    static bool ApplyAndCloseTheNotice(QPushButton* apply) {
        // click() runs the connected slots before it returns, but the result notice comes up once
        // the job is over, hence the wait that follows.
        apply->click();
        // Kept in a variable so that the closing loop below runs in either case. A wait that timed
        // out is reported by the return value.
        const bool noticed = SpinUntil([] { return CountShown("MessageDialog") == 1; });
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && w->objectName() == "MessageDialog") w->close();
        // With no notice the second wait is skipped and the result is false. Otherwise the button
        // being enabled again is the sign that the dialog accepts another run.
        return noticed && SpinUntil([&] { return apply->isEnabled(); });
    }

    // Where the tests put their pictures. As a member it outlives the test body, and so also the
    // windows that TearDown deletes.
    ViewerTestFolder folder;
};

// Checks that listing 2000 files leaves the event loop free, and that the finished list is
// complete and in order.
TEST_F(ViewerUiTest, TwoThousandImagesArriveWithoutStallingTheInterface) {
    // Starting at 10000 gives all names the same length, img10000 to img11999, so sorting by name
    // is also sorting by number. The last argument wraps at 256: picture 256 gets 0 again.
    for (int i = 0; i < 2000; ++i) folder.Image("img" + std::to_string(10000 + i) + ".png", 24, 16, uint8_t(i));
    // A heartbeat on the UI thread: it keeps ticking while the folder is
    // listed, since the listing and the thumbnails are made off that thread.
    ViewerWindow* window = nullptr;
    // Counts ticks that fall within the listing alone. Ticks before the window exists or after the
    // listing ends would prove nothing, so the handler tests for both.
    int ticksWhileListing = 0;
    QTimer heartbeat;
    QObject::connect(&heartbeat, &QTimer::timeout, [&] {
        if (window && window->view()->Model().IsListing()) ++ticksWhileListing;
    });
    // Started before the window exists, so the heartbeat is already running when the listing
    // begins.
    heartbeat.start(5);
    // Builds the window from inside the event loop that the wait below runs. The pointer stays
    // null until then, which is why both the heartbeat and the wait test it before using it.
    QTimer::singleShot(0, [&] {
        window = new ViewerWindow(QString::fromStdString(folder.Path().string()));
        window->show();
    });
    ASSERT_TRUE(SpinUntil([&] { return window && !window->view()->Model().IsListing(); }, 120000));
    // Delivers what is still queued for the list before its rows are read.
    QCoreApplication::processEvents();
    heartbeat.stop();
    QListWidget* list = window->view()->ThumbnailList();
    ASSERT_EQ(list->count(), 2000);
    // The caption has further text after the file name, so just its first 12 characters are
    // compared, the length of "img10000.png".
    EXPECT_EQ(list->item(0)->text().toStdString().substr(0, 12), "img10000.png");
    // The last row having an icon shows that thumbnails reached the end of the list, not just the
    // rows in sight.
    EXPECT_FALSE(list->item(1999)->icon().isNull());
    EXPECT_EQ(Child<QLabel>(window, "IndexCounterText")->text(), "1 / 2000");
    EXPECT_GE(ticksWhileListing, 2) << "the UI thread did not get round to its timers while the folder was listed";
}

// The list gives every thumbnail the room of one of them: a portrait picture
// beside landscape ones still has room for its picture and both lines of its
// caption, the file name and what the picture is, and so has a landscape one.
TEST_F(ViewerUiTest, EveryThumbnailHasRoomForItsWholeCaption) {
    // One portrait and one landscape picture of the same area. If the room were measured from one
    // shape alone, the other would be the one to lose part of its picture or caption.
    folder.Image("a-tall.png", 200, 300);
    folder.Image("b-wide.png", 300, 200);
    auto* window = new ViewerWindow(QString::fromStdString(folder.Path().string()));
    window->show();
    ASSERT_TRUE(SpinUntil([&] { return !window->view()->Model().IsListing(); }));
    QCoreApplication::processEvents();
    QListWidget* list = window->view()->ThumbnailList();
    ASSERT_EQ(list->count(), 2);
    for (int row = 0; row < list->count(); ++row) {
        QListWidgetItem* item = list->item(row);
        SCOPED_TRACE(item->text().toStdString());
        ASSERT_FALSE(item->icon().isNull());
        // One line break means two caption lines. Without this check a caption that lost its
        // second line would fit easily and the size checks would pass for the wrong reason.
        ASSERT_EQ(item->text().count(QLatin1Char('\n')), 1);
        // The size hint is what the item asks for with its present icon and text; the visual
        // rectangle is what the list's layout gave it. Text is cut off when the second is smaller
        // than the first.
        const QSize needed = list->sizeHintForIndex(list->model()->index(row, 0));
        const QRect given = list->visualItemRect(item);
        EXPECT_LE(needed.height(), given.height());
        EXPECT_LE(needed.width(), given.width());
    }
    window->close();
}

// Follows one edit from click to disk: the turn changes the view alone, Save writes the file and
// its backup, and the browser then shows the new file.
TEST_F(ViewerUiTest, QuickEditsAreSavedOverTheFileAfterABackup) {
    const std::string path = folder.Image("photo.png", 6, 4);
    // The bytes as they were, kept to prove both that an unsaved edit leaves the file alone and
    // that the backup is an exact copy.
    const auto original = folder.Read("photo.png");
    auto* window = new ViewerWindow(QString::fromStdString(path));
    window->show();
    ViewerView* view = window->view();
    ASSERT_TRUE(SpinUntil([&] { return view->Model().DisplayMode() == ViewerDisplayMode::ImageView; }));
    // The mode can change before the pixels are there, since decoding finishes later. The viewport
    // is not compared until both waits are over.
    ASSERT_TRUE(SpinUntil([&] { return view->Model().CurrentPixels() != nullptr; }));
    EXPECT_TRUE(Child(window, "QuickToolsPanel")->isVisible());
    EXPECT_FALSE(Child(window, "BrowserViewGrid")->isVisible());
    auto* viewport = Child<ViewerPicture>(window, "MainViewportImage");
    EXPECT_EQ(viewport->Image().size(), QSize(6, 4));

    Child<QPushButton>(window, "RotateCwButton")->click();
    EXPECT_EQ(Status(window), "Rotated 90° (Unsaved)");
    // A quarter turn swaps the sides: 6 x 4 becomes 4 x 6.
    EXPECT_EQ(viewport->Image().size(), QSize(4, 6));
    // Until Save is pressed the turn exists in memory alone, so the file must still match byte for
    // byte.
    EXPECT_EQ(folder.Read("photo.png"), original);

    Child<QPushButton>(window, "SaveQuickEditsButton")->click();
    ASSERT_TRUE(SpinUntil([] { return CountShown("MessageDialog") == 1; }));
    // Where the image and its backup are, in full.
    EXPECT_EQ(Status(window),
              "Saved " + path + " (backup: " + (folder.Path() / "_backup" / "photo.png").string() + ")");
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->objectName() == "MessageDialog") w->close();
    // Decoded again from disk, so the check is on what was written and not on what the view holds.
    const RgbaImage saved = ImageCodecs::LoadRgbaFromPath(path);
    EXPECT_EQ(saved.Width, 4);
    EXPECT_EQ(saved.Height, 6);
    EXPECT_EQ(folder.Read("_backup/photo.png"), original);

    // Escape goes back to the browser, which shows the file as it is now:
    // its thumbnail, caption and details are of the turned picture.
    QTest::keyClick(view, Qt::Key_Escape);
    EXPECT_TRUE(Child(window, "BrowserViewGrid")->isVisible());
    // A reference into the model's list, valid for as long as the model keeps that list. No new
    // listing is started while it is in use here.
    const ViewerItem& item = view->Model().Items()[0];
    ASSERT_NE(item.Thumbnail, nullptr);
    EXPECT_EQ(std::pair(item.Thumbnail->Width, item.Thumbnail->Height), std::pair(4, 6));
    // The picture is small enough to be its own thumbnail, so the thumbnail's pixels can be
    // compared with the saved file's one by one.
    EXPECT_EQ(item.Thumbnail->Rgba, saved.Rgba);
    EXPECT_EQ(item.FileSizeBytes, static_cast<int64_t>(fs::file_size(path)));
    const QString caption = view->ThumbnailList()->item(0)->text();
    EXPECT_TRUE(caption.startsWith(QStringLiteral("photo.png\n4×6 • "))) << caption.toStdString();
    EXPECT_EQ(Child<QLabel>(window, "DetailDimensions")->text(), QStringLiteral("4 × 6 px"));
    const QPixmap inspector = Child<QLabel>(window, "InspectorImage")->pixmap();
    // The turned picture is portrait, so its preview must be higher than it is wide. A preview
    // left from before the save would be wider than high.
    EXPECT_GT(inspector.height(), inspector.width());
    // The second Escape, pressed in the browser, closes the window, which then deletes itself. The
    // weak pointer turns null at that moment; the plain one must not be used after it.
    QPointer<ViewerWindow> alive(window);
    QTest::keyClick(view, Qt::Key_Escape);
    EXPECT_TRUE(SpinUntil([&] { return alive.isNull(); }));
}

// Save with nothing edited leaves the photo as it is: no second encoding of
// the JPEG, no backup copy, no notice that changes were saved.
TEST_F(ViewerUiTest, SaveWithoutQuickEditsLeavesThePhotoAlone) {
    // A JPEG makes a needless save visible: encoding it again would normally change its bytes,
    // while a PNG's pixels would survive.
    const std::string path = folder.Image("photo.jpg", 8, 6);
    const auto original = folder.Read("photo.jpg");
    auto* window = new ViewerWindow(QString::fromStdString(path));
    window->show();
    ViewerView* view = window->view();
    ASSERT_TRUE(SpinUntil([&] { return view->Model().CurrentPixels() != nullptr; }));
    Child<QPushButton>(window, "SaveQuickEditsButton")->click();
    // Gives a notice that was merely queued the chance to appear, so that the count of zero below
    // means something.
    QCoreApplication::processEvents();
    EXPECT_EQ(CountShown("MessageDialog"), 0);
    EXPECT_EQ(Status(window), "Nothing to save: photo.jpg has no unsaved quick edits.");
    EXPECT_EQ(folder.Read("photo.jpg"), original);
    EXPECT_FALSE(fs::exists(folder.Path() / "_backup"));
}

// Opened on an image, as the editor opens it, the viewer shows that image
// without selecting it: "Batch Selected" takes the whole folder until the
// user picks images, stepping through the images keeps what the user picked,
// and a pick refused at the unsaved-edits question gives the picks back.
TEST_F(ViewerUiTest, TheImageShownIsNotPartOfTheSelectionABatchTakes) {
    // The five names sort as p0 to p4, so a row number in the list is also the number in the file
    // name.
    for (int i = 0; i < 5; ++i) folder.Image("p" + std::to_string(i) + ".png", 4, 3, uint8_t(i));
    auto* window = new ViewerWindow(QString::fromStdString(folder.File("p3.png")));
    window->show();
    ViewerView* view = window->view();
    ASSERT_TRUE(SpinUntil([&] { return !view->Model().IsListing() && view->Model().CurrentPixels(); }));
    QListWidget* list = view->ThumbnailList();
    // Opens the dialog with the real button and reads which files it was given. The dialog is
    // deleted again before returning, so that the next call finds its own and not an earlier one.
    auto batchFiles = [&] {
        std::vector<std::string> names;
        Child<QPushButton>(window, "BatchButton")->click();
        auto* dialog = qobject_cast<ViewerBatchDialog*>(Shown("ViewerBatchDialog"));
        EXPECT_NE(dialog, nullptr);
        if (!dialog) return names;
        for (const std::string& file : dialog->Model().Files()) names.push_back(fs::path(file).filename().string());
        delete dialog;
        return names;
    };
    // A real mouse click in the middle of the row's rectangle, in the viewport's coordinates.
    // Selection and current row then change by the list's own rules, including what Ctrl does.
    auto pick = [&](int row, Qt::KeyboardModifiers modifiers) {
        QTest::mouseClick(list->viewport(), Qt::LeftButton, modifiers, list->visualItemRect(list->item(row)).center());
    };
    // The list does not promise the order of its selected items, so the rows are sorted before
    // they are compared.
    auto selected = [&] {
        std::vector<int> rows;
        for (const QListWidgetItem* item : list->selectedItems()) rows.push_back(list->row(item));
        std::sort(rows.begin(), rows.end());
        return rows;
    };
    // Current and selected are two different things here: the opened picture p3 is the current row
    // while the selection is empty, and an empty selection makes the batch take all five files.
    EXPECT_EQ(list->currentRow(), 3);
    EXPECT_EQ(selected(), std::vector<int>{});
    EXPECT_EQ(batchFiles().size(), 5u);

    // Back to the browser, where the list can be clicked.
    QTest::keyClick(view, Qt::Key_Escape);
    pick(0, Qt::NoModifier);
    // Ctrl adds row 2 to the selection and makes it current, so the picks are {0, 2} and Return
    // below opens p2.
    pick(2, Qt::ControlModifier);
    EXPECT_EQ(view->Model().CurrentIndex(), 2);
    QTest::keyClick(view, Qt::Key_Return);
    // Two steps to the right go from row 2 over 3 to 4. The current row follows the picture shown
    // while the picks stay {0, 2}.
    QTest::keyClick(view, Qt::Key_Right);
    QTest::keyClick(view, Qt::Key_Right);
    ASSERT_TRUE(SpinUntil([&] { return view->Model().CurrentPixels() != nullptr; }));
    EXPECT_EQ(view->Model().LoadedImagePath(), folder.File("p4.png"));
    EXPECT_EQ(list->currentRow(), 4);
    EXPECT_EQ(selected(), (std::vector<int>{0, 2}));
    EXPECT_EQ(batchFiles(), (std::vector<std::string>{"p0.png", "p2.png"}));

    // Edits held on p4; a click on p1 asks, and Cancel keeps p4 and the picks.
    Child<QPushButton>(window, "GrayscaleButton")->click();
    // Going back to the browser holds on to the unsaved edit without asking. It is the click on
    // another picture that brings up the question.
    QTest::keyClick(view, Qt::Key_Escape);
    pick(1, Qt::NoModifier);
    ASSERT_TRUE(SpinUntil([] { return CountShown("ViewerSavePrompt") == 1; }));
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->objectName() == "ViewerSavePrompt")
            w->findChild<ConfirmSaveView*>()->Answer(SaveChoice::Cancel);
    // Waits until the prompt is gone, so that what Cancel restores is in place before it is
    // checked.
    ASSERT_TRUE(SpinUntil([] { return CountShown("ViewerSavePrompt") == 0; }));
    // The click on p1 had already moved the list's current row and selection, so both have to be
    // put back along with the model's index.
    EXPECT_EQ(view->Model().CurrentIndex(), 4);
    EXPECT_TRUE(view->Model().HasUnsavedEdits());
    EXPECT_EQ(list->currentRow(), 4);
    EXPECT_EQ(selected(), (std::vector<int>{0, 2}));
}

// Four quadrants: red and green over blue and white.
QImage Quadrants(int width, int height) {
    QImage image(width, height, QImage::Format_RGBA8888);
    // The halves are split by integer division. In an 800 x 600 image, (399, 299) is red, (400,
    // 299) green, (399, 300) blue and (400, 300) white.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixelColor(
                x, y, y < height / 2 ? (x < width / 2 ? Qt::red : Qt::green) : (x < width / 2 ? Qt::blue : Qt::white));
    return image;
}

// The picture paints only the part asked for, from the right pixels, however
// far it is zoomed in or out, stretched or fitted.
TEST_F(ViewerUiTest, ThePicturePaintsTheRightPixelsAtEveryZoom) {
    // The widget is not shown: render() paints it directly, so sizes far beyond a screen can be
    // tested.
    ViewerPicture picture;
    picture.SetImage(Quadrants(800, 600));
    // At is a point in the widget. At 16 times, x 6390 is image column 399, the last red one, and
    // 6410 is column 400, the first green one. Fitted into 400 x 900 the picture shrinks by half
    // to 400 x 300 and starts at y 300, so y 100 is empty and (390, 310) is image point (780, 20).
    // In 2000 x 300 it starts at x 800, so (810, 290) is image point (20, 580).
    const struct {
        const char* Name;
        QSize Size;
        bool Fitted;
        QPoint At;
        QColor Expected;
    } cases[] = {
        {"1600 %, its far corner", {12800, 9600}, false, {12795, 9595}, Qt::white},
        {"1600 %, left of the middle", {12800, 9600}, false, {6390, 100}, Qt::red},
        {"1600 %, right of the middle", {12800, 9600}, false, {6410, 100}, Qt::green},
        {"a tenth, lower left", {80, 60}, false, {10, 50}, Qt::blue},
        {"a tenth, upper right", {80, 60}, false, {70, 10}, Qt::green},
        {"fitted into a tall room, above it", {400, 900}, true, {200, 100}, Qt::transparent},
        {"fitted into a tall room, its upper right", {400, 900}, true, {390, 310}, Qt::green},
        {"fitted into a wide room, its lower left", {2000, 300}, true, {810, 290}, Qt::blue},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        picture.SetFitted(c.Fitted);
        picture.resize(c.Size);
        QImage out(1, 1, QImage::Format_ARGB32);
        // A new QImage has undefined contents. Clearing it also makes the expected transparent
        // result mean that the widget painted nothing there.
        out.fill(Qt::transparent);
        // Asks for a single pixel, which lands at (0, 0) of the one-pixel image. Leaving out the
        // window background flag keeps the room around a fitted picture transparent.
        picture.render(&out, QPoint(), QRegion(QRect(c.At, QSize(1, 1))), QWidget::DrawChildren);
        EXPECT_EQ(out.pixelColor(0, 0), c.Expected) << out.pixelColor(0, 0).name(QColor::HexArgb).toStdString();
    }
}

// Zooming keeps the point looked at in place: the middle of the view for the
// zoom buttons, the point under the pointer for the wheel.
TEST_F(ViewerUiTest, ZoomingKeepsThePointLookedAtInPlace) {
    // At the zooms used below the picture is larger than its view, for example 1600 x 1200 at 4
    // times, so there is something to scroll and a place to keep.
    const std::string path = folder.Image("p.png", 400, 300);
    auto* window = new ViewerWindow(QString::fromStdString(path));
    window->show();
    ViewerView* view = window->view();
    ASSERT_TRUE(SpinUntil([&] { return view->Model().CurrentPixels() != nullptr; }));
    auto* scroll = Child<QScrollArea>(window, "ImageScrollViewer");
    QWidget* room = scroll->viewport();
    auto* picture = Child<ViewerPicture>(window, "MainViewportImage");
    // The picture's point (in its own pixels) under a point of the view.
    auto under = [&](QPointF at) {
        // A zoom resizes the picture and moves the scroll bars. Pending layout work has to finish
        // before the picture's position is read, or old and new values would be mixed.
        QCoreApplication::processEvents();
        return (at - QPointF(picture->pos())) / view->Model().Zoom();
    };
    const QPointF middle(room->width() / 2.0, room->height() / 2.0);
    // Starts from a known state: at 4 times, the middle of the view is the middle of the 400 x 300
    // picture, point (200, 150).
    view->Model().SetZoomLevel(4.0);
    QPointF before = under(middle);
    EXPECT_NEAR(before.x(), 200, 1);
    EXPECT_NEAR(before.y(), 150, 1);
    Child<QPushButton>(window, "ZoomInButton")->click();
    QPointF after = under(middle);
    // Scrolling moves in whole screen pixels, so the point can shift by a fraction of a picture
    // pixel. At 5 times, one screen pixel is 0.2 of the picture's.
    EXPECT_NEAR(after.x(), before.x(), 1);
    EXPECT_NEAR(after.y(), before.y(), 1);

    // Deliberately off centre: zooming about the middle of the view would move this point and fail
    // the checks below.
    const QPointF pointer(room->width() / 4.0, room->height() / 3.0);
    before = under(pointer);
    // An angle of 120 is one notch of an ordinary wheel, turned away from the user. The pixel
    // delta is left empty, as with a mouse that reports notches alone.
    QWheelEvent wheel(pointer, room->mapToGlobal(pointer), {}, QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(room, &wheel);
    // The button took the zoom from 4 to 5 and one notch multiplies it by 1.15, giving 5.75.
    EXPECT_DOUBLE_EQ(view->Model().Zoom(), 5.0 * 1.15);
    after = under(pointer);
    EXPECT_NEAR(after.x(), before.x(), 1);
    EXPECT_NEAR(after.y(), before.y(), 1);
}

// A picture slow to decode holds nothing up: the window's timers tick and its
// keys step on while it decodes, and the picture stepped away from never shows.
TEST_F(ViewerUiTest, ASlowPictureDoesNotHoldTheWindow) {
    // The last argument comes back as the blue of the picture's first pixel, so 10 marks a.png and
    // 20 marks b.png.
    folder.Image("a.png", 8, 6, 10);
    folder.Image("b.png", 8, 6, 20);
    // Written by the test on the UI thread and read by the decoder on another, so it has to be
    // atomic.
    std::atomic<bool> released = false;
    auto* window = new ViewerWindow(QString::fromStdString(folder.File("a.png")));
    ViewerView* view = window->view();
    // Set before show(), so that the first picture already goes through this decoder.
    view->Model().SetImageDecoder([&released](const std::string& path) {
        // Holds a.png alone until it is released, in steps of 5 ms. The limit of about 30 seconds
        // lets the decoding thread end even if the test gives up before releasing it.
        for (int waited = 0; path.ends_with("a.png") && !released && waited < 30000; waited += 5)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return ImageCodecs::LoadRgbaFromPath(path);
    });
    window->show();
    // Makes sure a.png is really being decoded before the ticks are counted.
    ASSERT_TRUE(SpinUntil([&] { return view->Model().IsLoadingImage(); }));
    int ticks = 0;
    QTimer heartbeat;
    QObject::connect(&heartbeat, &QTimer::timeout, [&] { ++ticks; });
    heartbeat.start(5);
    EXPECT_TRUE(SpinUntil([&] { return ticks >= 3; }, 10000));
    EXPECT_EQ(Status(window), "Loading a.png…");
    std::vector<int> shown;  // the blue of every picture the view showed
    auto* picture = Child<ViewerPicture>(window, "MainViewportImage");
    // Steps on while a.png is still held, so its result is bound to arrive after the view has
    // moved to b.png.
    QTest::keyClick(view, Qt::Key_Right);
    EXPECT_EQ(view->Model().CurrentIndex(), 1);
    // The view is blank while b.png is awaited: neither the picture left behind nor an earlier one
    // stands in for it.
    EXPECT_TRUE(picture->Image().isNull());
    heartbeat.stop();
    // A second handler on the same timer that samples the picture on show. With an interval of 0
    // it runs whenever the event loop has nothing else to do, so a brief showing of a.png is
    // likely to be caught.
    QObject::connect(&heartbeat, &QTimer::timeout, [&] {
        if (!picture->Image().isNull()) shown.push_back(picture->Image().pixelColor(0, 0).blue());
    });
    heartbeat.start(0);
    // Released after the sampler has started; the other way round, a late a.png could come and go
    // unseen.
    released = true;
    ASSERT_TRUE(SpinUntil([&] { return !view->Model().IsLoadingImage(); }));
    QCoreApplication::processEvents();
    heartbeat.stop();
    EXPECT_EQ(Status(window), "Viewing: b.png (8×6)");
    // Needed besides the last check, because all_of is true for an empty list: without it, a view
    // that showed nothing at all would pass.
    ASSERT_FALSE(picture->Image().isNull());
    EXPECT_EQ(picture->Image().pixelColor(0, 0).blue(), 20);
    EXPECT_TRUE(std::all_of(shown.begin(), shown.end(), [](int blue) { return blue == 20; }));
}

// Checks that F11 leads to full screen and back to the browser, that the window returns to the
// state it had, and that the key also works while a text box has the focus.
TEST_F(ViewerUiTest, FullScreenComesAndGoesWithF11) {
    folder.Image("a.tga", 5, 5);
    auto* window = new ViewerWindow(QString::fromStdString(folder.Path().string()));
    window->show();
    // Maximized on purpose: leaving full screen must give this state back and not drop the window
    // to its normal size.
    window->setWindowState(Qt::WindowMaximized);
    ViewerView* view = window->view();
    ASSERT_TRUE(SpinUntil([&] { return !view->Model().IsListing(); }));
    QTest::keyClick(view, Qt::Key_F11);
    EXPECT_TRUE(Child(window, "FullscreenGrid")->isVisible());
    EXPECT_FALSE(Child(window, "TopToolbarBorder")->isVisible());
    // The window state is a set of flags, so full screen is tested as one bit and may be combined
    // with others.
    EXPECT_TRUE(window->windowState() & Qt::WindowFullScreen);
    // Decoded through the system's codecs: a TGA shows too.
    EXPECT_TRUE(SpinUntil([&] { return !Child<ViewerPicture>(window, "FullscreenImage")->Image().isNull(); }));
    EXPECT_EQ(Child<QLabel>(window, "FullscreenTitle")->text(), "a.tga (5×5)");
    QTest::keyClick(view, Qt::Key_F11);
    EXPECT_TRUE(Child(window, "BrowserViewGrid")->isVisible());
    EXPECT_FALSE(window->windowState() & Qt::WindowFullScreen);
    EXPECT_TRUE(window->windowState() & Qt::WindowMaximized);

    // From the folder path box too, which keeps the keys that type.
    auto* box = Child<QLineEdit>(window, "FolderPathBox");
    box->setFocus();
    QTest::keyClick(box, Qt::Key_F11);
    EXPECT_TRUE(Child(window, "FullscreenGrid")->isVisible());
    // Full screen hides the path box, so the focus may have moved. The key goes to whichever
    // widget has it now, or to the window if none has.
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : window, Qt::Key_F11);
    EXPECT_TRUE(Child(window, "BrowserViewGrid")->isVisible());
}

// Full screen's title gives the size of the picture it shows: a photo turned
// by a quick edit is as high as it now is, and a file that could not be read
// has no size to give.
TEST_F(ViewerUiTest, TheFullScreenTitleGivesTheSizeOfThePictureShown) {
    // A hundred equal bytes under a .png name match no picture format, so the file is listed but
    // cannot be decoded.
    folder.Bytes("broken.png", std::vector<uint8_t>(100, 3));
    const std::string photo = folder.Image("photo.png", 6, 4);
    // The 6 x 4 photo is turned, so its title must read 4×6; the broken file's title is the bare
    // name.
    const struct {
        std::string Path;
        bool Turned;
        const char* Title;
    } cases[] = {{photo, true, "photo.png (4×6)"}, {folder.File("broken.png"), false, "broken.png"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Title);
        auto* window = new ViewerWindow(QString::fromStdString(c.Path));
        window->show();
        ViewerView* view = window->view();
        // Waits for loading to end, not for pixels to arrive: the broken file has none, and a wait
        // for them would run until its timeout.
        ASSERT_TRUE(SpinUntil([&] {
            return view->Model().DisplayMode() == ViewerDisplayMode::ImageView && !view->Model().IsLoadingImage();
        }));
        if (c.Turned) Child<QPushButton>(window, "RotateCwButton")->click();
        QTest::keyClick(view, Qt::Key_F11);
        EXPECT_EQ(Child<QLabel>(window, "FullscreenTitle")->text().toStdString(), c.Title);
        // Escape returns to the view that full screen was entered from, here the image view and
        // not the browser.
        QTest::keyClick(view, Qt::Key_Escape);
        EXPECT_TRUE(Child(window, "ImageViewGrid")->isVisible());
        // Deleted and not closed, because closing with the unsaved turn would bring up the save
        // question. It also clears the way for the next case's window.
        delete window;
    }
}

// Covers three ways the keyboard and the close button meet an unsaved edit: typing in the path
// box, the V key in the viewer, and closing twice.
TEST_F(ViewerUiTest, ClosingWithUnsavedEditsAsksOnceAndKeysInThePathBoxStayThere) {
    const std::string path = folder.Image("p.png", 3, 3);
    auto* window = new ViewerWindow(QString::fromStdString(path));
    window->show();
    ViewerView* view = window->view();
    ASSERT_TRUE(SpinUntil([&] { return view->Model().CurrentPixels() != nullptr; }));
    Child<QPushButton>(window, "GrayscaleButton")->click();

    // Changing the mode holds on to the edit without asking; the path box is in the browser.
    view->Model().SetMode(ViewerDisplayMode::Browser);
    auto* box = Child<QLineEdit>(window, "FolderPathBox");
    box->setFocus();
    // V typed here must end up as text. The same key pressed in the viewer itself asks to close
    // it, as the next step shows.
    QTest::keyClicks(box, "v ");
    EXPECT_TRUE(box->text().endsWith("v "));
    EXPECT_EQ(CountShown("ViewerSavePrompt"), 0);

    // V asks first; Cancel keeps the viewer and its edits.
    view->setFocus();
    QTest::keyClick(view, Qt::Key_V);
    ASSERT_TRUE(SpinUntil([] { return CountShown("ViewerSavePrompt") == 1; }));
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->objectName() == "ViewerSavePrompt")
            w->findChild<ConfirmSaveView*>()->Answer(SaveChoice::Cancel);
    ASSERT_TRUE(SpinUntil([] { return CountShown("ViewerSavePrompt") == 0; }));
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(view->Model().HasUnsavedEdits());

    QPointer<ViewerWindow> alive(window);
    // The first close is held back by the question. The second must find that question open and
    // not put up another, so exactly one prompt is counted below.
    window->close();
    window->close();
    QCoreApplication::processEvents();
    ASSERT_EQ(CountShown("ViewerSavePrompt"), 1);
    EXPECT_TRUE(window->isVisible());
    ConfirmSaveView* prompt = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->objectName() == "ViewerSavePrompt") prompt = w->findChild<ConfirmSaveView*>();
    // The prompt is dereferenced next, so a missing one has to end the test here.
    ASSERT_NE(prompt, nullptr);
    EXPECT_EQ(prompt->DocumentName(), "p.png");
    // Discard lets the held-back close go through: the window goes away, and with nothing saved
    // there is no backup folder.
    prompt->Answer(SaveChoice::Discard);
    EXPECT_TRUE(SpinUntil([&] { return alive.isNull(); }));
    EXPECT_FALSE(fs::exists(folder.Path() / "_backup"));
}

// Closes the window while work for it may still be under way. Apart from the window going away
// nothing is compared: a result delivered to a destroyed object would show as a crash.
TEST_F(ViewerUiTest, ClosingWhileThumbnailsLoadLeavesNothingBehind) {
    for (int i = 0; i < 300; ++i) folder.Image("p" + std::to_string(i) + ".png", 64, 64);
    QPointer<ViewerWindow> window = new ViewerWindow(QString::fromStdString(folder.Path().string()));
    window->show();
    // One row is enough to know the list is filling. Waiting for more would risk closing after the
    // work is done.
    ASSERT_TRUE(SpinUntil([&] { return window->view()->ThumbnailList()->count() > 0; }));
    window->close();
    ASSERT_TRUE(SpinUntil([&] { return window.isNull(); }));
    QElapsedTimer settle;
    // Keeps the event loop turning for 200 ms after the window is gone, so that late results have
    // time to arrive while the test still runs.
    settle.start();
    while (settle.elapsed() < 200) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

// Cancels a conversion from inside its own progress signal and checks that the dialog, its status
// line and the output folder agree on how far it got.
TEST_F(ViewerUiTest, ABatchConvertShowsProgressAndStopsWhenCancelled) {
    for (int i = 0; i < 50; ++i) folder.Image("IMG_" + std::to_string(1000 + i) + ".png", 640, 480, uint8_t(i));
    auto* window = new ViewerWindow(QString::fromStdString(folder.Path().string()));
    window->show();
    ASSERT_TRUE(SpinUntil([&] { return !window->view()->Model().IsListing(); }, 60000));
    Child<QPushButton>(window, "BatchButton")->click();
    auto* dialog = qobject_cast<ViewerBatchDialog*>(Shown("ViewerBatchDialog"));
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(Child<QLabel>(dialog, "EditFilesCountText")->text(), "50 files selected for batch processing.");
    EXPECT_EQ(Child<QLineEdit>(dialog, "OutputDirBox")->text().toStdString(), folder.Path().string());

    const fs::path out = folder.Path() / "out";
    // Entry 2 of the list is the JPEG output, as the .jpg extension checked below confirms.
    // Reordering the list would need a change here.
    Child<QComboBox>(dialog, "FormatCombo")->setCurrentIndex(2);
    auto* outputBox = Child<QLineEdit>(dialog, "OutputDirBox");
    // The box already holds the image folder. Selecting it makes the typed path replace that text
    // instead of being added to it.
    outputBox->selectAll();
    QTest::keyClicks(outputBox, QString::fromStdString(out.string()));
    auto* progress = Child<QProgressBar>(dialog, "EditProgressBar");
    auto* cancel = Child<QPushButton>(dialog, "CancelBatchEditButton");
    EXPECT_FALSE(cancel->isEnabled());
    int shownProgress = 0;
    // Acts once, on the first progress above zero: by then part of the work is done, and the rest
    // can still be stopped. The recorded value keeps later signals from doing it again.
    QObject::connect(progress, &QProgressBar::valueChanged, [&](int value) {
        if (value > 0 && shownProgress == 0) {
            shownProgress = value;
            dialog->close();  // refused while the job runs
            cancel->click();
        }
    });
    Child<QPushButton>(dialog, "ApplyBatchEditsButton")->click();
    // The click has returned while the job still runs, so the button must already be disabled
    // against a second start.
    EXPECT_FALSE(Child(dialog, "ApplyBatchEditsButton")->isEnabled());
    ASSERT_TRUE(SpinUntil([&] { return !dialog->Model().IsBusy(); }, 60000));
    EXPECT_GT(shownProgress, 0);
    // The close asked for during the run must have been refused: the dialog is still there when
    // the job has stopped.
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_LT(progress->value(), 100);

    int written = 0;
    for (const auto& entry : fs::directory_iterator(out)) {
        EXPECT_EQ(entry.path().extension(), ".jpg") << entry.path();
        // Each file left behind must decode at full width: cancelling stops between pictures and
        // leaves no half-written one.
        const RgbaImage image = ImageCodecs::LoadRgbaFromPath(entry.path());
        EXPECT_EQ(image.Width, 640);
        ++written;
    }
    EXPECT_GT(written, 0);
    // At least one file and fewer than 50 shows that the run was really cut short. The exact
    // number depends on timing, so the status line is compared with the files counted on disk.
    EXPECT_LT(written, 50);
    EXPECT_EQ(Child<QLabel>(dialog, "EditStatusText")->text().toStdString(),
              "Cancelled after " + std::to_string(written) + " of 50 files.");
    EXPECT_TRUE(Child(dialog, "ApplyBatchEditsButton")->isEnabled());
    Child<QPushButton>(dialog, "CloseEditButton")->click();
    EXPECT_TRUE(SpinUntil([] { return Shown("ViewerBatchDialog") == nullptr; }));
}

// A camera's photos (IMG_0001.JPG) edited in their own folder, keeping
// their format: Apply on the dialog's defaults touches nothing, and turning
// them grey rewrites each photo after its backup. Both runs used to leave a
// lower-cased IMG_0001.jpg beside each photo, which the viewer then listed.
TEST_F(ViewerUiTest, ABatchEditInTheImagesOwnFolderRewritesThemInPlace) {
    for (const char* name : {"IMG_0001.JPG", "IMG_0002.JPG"}) folder.Image(name, 8, 6);
    const auto original = folder.Read("IMG_0001.JPG");
    auto* window = new ViewerWindow(QString::fromStdString(folder.Path().string()));
    window->show();
    ViewerView* view = window->view();
    ASSERT_TRUE(SpinUntil([&] { return !view->Model().IsListing(); }));
    Child<QPushButton>(window, "BatchButton")->click();
    auto* dialog = qobject_cast<ViewerBatchDialog*>(Shown("ViewerBatchDialog"));
    ASSERT_NE(dialog, nullptr);
    auto* apply = Child<QPushButton>(dialog, "ApplyBatchEditsButton");
    // A finished batch makes the viewer list its folder again, so a run counts as over when that
    // listing is done as well. Otherwise the thumbnail count below could still be the old one.
    const auto run = [&] {
        return ApplyAndCloseTheNotice(apply) && SpinUntil([&] { return !view->Model().IsListing(); });
    };
    // Walks subfolders too and names folders as well as files, which is why "_backup" itself
    // appears in the expected list. Sorting makes up for the directory order being unspecified;
    // capitals sort before the underscore.
    const auto listing = [&] {
        std::vector<std::string> names;
        for (const auto& entry : fs::recursive_directory_iterator(folder.Path()))
            names.push_back(fs::relative(entry.path(), folder.Path()).string());
        std::sort(names.begin(), names.end());
        return names;
    };

    // With the defaults nothing about the photos has to change, yet both still count as processed,
    // and no backup folder appears.
    ASSERT_TRUE(run());
    EXPECT_EQ(Child<QLabel>(dialog, "EditStatusText")->text().toStdString(), "Success: All 2 files processed.");
    EXPECT_EQ(listing(), (std::vector<std::string>{"IMG_0001.JPG", "IMG_0002.JPG"}));
    EXPECT_EQ(view->ThumbnailList()->count(), 2);

    Child<QCheckBox>(dialog, "GrayscaleCheck")->setChecked(true);
    ASSERT_TRUE(run());
    EXPECT_EQ(listing(), (std::vector<std::string>{"IMG_0001.JPG", "IMG_0002.JPG", "_backup", "_backup/IMG_0001.JPG",
                                                   "_backup/IMG_0002.JPG"}));
    EXPECT_EQ(folder.Read("_backup/IMG_0001.JPG"), original);
    const RgbaImage grey = ImageCodecs::LoadRgbaFromPath(folder.File("IMG_0001.JPG"));
    // Four bytes make a pixel, so 4 * 5 is the red of the sixth pixel in the first row and + 2 its
    // blue. JPEG is lossy, so the two may differ by up to 2 and still be grey.
    EXPECT_LE(std::abs(grey.Rgba[4 * 5] - grey.Rgba[4 * 5 + 2]), 2) << "the photo itself is grey";
    // Still two: the copies in the backup folder are not listed as pictures of this one.
    EXPECT_EQ(view->ThumbnailList()->count(), 2);
}

// At the size it opens with, the edit tab shows every control across its
// width, in English and in German: the adjustments' check boxes wrap. In one
// line they pushed Sharpen, the saturation box and the resize grid's last
// column out of sight, behind a horizontal scroll bar.
TEST_F(ViewerUiTest, TheEditTabShowsEveryControlWithoutScrollingSideways) {
    const std::string photo = folder.Image("photo.png", 4, 4);
    for (const char* code : {"en", "de"}) {
        SCOPED_TRACE(code);
        // Lives for one round of the loop. The dialog is deleted at the end of the round, before
        // this object goes out of scope.
        const test::ScopedLanguage language(code);
        auto* dialog = new ViewerBatchDialog({photo}, folder.Path().string());
        dialog->show();
        // Lets the layout run, so that the positions read below are final.
        QCoreApplication::processEvents();
        auto* scroll = dialog->findChild<QScrollArea*>();
        ASSERT_NE(scroll, nullptr);
        // A scroll bar whose maximum is 0 has nowhere to go: the content is no wider than the
        // view.
        EXPECT_EQ(scroll->horizontalScrollBar()->maximum(), 0);
        const QRect room = scroll->viewport()->rect();
        for (const char* name : {"SharpenCheck", "DenoiseCheck", "SaturationBox", "ResizeHeightBox", "FormatCombo"}) {
            QWidget* control = Child(dialog, name);
            // The controls sit at different depths, so their corners are converted to the
            // viewport's coordinates before they are compared. QRect::right() is the last column
            // inside a rectangle, on both sides of the check.
            const QRect place(control->mapTo(scroll->viewport(), QPoint()), control->size());
            EXPECT_LE(place.right(), room.right()) << name;
        }
        delete dialog;
    }
}

// A batch that rewrites the image shown (turned grey in place) shows the
// new picture once the folder is listed again, and Save then keeps it. The
// image view held on to the old colours, and Save wrote them back over the
// batch's work.
TEST_F(ViewerUiTest, TheImageShownFollowsABatchThatRewroteIt) {
    const std::string path = folder.Image("IMG_0001.png", 8, 6);
    auto* window = new ViewerWindow(QString::fromStdString(path));
    window->show();
    ViewerView* view = window->view();
    // Both waits are needed: the picture shown and the folder's listing are loaded separately and
    // may finish in either order.
    ASSERT_TRUE(SpinUntil([&] { return !view->Model().IsListing() && view->Model().CurrentPixels(); }));
    Child<QPushButton>(window, "BatchButton")->click();
    auto* dialog = qobject_cast<ViewerBatchDialog*>(Shown("ViewerBatchDialog"));
    ASSERT_NE(dialog, nullptr);
    Child<QCheckBox>(dialog, "GrayscaleCheck")->setChecked(true);
    ASSERT_TRUE(ApplyAndCloseTheNotice(Child<QPushButton>(dialog, "ApplyBatchEditsButton")));
    Child<QPushButton>(dialog, "CloseEditButton")->click();
    // The batch makes the folder be listed and the picture be decoded again; checking earlier
    // could catch the pixels from before.
    ASSERT_TRUE(SpinUntil([&] { return !view->Model().IsListing() && view->Model().CurrentPixels(); }));
    // Read from disk as the reference. PNG is lossless, so the model's pixels must equal these
    // exactly, with no allowance as for a JPEG.
    const std::vector<uint8_t> grey = ImageCodecs::LoadRgbaFromPath(path).Rgba;
    ASSERT_EQ(grey[4 * 5], grey[4 * 5 + 2]) << "the batch turned the file grey";
    EXPECT_EQ(view->Model().CurrentPixels()->Rgba, grey);
    // The same sixth pixel as the widget holds it, so a model that was refreshed without its view
    // would be noticed.
    EXPECT_EQ(Child<ViewerPicture>(window, "MainViewportImage")->Image().pixelColor(5, 0),
              QColor(grey[4 * 5], grey[4 * 5 + 1], grey[4 * 5 + 2]));
    EXPECT_EQ(Status(window), "Viewing: IMG_0001.png (8×6)");

    // Four quarter turns are an edit that gives the held pixels back: saved,
    // they are the batch's grey, not the picture from before it.
    for (int turn = 0; turn < 4; ++turn) Child<QPushButton>(window, "RotateCwButton")->click();
    // The sides go 8 x 6, 6 x 8, 8 x 6, 6 x 8 and back to 8 x 6. The picture still counts as
    // edited, so Save really writes, and what it writes must equal the grey read earlier.
    Child<QPushButton>(window, "SaveQuickEditsButton")->click();
    ASSERT_TRUE(SpinUntil([] { return CountShown("MessageDialog") == 1; }));
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->objectName() == "MessageDialog") w->close();
    EXPECT_EQ(ImageCodecs::LoadRgbaFromPath(path).Rgba, grey);
}

// A rename from the image view leaves it on an image of the folder, shown
// under its own name: it used to show nothing, or the renamed picture under
// the name of another.
TEST_F(ViewerUiTest, AfterARenameTheImageViewShowsTheCurrentImage) {
    // The widths are 5, 6 and 7, so the width of the picture shown tells which file it came from,
    // whatever name it has by then.
    for (int i = 1; i <= 3; ++i) folder.Image("IMG_000" + std::to_string(i) + ".png", 4 + i, 3, uint8_t(i));
    auto* window = new ViewerWindow(QString::fromStdString(folder.File("IMG_0002.png")));
    window->show();
    ViewerView* view = window->view();
    const ViewerViewModel& model = view->Model();
    ASSERT_TRUE(SpinUntil([&] { return !model.IsListing() && model.CurrentPixels(); }));
    Child<QPushButton>(window, "BatchButton")->click();
    auto* dialog = qobject_cast<ViewerBatchDialog*>(Shown("ViewerBatchDialog"));
    ASSERT_NE(dialog, nullptr);
    // A rename that succeeds closes the dialog by itself, so its end is watched through a weak
    // pointer.
    QPointer<QDialog> alive(dialog);
    Child<QCheckBox>(dialog, "RenameBackupCheck")->setChecked(false);
    QTest::keyClicks(Child<QLineEdit>(dialog, "PrefixBox"), "trip_");
    ASSERT_TRUE(ApplyAndCloseTheNotice(Child<QPushButton>(dialog, "ApplyRenamesButton")));
    // Three things have to settle: the dialog closes, the folder is listed under the new names,
    // and the current picture is loaded again.
    ASSERT_TRUE(SpinUntil([&] { return alive.isNull() && !model.IsListing() && !model.IsLoadingImage(); }));
    EXPECT_EQ(model.DisplayMode(), ViewerDisplayMode::ImageView);
    // Checked before it is used as an index, since converting a negative number to size_t would
    // give a huge one.
    ASSERT_GE(model.CurrentIndex(), 0);
    const ViewerItem& current = model.Items()[static_cast<size_t>(model.CurrentIndex())];
    // rfind with position 0 looks for the prefix at the very start and nowhere else, so a result
    // of 0 means that the name begins with it.
    EXPECT_EQ(fs::path(current.FilePath).filename().string().rfind("trip_", 0), 0u);
    ASSERT_NE(model.CurrentPixels(), nullptr);
    // The loaded path, the model's pixels and the widget's picture must all belong to the current
    // item. The distinct widths expose a right name over a wrong picture.
    EXPECT_EQ(model.LoadedImagePath(), current.FilePath);
    EXPECT_EQ(model.CurrentPixels()->Width, static_cast<int32_t>(current.Width));
    EXPECT_EQ(Child<ViewerPicture>(window, "MainViewportImage")->Image().width(), static_cast<int>(current.Width));
}

// Checks that the preview changes with the pattern as it is typed, and that the rename then does
// what the preview said.
TEST_F(ViewerUiTest, TheRenamePreviewFollowsThePattern) {
    folder.Image("IMG_1234.JPG", 2, 2);
    auto* dialog = new ViewerBatchDialog({folder.File("IMG_1234.JPG")}, folder.Path().string());
    dialog->show();
    auto* preview = Child<QListWidget>(dialog, "RenamePreviewList");
    ASSERT_EQ(preview->count(), 1);
    // The untouched pattern keeps the name and adds a three-digit counter.
    EXPECT_EQ(preview->item(0)->text(), "IMG_1234.JPG  →  IMG_1234_001.JPG");
    QTest::keyClicks(Child<QLineEdit>(dialog, "PrefixBox"), "trip_");
    QTest::keyClicks(Child<QLineEdit>(dialog, "FindBox"), "img_");
    Child<QComboBox>(dialog, "CaseModeCombo")->setCurrentIndex(1);
    // "img_" is found in IMG_1234 despite the different case and is replaced by nothing, leaving
    // 1234. The prefix and the counter make it trip_1234_001, and the extension stays in capitals.
    EXPECT_EQ(preview->item(0)->text(), "IMG_1234.JPG  →  trip_1234_001.JPG");
    Child<QPushButton>(dialog, "ApplyRenamesButton")->click();
    ASSERT_TRUE(SpinUntil([] { return CountShown("MessageDialog") == 1; }));
    EXPECT_TRUE(fs::exists(folder.Path() / "trip_1234_001.JPG"));
    // The backup keeps the old name, so the original can be found again after the rename.
    EXPECT_TRUE(fs::exists(folder.Path() / "_backup" / "IMG_1234.JPG"));
    // Taken before the notice is closed, because closing it is what lets the dialog go away.
    QPointer<QDialog> alive(dialog);
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->objectName() == "MessageDialog") w->close();
    // A rename that fully succeeded closes the dialog once its notice is gone.
    EXPECT_TRUE(SpinUntil([&] { return alive.isNull(); }));
}

// A job refused as a whole says why in the user's language, and the files
// it was given are counted in theirs.
TEST_F(ViewerUiTest, AJobThatFailsWholeSaysWhyInTheUsersLanguage) {
    const test::ScopedLanguage language("de");
    folder.Image("IMG_0001.png", 4, 4);
    const fs::path out = folder.Path() / "locked";
    fs::create_directories(out);
    // The owner may list and enter the folder but not create files in it.
    fs::permissions(out, fs::perms::owner_read | fs::perms::owner_exec);
    auto* dialog = new ViewerBatchDialog({folder.File("IMG_0001.png")}, folder.Path().string());
    dialog->show();
    EXPECT_EQ(Child<QLabel>(dialog, "EditFilesCountText")->text().toStdString(),
              "1 Datei f\u00fcr die Stapelverarbeitung ausgew\u00e4hlt.");
    auto* outputBox = Child<QLineEdit>(dialog, "OutputDirBox");
    outputBox->selectAll();
    QTest::keyClicks(outputBox, QString::fromStdString(out.string()));
    Child<QPushButton>(dialog, "ApplyBatchEditsButton")->click();
    // The result is kept and asserted after the permissions are back. An ASSERT that failed here
    // would return at once and leave the folder locked.
    const bool noticed = SpinUntil([] { return CountShown("MessageDialog") == 1; });
    fs::permissions(out, fs::perms::owner_all);
    ASSERT_TRUE(noticed);
    EXPECT_EQ(Child<QLabel>(dialog, "EditStatusText")->text().toStdString(),
              "Fehlgeschlagen: Der Ausgabeordner ist schreibgesch\u00fctzt: " + out.string());
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->objectName() == "MessageDialog") w->close();
    // Refused as a whole means that not even a partial file was left in the output folder.
    EXPECT_TRUE(fs::is_empty(out));
}

// A picture the output format cannot hold (an icon holds at most 256 x 256
// pixels) fails with the reason in the user's language; the others convert.
TEST_F(ViewerUiTest, AConversionTheFormatCannotHoldSaysWhyInTheUsersLanguage) {
    const test::ScopedLanguage language("de");
    // 300 x 300 is over the limit of 256 and 16 x 16 is under it, so one job holds one failure and
    // one success.
    auto* dialog = new ViewerBatchDialog({folder.Image("big.png", 300, 300), folder.Image("small.png", 16, 16)},
                                         folder.Path().string());
    dialog->show();
    auto* outputBox = Child<QLineEdit>(dialog, "OutputDirBox");
    outputBox->selectAll();
    // A name without a path is taken relative to the images' folder, which is where the results
    // are looked for below.
    QTest::keyClicks(outputBox, "icons");
    // Entry 10 of the list is the icon output, as the .ico file checked below confirms.
    Child<QComboBox>(dialog, "FormatCombo")->setCurrentIndex(10);
    Child<QPushButton>(dialog, "ApplyBatchEditsButton")->click();
    ASSERT_TRUE(SpinUntil([] { return CountShown("MessageDialog") == 1; }));
    QStringList notice;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->objectName() == "MessageDialog") {
            // The texts are gathered before the notice is closed, since it may be gone afterwards.
            for (QLabel* label : w->findChildren<QLabel*>()) notice << label->text();
            w->close();
        }
    // The reason is one part of a longer notice. The labels are joined and searched, so the test
    // does not depend on which of them holds it.
    EXPECT_TRUE(notice.join('|').contains(
        QStringLiteral("big.png: Die ICO-Ausgabe unterstützt Bilder bis 256x256 Pixel je Symboleintrag.")))
        << notice.join('|').toStdString();
    EXPECT_TRUE(fs::exists(folder.Path() / "icons" / "small.ico"));
    // The picture that failed leaves no file behind, while the one after it was still converted.
    EXPECT_FALSE(fs::exists(folder.Path() / "icons" / "big.ico"));
}

// A read-only folder stops a batch edit only when the edit would write
// there: an image already as asked, in its own folder, goes through; the
// same image turned grey is refused before anything is touched.
TEST_F(ViewerUiTest, AReadOnlyOutputFolderStopsOnlyAnEditThatWritesThere) {
    const std::string photo = folder.Image("card/IMG_0001.png", 4, 4);
    const fs::path card = folder.Path() / "card";
    const auto before = folder.Read("card/IMG_0001.png");
    // Takes away the right to write but leaves reading, so the photo can be decoded and its folder
    // cannot be changed.
    fs::permissions(card, fs::perms::owner_read | fs::perms::owner_exec);
    auto* dialog = new ViewerBatchDialog({photo}, card.string());
    dialog->show();
    auto* apply = Child<QPushButton>(dialog, "ApplyBatchEditsButton");
    // Gives the status line after a run, or an empty text if no notice came, which then fails the
    // comparison below with a clear message.
    const auto run = [&] {
        return ApplyAndCloseTheNotice(apply) ? Child<QLabel>(dialog, "EditStatusText")->text().toStdString()
                                             : std::string();
    };
    // Both runs are made and their texts kept before the permissions are restored, and the checks
    // come after. The first run has nothing to change in the photo, the second would have to
    // rewrite it.
    const std::string unchanged = run();
    Child<QCheckBox>(dialog, "GrayscaleCheck")->setChecked(true);
    const std::string grey = run();
    fs::permissions(card, fs::perms::owner_all);
    EXPECT_EQ(Child<QLineEdit>(dialog, "OutputDirBox")->text().toStdString(), card.string());
    EXPECT_EQ(unchanged, "Success: 1 file processed.");
    EXPECT_EQ(grey, "Failed: The output folder is read-only: " + card.string());
    EXPECT_EQ(folder.Read("card/IMG_0001.png"), before);
    // The photo is the single entry, so the refused run did not leave a backup folder either.
    EXPECT_EQ(std::distance(fs::directory_iterator(card), fs::directory_iterator()), 1);
}

// A rename of a large folder stops between two files, from its own tab:
// every file is there under its old or its new name, none twice.
TEST_F(ViewerUiTest, ABatchRenameStopsWhenCancelled) {
    std::vector<std::string> files;
    // Not a picture at all: renaming moves files without needing to decode them, and plain bytes
    // make 400 of them quick to write.
    const std::vector<uint8_t> bytes(4096, 7);
    for (int i = 0; i < 400; ++i) files.push_back(folder.Bytes("IMG_" + std::to_string(1000 + i) + ".png", bytes));
    auto* dialog = new ViewerBatchDialog(files, folder.Path().string());
    dialog->show();
    // The cancel button belongs to the rename tab and is visible once that tab is in front.
    Child<QTabWidget>(dialog, "BatchTabs")->setCurrentIndex(1);
    QTest::keyClicks(Child<QLineEdit>(dialog, "PrefixBox"), "trip_");
    // Looked up directly so that a missing button ends the test with its own message; it is
    // dereferenced right after.
    auto* cancel = dialog->findChild<QPushButton*>(QStringLiteral("CancelBatchRenameButton"));
    ASSERT_NE(cancel, nullptr) << "the rename tab has no way to stop a run";
    EXPECT_TRUE(cancel->isVisible());
    EXPECT_FALSE(cancel->isEnabled());
    Child<QPushButton>(dialog, "ApplyRenamesButton")->click();
    EXPECT_TRUE(cancel->isEnabled());
    // Pressed before control returns to the event loop, so the request arrives at the very start
    // of the run.
    cancel->click();
    // One request is enough, so the button goes dead while the run winds down.
    EXPECT_FALSE(cancel->isEnabled());
    ASSERT_TRUE(SpinUntil([&] { return !dialog->Model().IsBusy(); }, 60000));
    // Lets the end of the job reach the status line and the buttons before they are read.
    QCoreApplication::processEvents();

    // Folders are skipped so that a backup folder is not counted as a file. A file lost or doubled
    // would make the sum differ from 400, and no renamed file at all is accepted.
    int renamed = 0, kept = 0;
    for (const auto& entry : fs::directory_iterator(folder.Path())) {
        if (entry.is_directory()) continue;
        const std::string name = entry.path().filename().string();
        (name.starts_with("trip_") ? renamed : kept) += 1;
    }
    EXPECT_EQ(renamed + kept, 400);
    EXPECT_LT(renamed, 400);
    EXPECT_EQ(Child<QLabel>(dialog, "RenameStatusText")->text().toStdString(),
              "Cancelled after " + std::to_string(renamed) + " of 400 files.");
    // A cancelled run reports in the status line alone and leaves the dialog open for another try.
    EXPECT_EQ(CountShown("MessageDialog"), 0);
    EXPECT_TRUE(Child(dialog, "ApplyRenamesButton")->isEnabled());
    EXPECT_TRUE(dialog->isVisible());
    dialog->close();
}

// A picture whose file ended early shows as far as it arrived, and the
// status line says so, in the user's language.
TEST_F(ViewerUiTest, APictureThatEndsEarlySaysSoInTheUsersLanguage) {
    const test::ScopedLanguage language("de");
    // 64 x 64 pixels of 4 bytes. The values vary with little pattern, so the file compresses badly
    // and its rows are spread along its length.
    std::vector<uint8_t> noise(64 * 64 * 4);
    for (size_t i = 0; i < noise.size(); ++i) noise[i] = static_cast<uint8_t>((i * 2654435761u) >> 13);
    std::vector<uint8_t> png = ImageCodecs::EncodePng(noise, 64, 64);
    // With half the file gone some rows can still be decoded and others cannot.
    png.resize(png.size() / 2);
    auto* window = new ViewerWindow(QString::fromStdString(folder.Bytes("cut.png", png)));
    window->show();
    ViewerView* view = window->view();
    ASSERT_TRUE(SpinUntil([&] { return view->Model().CurrentPixels() != nullptr; }));
    // The row count is present when the file ended early. It has to be checked before it is
    // dereferenced for the expected text below.
    ASSERT_TRUE(view->Model().CurrentPixels()->RowsDecoded);
    EXPECT_EQ(Status(window), "Anzeige: cut.png (64×64), aber die Datei endet vorzeitig: " +
                                  std::to_string(*view->Model().CurrentPixels()->RowsDecoded) +
                                  " von 64 Zeilen wurden vollständig dekodiert.");
    window->close();
}

// What the viewer and its batch dialog report (the status lines, the
// counts, the notices) reads in the user's language and follows a switch.
TEST_F(ViewerUiTest, TheViewersReportsReadInTheUsersLanguage) {
    // Not const, unlike in most of these tests, because the language is switched in the middle.
    test::ScopedLanguage language("de");
    const std::string path = folder.Image("photo.png", 6, 4);
    folder.Image("other.png", 2, 2);
    auto* window = new ViewerWindow(QString::fromStdString(path));
    window->show();
    ViewerView* view = window->view();
    ASSERT_TRUE(SpinUntil([&] { return view->Model().CurrentPixels() != nullptr; }));
    EXPECT_EQ(Status(window), "Anzeige: photo.png (6×4)");
    EXPECT_EQ(Child<QLabel>(window, "DetailDimensions")->text().toStdString(), "6 × 4 px");
    Child<QPushButton>(window, "RotateCwButton")->click();
    EXPECT_EQ(Status(window), "Um 90° gedreht (nicht gespeichert)");
    // No edit comes between the two checks, so the status line must be built anew in the new
    // language, not kept as finished text.
    language.Switch("tr");
    EXPECT_EQ(Status(window), "90° döndürüldü (kaydedilmedi)");
    language.Switch("fr");

    // Made with the window as its parent, so it is deleted together with it.
    auto* dialog = new ViewerBatchDialog({folder.File("photo.png"), folder.File("other.png")}, std::string(), window);
    dialog->show();
    EXPECT_EQ(Child<QLabel>(dialog, "EditFilesCountText")->text().toStdString(),
              "2 fichiers sélectionnés pour le traitement par lots.");
    auto* outputBox = Child<QLineEdit>(dialog, "OutputDirBox");
    outputBox->selectAll();
    // Spaces alone count as no folder: the job is refused with a notice and does not treat them as
    // a path.
    QTest::keyClicks(outputBox, "   ");
    Child<QPushButton>(dialog, "ApplyBatchEditsButton")->click();
    ASSERT_TRUE(SpinUntil([] { return CountShown("MessageDialog") == 1; }));
    QStringList shown;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->objectName() == "MessageDialog") {
            shown << w->windowTitle();
            for (QLabel* label : w->findChildren<QLabel*>()) shown << label->text();
            w->close();
        }
    EXPECT_TRUE(shown.contains(QStringLiteral("Veuillez choisir un dossier de sortie.")))
        << shown.join('|').toStdString();
    // Both the open dialog's count and the window's status line have to follow, although they were
    // last set under other languages.
    language.Switch("en");
    EXPECT_EQ(Child<QLabel>(dialog, "EditFilesCountText")->text().toStdString(),
              "2 files selected for batch processing.");
    EXPECT_EQ(Status(window), "Rotated 90° (Unsaved)");
}

// A file the image view cannot read says why in the user's language.
TEST_F(ViewerUiTest, AnImageThatCannotBeReadSaysWhyInTheUsersLanguage) {
    const test::ScopedLanguage language("de");
    folder.Bytes("broken.png", std::vector<uint8_t>(100, 3));
    auto* window = new ViewerWindow(QString::fromStdString(folder.File("broken.png")));
    window->show();
    ViewerView* view = window->view();
    // Waits for the attempt to end, since a failed load leaves no pixels to wait for.
    ASSERT_TRUE(SpinUntil([&] {
        return view->Model().DisplayMode() == ViewerDisplayMode::ImageView && !view->Model().IsLoadingImage();
    }));
    EXPECT_EQ(Status(window), "broken.png konnte nicht geladen werden: Das Bildformat wurde nicht erkannt.");
    EXPECT_EQ(view->Model().CurrentPixels(), nullptr);
}

// The viewer's counts take the form their number asks for in each language;
// English too ("1 file selected for batch processing.").
TEST_F(ViewerUiTest, TheViewersCountsReadInTheFormOfTheirNumber) {
    // Every case switches the language; the test ends in the one it began in.
    test::ScopedLanguage language("en");
    folder.Image("only.png", 2, 2);
    // English is the text the program asks for, with its number filled in; Shown is the form that
    // number needs. In "0 of 1" the noun goes with the total, hence "file", while "1 sur 5" takes
    // the plural "fichiers". French uses the singular for 0 as well.
    const struct {
        const char* Language;
        const char* English;
        const char* Shown;
    } cases[] = {
        {"de", "1 files selected for batch processing.", "1 Datei f\u00fcr die Stapelverarbeitung ausgew\u00e4hlt."},
        {"fr", "1 files selected for batch processing.",
         "1 fichier s\u00e9lectionn\u00e9 pour le traitement par lots."},
        {"es", "1 files selected for batch processing.", "1 archivo seleccionado para el procesamiento por lotes."},
        {"it", "1 files selected for batch processing.", "1 file selezionato per l'elaborazione batch."},
        {"tr", "1 files selected for batch processing.", "Toplu i\u015flem i\u00e7in 1 dosya se\u00e7ildi."},
        {"en", "1 files selected for batch processing.", "1 file selected for batch processing."},
        {"en", "Cancelled after 0 of 1 file(s).", "Cancelled after 0 of 1 file."},
        {"fr", "Cancelled after 1 of 5 file(s).", "Annul\u00e9 apr\u00e8s 1 sur 5 fichiers."},
        {"de", "Found 1 images in Fotos.", "1 Bild in Fotos gefunden."},
        {"de", "Found 3 images in Fotos.", "3 Bilder in Fotos gefunden."},
        {"fr", "Found 0 images in Photos.", "0 image trouv\u00e9e dans Photos."},
        {"es", "Success: All 1 files processed.", "\u00c9xito: se proces\u00f3 1 archivo."},
        {"it", "Successfully processed 1 images.", "1 immagine elaborata correttamente."},
        {"de", "Successfully renamed 1 files.", "1 Datei erfolgreich umbenannt."},
        {"fr", "Renamed 1 files, 2 failed.", "1 fichier renomm\u00e9, 2 en \u00e9chec."},
        {"es", "Renamed 2 files, 1 failed.", "2 archivos renombrados, 1 con errores."},
    };
    // First the lookup alone, without any widget, for all the rows of the table.
    for (const auto& c : cases) {
        language.Switch(c.Language);
        EXPECT_EQ(I18n::Text(c.English), c.Shown) << c.Language << ": " << c.English;
    }
    // Then the rows about one selected file once more through a real dialog, to show that its
    // label uses the same lookup.
    for (const auto& c : cases) {
        if (std::string_view(c.English) != "1 files selected for batch processing.") continue;
        language.Switch(c.Language);
        auto* dialog = new ViewerBatchDialog({folder.File("only.png")}, std::string());
        // Closing a dialog normally just hides it. With this attribute it is deleted as well, so
        // the rounds do not pile up dialogs.
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->show();
        EXPECT_EQ(Child<QLabel>(dialog, "EditFilesCountText")->text().toStdString(), c.Shown) << c.Language;
        dialog->close();
    }
}

// In German every text the viewer shows is German: what each quick edit and
// the save did, the save's notice, the fixed labels of the window and of
// its batch dialog.
TEST_F(ViewerUiTest, TheViewerAndItsBatchDialogSpeakGerman) {
    const test::ScopedLanguage language("de");
    const std::string path = folder.Image("photo.png", 6, 4);
    auto* window = new ViewerWindow(QString::fromStdString(path));
    window->show();
    ViewerView* view = window->view();
    ASSERT_TRUE(SpinUntil([&] { return view->Model().CurrentPixels() != nullptr; }));
    // The edits are applied one after another to the same picture; none is undone, and the status
    // line names the latest.
    const struct {
        const char* Button;
        const char* Status;
    } edits[] = {
        {"FlipHButton", "Horizontal gespiegelt (nicht gespeichert)"},
        {"FlipVButton", "Vertikal gespiegelt (nicht gespeichert)"},
        {"AutoContrastButton", "Auto-Kontrast angewendet (nicht gespeichert)"},
        {"AutoToneButton", "Auto-Tonwert angewendet (nicht gespeichert)"},
        {"AutoColorButton", "Auto-Farbe angewendet (nicht gespeichert)"},
        {"GrayscaleButton", "In Graustufen umgewandelt (nicht gespeichert)"},
    };
    for (const auto& edit : edits) {
        Child<QPushButton>(window, edit.Button)->click();
        EXPECT_EQ(Status(window), edit.Status) << edit.Button;
    }
    Child<QPushButton>(window, "SaveQuickEditsButton")->click();
    ASSERT_TRUE(SpinUntil([] { return CountShown("MessageDialog") == 1; }));
    EXPECT_EQ(Status(window),
              path + " gespeichert (Sicherung: " + (folder.Path() / "_backup" / "photo.png").string() + ")");
    // Title and labels are gathered together, so the checks below do not depend on where in the
    // notice a text stands.
    QStringList notice;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->objectName() == "MessageDialog") {
            notice << w->windowTitle();
            for (QLabel* label : w->findChildren<QLabel*>()) notice << label->text();
            w->close();
        }
    EXPECT_TRUE(notice.contains(QStringLiteral("Gespeichert"))) << notice.join('|').toStdString();
    EXPECT_TRUE(notice.contains(
        QStringLiteral("Änderungen gespeichert. Die Originaldatei wurde unter '_backup/photo.png' gesichert.")))
        << notice.join('|').toStdString();

    auto* dialog = new ViewerBatchDialog({path}, std::string(), window);
    dialog->show();
    // Names the widget by its root, since some of these belong to the window and others to the
    // dialog.
    const struct {
        QWidget* Root;
        const char* Name;
        const char* Text;
    } labels[] = {
        {window, "BatchButton", "Stapel: Auswahl / alle…"},
        {window, "ViewerHotkeysHint", "Tasten: V (Betrachter ein/aus) | Links/Rechts (Blättern) | F11 (Vollbild)"},
        {dialog, "AutoColorCheck", "Auto-Farbe / Weißabgleich"},
        {dialog, "BackupOriginalsCheck", "Originalbilder im Unterordner '_backup/' sichern"},
        {dialog, "RenameBackupCheck", "Originale vor dem Umbenennen im Ordner '_backup/' sichern"},
    };
    for (const auto& label : labels) {
        QWidget* widget = Child(label.Root, label.Name);
        ASSERT_NE(widget, nullptr);
        // Buttons, check boxes and labels share no common class for their text, but all have a
        // "text" property, so one lookup serves the whole table.
        const QVariant text = widget->property("text");
        EXPECT_EQ(text.toString().toStdString(), label.Text) << label.Name;
    }
    // These captions are searched by their text among all the dialog's labels, not looked up by
    // object name.
    QStringList captions;
    for (QLabel* caption : dialog->findChildren<QLabel*>()) captions << caption->text();
    EXPECT_TRUE(captions.contains(QStringLiteral("Drehen / Spiegeln:"))) << captions.join('|').toStdString();
    EXPECT_TRUE(captions.contains(QStringLiteral("Start / Stellen:"))) << captions.join('|').toStdString();
    // The edits were saved above, so closing brings up no question. The dialog belongs to the
    // window and goes with it.
    window->close();
}

}  // namespace
}  // namespace zamo
