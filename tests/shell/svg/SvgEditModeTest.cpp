// SVG edit mode on the main view model over a real engine and a file of the
// public SVG suite: entering, committing and cancelling with their history,
// the save and close flows around an open session, picking scene objects,
// resizing the selection, pasting a copied shape's style or size, the mode's
// keys, grouping, the draw order, and the edits that wait for the session.

#include <cmath>
#include <limits>

#include "document/VectorShapeExtensions.h"
#include "engine/Engine.h"
#include "shell/documents/ClipboardViewModel.h"
#include "shell/documents/FileCommandsTestSupport.h"
#include "shell/documents/FilesViewModel.h"
#include "shell/engine/EngineServiceTestAccess.h"
#include "shell/panels/HistoryViewModel.h"
#include "shell/svg/SvgEditModeCommands.h"
#include "shell/svg/SvgEditViewModel.h"
#include "shell/svg/SvgObjectPaintViewModel.h"
#include "shell/tools/ShapeInspectorViewModel.h"
#include "shell/tools/ToolsViewModel.h"
#include "svg/SvgFixtureDir.h"
#include "svg/SvgFlatDocument.h"
#include "svg/SvgScene.h"

namespace zamo {
namespace {

constexpr float Inf = std::numeric_limits<float>::infinity();

class SvgEditModeTest : public test::FileCommandsTest {
protected:
    void SetUp() override {
        FileCommandsTest::SetUp();
        fixtures_ = test::SvgFixtureDir();
        if (!fixtures_) GTEST_SKIP() << "the SVG suite is not beside the checkout";
        vm_->Context().SetFileCommandHost(&host_);
        vm_->InstallFeature(CommandFeature::SvgEditing,
                            std::make_shared<SvgEditModeCommands>(vm_->Features().SvgEditFeature(), vm_->Context()));
        ClipboardViewModel::Clipboard().Clear();
    }
    void TearDown() override { ClipboardViewModel::Clipboard().Clear(); }

    // Nested groups around a green 160 x 160 square at (20, 20), and a
    // frame rectangle, on a 200 x 200 canvas.
    std::shared_ptr<DocumentViewModel> OpenSuiteFile() {
        const std::string path = (*fixtures_ / "structure" / "g" / "deeply-nested-groups.svg").string();
        EXPECT_TRUE(Run(vm_->Features().FilesFeature().OpenDocumentAsync(path)));
        return vm_->Tabs().FindDocumentForEngine(vm_->ActiveEngine().get());
    }
    std::shared_ptr<DocumentViewModel> OpenEmptyTab(uint32_t width, uint32_t height) {
        auto tab = std::make_shared<DocumentViewModel>(engines_.OpenEmpty(width, height), std::nullopt);
        vm_->Tabs().AddOpenDocument(tab);
        vm_->Tabs().OnActiveDocumentChanged();
        return tab;
    }
    void Command(const char* name) { vm_->FindCommand(name)->Execute({}); }
    SvgEditSession& Session() { return *vm_->Features().SvgEditFeature().ActiveSvgSession(); }
    Guid NodeBySvgId(const char* svgId) {
        Guid found;
        Session().Scene()->Visit([&](const svg::SvgSceneNode& node) {
            if (node.SvgId == svgId) found = node.NodeId;
        });
        EXPECT_FALSE(found.IsEmpty()) << svgId;
        return found;
    }
    // Enters the mode on the suite file and picks the green square, which
    // lies under (30, 30) however it was scaled.
    void EnterWithSquareSelected() {
        Command("EnterSvgEditCommand");
        ASSERT_TRUE(vm_->Features().SvgEditFeature().IsSvgEditMode());
        ASSERT_TRUE(vm_->Features().SvgEditFeature().SelectSvgObjectAt(30, 30, 1, false));
    }
    // A shape on a new vector layer of the active document, copied to the
    // clipboard; the active layer is put back.
    void CopyShape(VectorShape shape) {
        EngineService& service = *vm_->ActiveEngine();
        const uint64_t active = MutableEngine(service).LayerList().ActiveLayerId();
        service.AddVectorLayer("Source");
        service.AddVectorShape(shape);
        vm_->Features().ShapeInspectorFeature().VectorShapeSelectionChanged(0);
        Run(vm_->Features().ClipboardFeature().Copy());
        ASSERT_NE(ClipboardViewModel::ClipboardVectorShapes(), nullptr);
        service.SetActiveLayer(active);
    }
    static VectorShape Rect(float x1, float y1, float x2, float y2, bool fill, float stroke) {
        RectShape rect;
        rect.X1 = x1, rect.Y1 = y1, rect.X2 = x2, rect.Y2 = y2;
        rect.Fill = fill;
        rect.FillColor = {200, 10, 20, 255};
        rect.Stroke = stroke;
        rect.Color = {0, 0, 240, 255};
        return rect;
    }
    const Document& Doc() { return vm_->ActiveEngine()->Engine().GetDocument(); }
    template <typename T>
    T Run(Task<T> task) {
        ui_.RunUntil([&] { return task.IsCompleted(); });
        EXPECT_TRUE(task.IsCompleted());
        return task.Result();
    }
    void Run(Task<> task) {
        ui_.RunUntil([&] { return task.IsCompleted(); });
        ASSERT_TRUE(task.IsCompleted());
        task.Result();
    }

    std::optional<std::filesystem::path> fixtures_;
    test::TempFolder folder_;
};

TEST_F(SvgEditModeTest, EnteringOpensTheFilesSceneAndAcceptAndCancelEndItWithTheirHistory) {
    auto tab = OpenSuiteFile();
    const std::vector<uint8_t> opened = Doc().Layers.at(0)->Pixels;
    EXPECT_EQ(vm_->Features().SvgEditFeature().CurrentModeLabel(), "Normal");
    Command("EnterSvgEditCommand");
    EXPECT_EQ(vm_->StatusMessage(), "SVG edit mode");
    ASSERT_TRUE(vm_->Features().SvgEditFeature().IsSvgEditMode());
    EXPECT_EQ(vm_->ReadComputedProperty("CurrentModeLabel"), MainViewModel::ComputedValue(std::string("SVG Edit")));
    EXPECT_EQ(vm_->Features().ToolsFeature().CurrentTool(), ToolKind::VectorSelect);
    language_.Show("de");
    EXPECT_EQ(vm_->ReadComputedProperty("CurrentModeLabel"),
              MainViewModel::ComputedValue(std::string("SVG-Bearbeitung")));
    language_.Show("en");
    const auto session = vm_->Features().SvgEditFeature().ActiveSvgSession();
    ASSERT_TRUE(session && session->Scene());
    EXPECT_EQ(tab->SvgSession, session);
    EXPECT_EQ(vm_->Features().SvgEditFeature().SvgModeStatusText().rfind(
                  "0 paths \xC2\xB7 0 nodes \xC2\xB7 straight \xC2\xB7 ", 0),
              0u)
        << vm_->Features().SvgEditFeature().SvgModeStatusText();
    // Entering again keeps the session.
    EXPECT_TRUE(vm_->Features().SvgEditFeature().EnterSvgEditMode());
    EXPECT_EQ(vm_->Features().SvgEditFeature().ActiveSvgSession(), session);

    // Nothing changed: no history.
    Command("AcceptSvgEditCommand");
    EXPECT_EQ(vm_->StatusMessage(), "SVG edit closed with no changes");
    EXPECT_FALSE(vm_->Features().SvgEditFeature().IsSvgEditMode());
    EXPECT_FALSE(tab->SvgSession);
    EXPECT_EQ(Doc().History.EntryCount(), 0);

    // An edit commits as one undoable step.
    EnterWithSquareSelected();
    ASSERT_TRUE(vm_->Features().SvgEditFeature().ScaleSelection(80.0f, std::nullopt));
    EXPECT_TRUE(tab->HasPendingSvgEdit());
    const std::vector<uint8_t> previewed = Doc().Layers[0]->Pixels;
    EXPECT_NE(previewed, opened);
    EXPECT_EQ(Doc().History.EntryCount(), 0) << "a preview records nothing";
    Command("AcceptSvgEditCommand");
    EXPECT_EQ(vm_->StatusMessage(), "SVG path committed");
    ASSERT_EQ(Doc().History.EntryCount(), 1);
    EXPECT_EQ(Doc().History.EntryDescription(0), "Edit object");
    EXPECT_EQ(Doc().Layers[0]->Pixels, previewed);
    vm_->Features().HistoryFeature().Undo();
    EXPECT_EQ(Doc().Layers[0]->Pixels, opened);
    vm_->Features().HistoryFeature().Redo();
    EXPECT_EQ(Doc().Layers[0]->Pixels, previewed);

    // Cancelling puts the shapes of the entry back without history.
    const std::vector<VectorShape> committed = std::get<VectorData>(Doc().Layers[0]->Data).Shapes;
    EnterWithSquareSelected();
    ASSERT_TRUE(vm_->Features().SvgEditFeature().ScaleSelection(std::nullopt, 40.0f));
    host_.DiscardAnswers = {true};
    Command("CancelSvgEditCommand");
    EXPECT_EQ(host_.DiscardQuestions, 1) << "unsaved edits go only when the user says so";
    EXPECT_EQ(vm_->StatusMessage(), "SVG edit cancelled");
    EXPECT_FALSE(vm_->Features().SvgEditFeature().IsSvgEditMode());
    EXPECT_EQ(Doc().History.EntryCount(), 1);
    EXPECT_EQ(Doc().Layers[0]->Pixels, previewed);
    EXPECT_TRUE(
        VectorShapeExtensions::ContentEquals(std::get<VectorData>(Doc().Layers[0]->Data).Shapes[0], committed[0]));
}

TEST_F(SvgEditModeTest, WithoutAnSvgShapeANewPathLayerIsMadeAndALockedOrVanishedLayerIsHandled) {
    auto tab = OpenEmptyTab(100, 60);
    const size_t layers = Doc().Layers.size();
    Command("EnterSvgEditCommand");
    ASSERT_TRUE(vm_->Features().SvgEditFeature().IsSvgEditMode());
    EXPECT_EQ(vm_->Features().ToolsFeature().CurrentTool(), ToolKind::Pen);
    ASSERT_EQ(Doc().Layers.size(), layers + 1);
    const Layer& made = *Doc().Layers.back();
    EXPECT_EQ(made.Name, "SVG Path");
    const auto& shape = std::get<SvgShape>(std::get<VectorData>(made.Data).Shapes.at(0));
    // A square of side max(16, min(W, H) / 2) centred on the canvas.
    EXPECT_EQ(std::make_tuple(shape.X1, shape.Y1, shape.X2, shape.Y2), std::make_tuple(35.0f, 15.0f, 65.0f, 45.0f));
    EXPECT_EQ(Doc().History.EntryCount(), 0) << "the new layer waits for what is drawn on it";
    EXPECT_FALSE(vm_->Features().SvgEditFeature().ActiveSvgSession()->Scene());

    // A locked layer refuses both ends and the mode stays.
    Doc().Layers.back()->Locked = true;
    Command("AcceptSvgEditCommand");
    EXPECT_EQ(vm_->StatusMessage(), "Cannot commit: the layer is locked or the object is no longer editable");
    EXPECT_TRUE(vm_->Features().SvgEditFeature().IsSvgEditMode());
    Command("CancelSvgEditCommand");
    EXPECT_EQ(vm_->StatusMessage(), "Cannot discard: the layer is locked; unlock it and try again");
    EXPECT_TRUE(vm_->Features().SvgEditFeature().IsSvgEditMode());
    Doc().Layers.back()->Locked = false;

    // Discarded, or closed with nothing drawn, the edit takes its new layer
    // back and leaves the document as unsaved as it was.
    for (const char* end : {"CancelSvgEditCommand", "AcceptSvgEditCommand"}) {
        if (!vm_->Features().SvgEditFeature().IsSvgEditMode()) Command("EnterSvgEditCommand");
        ASSERT_EQ(Doc().Layers.size(), layers + 1) << end;
        Command(end);
        EXPECT_FALSE(vm_->Features().SvgEditFeature().IsSvgEditMode()) << end;
        EXPECT_EQ(Doc().Layers.size(), layers) << end;
        EXPECT_EQ(Doc().History.EntryCount(), 0) << end;
        EXPECT_FALSE(tab->IsDirty()) << end;
    }

    // The window's undo waits for the session; the layer deleted under it
    // another way (a script) leaves nothing to commit: the session goes
    // instead of holding the document, and nothing is left aside.
    Command("EnterSvgEditCommand");
    ASSERT_TRUE(vm_->Features().SvgEditFeature().IsSvgEditMode());
    vm_->Features().HistoryFeature().Undo();
    EXPECT_EQ(vm_->StatusMessage(), "Commit or discard the SVG edit before you undo");
    ASSERT_EQ(Doc().Layers.size(), layers + 1);
    MutableEngine(vm_->ActiveEngine()).LayerList().DeleteLayer(Doc().Layers.back()->Id);
    ASSERT_EQ(Doc().Layers.size(), layers);
    Command("AcceptSvgEditCommand");
    EXPECT_EQ(vm_->StatusMessage(), "The SVG edit ended: its layer or shape is no longer in the document");
    EXPECT_FALSE(vm_->Features().SvgEditFeature().IsSvgEditMode());
    EXPECT_FALSE(tab->SvgSession);
    EXPECT_FALSE(vm_->ActiveEngine()->Engine().AsidePreview().HasAsideSteps());
}

TEST_F(SvgEditModeTest, SavesCommitTheSessionFirstClosingDiscardsItAndEachTabKeepsItsMode) {
    auto tab = OpenSuiteFile();
    EnterWithSquareSelected();
    ASSERT_TRUE(vm_->Features().SvgEditFeature().ScaleSelection(50.0f, 50.0f));
    // Geometry changes of the document wait for the session.
    Run(vm_->Features().FilesFeature().OpenCanvasSizeDialog());
    EXPECT_EQ(vm_->StatusMessage(), "Commit or discard the SVG edit before you change the canvas size");
    Run(vm_->Features().FilesFeature().OpenImageSizeDialog());
    EXPECT_EQ(vm_->StatusMessage(), "Commit or discard the SVG edit before you resize the image");
    vm_->Features().ShapeInspectorFeature().DuplicateWithOffset();
    EXPECT_EQ(vm_->StatusMessage(), "Commit or discard the SVG edit before you duplicate a shape");

    // Another tab has its own mode; coming back finds the session again.
    const auto session = vm_->Features().SvgEditFeature().ActiveSvgSession();
    auto other = OpenEmptyTab(10, 10);
    EXPECT_FALSE(vm_->Features().SvgEditFeature().IsSvgEditMode());
    EXPECT_FALSE(vm_->Features().SvgEditFeature().ActiveSvgSession());
    vm_->Tabs().ActivateEngineFromDock(tab->Engine());
    EXPECT_TRUE(vm_->Features().SvgEditFeature().IsSvgEditMode());
    EXPECT_EQ(vm_->Features().SvgEditFeature().ActiveSvgSession(), session);

    // A locked layer stops the save before anything is written.
    Layer& layer = *MutableEngine(tab->Engine()).MutableDocument().Layers[0];
    layer.Locked = true;
    const std::string path = (folder_.Path() / "edited.zamo").string();
    host_.SavePaths.push_back(path);
    Run(vm_->Features().FilesFeature().SaveAsExecuteAsync());
    EXPECT_EQ(vm_->StatusMessage(), "Cannot save: the SVG layer is locked or the object is no longer editable");
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_TRUE(vm_->Features().SvgEditFeature().IsSvgEditMode());
    // Unlocked, the save commits the session as one step, then writes.
    layer.Locked = false;
    host_.SavePaths.push_back(path);
    Run(vm_->Features().FilesFeature().SaveAsExecuteAsync());
    EXPECT_TRUE(std::filesystem::exists(path));
    EXPECT_FALSE(vm_->Features().SvgEditFeature().IsSvgEditMode());
    ASSERT_EQ(Doc().History.EntryCount(), 1);
    EXPECT_EQ(Doc().History.EntryDescription(0), "Edit object");

    // A pending edit on a saved document still asks before closing, and a
    // discard puts the shapes back before the tab goes.
    EnterWithSquareSelected();
    const auto pending = vm_->Features().SvgEditFeature().ActiveSvgSession();
    ASSERT_TRUE(vm_->Features().SvgEditFeature().ScaleSelection(30.0f, std::nullopt));
    EXPECT_TRUE(vm_->Features().FilesFeature().HasBlockingUnsavedWork(tab.get()));
    host_.SaveChoices.push_back(SaveChoice::Discard);
    EXPECT_TRUE(Run(vm_->Features().FilesFeature().CloseSpecificDocumentAsync(tab)));
    EXPECT_TRUE(pending->IsClosed());
    EXPECT_FALSE(tab->SvgSession);
}

TEST_F(SvgEditModeTest, ClicksPickTheObjectUnderThePointerAndShiftTogglesIt) {
    OpenSuiteFile();
    Command("EnterSvgEditCommand");
    const Guid square = NodeBySvgId("rect1"), frame = NodeBySvgId("frame");
    const struct {
        float X, Y;
        bool Additive;
        std::vector<Guid> Selected;
    } clicks[] = {
        {100, 100, false, {square}},         // inside the fill, below five groups
        {2, 100, true, {square, frame}},     // on the frame's outline, added
        {100, 100, false, {square, frame}},  // a selected object keeps the selection
        {2, 100, true, {square}},            // Shift on a selected object removes it
        {10, 100, true, {}},                 // empty canvas clears, Shift or not
        {2, 100, false, {frame}},
    };
    for (const auto& c : clicks) {
        vm_->Features().SvgEditFeature().SelectSvgObjectAt(c.X, c.Y, 1, c.Additive);
        EXPECT_EQ(Session().SelectedObjects(), c.Selected) << c.X << ", " << c.Y;
    }
    // The paint fields follow the one selected object.
    EXPECT_TRUE(vm_->Features().SvgEditFeature().ObjectPaint().CanEditSvgObjectPaint());
    EXPECT_FALSE(vm_->Features().SvgEditFeature().ObjectPaint().SvgObjectFill());
    EXPECT_EQ(vm_->Features().SvgEditFeature().ObjectPaint().SvgObjectStrokeColor(), (Rgba{0, 0, 0, 255}));
    vm_->Features().SvgEditFeature().SelectSvgObjectAt(100, 100, 1, true);
    EXPECT_FALSE(vm_->Features().SvgEditFeature().ObjectPaint().CanEditSvgObjectPaint());
    EXPECT_EQ(vm_->Features().SvgEditFeature().ObjectPaint().SvgObjectPaintExplanation(),
              "Select a single SVG object to edit its fill and outline.");
}

TEST_F(SvgEditModeTest, ScalingTheSelectionAnchorsItsTopLeftAndRefusesWhatChangesNothing) {
    OpenSuiteFile();
    EnterWithSquareSelected();
    const int32_t revision = Session().Revision();
    for (std::optional<float> width : {std::optional<float>(0.0f), std::optional<float>(-1.0f),
                                       std::optional<float>(Inf), std::optional<float>(160.0f), std::optional<float>()})
        EXPECT_FALSE(vm_->Features().SvgEditFeature().ScaleSelection(width, std::nullopt)) << width.value_or(-99);
    EXPECT_EQ(Session().Revision(), revision);

    ASSERT_TRUE(vm_->Features().SvgEditFeature().ScaleSelection(320.0f, std::nullopt));
    svg::SvgBounds box = SvgEditViewModel::SvgSelectionBounds(Session());
    EXPECT_FLOAT_EQ(box.MinX, 20);
    EXPECT_FLOAT_EQ(box.MaxX, 340);
    EXPECT_FLOAT_EQ(box.MinY, 20);
    EXPECT_FLOAT_EQ(box.MaxY, 180);
    EXPECT_EQ(Session().HistoryLabel(), "Edit object");
    ASSERT_TRUE(vm_->Features().SvgEditFeature().ScaleSelection(std::nullopt, 40.0f));
    box = SvgEditViewModel::SvgSelectionBounds(Session());
    EXPECT_FLOAT_EQ(box.MaxY, 60);
    // Without a selection there is nothing to scale.
    vm_->Features().SvgEditFeature().SelectSvgObjectAt(10, 100, 1, false);
    EXPECT_FALSE(vm_->Features().SvgEditFeature().ScaleSelection(10.0f, 10.0f));
}

TEST_F(SvgEditModeTest, PasteStyleAndSizeSayWhatIsMissingInOrder) {
    const char* noSession[] = {"Paste style needs an open scene selection: enter SVG edit mode and select objects",
                               "Paste size needs an open scene selection: enter SVG edit mode and select objects"};
    const char* flat[] = {"Paste style needs a scene selection; this shape is edited as a flat path",
                          "Paste size needs a scene selection; this shape is edited as a flat path"};
    const char* empty[] = {"Select objects to paste the style onto", "Select objects to paste the size onto"};
    const char* commands[] = {"PasteSvgStyleCommand", "PasteSvgSizeCommand"};
    auto expect = [&](const char* const(&texts)[2]) {
        for (int i = 0; i < 2; ++i) {
            Command(commands[i]);
            EXPECT_EQ(vm_->StatusMessage(), texts[i]);
        }
    };
    OpenEmptyTab(40, 40);
    CopyShape(Rect(1, 1, 5, 5, true, 0));
    expect(noSession);
    Command("EnterSvgEditCommand");  // a new flat path
    expect(flat);
    Command("CancelSvgEditCommand");

    OpenSuiteFile();
    Command("EnterSvgEditCommand");
    expect(empty);
    ASSERT_TRUE(vm_->Features().SvgEditFeature().SelectSvgObjectAt(100, 100, 1, false));
    ClipboardViewModel::Clipboard().Clear();
    const char* nothing[] = {"No style on the clipboard: copy a vector object first",
                             "Clipboard is empty: copy something to paste its size"};
    expect(nothing);
    // A shape that neither fills nor strokes has no style to give.
    CopyShape(Rect(1, 1, 5, 5, false, 0));
    Command("PasteSvgStyleCommand");
    EXPECT_EQ(vm_->StatusMessage(), "The clipboard object paints nothing, so there is no style to paste");
    EXPECT_FALSE(Session().IsDirty());
}

TEST_F(SvgEditModeTest, APastedStyleRepaintsTheSelectionAndAPastedSizeResizesIt) {
    OpenSuiteFile();
    CopyShape(Rect(10.5f, 5, 20.25f, 25, true, 3));
    const std::vector<uint8_t> opened = Doc().Layers.at(0)->Pixels;
    const int32_t steps = Doc().History.EntryCount();
    EnterWithSquareSelected();
    const Guid square = NodeBySvgId("rect1");

    Command("PasteSvgStyleCommand");
    EXPECT_EQ(vm_->StatusMessage(), "Pasted style onto 1 object");
    const svg::SvgSceneStyle& style = Session().Scene()->FindNode(square)->Style;
    EXPECT_TRUE(style.Fill.PaintsLike(svg::SvgPaint::Solid(Rgba{200, 10, 20, 255})));
    EXPECT_TRUE(style.Stroke.PaintsLike(svg::SvgPaint::Solid(Rgba{0, 0, 240, 255})));
    EXPECT_EQ(style.StrokeWidth, 3.0f);
    EXPECT_EQ(vm_->Features().SvgEditFeature().ObjectPaint().SvgObjectFillColor(), (Rgba{200, 10, 20, 255}))
        << "the paint fields are reloaded";
    EXPECT_NE(Doc().Layers[0]->Pixels, opened) << "the document shows the new paint at once";
    Command("PasteSvgStyleCommand");
    EXPECT_EQ(vm_->StatusMessage(), "Nothing changed: the selection already paints like the clipboard");

    // The copied shapes span 10.5 to 20.25 across and 5 to 25 down.
    Command("PasteSvgSizeCommand");
    EXPECT_EQ(vm_->StatusMessage(), "Pasted size 9.75\u00D720");
    const svg::SvgBounds box = SvgEditViewModel::SvgSelectionBounds(Session());
    EXPECT_NEAR(box.MaxX - box.MinX, 9.75f, 1e-4);
    EXPECT_NEAR(box.MaxY - box.MinY, 20.0f, 1e-4);
    Command("PasteSvgSizeCommand");
    EXPECT_EQ(vm_->StatusMessage(), "The selection already has that size");
    // A raster copy gives its pixel size.
    ClipboardViewModel::Clipboard().StoreRaster(std::vector<uint8_t>(64 * 32 * 4, 255), 64, 32, 0, 0, Guid::NewGuid());
    Command("PasteSvgSizeCommand");
    EXPECT_EQ(vm_->StatusMessage(), "Pasted size 64\u00D732");

    Command("AcceptSvgEditCommand");
    ASSERT_EQ(Doc().History.EntryCount(), steps + 1) << "the whole session is one step";
    vm_->Features().HistoryFeature().Undo();
    EXPECT_EQ(Doc().Layers[0]->Pixels, opened);
}

// The path node tools and the flat path tools (read by name by the toolbox
// and the status bar) follow whether an open session edits a flat path,
// and are announced as the mode changes.
TEST_F(SvgEditModeTest, ThePathToolsFollowWhetherAnOpenSessionEditsAFlatPath) {
    const auto flag = [this](const char* name) { return std::get<bool>(*vm_->Bindings().Read(name)); };
    int announced = 0;
    ScopedSubscription counting(vm_->PropertyChanged, [&](std::string_view name) {
        announced += name == "SvgCanEditPathNodes" || name == "SvgCanUseFlatPathTools";
    });
    OpenEmptyTab(100, 60);
    EXPECT_FALSE(flag("SvgCanEditPathNodes"));
    EXPECT_FALSE(flag("SvgCanUseFlatPathTools"));
    announced = 0;
    Command("EnterSvgEditCommand");  // a new flat path, still without a subpath
    ASSERT_FALSE(Session().Scene());
    EXPECT_TRUE(flag("SvgCanEditPathNodes"));
    EXPECT_FALSE(flag("SvgCanUseFlatPathTools"));
    EXPECT_GE(announced, 2);
    ASSERT_TRUE(Session().ReplaceDocument(svg::SvgDocumentParser::Parse(
        R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 100 100"><path d="M10 10 L90 10 L50 90 Z"/></svg>)")));
    EXPECT_TRUE(flag("SvgCanUseFlatPathTools"));
    host_.DiscardAnswers = {true};
    Command("CancelSvgEditCommand");
    EXPECT_FALSE(flag("SvgCanEditPathNodes"));
    EXPECT_FALSE(flag("SvgCanUseFlatPathTools"));

    // An object backed by an SVG scene has no flat path.
    OpenSuiteFile();
    Command("EnterSvgEditCommand");
    ASSERT_TRUE(vm_->Features().SvgEditFeature().IsSvgEditMode());
    ASSERT_TRUE(Session().Scene());
    EXPECT_FALSE(flag("SvgCanEditPathNodes"));
    EXPECT_FALSE(flag("SvgCanUseFlatPathTools"));
}

// A step or the start chosen in the history during the session is refused:
// the document stays, and the history still shows the step it is at.
TEST_F(SvgEditModeTest, AMoveThroughTheHistoryRefusedDuringTheSessionKeepsTheCurrentStepChosen) {
    OpenSuiteFile();
    EngineService& service = *vm_->ActiveEngine();
    const uint64_t svgLayer = MutableEngine(service).LayerList().ActiveLayerId();
    service.AddLayer("One");
    service.AddLayer("Two");
    service.SetActiveLayer(svgLayer);
    HistoryViewModel& history = vm_->Features().HistoryFeature();
    history.NotifyHistoryStateChanged();
    const int32_t current = Doc().History.Current();
    ASSERT_GE(current, 1);
    Command("EnterSvgEditCommand");
    ASSERT_TRUE(vm_->Features().SvgEditFeature().IsSvgEditMode());

    history.SetSelectedHistoryIndex(0);
    EXPECT_EQ(Doc().History.Current(), current);
    EXPECT_EQ(history.SelectedHistoryIndex(), current);
    EXPECT_NE(vm_->StatusMessage().find("move through the history"), std::string::npos) << vm_->StatusMessage();
    history.JumpToHistoryStart();
    EXPECT_EQ(Doc().History.Current(), current);
    EXPECT_EQ(history.SelectedHistoryIndex(), current);
}

TEST_F(SvgEditModeTest, CommandsRunInsideTheSessionLeaveTheDocumentAndTheModeAlone) {
    OpenSuiteFile();
    const std::vector<uint8_t> opened = Doc().Layers.at(0)->Pixels;
    const size_t entries = Doc().History.EntryCount();
    Command("EnterSvgEditCommand");
    for (const char* name : {"FlattenSvgSceneCommand", "OpenSvgTransformDialogCommand"}) {
        vm_->SetStatusMessage("");
        Command(name);
        EXPECT_NE(vm_->StatusMessage(), "") << name;
        EXPECT_TRUE(vm_->Features().SvgEditFeature().IsSvgEditMode()) << name;
    }
    EXPECT_EQ(Doc().Layers.at(0)->Pixels, opened);
    EXPECT_EQ(Doc().History.EntryCount(), entries);
}

TEST_F(SvgEditModeTest, TheModeKeysNudgeAndClimbTheEscapeLadderButLeaveTextBoxesAlone) {
    OpenSuiteFile();
    const std::vector<uint8_t> opened = Doc().Layers.at(0)->Pixels;
    ICommand* escape = vm_->FindCommand("SvgEscapeLadderCommand");
    ICommand* nudge = vm_->FindCommand("NudgeSvgKeyCommand");
    EXPECT_FALSE(escape->CanExecute({})) << "outside the mode Escape is the window's";
    EnterWithSquareSelected();
    EXPECT_TRUE(escape->CanExecute({}));
    EXPECT_TRUE(nudge->CanExecute(CommandParameter("Left")));
    vm_->Features().ToolsFeature().IsTextInputFocused = true;
    EXPECT_FALSE(escape->CanExecute({}));
    EXPECT_FALSE(nudge->CanExecute(CommandParameter("Left")));
    vm_->Features().ToolsFeature().IsTextInputFocused = false;

    const svg::SvgBounds start = SvgEditViewModel::SvgSelectionBounds(Session());
    const struct {
        const char* Gesture;
        float Dx, Dy;
    } nudges[] = {{"Right10", 10, 0}, {"Up", 0, -1}, {"Down10", 0, 10}, {"Left", -1, 0},
                  {"left", 0, 0},     {"10", 0, 0},  {"Sideways", 0, 0}};
    float dx = 0, dy = 0;
    for (const auto& c : nudges) {
        nudge->Execute(CommandParameter(c.Gesture));
        dx += c.Dx, dy += c.Dy;
        const svg::SvgBounds moved = SvgEditViewModel::SvgSelectionBounds(Session());
        EXPECT_NEAR(moved.MinX, start.MinX + dx, 1e-4) << c.Gesture;
        EXPECT_NEAR(moved.MinY, start.MinY + dy, 1e-4) << c.Gesture;
    }
    EXPECT_NE(Doc().Layers.at(0)->Pixels, opened) << "the layer shows the moved square";

    // The first Escape lets go of the square, the second discards the edit.
    escape->Execute({});
    EXPECT_EQ(vm_->StatusMessage(), "Selection cleared");
    EXPECT_TRUE(vm_->Features().SvgEditFeature().IsSvgEditMode());
    EXPECT_TRUE(Session().SelectedObjects().empty());
    host_.DiscardAnswers = {true};
    escape->Execute({});
    EXPECT_EQ(host_.DiscardQuestions, 1);
    EXPECT_EQ(vm_->StatusMessage(), "SVG edit cancelled");
    EXPECT_FALSE(vm_->Features().SvgEditFeature().IsSvgEditMode());
    EXPECT_EQ(Doc().Layers.at(0)->Pixels, opened);
    EXPECT_FALSE(escape->CanExecute({}));
}

TEST_F(SvgEditModeTest, GroupingWrapsTheSelectionAndDissolvingSelectsTheChildren) {
    OpenSuiteFile();
    Command("EnterSvgEditCommand");
    const Guid outer = NodeBySvgId("g1"), frame = NodeBySvgId("frame");
    Command("SvgGroupKeyCommand");
    EXPECT_EQ(vm_->StatusMessage(), "Select at least two objects to group");
    Session().SetSelectedObjects({outer, frame});
    Command("SvgGroupKeyCommand");
    EXPECT_EQ(vm_->StatusMessage(), "Objects grouped");
    ASSERT_EQ(Session().SelectedObjects().size(), 1u);
    const Guid group = Session().SelectedObjects()[0];
    EXPECT_EQ(Session().Scene()->FindParent(outer)->NodeId, group);
    EXPECT_EQ(Session().Scene()->FindParent(frame)->NodeId, group);

    Command("SvgUngroupKeyCommand");
    EXPECT_EQ(vm_->StatusMessage(), "Group dissolved \xC2\xB7 2 objects selected");
    EXPECT_EQ(Session().SelectedObjects(), (std::vector<Guid>{outer, frame}));
    EXPECT_FALSE(Session().Scene()->FindNode(group));
    Command("UngroupSvgSelectionCommand");
    EXPECT_EQ(vm_->StatusMessage(), "Select one group to dissolve");
    Session().SetSelectedObjects({frame});
    Command("UngroupSvgSelectionCommand");
    EXPECT_EQ(vm_->StatusMessage(), "Group not found");
}

// The layer under an open edit keeps its history and its place: the edit is
// one step that leaving the mode records, and undoing under it would pull
// the layer away from the session.
TEST_F(SvgEditModeTest, HistoryAndLayerEditsWaitUntilTheEditEnds) {
    OpenSuiteFile();
    EnterWithSquareSelected();
    vm_->FindCommand("NudgeSvgKeyCommand")->Execute(CommandParameter("Right10"));
    const std::vector<uint8_t> previewed = Doc().Layers.at(0)->Pixels;
    const size_t layers = Doc().Layers.size();
    const int32_t at = Doc().History.Current();
    const struct {
        const char* Command;
        const char* Action;
    } refused[] = {{"UndoCommand", "undo"},
                   {"RedoCommand", "redo"},
                   {"DeleteLayerCommand", "delete a layer"},
                   {"FlattenImageCommand", "flatten the image"},
                   {"MergeVisibleCommand", "merge layers"},
                   {"MergeDownCommand", "merge layers"}};
    for (const auto& c : refused) {
        vm_->SetStatusMessage("");
        Command(c.Command);
        EXPECT_EQ(vm_->StatusMessage(), std::string("Commit or discard the SVG edit before you ") + c.Action)
            << c.Command;
        EXPECT_EQ(Doc().Layers.size(), layers) << c.Command;
        EXPECT_EQ(Doc().History.Current(), at) << c.Command;
        EXPECT_EQ(Doc().Layers.at(0)->Pixels, previewed) << c.Command;
    }
    EXPECT_TRUE(vm_->Features().SvgEditFeature().IsSvgEditMode());
    Command("AcceptSvgEditCommand");
    EXPECT_EQ(vm_->StatusMessage(), "SVG path committed");
    ASSERT_EQ(Doc().History.Current(), at + 1);
    Command("UndoCommand");
    EXPECT_EQ(Doc().History.Current(), at);
    EXPECT_NE(Doc().Layers.at(0)->Pixels, previewed);
}

TEST_F(SvgEditModeTest, TheDrawOrderKeysMoveSubpathsOfAFlatPathAndLeaveTheShapesInPlace) {
    OpenEmptyTab(100, 60);
    Command("EnterSvgEditCommand");
    ASSERT_TRUE(Session().ReplaceDocument(svg::SvgDocumentParser::Parse(
        R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 100 100">)"
        R"(<path d="M10 10 L20 10 L20 20 Z M50 50 L60 50 L60 60 Z M70 10 L80 10 L80 20 Z"/></svg>)")));
    const auto subPaths = [this] { return *Session().Document()->SubPaths; };
    const std::vector<svg::SvgSubPath> before = subPaths();
    ICommand* key = vm_->FindCommand("SvgZOrderKeyCommand");
    ICommand* move = vm_->FindCommand("MoveSvgSubPathZOrderCommand");
    vm_->Features().SvgEditFeature().SetSvgSelectedSubPathIndex(-1);
    key->Execute(CommandParameter("Forward"));
    EXPECT_EQ(vm_->StatusMessage(), "Subpath moved forward");
    EXPECT_EQ(vm_->Features().SvgEditFeature().SvgSelectedSubPathIndex(), 0)
        << "the backmost is taken, and the index stays";
    EXPECT_EQ(subPaths(), (std::vector<svg::SvgSubPath>{before[1], before[0], before[2]}));
    const struct {
        const char* Move;
        const char* Status;
        std::vector<svg::SvgSubPath> Order;
    } moves[] = {
        {"TOBACK", "Subpath is already at that end of the draw order", {before[1], before[0], before[2]}},
        {"2", "Subpath moved to front", {before[0], before[2], before[1]}},
        {"backward", "Subpath is already at that end of the draw order", {before[0], before[2], before[1]}},
    };
    for (const auto& c : moves) {
        move->Execute(CommandParameter(c.Move));
        EXPECT_EQ(vm_->StatusMessage(), c.Status) << c.Move;
        EXPECT_EQ(subPaths(), c.Order) << c.Move;
    }
    vm_->SetStatusMessage("");
    move->Execute(CommandParameter("Sideways"));
    EXPECT_EQ(vm_->StatusMessage(), "");

    // A scene, or a path of one subpath, would reorder the layer's shapes,
    // which the session addresses by position.
    host_.DiscardAnswers = {true};
    Command("CancelSvgEditCommand");
    OpenSuiteFile();
    Command("EnterSvgEditCommand");
    key->Execute(CommandParameter("Backward"));
    EXPECT_EQ(vm_->StatusMessage(), "Commit or discard the SVG edit before you reorder shapes");
}

}  // namespace
}  // namespace zamo
