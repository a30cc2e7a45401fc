// SVG edit mode's ways in and out on the main view model over a real
// engine: the discard that asks, flatten to path, the shape draw order,
// SVG files imported as a vector shape or opened with the report of what
// survives a save, and the document properties dialog.

#include <fstream>

#include "engine/Engine.h"
#include "shell/canvas/ViewViewModel.h"
#include "shell/documents/FileCommandsTestSupport.h"
#include "shell/documents/FilesViewModel.h"
#include "shell/engine/EngineServiceTestAccess.h"
#include "shell/svg/SvgDocumentPropertiesDialogModel.h"
#include "shell/svg/SvgEditModeCommands.h"
#include "shell/svg/SvgEditViewModel.h"
#include "shell/tools/ShapeInspectorViewModel.h"

namespace zamo {
namespace {

// UTF-8 bytes of the middle dot, U+00B7, with a space on either side. They are escaped so that the
// literal does not depend on the encoding of the source file.
constexpr const char* Dot = " \xC2\xB7 ";

// The viewBox matches the size, so one user unit is one pixel and the coordinates in the tests can
// be read as pixels.
std::string Svg(const std::string& content) {
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100\" height=\"100\" viewBox=\"0 0 100 100\">" + content +
           "</svg>";
}

// Both squares have the same solid fill, so the scene can flatten to a single path with one
// colour. The expected 8 nodes are 2 squares times 4 corners.
const std::string TwoRedSquares =
    Svg("<rect x=\"10\" y=\"10\" width=\"30\" height=\"30\" fill=\"#ff0000\"/>"
        "<rect x=\"50\" y=\"50\" width=\"30\" height=\"30\" fill=\"#ff0000\"/>");

class SvgModeFilesTest : public test::FileCommandsTest {
protected:
    // The host is set and the SVG commands are installed here, before a test body runs, because
    // Command looks them up by name and their pickers, questions and dialogs are answered by
    // host_.
    void SetUp() override {
        FileCommandsTest::SetUp();
        vm_->Context().SetFileCommandHost(&host_);
        vm_->InstallFeature(CommandFeature::SvgEditing,
                            std::make_shared<SvgEditModeCommands>(vm_->Features().SvgEditFeature(), vm_->Context()));
    }
    std::string Write(const std::string& name, const std::string& text) {
        const std::string path = (folder_.Path() / name).string();
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before a caller hands the path to a reader. Binary mode keeps the bytes as
        // given.
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    // Opens through the real file feature, waits for it, and returns the tab that belongs to the
    // engine active afterwards. Tests that work on Doc() can ignore the result.
    std::shared_ptr<DocumentViewModel> Open(const std::string& path) {
        EXPECT_TRUE(Run(vm_->Features().FilesFeature().OpenDocumentAsync(path)));
        return vm_->Tabs().FindDocumentForEngine(vm_->ActiveEngine().get());
    }
    // Adds a blank document without going through a file. The change of active document is
    // announced by hand, since callers read vm_->ActiveEngine() right after.
    std::shared_ptr<DocumentViewModel> OpenEmptyTab(uint32_t width, uint32_t height) {
        auto tab = std::make_shared<DocumentViewModel>(engines_.OpenEmpty(width, height), std::nullopt);
        vm_->Tabs().AddOpenDocument(tab);
        vm_->Tabs().OnActiveDocumentChanged();
        return tab;
    }
    // The name must be a registered command, as the lookup result is used unchecked. CanExecute is
    // not asked first, so tests can also reach the messages of commands that refuse. Queued UI
    // work is drained before returning, so that assertions see the outcome.
    void Command(const char* name, CommandParameter parameter = {}) {
        vm_->FindCommand(name)->Execute(parameter);
        ui_.RunPending();
    }
    SvgEditViewModel& Mode() { return vm_->Features().SvgEditFeature(); }
    const Document& Doc() { return vm_->ActiveEngine()->Engine().GetDocument(); }
    // Throws if the index is out of range or the layer does not hold vector data. The reference
    // points into the live document, so fetch it again after a command that may change the shapes.
    const std::vector<VectorShape>& Shapes(size_t layer = 0) {
        return std::get<VectorData>(Doc().Layers.at(layer)->Data).Shapes;
    }
    template <typename T>
    T Run(Task<T> task) {
        // Pumps the UI queue until the task completes, and only then reads its result.
        ui_.RunUntil([&] { return task.IsCompleted(); });
        // An EXPECT, because ASSERT macros return without a value and do not compile in a function
        // that returns one.
        EXPECT_TRUE(task.IsCompleted());
        return task.Result();
    }

    test::TempFolder folder_;
};

TEST_F(SvgModeFilesTest, DiscardingUnsavedEditsAsksAndKeepsTheEditWhenTheAnswerIsNo) {
    Open(Write("squares.svg", TwoRedSquares));
    // Kept for the last check of the test: after the discarded flatten the layer must show these
    // same pixels.
    const auto opened = Doc().Layers.at(0)->Pixels;
    Command("EnterSvgEditCommand");
    ASSERT_TRUE(Mode().IsSvgEditMode());
    // A clean edit has nothing to lose: it goes without a question.
    Command("CancelSvgEditCommand");
    EXPECT_FALSE(Mode().IsSvgEditMode());
    EXPECT_EQ(host_.DiscardQuestions, 0);

    Command("EnterSvgEditCommand");
    Command("FlattenSvgSceneCommand");
    // Flattening drops the session's scene. This is the unsaved change that makes the next cancel
    // ask.
    ASSERT_FALSE(Mode().ActiveSvgSession()->Scene());
    // The reply is scripted before each command that will ask. DiscardQuestions is never reset, so
    // the count runs on from 1 to 2 below.
    host_.DiscardAnswers = {false};
    Command("CancelSvgEditCommand");
    EXPECT_EQ(host_.DiscardQuestions, 1);
    EXPECT_EQ(vm_->StatusMessage(), "SVG edit kept");
    EXPECT_TRUE(Mode().IsSvgEditMode());
    // The last Escape asks the same.
    host_.DiscardAnswers = {false};
    Command("SvgEscapeLadderCommand");
    EXPECT_EQ(host_.DiscardQuestions, 2);
    EXPECT_TRUE(Mode().IsSvgEditMode());
    host_.DiscardAnswers = {true};
    Command("SvgEscapeLadderCommand");
    EXPECT_EQ(vm_->StatusMessage(), "SVG edit cancelled");
    EXPECT_FALSE(Mode().IsSvgEditMode());
    // Neither entering, flattening nor discarding may leave an undo step behind.
    EXPECT_EQ(Doc().History.EntryCount(), 0);
    EXPECT_EQ(Doc().Layers.at(0)->Pixels, opened);
}

TEST_F(SvgModeFilesTest, FlattenTurnsTheSceneIntoOnePathOrSaysWhyNot) {
    // Only the first rectangle uses the gradient. The second is plain, which shows that one
    // unsupported paint refuses the whole scene.
    Open(Write("gradient.svg", Svg("<defs><linearGradient id=\"g\"><stop offset=\"0\" stop-color=\"red\"/>"
                                   "</linearGradient></defs><rect x=\"1\" y=\"1\" width=\"50\" height=\"50\" "
                                   "fill=\"url(#g)\"/><rect x=\"60\" y=\"60\" width=\"9\" height=\"9\"/>")));
    Command("FlattenSvgSceneCommand");
    EXPECT_EQ(vm_->StatusMessage(), "No SVG object is being edited");
    Command("EnterSvgEditCommand");
    // True even though the flatten below is refused: the property does not foresee an unsupported
    // paint, and the reason comes only on trying. It turns false once the scene has been
    // flattened.
    EXPECT_EQ(vm_->ReadComputedProperty("CanFlattenSvgScene"), MainViewModel::ComputedValue(true));
    const std::string markup = Mode().ActiveSvgSession()->CurrentMarkup();
    Command("FlattenSvgSceneCommand");
    EXPECT_EQ(vm_->StatusMessage(), "Cannot flatten: it uses a gradient or a pattern");
    // A refused flatten must leave the markup exactly as it was.
    EXPECT_EQ(Mode().ActiveSvgSession()->CurrentMarkup(), markup);
    Command("AcceptSvgEditCommand");

    Open(Write("squares.svg", TwoRedSquares));
    Command("EnterSvgEditCommand");
    Command("FlattenSvgSceneCommand");
    EXPECT_EQ(vm_->StatusMessage(), std::string("Object flattened to a path") + Dot + "all path tools are available");
    EXPECT_EQ(vm_->ReadComputedProperty("CanFlattenSvgScene"), MainViewModel::ComputedValue(false));
    EXPECT_EQ(vm_->ReadComputedProperty("SvgCanUseFlatPathTools"), MainViewModel::ComputedValue(true));
    // rfind with position 0 can match only at the start, so this is a prefix test and any text
    // after "straight" is left open.
    EXPECT_EQ(Mode().SvgModeStatusText().rfind(std::string("2 paths") + Dot + "8 nodes" + Dot + "straight", 0), 0u)
        << Mode().SvgModeStatusText();
    Command("AcceptSvgEditCommand");
    EXPECT_EQ(vm_->StatusMessage(), "SVG path committed");
    // Flatten and accept together make one undo step, and it carries the flatten's name rather
    // than a general edit name.
    ASSERT_EQ(Doc().History.EntryCount(), 1);
    EXPECT_EQ(Doc().History.EntryDescription(0), "Flatten to path");
    // The flat path is kept as a scene of that one path, drawn by the
    // renderer the pixel gate compared with.
    const auto& shape = std::get<SvgShape>(Shapes().at(0));
    ASSERT_TRUE(shape.Scene);
    EXPECT_EQ(shape.FillColor, (Rgba{255, 0, 0, 255}));
}

TEST_F(SvgModeFilesTest, TheSelectedShapeMovesInTheDrawOrderUnlessAnEditHoldsTheLayer) {
    OpenEmptyTab(60, 40);
    EngineService& service = *vm_->ActiveEngine();
    service.AddVectorLayer("Shapes");
    for (int i = 0; i < 3; ++i) {
        RectShape rect;
        rect.Name = "r" + std::to_string(i);
        // The rectangles differ in position, but the checks below tell them apart by name only.
        rect.X1 = 2.0f * i, rect.Y1 = 2, rect.X2 = 20.0f + i, rect.Y2 = 20;
        service.AddVectorShape(rect);
    }
    const size_t layer = Doc().Layers.size() - 1;
    // Lists the names by index. Index 0 is the back, so the string reads from back to front.
    const auto names = [&] {
        std::string out;
        for (const VectorShape& shape : Shapes(layer)) out += ShapeBase(shape).Name + " ";
        return out;
    };
    // Selects r0, the rearmost shape. The step count is taken after the set-up, so only reorders
    // are counted.
    vm_->Features().ShapeInspectorFeature().VectorShapeSelectionChanged(0);
    const int32_t steps = Doc().History.EntryCount();
    struct Case {
        const char* Move;
        const char* Status;
        const char* Order;
    };
    // The rows run in sequence on the same selected shape, each starting from the order the last
    // one left. r0 stays at index 0, then goes to 1, then to 2. The moves also show that letter
    // case does not matter and that a number is accepted.
    const Case cases[] = {
        {"toBACK", "Shape is already at that end of the draw order", "r0 r1 r2 "},
        {"Forward", "Shape moved forward", "r1 r0 r2 "},
        {"2", "Shape moved to front", "r1 r2 r0 "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Move);
        Command("ReorderVectorShapeZOrderCommand", CommandParameter(std::string(c.Move)));
        EXPECT_EQ(vm_->StatusMessage(), c.Status);
        EXPECT_EQ(names(), c.Order);
    }
    // Three commands but two steps: the move that changed nothing records nothing.
    EXPECT_EQ(Doc().History.EntryCount(), steps + 2);
    // The selection follows the shape, not the slot: r0 was selected at index 0 and is now at
    // index 2.
    EXPECT_EQ(vm_->Features().ShapeInspectorFeature().SelectedVectorShapeIndex(), 2);

    // A locked layer keeps its order and says so.
    MutableEngine(service).MutableDocument().Layers.at(layer)->Locked = true;
    // r0 is at the front, so this move would change the order on an unlocked layer. The unchanged
    // names therefore prove that the lock held.
    Command("ReorderVectorShapeZOrderCommand", CommandParameter(std::string("ToBack")));
    EXPECT_EQ(vm_->StatusMessage(), "Layer is locked");
    EXPECT_EQ(names(), "r1 r2 r0 ");
    MutableEngine(service).MutableDocument().Layers.at(layer)->Locked = false;
}

TEST_F(SvgModeFilesTest, AnImportedFileIsOneShapeOpenedInTheModeWithItsReport) {
    OpenEmptyTab(1920, 1080);
    const size_t layers = Doc().Layers.size();
    const int32_t steps = Doc().History.EntryCount();
    // Cancelled picker, an empty root and an oversized file add nothing.
    Command("ImportSvgCommand");
    host_.OpenPaths = {{Write("empty.svg", Svg(""))}};
    Command("ImportSvgCommand");
    EXPECT_EQ(vm_->StatusMessage(), "SVG contains no convertible path elements");
    // 13 * 1024 * 1024 is 13631488 spaces, above the limit of 12582912 bytes (12 * 1024 * 1024)
    // that the message must name. The padding is harmless whitespace in a valid root, so size
    // alone causes the refusal.
    host_.OpenPaths = {{Write("huge.svg", Svg(std::string(13 * 1024 * 1024, ' ')))}};
    Command("ImportSvgCommand");
    EXPECT_EQ(vm_->StatusMessage().rfind("SVG could not be read: ", 0), 0u) << vm_->StatusMessage();
    EXPECT_NE(vm_->StatusMessage().find("12582912"), std::string::npos) << vm_->StatusMessage();
    EXPECT_EQ(Doc().Layers.size(), layers);
    EXPECT_EQ(Doc().History.EntryCount(), steps);
    // One request for each attempt so far: the cancelled, the empty and the oversized one.
    ASSERT_EQ(host_.OpenRequests.size(), 3u);
    EXPECT_EQ(host_.OpenRequests[0].Title, "Import SVG as Vector Shape");
    EXPECT_EQ(host_.OpenRequests[0].FileTypes, (std::vector<FileTypeFilter>{{"SVG Files", {"*.svg", "*.svgz"}}}));

    host_.OpenPaths = {{Write("squares.svg", TwoRedSquares)}};
    Command("ImportSvgCommand");
    // Adding the shape and entering the mode cost one undo step together.
    EXPECT_EQ(Doc().History.EntryCount(), steps + 1);
    ASSERT_TRUE(Mode().IsSvgEditMode());
    // Held to show later that the refused second import leaves this very session open rather than
    // replacing it.
    const auto session = Mode().ActiveSvgSession();
    const auto& shape = std::get<SvgShape>(Shapes(Doc().Layers.size() - 1).back());
    // The 100 by 100 file becomes a 540 square, half the canvas height of 1080, centred on (960,
    // 540): 960 - 270 = 690 and 540 - 270 = 270.
    EXPECT_EQ(std::make_tuple(shape.X1, shape.Y1, shape.X2, shape.Y2),
              std::make_tuple(690.0f, 270.0f, 1230.0f, 810.0f));
    EXPECT_EQ(shape.Name, "squares");
    EXPECT_EQ(vm_->StatusMessage(), Mode().SvgImportCapabilitySummary());
    EXPECT_EQ(vm_->StatusMessage().rfind("Imported SVG", 0), 0u) << vm_->StatusMessage();
    // The open edit holds its layer: a second import waits for it.
    host_.OpenPaths = {{Write("again.svg", TwoRedSquares)}};
    Command("ImportSvgCommand");
    EXPECT_EQ(vm_->StatusMessage(), "Commit or discard the SVG edit before you import an SVG file");
    EXPECT_EQ(Mode().ActiveSvgSession(), session);
    EXPECT_EQ(Doc().History.EntryCount(), steps + 1);
}

TEST_F(SvgModeFilesTest, ACancelledOrMalformedImportAddsNothingAndSaysWhy) {
    OpenEmptyTab(400, 300);
    const size_t layers = Doc().Layers.size();
    const int32_t steps = Doc().History.EntryCount();
    ICommand& cancel = *vm_->FindCommand("ImportSvgCancelCommand");
    EXPECT_FALSE(cancel.CanExecute({}));
    int cancelChanges = 0;
    // Declared after the counter it refers to, so the subscription ends before the counter does.
    ScopedSubscription counted(cancel.CanExecuteChanged, [&] { ++cancelChanges; });

    // Cancelled while the picker is open: the file picked after it is not read.
    TaskSource<std::vector<std::string>> picker;
    // The host keeps a pointer to this local source, so it has to be cleared before the test ends.
    // While it is set, the import stays suspended at the picker.
    host_.PendingOpenPaths = &picker;
    Command("ImportSvgCommand");
    EXPECT_TRUE(cancel.CanExecute({}));
    EXPECT_EQ(cancelChanges, 1);
    Command("ImportSvgCancelCommand");
    picker.SetResult({Write("late.svg", TwoRedSquares)});
    // SetResult does not go through Command, so the resumed import has to be drained by hand.
    ui_.RunPending();
    EXPECT_EQ(vm_->StatusMessage(), "SVG import cancelled");
    EXPECT_FALSE(cancel.CanExecute({}));
    // One change when the import began and one when it ended.
    EXPECT_EQ(cancelChanges, 2);
    host_.PendingOpenPaths = nullptr;

    // Nothing convertible: broken markup is named as the cause, well-formed
    // markup without geometry is not.
    const struct {
        const char* markup;
        // Suffix expected after the common message. Empty means that the message stands alone.
        const char* status;
    } cases[] = {
        {"<svg xmlns='http://www.w3.org/2000/svg'><g><desc></g></svg>", "(malformed XML)"},
        {"<svg xmlns='http://www.w3.org/2000/svg'><desc/></svg><svg/>", "(malformed XML)"},
        {"<svg xmlns='http://www.w3.org/2000/svg'><desc>AT&T</desc></svg>", "(malformed XML)"},
        {"<svg xmlns='http://www.w3.org/2000/svg'><desc>none</desc></svg>", ""},
    };
    for (const auto& c : cases) {
        host_.OpenPaths = {{Write("case.svg", c.markup)}};
        Command("ImportSvgCommand");
        // Tests the first character, so an empty suffix also leaves out the space that would
        // separate it.
        const std::string expected = *c.status ? std::string("SVG contains no convertible path elements ") + c.status
                                               : std::string("SVG contains no convertible path elements");
        EXPECT_EQ(vm_->StatusMessage(), expected) << c.markup;
    }
    EXPECT_EQ(Doc().Layers.size(), layers);
    EXPECT_EQ(Doc().History.EntryCount(), steps);
    EXPECT_FALSE(Mode().IsSvgEditMode());
}

TEST_F(SvgModeFilesTest, TheCapabilityClauseCountsFeaturesOrNamesTheLosses) {
    // A default shape holds no scene, so the text has no capability clause, just the name.
    SvgShape flat;
    EXPECT_EQ(SvgEditViewModel::BuildSvgImportHonesty(flat, false, "plain"), "Imported SVG: plain");
    Open(Write("grouped.svg", Svg("<g id=\"a\"><rect x=\"1\" y=\"1\" width=\"9\" height=\"9\"/></g>"
                                  "<circle cx=\"50\" cy=\"50\" r=\"9\"/>")));
    const std::string opened = vm_->StatusMessage();
    EXPECT_EQ(opened.rfind(std::string("Opened grouped") + Dot, 0), 0u) << opened;
    EXPECT_NE(opened.find(" feature(s), none dropped on save"), std::string::npos) << opened;
    // Opening a file fills the summary too, without the edit mode being entered.
    EXPECT_EQ(Mode().SvgImportCapabilitySummary(), opened);
    const auto& scene = std::get<SvgShape>(Shapes().at(0));
    // Cuts "Opened grouped" off the status and expects the rest unchanged: opening and importing
    // differ in their lead-in but share the same capability clause.
    EXPECT_EQ(SvgEditViewModel::BuildSvgImportHonesty(scene, true, "grouped"),
              "Imported SVG as grouped scene: grouped" + opened.substr(std::string("Opened grouped").size()));
}

TEST_F(SvgModeFilesTest, DocumentPropertiesShowTheSizeInUnitsAndApplyOneRecord) {
    SvgDocumentPropertiesDialogModel model(800, 600, 96, 0, 0, CanvasBackdrop::Grey, 12.5, true);
    EXPECT_EQ(model.BackdropIndex, 3);
    EXPECT_EQ(model.GridSpacingText, "12.5");
    model.SetUnit(SvgDocumentPropertiesDialogModel::Unit::Millimetre);
    // 800 / 96 * 25.4 = 211.667, shown with two decimals. The height gives 600 / 96 * 25.4 =
    // 158.75.
    EXPECT_EQ(model.WidthText, "211.67");
    EXPECT_EQ(model.HeightText, "158.75");
    auto unchanged = model.Apply();
    ASSERT_TRUE(unchanged);
    // The rounded text must not shift the size: 211.67 mm converts back to 800.01 pixels, which
    // rounds to 800.
    EXPECT_EQ(std::make_pair(unchanged->Width, unchanged->Height), std::make_pair(800u, 600u));

    struct Case {
        const char* Name;
        SvgDocumentPropertiesDialogModel::Unit Unit;
        double Ppi;
        const char* Width;
        const char* Spacing;
        std::optional<uint32_t> Expected;  // none: refused
        // The default equals the spacing passed to the constructor below, so rows with an empty,
        // non-numeric or negative text expect the old spacing to be kept.
        double ExpectedSpacing = 8;
    };
    using U = SvgDocumentPropertiesDialogModel::Unit;
    // 2.5 inches at 72 per inch is 180 pixels. A width of 0.4 is raised to 1. Text without a
    // number and zero fall back to 800, whereas a comma refuses the whole dialog, since it could
    // be a decimal or a grouping sign.
    const Case cases[] = {
        {"inches at 72", U::Inch, 72, "2.5", "", 180u},
        {"no resolution counts as 72", U::Inch, 0, "2.5", "x", 180u},
        {"below a pixel", U::Pixel, 96, "0.4", "12.5", 1u, 12.5},
        {"letters keep the size", U::Pixel, 96, "wide", "-3", 800u},
        {"zero keeps the size", U::Pixel, 96, "0", "8", 800u},
        {"a comma is refused", U::Pixel, 96, "1,5", "8", std::nullopt},
        {"a grouped number is refused", U::Pixel, 96, "1,024", "8", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        SvgDocumentPropertiesDialogModel m(800, 600, c.Ppi, 0, 0, CanvasBackdrop::Checker, 8, false);
        // The unit comes first because SetUnit rewrites the size texts. Set afterwards, it would
        // replace the width typed here.
        m.SetUnit(c.Unit);
        m.WidthText = c.Width;
        m.GridSpacingText = c.Spacing;
        // The indices run from 0 to 2 and the result from -1 to 1, so 0 becomes -1 and 2 becomes
        // 1.
        m.AnchorXIndex = 0;
        m.AnchorYIndex = 2;
        const auto result = m.Apply();
        // Stops the test on a mismatch, so that both optionals are known to hold a value when they
        // are read below.
        ASSERT_EQ(result.has_value(), c.Expected.has_value());
        if (!result) {
            EXPECT_FALSE(m.ValidationMessage.empty());
            continue;
        }
        EXPECT_EQ(result->Width, *c.Expected);
        // The height text was converted but not typed over. In inches at 72 it is 8.33, which
        // gives 599.76 and rounds back to 600.
        EXPECT_EQ(result->Height, 600u);
        EXPECT_EQ(result->GridSpacing, c.ExpectedSpacing);
        EXPECT_EQ(std::make_pair(result->AnchorX, result->AnchorY), std::make_pair(-1, 1));
    }

    // Through the command: the canvas is resized about the anchor as one
    // step and the view settings follow.
    OpenEmptyTab(80, 60);
    const int32_t steps = Doc().History.EntryCount();
    std::string shownWidth;
    // Plays the user: it notes the width the dialog opened with, then edits the fields before the
    // command applies them.
    host_.EditProperties = [&shownWidth](SvgDocumentPropertiesDialogModel& m) {
        shownWidth = m.WidthText;
        m.WidthText = "40";
        m.AnchorXIndex = 2;
        m.BackdropIndex = 2;
        m.GridSpacingText = "5";
        m.GridVisible = true;
    };
    Command("OpenSvgDocumentPropertiesDialogCommand");
    ASSERT_TRUE(host_.PropertiesModel);
    EXPECT_EQ(shownWidth, "80");
    EXPECT_EQ(vm_->ActiveEngine()->CanvasWidth(), 40u);
    EXPECT_EQ(vm_->ActiveEngine()->CanvasHeight(), 60u);
    EXPECT_EQ(Doc().History.EntryCount(), steps + 1);
    EXPECT_EQ(vm_->Features().ViewFeature().CanvasBackdrop(), CanvasBackdrop::Black);
    EXPECT_EQ(vm_->Features().ViewFeature().GridSpacing(), 5);
    EXPECT_TRUE(vm_->Features().ViewFeature().GridEnabled());

    Command("EnterSvgEditCommand");
    // Cleared so that a model found afterwards could only come from the next command. It staying
    // empty proves that the dialog was not shown.
    host_.PropertiesModel.reset();
    Command("OpenSvgDocumentPropertiesDialogCommand");
    EXPECT_EQ(vm_->StatusMessage(), "Commit or discard the SVG edit before you change the document properties");
    EXPECT_FALSE(host_.PropertiesModel);
}

}  // namespace
}  // namespace zamo
