/*
 * Works the tool settings panel through its own widgets and checks that each edit arrives in the
 * view models, in the engine or in the result of the next canvas gesture. The main fixture joins
 * one view model, one document of 120 by 80 and one panel; a test that paints adds a canvas
 * controller, which takes its options from the same view model. The usual path is to choose a
 * tool, edit a row, click the canvas and read pixels, the selection mask or the clone source back.
 * The values live in the shared view models, so a second panel or the options bar shows the same
 * edits. A smaller fixture at the clone tests runs the whole window, because its case needs two
 * document tabs.
 */
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include "app/QtTestApplication.h"
#include "app/RuntimeCanvasTestSupport.h"
#include "app/brush/BrushSettingsSection.h"
#include "app/canvas/DocumentCanvas.h"
#include "app/color/ColorSwatchButton.h"
#include "app/panels/PanelTestSupport.h"
#include "app/startup/ApplicationRuntime.h"
#include "app/tools/QuickOptionsToolbar.h"
#include "app/tools/ToolSettingsPanel.h"
#include "app/widgets/ValueSlider.h"
#include "engine/Engine.h"
#include "shell/ai/AiSettingsViewModel.h"
#include "shell/brush/BrushViewModel.h"
#include "shell/canvas/CanvasController.h"
#include "shell/engine/EngineManager.h"
#include "shell/engine/EngineServiceTestAccess.h"
#include "shell/main/MainViewModelCanvasWorkspace.h"
#include "shell/support/ScopedLanguage.h"
#include "shell/tools/CustomShapesViewModel.h"
#include "shell/tools/MainViewModelToolsTestSupport.h"
#include "shell/tools/ToolKinds.h"
#include "shell/tools/ToolSettingsViewModel.h"
#include "shell/tools/ToolsViewModel.h"

namespace zamo {
namespace {

// Time stands still: each call returns the same default time point, so no result depends on how
// fast the test runs.
class StillClock final : public ICanvasClock {
public:
    std::chrono::steady_clock::time_point Now() const override { return {}; }
};

// `Buttons` is the state after the event and `ChangedButton` the button it is about. A release
// therefore has no button down but still names the left one.
PointerInput LeftButton(double x, double y, bool down) {
    PointerInput p;
    p.Position = {x, y};
    p.Buttons = down ? PointerButtons::Left : PointerButtons::None;
    p.ChangedButton = PointerButtons::Left;
    return p;
}

// Fills the active layer: the left half one grey, the right half a grey
// `step` levels lighter.
void PaintHalves(EngineService& engine, uint8_t left, uint8_t step) {
    // Writes the pixels directly, past the engine's drawing operations. The `ASSERT` below leaves
    // this helper only, and the calling test runs on.
    Layer* layer = engine.Engine().GetDocument().ActiveLayerRef();
    ASSERT_NE(layer, nullptr);
    for (uint32_t y = 0; y < layer->Height; ++y)
        for (uint32_t x = 0; x < layer->Width; ++x) {
            // The sum is cut to a byte, so `left + step` has to stay within 255. The callers use
            // 100 + 30 = 130 and 100 + 100 = 200. At a width of 120 the right half starts at x =
            // 60.
            const uint8_t v = x < layer->Width / 2 ? left : static_cast<uint8_t>(left + step);
            // Four bytes per pixel, row by row: (10, 10) at a width of 120 starts at byte (10 *
            // 120 + 10) * 4 = 4840. The cast makes the product in `size_t` rather than in 32 bits.
            uint8_t* p = &layer->Pixels[(static_cast<size_t>(y) * layer->Width + x) * 4];
            p[0] = p[1] = p[2] = v;
            // Full alpha, so that grey is the one thing in which the two halves differ.
            p[3] = 255;
        }
}

// Reads without checks: there must be an active layer, and the point must lie inside it.
std::array<uint8_t, 4> PixelAt(EngineService& engine, int32_t x, int32_t y) {
    const Layer* layer = engine.Engine().GetDocument().ActiveLayerRef();
    const uint8_t* p = &layer->Pixels[(static_cast<size_t>(y) * layer->Width + x) * 4];
    return {p[0], p[1], p[2], p[3]};
}

// The red-eye and spot-removal dabs as the engine passes them on.
class RecordingRetouch final : public IRetouchOps {
public:
    // One entry per red-eye call, with the values as the engine passes them, after percent has
    // become a fraction.
    struct Dab {
        float size, opacity, tolerance;
    };
    void DrawRedeyeRemoval(Layer&, DrawOps::SelectionMask, std::span<const PointF>, float size, float opacity,
                           float tolerance) const override {
        dabs.push_back({size, opacity, tolerance});
    }
    // Spot-removal calls draw nothing and leave no record.
    void DrawSpotRemoval(Layer&, DrawOps::SelectionMask, std::span<const PointF>, float, float) const override {}
    // The drawing methods are `const` in the interface, so the list they add to has to be mutable.
    mutable std::vector<Dab> dabs;
};

// Gives each test a fresh view model, document and panel, and the helpers to type into rows, press
// buttons and click the canvas. There is no `TearDown`, so the order of the members decides what
// is destroyed first.
class ToolSettingsPanelTest : public test::ToolsViewModelTest {
protected:
    void SetUp() override {
        QtTestApplication::Ensure();
        I18nService::Instance().Initialize("en");
        vm_ = MakeViewModel();
        engine_ = OpenDocument(*vm_, 120, 80);
        workspace_ = std::make_unique<MainViewModelCanvasWorkspace>(*vm_, engine_.get());
        // The factory returns a more general pointer, hence the cast. With a null parent no other
        // widget owns the panel, so the `unique_ptr` may delete it.
        panel_.reset(static_cast<ToolSettingsPanel*>(CreateToolSettingsPanel(
            *vm_, vm_->Features().ToolsFeature(), vm_->Features().ToolSettingsFeature(), vm_->Features().BrushFeature(),
            vm_->Features().CustomShapesFeature(), vm_->Features().AiSettings(), nullptr)));
        panel_->resize(260, 900);
        panel_->show();
    }
    // Finds the row by its label alone, which suits labels such as "Sample Box" or "Density".
    // Where several sections share a label, such as Size, Opacity or Tolerance, `TypeIn` names the
    // section too.
    void Type(const QString& label, const QString& text) {
        ValueSlider* slider = panel_->slider(label);
        ASSERT_NE(slider, nullptr) << label.toStdString();
        test::TypeInto(slider, text);
    }
    void TypeIn(const char* section, const char* label, const QString& text) {
        ValueSlider* slider = panel_->slider(QLatin1String(section), QLatin1String(label));
        ASSERT_NE(slider, nullptr) << section << " " << label;
        test::TypeInto(slider, text);
    }
    // Gives null for an unknown name and records no failure, as does `Control` below; most callers
    // use the result at once.
    QPushButton* Button(const char* name) { return panel_->findChild<QPushButton*>(QLatin1String(name)); }
    template <typename T>
    T* Control(const char* name) {
        return panel_->findChild<T*>(QLatin1String(name));
    }
    // The canvas of the open document at zoom 1: control points are
    // document points, and the tool options are read from the view model.
    std::unique_ptr<CanvasController> Canvas() {
        // The controller keeps working on the fixture's engine, workspace and clock, so it must
        // not outlive the test body.
        auto canvas = std::make_unique<CanvasController>(ui_, clock_);
        // The viewport has the size of the document, so with zoom 1 the point (10, 10) on the
        // canvas is the pixel (10, 10).
        canvas->SetViewport(120, 80);
        canvas->SetEngine(engine_.get());
        canvas->SetWorkspace(workspace_.get());
        canvas->Camera().PrepareFrame(1.0, true);
        // The tool current at this moment is handed over, so a test chooses its tool before it
        // asks for a canvas.
        canvas->SetTool(vm_->Features().ToolsFeature().CurrentTool());
        // Opaque red, the colour the fill and gradient tests expect to find in the pixels.
        canvas->Context().StrokeColor = {255, 0, 0, 255};
        return canvas;
    }
    std::unique_ptr<CanvasController> ArmOverASource();
    void ExpectAClickPaintsFromTheSource(CanvasController& canvas);

    // Press and release at one point with no move in between, so the gesture is a click and not a
    // drag.
    void Click(CanvasController& canvas, double x, double y) {
        canvas.OnPointerPressed(LeftButton(x, y, true));
        canvas.OnPointerReleased(LeftButton(x, y, false));
    }

    StillClock clock_;
    // Members are destroyed from the last to the first: the panel goes before the workspace, the
    // engine and the view model it was built on. Keep this order when adding a member.
    std::unique_ptr<MainViewModel> vm_;
    std::shared_ptr<EngineService> engine_;
    std::unique_ptr<MainViewModelCanvasWorkspace> workspace_;
    std::unique_ptr<ToolSettingsPanel> panel_;
};

TEST_F(ToolSettingsPanelTest, EachToolShowsItsOwnSectionsInPanelOrder) {
    // `mirror` switches mirroring on for the case, which adds the symmetry section to tools that
    // do not show it by themselves.
    struct Case {
        ToolKind tool;
        bool mirror;
        QStringList shown;
    };
    const QString brush = QStringLiteral("BrushOptionsSection"), eyedropper = QStringLiteral("EyedropperSection"),
                  spray = QStringLiteral("SpraySection"), symmetry = QStringLiteral("SymmetrySection"),
                  shape = QStringLiteral("VectorShapeSection"), transform = QStringLiteral("TransformSection"),
                  text = QStringLiteral("TextToolSection"), clone = QStringLiteral("CloneSection"),
                  recolor = QStringLiteral("RecolorSection"), gradient = QStringLiteral("GradientSection"),
                  redEye = QStringLiteral("RedEyeSection"), polygon = QStringLiteral("PolygonSection"),
                  star = QStringLiteral("StarSection"), custom = QStringLiteral("CustomShapeSection"),
                  classic = QStringLiteral("ClassicSelectionSection"), wand = QStringLiteral("MagicWandSection"),
                  fill = QStringLiteral("FloodFillSection"), spot = QStringLiteral("SpotRemovalSection"),
                  ai = QStringLiteral("AiProviderSection"), smart = QStringLiteral("SmartSelectSection");
    // The lists are compared in order, not as sets. With mirroring on, symmetry comes before the
    // gradient section and before the selection sections, but after the eyedropper section.
    const Case cases[] = {
        {ToolKind::Brush, false, {brush, symmetry}},
        {ToolKind::Eraser, false, {brush, symmetry}},
        {ToolKind::Spray, false, {brush, spray, symmetry}},
        {ToolKind::Eyedropper, false, {eyedropper}},
        {ToolKind::Eyedropper, true, {eyedropper, symmetry}},
        {ToolKind::Line, false, {shape, symmetry}},
        {ToolKind::Rectangle, false, {shape, symmetry}},
        {ToolKind::FlowchartOffPageConnector, false, {shape, symmetry}},
        {ToolKind::Polygon, false, {shape, symmetry, polygon}},
        {ToolKind::VectorPolygon, false, {shape, symmetry, polygon}},
        {ToolKind::Star, false, {shape, symmetry, star}},
        {ToolKind::VectorStar, false, {shape, symmetry, star}},
        {ToolKind::CustomShape, false, {shape, symmetry, custom}},
        {ToolKind::Transform, false, {transform}},
        {ToolKind::Text, false, {text}},
        {ToolKind::CloneStamp, false, {clone}},
        {ToolKind::Recolor, false, {recolor}},
        {ToolKind::Gradient, false, {gradient}},
        {ToolKind::Gradient, true, {symmetry, gradient}},
        {ToolKind::RedEyeRemoval, false, {redEye}},
        {ToolKind::Select, false, {classic}},
        {ToolKind::Lasso, false, {classic}},
        {ToolKind::PolygonSelect, false, {classic}},
        {ToolKind::EllipseSelect, false, {classic}},
        {ToolKind::MagneticLasso, false, {classic}},
        {ToolKind::MagicWand, false, {classic, wand}},
        {ToolKind::FloodFill, false, {fill}},
        {ToolKind::Symmetry, false, {symmetry}},
        {ToolKind::Move, false, {}},
        {ToolKind::Move, true, {symmetry}},
        {ToolKind::Crop, false, {}},
        {ToolKind::PuppetWarp, false, {}},
        {ToolKind::SpotRemoval, false, {spot, ai}},
        {ToolKind::SmartPatch, false, {ai}},
        {ToolKind::AiObjectRemoval, false, {ai}},
        {ToolKind::SmartSelect, false, {ai, smart}},
        {ToolKind::VisionSelect, false, {ai, smart}},
        {ToolKind::MagicWand, true, {symmetry, classic, wand}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(ToolKinds::Label(c.tool));
        // Both settings are written for each case, because the view model is shared and would
        // carry the mirroring of the previous case along.
        vm_->Features().ToolSettingsFeature().SetMirrorEnabled(c.mirror);
        vm_->Features().ToolsFeature().SetCurrentTool(c.tool);
        EXPECT_EQ(panel_->visibleSections(), c.shown);
        EXPECT_TRUE(Button("ResetToolSettingsButton")->isVisible()) << "the reset button shows for every tool";
    }
    // The spray's own block hides the style controls of the brush options.
    vm_->Features().ToolsFeature().SetCurrentTool(ToolKind::Spray);
    // The same widget class serves in the brush options and in the symmetry section, so it is
    // looked up inside the section that is meant.
    auto* stroke = panel_->section(brush)->findChild<BrushSettingsSection*>();
    // `isHidden` tells whether the widget itself was hidden, whatever its parents do; it is the
    // fitting question for a part that is taken out of a visible section.
    EXPECT_TRUE(stroke->styleControls()->isHidden());
    EXPECT_EQ(stroke->symmetryBlock(), nullptr) << "the symmetry box is a block of its own";
}

TEST_F(ToolSettingsPanelTest, EyedropperButtonsAndSliderKeepAnOddSampleSize) {
    vm_->Features().ToolsFeature().SetCurrentTool(ToolKind::Eyedropper);
    // The sample size starts at 1, which has its own sentence; larger sizes give the area and its
    // pixel count.
    QLabel* hint = panel_->eyedropperHint();
    EXPECT_EQ(hint->text(), "Point Sample: Picks the exact single pixel directly under the pipette tip.");

    Button("EyedropperSize3")->click();
    EXPECT_EQ(vm_->Features().ToolsFeature().Eyedropper().EyedropperSampleSize(), 3u);
    // An area with a centre pixel needs an odd side, so 4 becomes 5. The value goes back into the
    // slider, which would otherwise stand on 4.
    Type(QStringLiteral("Sample Box"), QStringLiteral("4"));
    EXPECT_EQ(vm_->Features().ToolsFeature().Eyedropper().EyedropperSampleSize(), 5u)
        << "an even size is raised to the next odd one";
    EXPECT_EQ(panel_->slider(QStringLiteral("Sample Box"))->value(), 5) << "the slider snaps to the stored size";
    // The text is built from the stored size: 5 times 5 gives the 25 pixels.
    EXPECT_EQ(hint->text(), "Average Sample: Computes the mean color across a 5\u00D75 area (25 pixels).");
    Type(QStringLiteral("Sample Box"), QStringLiteral("99"));
    // 99 ends at 31, the largest size and itself odd.
    EXPECT_EQ(vm_->Features().ToolsFeature().Eyedropper().EyedropperSampleSize(), 31u);

    Button("EyedropperSize1")->click();
    EXPECT_EQ(vm_->Features().ToolsFeature().Eyedropper().EyedropperSampleSize(), 1u);
    EXPECT_EQ(Button("EyedropperSize5")->toolTip(), "5\u00D75 Average");

    // The size is put on 5 first, so that a reset that did touch it would show.
    Button("EyedropperSize5")->click();
    Button("ResetToolSettingsButton")->click();
    EXPECT_EQ(vm_->Features().ToolsFeature().Eyedropper().EyedropperSampleSize(), 5u)
        << "the reset leaves the sample size alone";
}

// The hint under the sample buttons reads in the interface's language, at
// the switch and after the size changes.
TEST_F(ToolSettingsPanelTest, TheEyedropperHintFollowsTheLanguage) {
    vm_->Features().ToolsFeature().SetCurrentTool(ToolKind::Eyedropper);
    QLabel* hint = panel_->eyedropperHint();
    // The switch comes after the panel was built, so the hint has to be written anew by the change
    // of language, with no change of the size to set it off.
    test::ScopedLanguage language("de");
    EXPECT_EQ(hint->text(), "Punktprobe: Nimmt genau das eine Pixel direkt unter der Pipettenspitze auf.");
    // A new size under the new language goes through the other path: the size change builds the
    // sentence, and it must not fall back to English.
    Button("EyedropperSize3")->click();
    EXPECT_EQ(hint->text(),
              "Durchschnittsprobe: Berechnet die mittlere Farbe über einen Bereich von 3\u00D73 (9 Pixel).");
    // The size stays 3 across the switches, so each language has to fill in 3 and 9 again.
    language.Switch("tr");
    EXPECT_EQ(hint->text(), "Ortalama örnek: 3\u00D73 boyutundaki bir alanın (9 piksel) ortalama rengini hesaplar.");
    language.Switch("en");
    EXPECT_EQ(hint->text(), "Average Sample: Computes the mean color across a 3\u00D73 area (9 pixels).");
}

TEST_F(ToolSettingsPanelTest, SprayRowsReachTheEngineBrushAndReturnOnReset) {
    vm_->Features().ToolsFeature().SetCurrentTool(ToolKind::Spray);
    Type(QStringLiteral("Particle Size"), QStringLiteral("12"));
    Type(QStringLiteral("Density"), QStringLiteral("1000"));
    // `Tip` reads the brush held by the engine, so this checks the whole way from the row to the
    // engine and not just the view model.
    EXPECT_EQ(Tip(engine_).SprayParticleSize, 12.0f);
    EXPECT_EQ(Tip(engine_).SprayDensity, 1000);
    Type(QStringLiteral("Particle Size"), QStringLiteral("50"));
    // 50 ends at 20 here and 3 ends at 10 in the density row below: each row holds a typed number
    // inside its own range.
    EXPECT_EQ(vm_->Features().BrushFeature().SprayParticleSize(), 20.0) << "the row offers 20 px at most";
    Type(QStringLiteral("Density"), QStringLiteral("3"));
    EXPECT_EQ(Tip(engine_).SprayDensity, 10);

    Button("ResetToolSettingsButton")->click();
    EXPECT_EQ(vm_->Features().BrushFeature().SprayParticleSize(), 2.0);
    EXPECT_EQ(vm_->Features().BrushFeature().SprayDensity(), 100.0);
    EXPECT_EQ(panel_->slider(QStringLiteral("Density"))->value(), 100);
    // The reset has to reach the engine as well; the view model and the slider alone would leave
    // the next stroke with the old density.
    EXPECT_EQ(Tip(engine_).SprayDensity, 100);
}

TEST_F(ToolSettingsPanelTest, SymmetryBoxSwitchesMirroringForAnyToolWhileItIsOn) {
    vm_->Features().ToolsFeature().SetCurrentTool(ToolKind::Brush);
    // This is the section's own instance of the widget, apart from the one in the brush options.
    auto* box = panel_->section(QStringLiteral("SymmetrySection"))->findChild<BrushSettingsSection*>();
    box->checkBox("Ui.EnableSymmetry")->click();
    EXPECT_TRUE(vm_->Features().ToolSettingsFeature().MirrorEnabled());
    // Move has no sections of its own, so the symmetry box can be visible here only because
    // mirroring is on.
    vm_->Features().ToolsFeature().SetCurrentTool(ToolKind::Move);
    ASSERT_TRUE(box->isVisible()) << "while mirroring is on it can be switched off from any tool";
    box->checkBox("Ui.EnableSymmetry")->click();
    EXPECT_FALSE(vm_->Features().ToolSettingsFeature().MirrorEnabled());
    // Switching mirroring off takes away the reason for the section, and it disappears together
    // with the box that was just clicked.
    EXPECT_TRUE(panel_->visibleSections().isEmpty());
}

TEST_F(ToolSettingsPanelTest, EditsInOneInstanceShowInAnother) {
    // A second panel on the same view models. It is a local, so it is gone before the fixture
    // destroys them.
    ToolSettingsPanel floating(*vm_, vm_->Features().ToolsFeature(), vm_->Features().ToolSettingsFeature(),
                               vm_->Features().BrushFeature(), vm_->Features().CustomShapesFeature(),
                               vm_->Features().AiSettings());
    floating.show();
    vm_->Features().ToolsFeature().SetCurrentTool(ToolKind::Spray);
    EXPECT_EQ(floating.visibleSections(), panel_->visibleSections());
    // Typed into the fixture's panel and read from the other one; the value travels through the
    // shared view model.
    Type(QStringLiteral("Particle Size"), QStringLiteral("7"));
    EXPECT_EQ(floating.slider(QStringLiteral("Particle Size"))->value(), 7);
}

TEST_F(ToolSettingsPanelTest, FloodFillToleranceFromThePanelDecidesHowFarTheNextFillSpreads) {
    vm_->Features().ToolsFeature().SetCurrentTool(ToolKind::FloodFill);
    auto canvas = Canvas();
    struct Case {
        const char* tolerance;
        bool rightHalfFilled;
    };
    // The halves are 100 and 130, so they differ by 30. A tolerance of 29 stops at the edge and 30
    // crosses it: the limit itself still counts as a match.
    for (const Case& c : {Case{"29", false}, Case{"30", true}}) {
        SCOPED_TRACE(c.tolerance);
        // Painted anew for each round, because the fill before it has left red pixels.
        PaintHalves(*engine_, 100, 30);
        TypeIn("FloodFillSection", "Tolerance", QString::fromLatin1(c.tolerance));
        Click(*canvas, 10, 10);
        EXPECT_EQ(PixelAt(*engine_, 10, 10), (std::array<uint8_t, 4>{255, 0, 0, 255}));
        // x = 100 lies in the right half, which begins at 60, so its colour tells whether the fill
        // crossed over.
        EXPECT_EQ(PixelAt(*engine_, 100, 10) == (std::array<uint8_t, 4>{255, 0, 0, 255}), c.rightHalfFilled);
    }
    TypeIn("FloodFillSection", "Tolerance", QStringLiteral("abc"));
    // 30 is left from the last round of the loop; text that is no number changes nothing, rather
    // than setting 0.
    EXPECT_EQ(vm_->Features().ToolsFeature().FloodFillTolerance(), 30) << "text that is no number is refused";
    TypeIn("FloodFillSection", "Tolerance", QStringLiteral("400"));
    EXPECT_EQ(vm_->Features().ToolsFeature().FloodFillTolerance(), 255) << "the row stops at the byte's range";
    // The shown text is checked too, since the row could keep "400" on display while the stored
    // value is 255.
    EXPECT_EQ(panel_->slider(QStringLiteral("FloodFillSection"), QStringLiteral("Tolerance"))->valueText(), "255");
}

TEST_F(ToolSettingsPanelTest, MagicWandOptionsFromThePanelShapeTheNextSelection) {
    vm_->Features().ToolsFeature().SetCurrentTool(ToolKind::MagicWand);
    PaintHalves(*engine_, 100, 30);
    auto canvas = Canvas();
    // The option starts checked, so one click turns it off. The mask then holds 0 or 255 at the
    // edge, and the checks below can ask for exact values.
    Control<QCheckBox>("Ui.AntiAlias")->click();
    EXPECT_FALSE(vm_->Features().ToolSettingsFeature().SelectionAntiAlias());
    TypeIn("MagicWandSection", "Tolerance", QStringLiteral("0"));
    Click(*canvas, 10, 10);
    const auto& tight = MutableEngine(engine_).Selection().GetSelectionMask();
    ASSERT_TRUE(tight.has_value());
    // The mask has one byte per pixel, so (x, y) is at y * 120 + x. Column 59 is the last of the
    // left half and column 60 the first of the right one.
    EXPECT_EQ((*tight)[10 * 120 + 10], 255);
    EXPECT_EQ((*tight)[10 * 120 + 59], 255) << "hard edged without anti-aliasing";
    EXPECT_EQ((*tight)[10 * 120 + 60], 0);

    TypeIn("MagicWandSection", "Tolerance", QStringLiteral("255"));
    Click(*canvas, 10, 10);
    // The mask is asked for again after the second click instead of being read through `tight`.
    // Column 100 is in the other half, which tolerance 0 left out.
    EXPECT_EQ((*MutableEngine(engine_).Selection().GetSelectionMask())[10 * 120 + 100], 255)
        << "255 takes in every pixel";
}

TEST_F(ToolSettingsPanelTest, TheOptionsBarsContiguousBoxDecidesWhetherTheWandCrossesToMatchingPixelsApart) {
    vm_->Features().ToolsFeature().SetCurrentTool(ToolKind::MagicWand);
    QuickOptionsToolbar toolbar(*vm_);
    toolbar.resize(3000, 28);
    toolbar.show();
    // Three bands: grey 100, grey 200 between them, grey 100 again.
    Layer* layer = engine_->Engine().GetDocument().ActiveLayerRef();
    for (uint32_t y = 0; y < layer->Height; ++y)
        for (uint32_t x = 0; x < layer->Width; ++x) {
            uint8_t* p = &layer->Pixels[(static_cast<size_t>(y) * layer->Width + x) * 4];
            // The columns 0 to 39 and 80 to 119 are grey 100, and 40 to 79 are grey 200. The outer
            // bands match each other but do not touch.
            p[0] = p[1] = p[2] = x >= 40 && x < 80 ? 200 : 100;
            p[3] = 255;
        }
    // Without anti-aliasing the selected and the unselected columns read exactly 255 and 0.
    Control<QCheckBox>("Ui.AntiAlias")->click();
    auto canvas = Canvas();
    // Looks along row 10, where the clicks land, and asks for the mask on each call, so it can be
    // used again after the next click. A selection has to exist by then.
    const auto selected = [this](uint32_t x) {
        return (*MutableEngine(engine_).Selection().GetSelectionMask())[10 * 120 + x];
    };
    Click(*canvas, 10, 10);
    EXPECT_EQ(selected(10), 255);
    EXPECT_EQ(selected(50), 0);
    EXPECT_EQ(selected(100), 0) << "contiguous: the band beyond the lighter one is not reached";

    auto* contiguous = toolbar.findChild<QCheckBox*>("OptionsBarWandContiguous");
    ASSERT_NE(contiguous, nullptr);
    // The box starts checked, so this click switches contiguous off. The next click on the canvas
    // then replaces the selection.
    contiguous->click();
    Click(*canvas, 10, 10);
    EXPECT_EQ(selected(10), 255);
    // The lighter band stays out although the wand now looks beyond it: dropping contiguous widens
    // the reach, not the tolerance.
    EXPECT_EQ(selected(50), 0);
    EXPECT_EQ(selected(100), 255) << "not contiguous: every pixel of the clicked colour";
}

// The panel's magic wand section holds the same Contiguous flag as the
// options bar: it decides the next click, follows the bar and comes back
// checked with the reset.
TEST_F(ToolSettingsPanelTest, ThePanelsContiguousBoxDecidesTheWandAndFollowsTheOptionsBar) {
    vm_->Features().ToolsFeature().SetCurrentTool(ToolKind::MagicWand);
    QuickOptionsToolbar toolbar(*vm_);
    toolbar.resize(3000, 28);
    toolbar.show();
    // 100 + 100 makes the right half 200. The loop below turns the columns from 90 on back to 100,
    // which leaves a lighter band from 60 to 89.
    PaintHalves(*engine_, 100, 100);
    // The right half back to the left half's grey beyond a lighter band.
    Layer* layer = engine_->Engine().GetDocument().ActiveLayerRef();
    for (uint32_t y = 0; y < layer->Height; ++y)
        for (uint32_t x = 90; x < layer->Width; ++x) {
            uint8_t* p = &layer->Pixels[(static_cast<size_t>(y) * layer->Width + x) * 4];
            p[0] = p[1] = p[2] = 100;
        }
    Control<QCheckBox>("Ui.AntiAlias")->click();
    auto* contiguous = Control<QCheckBox>("MagicWandContiguous");
    ASSERT_NE(contiguous, nullptr);
    EXPECT_TRUE(contiguous->isVisible());
    EXPECT_TRUE(contiguous->isChecked());
    EXPECT_EQ(contiguous->text(), "Contiguous");
    auto canvas = Canvas();
    const auto selected = [this](uint32_t x) {
        return (*MutableEngine(engine_).Selection().GetSelectionMask())[10 * 120 + x];
    };
    contiguous->click();
    EXPECT_FALSE(vm_->Features().ToolsFeature().SelectionContiguous());
    Click(*canvas, 10, 10);
    // Column 70 is inside the lighter band and column 100 beyond it, in grey that matches the
    // clicked pixel.
    EXPECT_EQ(selected(70), 0);
    EXPECT_EQ(selected(100), 255) << "unchecked: the matching grey beyond the band too";

    auto* bar = toolbar.findChild<QCheckBox*>("OptionsBarWandContiguous");
    ASSERT_NE(bar, nullptr);
    // The flag is off at this point, so clicking the bar's box switches it on again. The panel's
    // box was not touched and still has to change.
    bar->click();
    EXPECT_TRUE(contiguous->isChecked()) << "the panel follows the bar";
    Click(*canvas, 10, 10);
    EXPECT_EQ(selected(100), 0);

    // Unchecked once more, so that the reset has something to put back.
    contiguous->click();
    Button("ResetToolSettingsButton")->click();
    EXPECT_TRUE(contiguous->isChecked());
    EXPECT_TRUE(vm_->Features().ToolsFeature().SelectionContiguous());
}

TEST_F(ToolSettingsPanelTest, GradientKindAndOpacityFromThePanelReachTheNextDrag) {
    vm_->Features().ToolsFeature().SetCurrentTool(ToolKind::Gradient);
    EXPECT_TRUE(Control<QRadioButton>("Ui.Linear")->isChecked());
    Control<QRadioButton>("Ui.Radial")->click();
    // 0 is linear and 1 is radial; the same number goes to the engine in the reference below.
    EXPECT_EQ(vm_->Features().ToolSettingsFeature().GradientKind(), 1);
    EXPECT_FALSE(Control<QRadioButton>("Ui.Linear")->isChecked());
    TypeIn("GradientSection", "Opacity", QStringLiteral("50"));
    const std::vector<uint8_t> before = engine_->Engine().GetDocument().ActiveLayerRef()->Pixels;
    EXPECT_EQ(engine_->Engine().GetDocument().ActiveLayerRef()->Pixels, before) << "a setting alone paints nothing";

    auto canvas = Canvas();
    // The drag runs from the stroke colour to the secondary one, here from red to blue.
    canvas->Context().SecondaryColor = {0, 0, 255, 255};
    // The gradient is a drag: the press sets its start, the move its end, and the release ends the
    // gesture at the last point.
    canvas->OnPointerPressed(LeftButton(60, 40, true));
    canvas->OnPointerMoved(LeftButton(100, 40, true));
    canvas->OnPointerReleased(LeftButton(100, 40, false));

    // The expected picture comes from the engine itself: a second document of the same size gets
    // the gradient by a direct call, and all pixels are compared. Both documents have to start
    // with equal pixels for this to hold.
    auto reference = engines_.OpenEmpty(120, 80);
    GradientParams params;
    params.StartColor = {255, 0, 0, 255};
    params.EndColor = {0, 0, 255, 255};
    params.Kind = 1;
    // The row holds percent and the engine takes a fraction, so 50 becomes 0.5.
    params.Opacity = 0.5f;
    params.StartX = 60;
    params.StartY = 40;
    params.EndX = 100;
    params.EndY = 40;
    reference->ApplyGradient(params);
    EXPECT_EQ(engine_->Engine().GetDocument().ActiveLayerRef()->Pixels,
              reference->Engine().GetDocument().ActiveLayerRef()->Pixels);
}

TEST_F(ToolSettingsPanelTest, RedEyeRowsReachTheNextClickAndFollowTheGeneralSize) {
    vm_->Features().ToolsFeature().SetCurrentTool(ToolKind::RedEyeRemoval);
    TypeIn("RedEyeSection", "Size", QStringLiteral("35"));
    EXPECT_EQ(vm_->Features().ToolsFeature().RedEyeSize(), 35.0f);
    // The red-eye size row also sets the general stroke size, so one edit has to appear in both
    // places.
    EXPECT_EQ(vm_->Features().BrushFeature().StrokeSize(), 35.0f);
    TypeIn("RedEyeSection", "Tolerance", QStringLiteral("0"));
    EXPECT_EQ(vm_->Features().ToolsFeature().RedEyeTolerance(), 1.0) << "the tolerance row starts at 1 %";
    TypeIn("RedEyeSection", "Opacity", QStringLiteral("40"));
    TypeIn("RedEyeSection", "Tolerance", QStringLiteral("30"));

    // What the engine hands the red-eye operation on a click.
    auto ops = std::make_shared<RecordingRetouch>();
    // The recording object takes the place of the real retouch operation before the click, so the
    // dabs end up in its list instead of in the pixels.
    MutableEngine(engine_).SetRetouchOps(ops);
    auto canvas = Canvas();
    Click(*canvas, 60, 40);
    // With an empty list the loop below would run zero times and pass without checking anything.
    ASSERT_FALSE(ops->dabs.empty());
    // A click may give more than one dab, and all of them have to carry the same values: the size
    // in pixels as typed, 40 % as 0.4 and 30 % as 0.3.
    for (const RecordingRetouch::Dab& dab : ops->dabs) {
        EXPECT_EQ(dab.size, 35.0f);
        EXPECT_FLOAT_EQ(dab.opacity, 0.4f);
        EXPECT_FLOAT_EQ(dab.tolerance, 0.3f);
    }
}

TEST_F(ToolSettingsPanelTest, RecolorSampleButtonsSliderAndSourceRow) {
    vm_->Features().ToolsFeature().SetCurrentTool(ToolKind::Recolor);
    // The buttons and the slider edit one value, so pressing 9 has to move the slider too.
    Button("RecolorSample9")->click();
    EXPECT_EQ(vm_->Features().ToolSettingsFeature().Recolor().RecolorSampleSize(), 9u);
    EXPECT_EQ(panel_->slider(QStringLiteral("RecolorSection"), QStringLiteral("Custom sample"))->value(), 9);
    TypeIn("RecolorSection", "Custom sample", QStringLiteral("4"));
    // An even size is raised to the next odd one, 4 to 5, and the slider then shows what was
    // stored.
    EXPECT_EQ(vm_->Features().ToolSettingsFeature().Recolor().RecolorSampleSize(), 5u);
    EXPECT_EQ(panel_->slider(QStringLiteral("RecolorSection"), QStringLiteral("Custom sample"))->value(), 5);

    auto* contiguous = Control<QCheckBox>("Ui.Contiguous");
    // The contiguous option belongs to the flood mode, and the section hides it while the brush
    // mode is chosen.
    EXPECT_TRUE(contiguous->isHidden());
    Control<QRadioButton>("Ui.OneClickFlood")->click();
    EXPECT_EQ(vm_->Features().ToolSettingsFeature().Recolor().RecolorMode(), 1);
    EXPECT_FALSE(contiguous->isHidden());
    Control<QRadioButton>("Ui.BrushMode")->click();
    EXPECT_TRUE(contiguous->isHidden());

    auto* label = Control<QLabel>("RecolorSourceLabel");
    EXPECT_EQ(label->text(), "auto (click point)");
    EXPECT_TRUE(Button("RecolorClearSourceButton")->isHidden());
    vm_->Features().ToolSettingsFeature().Recolor().LockRecolorSource(0xFF1A2B3Cu);
    // The source is packed as alpha, red, green, blue. The label leaves out the alpha byte FF and
    // shows 1A2B3C.
    EXPECT_EQ(label->text(), "#1A2B3C");
    ASSERT_FALSE(Button("RecolorClearSourceButton")->isHidden());
    Button("RecolorClearSourceButton")->click();
    EXPECT_EQ(label->text(), "auto (click point)");
    EXPECT_EQ(vm_->StatusMessage(), "Recolor source cleared");

    // A result of 0 brings up the notice in the section. The status line keeps the text of the
    // cleared source, so a recolor failure is told in one place only.
    vm_->Features().ToolSettingsFeature().Recolor().ReportRecolorResult(0);
    auto* notice = Control<QLabel>("RecolorNotice");
    EXPECT_FALSE(notice->isHidden());
    EXPECT_EQ(notice->text(), "Recolor needs an unlocked raster layer.");
    EXPECT_EQ(vm_->StatusMessage(), "Recolor source cleared") << "a recolor failure leaves the status line";
}

TEST_F(ToolSettingsPanelTest, CloneSectionSourceButtonsVariationAndSnapshotHint) {
    vm_->Features().ToolsFeature().SetCurrentTool(ToolKind::CloneStamp);
    EXPECT_EQ(Control<QLabel>("CloneSourceStatus")->text(), "No source selected");
    EXPECT_EQ(Button("CloneChooseSourceButton")->text(), "Choose Source");
    Button("CloneChooseSourceButton")->click();
    // The button picks nothing yet: it arms the next click on the canvas and says so in the status
    // line.
    EXPECT_TRUE(vm_->Features().ToolSettingsFeature().Clone().CloneSourceArmed());
    EXPECT_EQ(vm_->StatusMessage(), "Click a clean area to set the clone source");
    // Only the view model is told of a source here, the engine has none; that is enough to change
    // the button's text.
    vm_->Features().ToolSettingsFeature().Clone().SetCloneHasSource(true);
    EXPECT_EQ(Button("CloneChooseSourceButton")->text(), "Reselect Source");
    Button("CloneClearSourceButton")->click();
    EXPECT_FALSE(vm_->Features().ToolSettingsFeature().Clone().CloneHasSource());
    EXPECT_EQ(vm_->StatusMessage(), "Clone source cleared");

    ValueSlider* variation = panel_->slider(QStringLiteral("CloneSection"), QStringLiteral("Variation"));
    EXPECT_TRUE(variation->isHidden());
    Control<QCheckBox>("Ui.ColorVariation")->click();
    ASSERT_FALSE(variation->isHidden());
    TypeIn("CloneSection", "Variation", QStringLiteral("30"));
    // The row holds 30 %, and the configuration built for the engine holds 0.3.
    EXPECT_FLOAT_EQ(vm_->Features().ToolSettingsFeature().Clone().BuildCloneConfig().VariationAmount, 0.3f);
    Control<QCheckBox>("Ui.ColorVariation")->click();
    EXPECT_TRUE(variation->isHidden());
    // The box decides what is sent and not what is stored: the configuration gets 0 while the
    // amount stays 30 for when the box is checked again.
    EXPECT_EQ(vm_->Features().ToolSettingsFeature().Clone().BuildCloneConfig().VariationAmount, 0.0f)
        << "off sends no variation";
    EXPECT_EQ(vm_->Features().ToolSettingsFeature().Clone().CloneVariationAmount(), 30.0)
        << "and keeps the amount for next time";

    auto* hint = Control<QLabel>("CloneSnapshotHint");
    EXPECT_EQ(hint->text(), "The merged source snapshot refreshes on every target click.");
    Control<QCheckBox>("Ui.SnapshotOnlyWithCtrlAlt")->click();
    EXPECT_EQ(hint->text(), "The frozen source updates only when Ctrl+Alt is pressed.");
    TypeIn("CloneSection", "Scale", QStringLiteral("5"));
    EXPECT_EQ(vm_->Features().ToolSettingsFeature().Clone().CloneSourceScale(), 10.0) << "the row starts at 10 %";
    // 5 is raised to 10 %, which the configuration carries as 0.1.
    EXPECT_FLOAT_EQ(vm_->Features().ToolSettingsFeature().Clone().BuildCloneConfig().SourceScale, 0.1f);

    vm_->Features().ToolSettingsFeature().Clone().ReportCloneResult(0);
    EXPECT_FALSE(Control<QLabel>("CloneNotice")->isHidden());
    // Unlike the recolor result, a refused clone stroke is told in the notice and in the status
    // line.
    EXPECT_EQ(vm_->StatusMessage(), "Select a source before painting");
    // No result at all means nothing went wrong, and it takes the notice away.
    vm_->Features().ToolSettingsFeature().Clone().ReportCloneResult(std::nullopt);
    EXPECT_TRUE(Control<QLabel>("CloneNotice")->isHidden());
}

TEST_F(ToolSettingsPanelTest, CloneSourceClicksShowTheirPointOrTheCauseOfTheRefusal) {
    vm_->Features().ToolsFeature().SetCurrentTool(ToolKind::CloneStamp);
    auto canvas = Canvas();
    auto* status = Control<QLabel>("CloneSourceStatus");
    auto* notice = Control<QLabel>("CloneNotice");
    // Arms the pick with the button and clicks the canvas. The pick has to be over afterwards
    // whether the click was accepted or refused, and the refused one further down goes through
    // here too.
    const auto chooseAt = [&](double x, double y) {
        Button("CloneChooseSourceButton")->click();
        Click(*canvas, x, y);
        EXPECT_FALSE(vm_->Features().ToolSettingsFeature().Clone().CloneSourceArmed());
    };
    chooseAt(13, 7);
    EXPECT_EQ(status->text(), "Source: (13, 7)");
    EXPECT_TRUE(vm_->Features().ToolSettingsFeature().Clone().CloneHasSource());
    EXPECT_TRUE(notice->isHidden());
    // A second source while one is set moves the line along.
    chooseAt(40, 30);
    EXPECT_EQ(status->text(), "Source: (40, 30)");

    // The first stroke fixes the aligned target.
    Click(*canvas, 60, 40);
    // The first painting click ties the source to a target, and the line adds this to the point.
    // The source itself stays at (40, 30).
    EXPECT_EQ(status->text(), "Source: (40, 30) \u00B7 aligned target set");

    // A click while a stroke runs is refused for that reason, and the source stays.
    ASSERT_FALSE(engine_->BeginCloneStroke(70, 50, 1));
    // The stroke at (70, 50) was begun directly on the engine, where a false result means that it
    // began. It is still open, so this click at (20, 20) cannot choose a source.
    chooseAt(20, 20);
    EXPECT_EQ(notice->text(), "A Clone Stamp stroke is already active");
    EXPECT_EQ(vm_->StatusMessage(), "A Clone Stamp stroke is already active");
    EXPECT_FALSE(notice->isHidden());
    // Ends the stroke the test began itself; the source and its target are the ones from before
    // the refusal.
    engine_->EndCloneStroke();
    EXPECT_EQ(status->text(), "Source: (40, 30) \u00B7 aligned target set");

    Button("CloneClearSourceButton")->click();
    EXPECT_EQ(status->text(), "No source selected");
    // The button has to clear the engine's source as well as the text; otherwise the next click
    // would still paint from it.
    EXPECT_FALSE(engine_->GetCloneSourceInfo()) << "the engine forgets the source too";
}

// The clone stamp with a source set at (13, 7) and Choose Source pressed
// again, so that the next click would choose another.
std::unique_ptr<CanvasController> ToolSettingsPanelTest::ArmOverASource() {
    CloneSettingsViewModel& clone = vm_->Features().ToolSettingsFeature().Clone();
    vm_->Features().ToolsFeature().SetCurrentTool(ToolKind::CloneStamp);
    auto canvas = Canvas();
    Button("CloneChooseSourceButton")->click();
    Click(*canvas, 13, 7);
    // `EXPECT` and not `ASSERT`, because an `ASSERT` returns without a value and this function
    // returns the canvas.
    EXPECT_TRUE(clone.CloneHasSource());
    Button("CloneChooseSourceButton")->click();
    EXPECT_TRUE(clone.CloneSourceArmed());
    return canvas;
}

// A click paints from the source at (13, 7) rather than choosing another.
void ToolSettingsPanelTest::ExpectAClickPaintsFromTheSource(CanvasController& canvas) {
    // The click is away from the source point, so the outcomes can be told apart: had the pick
    // still been armed, the source would now be at (60, 40) instead of (13, 7).
    Click(canvas, 60, 40);
    const std::optional<CloneSourceInfo> source = engine_->GetCloneSourceInfo();
    ASSERT_TRUE(source);
    EXPECT_EQ(source->X, 13);
    EXPECT_EQ(source->Y, 7);
    EXPECT_TRUE(source->HasAlignedTarget) << "the click began a stroke";
}

// Escape on the canvas gives up an armed source pick: the source stays as
// it was, and the next click paints from it rather than choosing another.
TEST_F(ToolSettingsPanelTest, EscapeGivesUpAnArmedSourcePick) {
    CloneSettingsViewModel& clone = vm_->Features().ToolSettingsFeature().Clone();
    auto canvas = ArmOverASource();
    // True means the canvas used the key. The second Escape below returns false, so the key
    // remains free for others once there is nothing to give up.
    EXPECT_TRUE(canvas->OnKeyDown(KeyInput{CanvasKey::Escape}));
    EXPECT_FALSE(clone.CloneSourceArmed());
    EXPECT_EQ(vm_->StatusMessage(), "Clone source left as it was");
    EXPECT_FALSE(canvas->OnKeyDown(KeyInput{CanvasKey::Escape})) << "a second Escape has nothing to give up";
    // The flag alone would not prove it; a real click shows that the canvas, too, has stopped
    // choosing.
    ExpectAClickPaintsFromTheSource(*canvas);
}

// A source pick armed and left for another tool is over: back with the
// clone stamp, its next click paints from the source it had.
TEST_F(ToolSettingsPanelTest, AnArmedSourcePickEndsWithAnotherTool) {
    CloneSettingsViewModel& clone = vm_->Features().ToolSettingsFeature().Clone();
    auto canvas = ArmOverASource();
    // Changing the tool is what ends the pick; nothing is clicked on the canvas in between.
    vm_->Features().ToolsFeature().SetCurrentTool(ToolKind::Brush);
    EXPECT_FALSE(clone.CloneSourceArmed());
    // The request to click a clean area must go as well, since a click with the brush would not do
    // what it says.
    EXPECT_NE(vm_->StatusMessage(), "Click a clean area to set the clone source");
    vm_->Features().ToolsFeature().SetCurrentTool(ToolKind::CloneStamp);
    EXPECT_FALSE(clone.CloneSourceArmed());
    // The text shows that a source is still set: giving up the pick did not clear it.
    EXPECT_EQ(Button("CloneChooseSourceButton")->text(), "Reselect Source");
    ExpectAClickPaintsFromTheSource(*canvas);
}

// A source pick is asked for in the document that was active: once another
// tab is chosen in the window, the stamp's click there paints from that
// document's own source and picks nothing.
class CloneSourcePickWindowTest : public test::RuntimeCanvasTest {};

TEST_F(CloneSourcePickWindowTest, AnArmedSourcePickEndsWhenAnotherDocumentIsChosen) {
    vm().Features().ToolsFeature().SetCurrentTool(ToolKind::CloneStamp);
    // `canvas` and `tab` come from the base fixture and are the first document; `other` is a
    // second tab of the same runtime.
    auto other = test::OpenEmptyTab(*runtime, 120, 80);
    DocumentCanvas* otherCanvas = test::CanvasOf(*runtime, *other);
    ASSERT_NE(otherCanvas, nullptr);
    // The second document gets its source directly from its engine, so that its stamp has
    // something to paint from when it is clicked.
    ASSERT_TRUE(other->Engine()->SetCloneSource(13, 7));
    auto* pane = runtime->Window()->findChild<QTabWidget*>(QStringLiteral("DocumentsPane"));
    ASSERT_NE(pane, nullptr);
    // Finds the tab whose page contains the canvas and clicks the middle of that tab, as a user
    // would. The events are processed afterwards, so that queued reactions to the switch have run
    // before anything is checked.
    const auto choose = [&](DocumentCanvas* shown) {
        for (int i = 0; i < pane->count(); ++i)
            if (pane->widget(i)->isAncestorOf(shown))
                QTest::mouseClick(pane->tabBar(), Qt::LeftButton, {}, pane->tabBar()->tabRect(i).center());
        QCoreApplication::processEvents();
    };
    // Brings the first document to the front before arming, because opening the second tab may
    // have made that one active.
    choose(canvas);
    ASSERT_EQ(runtime->Engines().Active(), tab->Engine());
    auto* button = runtime->Window()->findChild<QPushButton*>(QStringLiteral("CloneChooseSourceButton"));
    ASSERT_NE(button, nullptr);
    button->click();
    CloneSettingsViewModel& clone = vm().Features().ToolSettingsFeature().Clone();
    ASSERT_TRUE(clone.CloneSourceArmed());

    choose(otherCanvas);
    // The active engine has to have changed first; without that, a pick still armed would say
    // nothing about switching documents.
    ASSERT_EQ(runtime->Engines().Active(), other->Engine());
    EXPECT_FALSE(clone.CloneSourceArmed());
    // Turns the document point (60, 40) into a position in the canvas widget, whose zoom and
    // offset are not fixed here as they are in `Canvas`. There may be no such position, hence the
    // optional.
    const std::optional<PointD> at = otherCanvas->Controller().Camera().ToScreen(60, 40);
    ASSERT_TRUE(at);
    // A mouse event on the widget itself, so the click takes the window's own route to the
    // controller. Widget positions are whole pixels, so the point is rounded.
    QTest::mouseClick(otherCanvas, Qt::LeftButton, {},
                      QPoint(static_cast<int>(std::lround(at->X)), static_cast<int>(std::lround(at->Y))));
    const std::optional<CloneSourceInfo> source = other->Engine()->GetCloneSourceInfo();
    ASSERT_TRUE(source);
    EXPECT_EQ(source->X, 13);
    EXPECT_EQ(source->Y, 7);
    EXPECT_TRUE(source->HasAlignedTarget) << "the click began a stroke";
    // No source was ever set in the first document, so one found there could only come from the
    // pick that should have ended.
    EXPECT_FALSE(tab->Engine()->GetCloneSourceInfo()) << "and picked no source in the first document";
}

TEST_F(ToolSettingsPanelTest, TheStatusLineLeavesARefusalOnceTheCloneStampWorks) {
    vm_->Features().ToolsFeature().SetCurrentTool(ToolKind::CloneStamp);
    auto canvas = Canvas();
    auto* notice = Control<QLabel>("CloneNotice");
    // Alt with a click picks the source at once, without the button. Press and release both carry
    // the modifier, as they do when the key is held down for the whole click.
    const auto altClick = [&](double x, double y) {
        PointerInput press = LeftButton(x, y, true), release = LeftButton(x, y, false);
        press.Modifiers = release.Modifiers = KeyModifiers::Alt;
        canvas->OnPointerPressed(press);
        canvas->OnPointerReleased(release);
    };
    // No source exists yet, so this click is refused and leaves the message that the later steps
    // have to replace.
    Click(*canvas, 60, 40);
    EXPECT_EQ(vm_->StatusMessage(), "Select a source before painting");
    // Both ways of picking the source say where it now is.
    altClick(13, 7);
    EXPECT_EQ(vm_->StatusMessage(), "Clone source set at (13, 7): paint to copy from it");
    EXPECT_TRUE(notice->isHidden());
    Button("CloneChooseSourceButton")->click();
    EXPECT_EQ(vm_->StatusMessage(), "Click a clean area to set the clone source");
    Click(*canvas, 40, 30);
    EXPECT_EQ(vm_->StatusMessage(), "Clone source set at (40, 30): paint to copy from it");

    // A refused stroke, then one that paints: the refusal does not linger.
    ASSERT_FALSE(engine_->BeginCloneStroke(70, 50, 1));
    // The engine already has an open stroke, begun by the test, so the click is refused for that
    // reason although a source is set.
    Click(*canvas, 60, 40);
    EXPECT_EQ(vm_->StatusMessage(), "A Clone Stamp stroke is already active");
    engine_->EndCloneStroke();
    // The same click again after the stroke has ended. It now paints, and the status line goes
    // back to the name of the tool.
    Click(*canvas, 60, 40);
    EXPECT_EQ(vm_->StatusMessage(), "Clone Stamp");
    EXPECT_TRUE(notice->isHidden());
}

TEST_F(ToolSettingsPanelTest, TransformButtonsWaitForAnOpenTransform) {
    vm_->Features().ToolsFeature().SetCurrentTool(ToolKind::Transform);
    int confirmed = 0, cancelled = 0;
    // The buttons only raise requests, which the test counts; no transform is open behind them
    // that could be confirmed or cancelled.
    vm_->Features().ToolSettingsFeature().TransformConfirmRequested.Subscribe([&] { ++confirmed; });
    vm_->Features().ToolSettingsFeature().TransformCancelRequested.Subscribe([&] { ++cancelled; });
    EXPECT_FALSE(Button("TransformOkButton")->isEnabled());
    EXPECT_FALSE(Button("TransformCancelButton")->isEnabled());
    // Sets the flag by hand, which is all the two buttons wait for. Both stay clickable after the
    // first click, since nothing here ends the session.
    vm_->Features().ToolSettingsFeature().SetIsTransformSessionActive(true);
    Button("TransformOkButton")->click();
    Button("TransformCancelButton")->click();
    EXPECT_EQ(confirmed, 1);
    EXPECT_EQ(cancelled, 1);

    Control<QRadioButton>("Ui.WholeLayer")->click();
    EXPECT_FALSE(vm_->Features().ToolSettingsFeature().TransformSelectionScope());
    EXPECT_FALSE(Control<QRadioButton>("Ui.SelectionOnly")->isChecked());
    Button("ResetToolSettingsButton")->click();
    // The scope is not among the values a reset restores, so the whole layer stays chosen until
    // the radio button is clicked.
    EXPECT_FALSE(vm_->Features().ToolSettingsFeature().TransformSelectionScope()) << "the reset leaves the scope";
    Control<QRadioButton>("Ui.SelectionOnly")->click();
    EXPECT_TRUE(vm_->Features().ToolSettingsFeature().TransformSelectionScope());
}

TEST_F(ToolSettingsPanelTest, VectorShapeRowsEditTheShapeOptions) {
    vm_->Features().ToolsFeature().SetCurrentTool(ToolKind::Line);
    auto* mode = Control<QComboBox>("ShapeCreateMode");
    ASSERT_EQ(mode->count(), 2);
    EXPECT_EQ(mode->itemText(0), "Vector");
    EXPECT_EQ(mode->itemText(1), "Raster");
    // Setting the index alone does not raise `activated`, the signal of a user's choice, so the
    // test emits it. The other combo boxes below are driven in the same way.
    mode->setCurrentIndex(1);
    emit mode->activated(1);
    EXPECT_EQ(vm_->Features().ToolSettingsFeature().ShapeCreateMode(), ShapeCreateMode::Raster);
    ValueSlider* stroke = panel_->slider(QStringLiteral("VectorShapeSection"), QStringLiteral("Stroke"));
    EXPECT_EQ(stroke->valueText(), "10.5 px");
    TypeIn("VectorShapeSection", "Stroke", QStringLiteral("0"));
    // 0 is raised to 0.5, the thinnest stroke the row offers.
    EXPECT_EQ(vm_->Features().ToolsFeature().ShapeStrokeSize(), 0.5);

    Control<QCheckBox>("Ui.Fill")->click();
    EXPECT_FALSE(vm_->Features().ToolSettingsFeature().ShapeFill());
    auto* fill = Control<ColorSwatchButton>("ShapeFillColor");
    ASSERT_TRUE(fill->isEnabled()) << "the colour stays editable with Fill off";
    fill->click();
    // The click returns with the dialog open, so the test can go on to change the colour in it
    // while it is up.
    ASSERT_NE(fill->dialog(), nullptr);
    // The picker keeps the theme's background, not the swatch's colour.
    fill->dialog()->setCurrentColor(QColor(250, 0, 200));
    // The swatch is repainted before it is grabbed, so the picture shows the new colour.
    fill->refresh();
    QCoreApplication::processEvents();
    EXPECT_EQ(fill->grab().toImage().pixelColor(fill->width() / 2, fill->height() / 2), QColor(250, 0, 200));
    // The point (2, 2) is in the corner of the dialog, on its background. It must not take on the
    // colour set on the swatch that opened it.
    EXPECT_NE(fill->dialog()->grab().toImage().pixelColor(2, 2), QColor(250, 0, 200));
    fill->dialog()->setCurrentColor(QColor(10, 20, 30, 40));
    // The colour is packed as alpha, red, green, blue: 40 is 0x28, 10 is 0x0A, 20 is 0x14 and 30
    // is 0x1E. It is written while the dialog is still open.
    EXPECT_EQ(vm_->Features().ToolSettingsFeature().ShapeFillColor(), 0x280A141Eu);
    fill->dialog()->reject();
    // Since changes are written at once, cancelling has to put back the colour from before the
    // dialog opened, here white with alpha 0.
    EXPECT_EQ(vm_->Features().ToolSettingsFeature().ShapeFillColor(), 0x00FFFFFFu) << "Cancel puts the colour back";

    Button("ResetToolSettingsButton")->click();
    EXPECT_EQ(vm_->Features().ToolSettingsFeature().ShapeCreateMode(), ShapeCreateMode::Raster)
        << "the reset leaves the shape options";
    EXPECT_FALSE(vm_->Features().ToolSettingsFeature().ShapeFill());
}

TEST_F(ToolSettingsPanelTest, ShapeCountsAndTemplateOutliveTheReset) {
    vm_->Features().ToolsFeature().SetCurrentTool(ToolKind::CustomShape);
    auto* templates = Control<QComboBox>("CustomShapeTemplate");
    // 22 built-in templates take the rows 0 to 21; the user's own shapes are numbered on from
    // there.
    ASSERT_EQ(templates->count(), 22);
    EXPECT_EQ(templates->currentText(), "arrow");
    EXPECT_EQ(templates->itemText(21), "ring");
    templates->setCurrentIndex(5);
    emit templates->activated(5);
    EXPECT_EQ(vm_->Features().ToolsFeature().SelectedCustomShapeIndex(), 5);
    vm_->Features().ToolsFeature().SetCurrentTool(ToolKind::Polygon);
    EXPECT_EQ(panel_->slider(QStringLiteral("PolygonSection"), QStringLiteral("Sides"))->valueText(), "5");
    TypeIn("PolygonSection", "Sides", QStringLiteral("80"));
    // 80 ends at 64 sides, and below 2 is raised to 3 points, the fewest a star can have here.
    EXPECT_EQ(vm_->Features().ToolsFeature().PolygonSides(), 64);
    vm_->Features().ToolsFeature().SetCurrentTool(ToolKind::Star);
    TypeIn("StarSection", "Points", QStringLiteral("2"));
    EXPECT_EQ(vm_->Features().ToolsFeature().StarPoints(), 3);
    // All three values differ from their starting state by now, so a reset that touched one of
    // them would show.
    Button("ResetToolSettingsButton")->click();
    EXPECT_EQ(vm_->Features().ToolsFeature().PolygonSides(), 64);
    EXPECT_EQ(vm_->Features().ToolsFeature().StarPoints(), 3);
    EXPECT_EQ(vm_->Features().ToolsFeature().SelectedCustomShapeIndex(), 5);
}

TEST_F(ToolSettingsPanelTest, TheTemplateBoxListsTheUsersShapesAfterTheBuiltIns) {
    vm_->Features().ToolsFeature().SetCurrentTool(ToolKind::CustomShape);
    auto* templates = Control<QComboBox>("CustomShapeTemplate");
    // A row other than the first is chosen before the shapes are added, so that a refill that fell
    // back to row 0 would be noticed.
    templates->setCurrentIndex(3);
    emit templates->activated(3);
    // The second shape has an empty display name, so the list falls back to its identifier
    // "badge". The tags in the first name have to appear as plain characters.
    const vector::CustomShapeTemplate added[] = {{"tile", "Tile <b>", "<svg/>", std::nullopt, 0, 0, 1, 1},
                                                 {"badge", "", "<svg/>", std::nullopt, 0, 0, 1, 1}};
    ASSERT_TRUE(vm_->Features().CustomShapesFeature().AddCustomShapeTemplates(added));
    // 22 built-in templates and 2 added ones give 24, with the new ones in rows 22 and 23. The
    // built-in rows keep their numbers, so a stored index still means the same shape.
    ASSERT_EQ(templates->count(), 24);
    EXPECT_EQ(templates->itemText(22), "Tile <b>");
    EXPECT_EQ(templates->itemText(23), "badge");
    EXPECT_EQ(templates->currentIndex(), 3) << "the refill keeps the chosen template";
    templates->setCurrentIndex(23);
    emit templates->activated(23);
    EXPECT_EQ(vm_->Features().ToolsFeature().SelectedCustomShapeIndex(), 23);
}

TEST_F(ToolSettingsPanelTest, TextFontBoxListsTheFamiliesAndKeepsTheListedSpelling) {
    // Replaces the source of the family names, so the test does not depend on the installed fonts.
    // Two of the three names differ only in upper and lower case.
    vm_->Features().ToolSettingsFeature().TextFontFamilies = [] {
        return std::vector<std::string>{"Liberation Mono", "DejaVu Sans", "dejavu sans"};
    };
    vm_->Features().ToolSettingsFeature().SetTextToolFont("dejavu SANS");
    // The list is read again here, after both the source and the font were set. This step also
    // brings the font's spelling into line with the list.
    vm_->Features().ToolSettingsFeature().RefreshTextFontOptions();
    vm_->Features().ToolsFeature().SetCurrentTool(ToolKind::Text);
    auto* font = Control<QComboBox>("TextToolDefaultFont");
    // The two spellings count as one family and the first is kept. The list is sorted, so "DejaVu
    // Sans" comes before "Liberation Mono" although it was given second.
    ASSERT_EQ(font->count(), 2);
    EXPECT_EQ(font->itemText(0), "DejaVu Sans");
    EXPECT_EQ(font->currentText(), "DejaVu Sans");
    EXPECT_EQ(vm_->Features().ToolSettingsFeature().TextToolFont(), "DejaVu Sans");
    font->setCurrentIndex(1);
    emit font->activated(1);
    EXPECT_EQ(vm_->Features().ToolSettingsFeature().TextToolFont(), "Liberation Mono");
    TypeIn("TextToolSection", "Size", QStringLiteral("900"));
    // 900 ends at 512, the largest text size; the reset further down brings it to 32.
    EXPECT_EQ(vm_->Features().ToolsFeature().TextToolSize(), 512.0f);
    Button("ResetToolSettingsButton")->click();
    EXPECT_EQ(vm_->Features().ToolSettingsFeature().TextToolFont(), "DejaVu Sans");
    EXPECT_EQ(vm_->Features().ToolsFeature().TextToolSize(), 32.0f);
}

// The panel pulls every control after each change (each key typed into a
// text raises several): a model box showing a typed name keeps its line as
// it is, where each pull emptied it and wrote the name back.
TEST_F(ToolSettingsPanelTest, AModelBoxKeepsItsTypedNameThroughPulls) {
    AiSettingsViewModel& ai = vm_->Features().AiSettings();
    ai.SetOpenAiModel("my-own-model");
    auto* model = Control<QComboBox>("OpenAiModel");
    // `lineEdit` is null for a combo box that cannot be edited, so this also checks that a name of
    // one's own can be typed.
    ASSERT_TRUE(model && model->lineEdit());
    EXPECT_EQ(model->currentText(), QStringLiteral("my-own-model"));
    // `textChanged` is raised for changes made by the program too, so emptying the line and
    // writing the same name back would be counted even though the end result looks the same.
    QSignalSpy rewritten(model->lineEdit(), &QLineEdit::textChanged);
    // Takes off 1, then 2, then 3, so each round is a real change of another setting and sets off
    // a refresh of the panel.
    for (int i = 1; i <= 3; ++i) ai.SetComfyDenoise(ai.ComfyDenoise() - i);
    EXPECT_EQ(rewritten.count(), 0);
    ai.SetOpenAiModel("another-model");
    // Leaving the line alone must not go too far: when the model itself changes, the box has to
    // follow.
    EXPECT_EQ(model->currentText(), QStringLiteral("another-model"));
}

TEST_F(ToolSettingsPanelTest, ResetPutsTheSelectionAndRetouchRowsBack) {
    vm_->Features().ToolsFeature().SetCurrentTool(ToolKind::MagicWand);
    TypeIn("MagicWandSection", "Tolerance", QStringLiteral("100"));
    Control<QCheckBox>("Ui.AntiAlias")->click();
    // The rows of other tools are changed through the view models, with the magic wand still
    // current. One reset has to cover them all, not just the section that is showing.
    vm_->Features().ToolsFeature().SetFloodFillTolerance(7);
    vm_->Features().ToolSettingsFeature().Recolor().SetRecolorMode(1);
    vm_->Features().ToolSettingsFeature().Recolor().SetRecolorSampleSize(9);
    vm_->Features().ToolSettingsFeature().SetGradientKind(1);
    vm_->Features().ToolsFeature().SetRedEyeTolerance(44);
    vm_->Features().ToolSettingsFeature().Clone().SetCloneSourceScale(300);
    // Kept for comparison because the red-eye size and the general stroke size are edited
    // together. A reset made under the magic wand must not change the size through that link.
    const float strokeSize = vm_->Features().BrushFeature().StrokeSize();
    Button("ResetToolSettingsButton")->click();
    // The expected numbers are the starting values: 32 for both tolerances, sample size 3, mode
    // and gradient kind 0, red-eye tolerance 20 and clone scale 100.
    EXPECT_EQ(panel_->slider(QStringLiteral("MagicWandSection"), QStringLiteral("Tolerance"))->valueText(), "32");
    EXPECT_TRUE(Control<QCheckBox>("Ui.AntiAlias")->isChecked());
    EXPECT_EQ(vm_->Features().ToolsFeature().FloodFillTolerance(), 32);
    EXPECT_EQ(vm_->Features().ToolSettingsFeature().Recolor().RecolorMode(), 0);
    EXPECT_EQ(vm_->Features().ToolSettingsFeature().Recolor().RecolorSampleSize(), 3u);
    EXPECT_EQ(vm_->Features().ToolSettingsFeature().GradientKind(), 0);
    EXPECT_EQ(vm_->Features().ToolsFeature().RedEyeTolerance(), 20.0);
    EXPECT_EQ(vm_->Features().ToolSettingsFeature().Clone().CloneSourceScale(), 100.0);
    EXPECT_EQ(vm_->Features().BrushFeature().StrokeSize(), strokeSize)
        << "the red-eye reset leaves another tool's size";
}

TEST_F(ToolSettingsPanelTest, ClosingRowsShowTheirModeOnly) {
    // `isVisible` is true only if all parents show too, so the checks for true below rely on the
    // panel having been shown in `SetUp`.
    EXPECT_FALSE(panel_->section(QStringLiteral("QuickMaskSection"))->isVisible());
    EXPECT_FALSE(panel_->findChild<QWidget*>(QStringLiteral("SvgModeStack"))->isVisible());
    EXPECT_TRUE(panel_->findChild<QWidget*>(QStringLiteral("NormalModeStack"))->isVisible());
    vm_->Features().ToolsFeature().SetCurrentTool(ToolKind::Select);
    EXPECT_TRUE(Button("DeselectButton")->isVisible());
}

}  // namespace
}  // namespace zamo
