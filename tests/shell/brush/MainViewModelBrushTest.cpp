/*
 * Follows brush settings from the view model to the engine's brush tip, and from there into
 * painted pixels. Most tests open a document, change settings through BrushFeature, ToolsFeature
 * or ColorsFeature, and read the active tip back with no explicit push between, so a setter must
 * take effect at once. Others paint with BeginStroke, StrokeTo and EndStroke, in that order, and
 * compare layer pixels. Where history matters, the pending stroke is committed before undo or the
 * history length is looked at.
 */
#include <cmath>
#include <filesystem>
#include <functional>
#include <limits>
#include <numbers>

#include "core/Errors.h"
#include "shell/brush/BrushCatalog.h"
#include "shell/brush/BrushViewModel.h"
#include "shell/color/ColorsViewModel.h"
#include "shell/engine/EngineServiceTestAccess.h"
#include "shell/engine/EngineServiceTestSupport.h"
#include "shell/engine/PaintedLayerTestSupport.h"
#include "shell/support/ShellTestSupport.h"
#include "shell/tools/MainViewModelToolsTestSupport.h"
#include "shell/tools/ToolsViewModel.h"

namespace zamo {
namespace {

using test::ToolsViewModelTest;
using MainViewModelBrushTest = ToolsViewModelTest;

// Returns the catalogue's own item, not a copy, so tests can compare its parameters by pointer. An
// unknown name records a failure and gives null.
std::shared_ptr<BrushCardItem> Card(std::string_view name) {
    for (const auto& card : BrushCatalog::All())
        if (card->DisplayName() == name) return card;
    ADD_FAILURE() << "no card " << name;
    return nullptr;
}

// Starts from default parameters and lets the caller change just the fields under test. The item
// is not added to the catalogue, so loops over BrushCatalog::All() do not meet it.
std::shared_ptr<BrushCardItem> CustomCard(BrushStyle style, const std::function<void(BrushCardParameters&)>& edit) {
    auto p = std::make_shared<BrushCardParameters>();
    edit(*p);
    return std::make_shared<BrushCardItem>(style, "Test", "Test", "", 1.0f, 1.0f, p);
}

TEST_F(MainViewModelBrushTest, SettingsReachTheEngineBrushConvertedAndClamped) {
    // One setting and its expected effect: set works only through the view model, check reads only
    // the engine side. The label goes into the trace, since all cases share the same assertion
    // code in the loop.
    struct Case {
        const char* what;
        std::function<void(MainViewModel&)> set;
        std::function<void(const BrushTip&, const EngineService&)> check;
    };
    // Values chosen out of range show the clamp, those in range show the conversion. Percentages
    // become factors (40 gives 0.4) and degrees become radians. An angle is not wrapped: 540
    // degrees stays 3 pi instead of turning into pi.
    const std::vector<Case> cases = {
        {"size below 1", [](auto& vm) { vm.Features().BrushFeature().SetStrokeSize(0.3f); },
         [](auto& t, auto&) { EXPECT_EQ(t.Size, 1.0f); }},
        {"size", [](auto& vm) { vm.Features().BrushFeature().SetStrokeSize(57.5f); },
         [](auto& t, auto&) { EXPECT_EQ(t.Size, 57.5f); }},
        {"opacity 0", [](auto& vm) { vm.Features().BrushFeature().SetBrushOpacity(0); },
         [](auto& t, auto&) { EXPECT_EQ(t.Opacity, 0.01f); }},
        {"opacity 40", [](auto& vm) { vm.Features().BrushFeature().SetBrushOpacity(40); },
         [](auto& t, auto&) { EXPECT_EQ(t.Opacity, 0.4f); }},
        {"hardness", [](auto& vm) { vm.Features().BrushFeature().SetBrushHardness(150); },
         [](auto& t, auto&) { EXPECT_EQ(t.Hardness, 1.0f); }},
        {"flow", [](auto& vm) { vm.Features().BrushFeature().SetBrushFlow(-3); },
         [](auto& t, auto&) { EXPECT_EQ(t.Flow, 0.01f); }},
        {"spacing 5000", [](auto& vm) { vm.Features().BrushFeature().SetBrushSpacing(5000); },
         [](auto& t, auto&) { EXPECT_EQ(t.Spacing, 10.0f); }},
        {"roundness", [](auto& vm) { vm.Features().BrushFeature().SetBrushRoundness(45); },
         [](auto& t, auto&) { EXPECT_EQ(t.Roundness, 0.45f); }},
        {"density 0", [](auto& vm) { vm.Features().BrushFeature().SetBrushDensity(0); },
         [](auto& t, auto&) { EXPECT_EQ(t.Density, 0.05f); }},
        {"density 1000", [](auto& vm) { vm.Features().BrushFeature().SetBrushDensity(1000); },
         [](auto& t, auto&) { EXPECT_EQ(t.Density, 4.0f); }},
        {"angle 540 unwrapped", [](auto& vm) { vm.Features().BrushFeature().SetBrushAngle(540); },
         [](auto& t, auto&) { EXPECT_EQ(t.Angle, static_cast<float>(3 * std::numbers::pi)); }},
        {"time size is a factor", [](auto& vm) { vm.Features().BrushFeature().SetTimeSizeStart(1.5); },
         [](auto& t, auto&) { EXPECT_EQ(t.TimeSizeStart, 1.5f); }},
        {"time size end clamped", [](auto& vm) { vm.Features().BrushFeature().SetTimeSizeEnd(7); },
         [](auto& t, auto&) { EXPECT_EQ(t.TimeSizeEnd, 2.0f); }},
        {"time dynamics",
         [](auto& vm) {
             // The switch and the value are separate settings, and both must arrive; 90 degrees
             // becomes pi / 2.
             vm.Features().BrushFeature().SetTimeDynamics(true);
             vm.Features().BrushFeature().SetTimeAngleEnd(90);
         },
         [](auto& t, auto&) {
             EXPECT_TRUE(t.TimeEnabled);
             EXPECT_EQ(t.TimeAngleEnd, static_cast<float>(std::numbers::pi / 2));
         }},
        {"scatter is a percentage", [](auto& vm) { vm.Features().BrushFeature().SetBrushScatter(150); },
         [](auto& t, auto&) { EXPECT_EQ(t.Scatter, 1.5f); }},
        {"jitter", [](auto& vm) { vm.Features().BrushFeature().SetBrushJitter(900); },
         [](auto& t, auto&) { EXPECT_EQ(t.Jitter, 4.0f); }},
        {"rotation", [](auto& vm) { vm.Features().BrushFeature().SetBrushRotationRandom(30); },
         [](auto& t, auto&) { EXPECT_EQ(t.RotationRandom, 0.3f); }},
        {"variation",
         [](auto& vm) {
             vm.Features().BrushFeature().SetColorVariant(true);
             vm.Features().BrushFeature().SetVariantAmount(250);
         },
         [](auto& t, auto&) {
             EXPECT_TRUE(t.ColorVariant);
             // Above 100 percent is allowed here, so 250 arrives as 2.5 and is not cut to 1.
             EXPECT_EQ(t.VariantAmount, 2.5f);
         }},
        {"blend mode", [](auto& vm) { vm.Features().BrushFeature().SetBrushBlendMode(BlendMode::Multiply); },
         [](auto& t, auto&) { EXPECT_EQ(t.BlendMode, BlendMode::Multiply); }},
        {"style", [](auto& vm) { vm.Features().BrushFeature().SetBrushStyle(BrushStyle::Charcoal); },
         [](auto& t, auto&) { EXPECT_EQ(t.Style, BrushStyle::Charcoal); }},
        {"spray high",
         [](auto& vm) {
             // The tool decides which settings make up the tip. With Spray chosen, the style is
             // Spray whatever the brush style says, and the density and particle size set below
             // are passed on.
             vm.Features().ToolsFeature().SetCurrentTool(ToolKind::Spray);
             vm.Features().BrushFeature().SetSprayDensity(5000.7);
             vm.Features().BrushFeature().SetSprayParticleSize(50);
         },
         [](auto& t, auto&) {
             EXPECT_EQ(t.Style, BrushStyle::Spray);
             // No case sets this spacing; it comes with the spray tool.
             EXPECT_EQ(t.Spacing, 0.5f);
             // 5000.7 is cut to the upper limit of 1000, and the particle size of 50 to 20.
             EXPECT_EQ(t.SprayDensity, 1000);
             EXPECT_EQ(t.SprayParticleSize, 20.0f);
         }},
        {"spray low",
         [](auto& vm) {
             vm.Features().ToolsFeature().SetCurrentTool(ToolKind::Spray);
             // The fraction is dropped, not rounded: 12.9 arrives as 12.
             vm.Features().BrushFeature().SetSprayDensity(12.9);
         },
         [](auto& t, auto&) { EXPECT_EQ(t.SprayDensity, 12); }},
        {"spray settings ignored by the brush", [](auto& vm) { vm.Features().BrushFeature().SetSprayDensity(12.9); },
         [](auto& t, auto&) {
             // The brush tool is active here, so the 12.9 stays in the view model and the tip
             // keeps its own 100.
             EXPECT_EQ(t.SprayDensity, 100);
             EXPECT_EQ(t.Style, BrushStyle::Default);
         }},
        {"eraser keeps the colour",
         [](auto& vm) {
             // The view model packs a colour as alpha, red, green, blue, while the engine takes
             // red, green, blue, alpha: 0x80102030 becomes {0x10, 0x20, 0x30, 0x80}.
             vm.Features().ColorsFeature().SetBrushColor(0x80102030u);
             vm.Features().ToolsFeature().SetCurrentTool(ToolKind::Eraser);
         },
         [](auto&, auto& e) {
             // Erasing is a flag beside the colour, so choosing the eraser must not overwrite the
             // colour the brush will need again.
             EXPECT_TRUE(e.Engine().Eraser);
             EXPECT_EQ(e.CurrentColor(), (Rgba{0x10, 0x20, 0x30, 0x80}));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new view model and document for each case, so a tool or setting from one row cannot
        // leak into the next.
        auto vm = MakeViewModel();
        auto engine = OpenDocument(*vm);
        c.set(*vm);
        c.check(Tip(engine), *engine);
    }
}

TEST_F(MainViewModelBrushTest, NonFiniteSettingsNeverReachTheEngine) {
    for (double bad : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                       -std::numeric_limits<double>::infinity()}) {
        auto vm = MakeViewModel();
        auto engine = OpenDocument(*vm);
        // Under the brush tool the spray values would not be passed on, and their checks would
        // prove nothing.
        vm->Features().ToolsFeature().SetCurrentTool(ToolKind::Spray);
        vm->Features().BrushFeature().SetStrokeSize(static_cast<float>(bad));
        vm->Features().BrushFeature().SetBrushOpacity(static_cast<float>(bad));
        // The braced list needs one common pointer type, so only setters with the same signature
        // can join it. The size and opacity setters are called on their own with a float.
        for (auto set :
             {&BrushViewModel::SetBrushHardness, &BrushViewModel::SetBrushFlow, &BrushViewModel::SetBrushSpacing,
              &BrushViewModel::SetBrushAngle, &BrushViewModel::SetBrushRoundness, &BrushViewModel::SetVariantAmount,
              &BrushViewModel::SetTimeSizeStart, &BrushViewModel::SetTimeSizeEnd, &BrushViewModel::SetTimeAngleStart,
              &BrushViewModel::SetTimeAngleEnd, &BrushViewModel::SetBrushRotationRandom,
              &BrushViewModel::SetBrushScatter, &BrushViewModel::SetBrushJitter, &BrushViewModel::SetBrushDensity,
              &BrushViewModel::SetSprayParticleSize, &BrushViewModel::SetSprayDensity})
            (vm->Features().BrushFeature().*set)(bad);
        const BrushTip& t = Tip(engine);
        for (float v : {t.Size, t.Opacity, t.Hardness, t.Flow, t.Spacing, t.Angle, t.Roundness, t.VariantAmount,
                        t.TimeSizeStart, t.TimeSizeEnd, t.TimeAngleStart, t.TimeAngleEnd, t.RotationRandom, t.Scatter,
                        t.Jitter, t.Density, t.SprayParticleSize})
            EXPECT_TRUE(std::isfinite(v)) << bad;
        EXPECT_EQ(t.Size, 30.0f) << "a non-finite size falls back to the default";
        // Checked by value, since the loop above leaves it out; a non-finite density falls back to
        // 100.
        EXPECT_EQ(t.SprayDensity, 100);
        EXPECT_FALSE(std::isfinite(vm->Features().BrushFeature().BrushHardness()))
            << "the property keeps the value as set";
    }
}

TEST_F(MainViewModelBrushTest, WithoutADocumentNothingIsSentAndTheNextDocumentGetsTheCurrentBrush) {
    auto vm = MakeViewModel();
    vm->Features().BrushFeature().SetStrokeSize(12);
    vm->Features().BrushFeature().SetBrushHardness(90);
    vm->Features().ColorsFeature().SetBrushColor(0xFF00FF00u);
    auto engine = OpenDocument(*vm);
    EXPECT_EQ(Tip(engine).Size, 12.0f);
    EXPECT_EQ(Tip(engine).Hardness, 0.9f);
    EXPECT_EQ(engine->CurrentColor(), (Rgba{0, 255, 0, 255}));

    // Switching back to a document hands it the brush changed meanwhile.
    auto second = OpenDocument(*vm);
    vm->Features().BrushFeature().SetStrokeSize(44);
    EXPECT_EQ(Tip(engine).Size, 12.0f);
    engines_.Activate(engine);
    EXPECT_EQ(Tip(engine).Size, 44.0f);
}

TEST_F(MainViewModelBrushTest, PickingACardFillsTheSettingsAndKeepsItsExtrasUntilTheStyleIsSetDirectly) {
    auto vm = MakeViewModel();
    auto engine = OpenDocument(*vm);
    // Starting from another tool shows that picking a card also switches to the brush.
    vm->Features().ToolsFeature().SetCurrentTool(ToolKind::Move);
    const auto dot = Card("Dot Tip");
    vm->Features().BrushFeature().SelectBrushCard(dot);
    EXPECT_EQ(vm->Features().ToolsFeature().CurrentTool(), ToolKind::Brush);
    EXPECT_EQ(vm->Features().BrushFeature().BrushCardExtras(), dot->Parameters())
        << "the card's own parameters, not a copy";
    EXPECT_EQ(vm->Features().BrushFeature().StrokeSize(), 40.0f);
    EXPECT_EQ(vm->Features().BrushFeature().BrushSpacing(), 60.0);
    const BrushTip& tip = Tip(engine);
    EXPECT_EQ(tip.Style, BrushStyle::Bitmap);
    // The mask is 32 x 32 = 1024 bytes, one a pixel. Index 15 * 32 + 15 = 495 lies next to its
    // centre.
    ASSERT_EQ(tip.TipMask.size(), 1024u);
    EXPECT_EQ(tip.TipMask[15 * 32 + 15], 253);
    EXPECT_EQ(tip.TipMaskWidth, 32);
    EXPECT_NE(tip.Smoothing, nullptr) << "every section is present in a pushed tip";

    // The same style written again keeps the extras; another style drops them.
    vm->Features().BrushFeature().SetBrushStyle(BrushStyle::Bitmap);
    EXPECT_NE(vm->Features().BrushFeature().BrushCardExtras(), nullptr);
    vm->Features().BrushFeature().SetBrushStyle(BrushStyle::Round);
    EXPECT_EQ(vm->Features().BrushFeature().BrushCardExtras(), nullptr);
    EXPECT_TRUE(Tip(engine).TipMask.empty());

    // The inner handler checks the parameter name and rethrows, because EXPECT_THROW itself looks
    // only at the type.
    EXPECT_THROW(
        {
            try {
                vm->Features().BrushFeature().SelectBrushCard(nullptr);
            } catch (const ArgumentNullError& e) {
                EXPECT_EQ(e.ParamName(), "item");
                throw;
            }
        },
        ArgumentNullError);
}

TEST_F(MainViewModelBrushTest, CardValuesAreClampedOnTheWayIn) {
    auto vm = MakeViewModel();
    OpenDocument(*vm);
    // Cards give jitter as a factor, so 1.7 is 170 percent and is cut to 100. The limits for cards
    // are tighter than those for the setters: a card's density is held to 10 to 200 and its angle
    // to 360, while a density set directly can reach the tip as 4.0 and an angle as 540 degrees.
    vm->Features().BrushFeature().SelectBrushCard(CustomCard(BrushStyle::Round, [](auto& p) {
        p.Size = 0.4f;
        p.Density = 5;
        p.Jitter = 1.7f;
        p.Angle = 400;
        p.TimeSizeStart = 3;
    }));
    EXPECT_EQ(vm->Features().BrushFeature().StrokeSize(), 1.0f);
    EXPECT_EQ(vm->Features().BrushFeature().BrushDensity(), 10.0);
    EXPECT_EQ(vm->Features().BrushFeature().BrushJitter(), 100.0);
    EXPECT_EQ(vm->Features().BrushFeature().BrushAngle(), 360.0);
    EXPECT_EQ(vm->Features().BrushFeature().TimeSizeStart(), 2.0);
    vm->Features().BrushFeature().SelectBrushCard(CustomCard(BrushStyle::Round, [](auto& p) { p.Density = 250; }));
    EXPECT_EQ(vm->Features().BrushFeature().BrushDensity(), 200.0);
}

TEST_F(MainViewModelBrushTest, ABareStyleIsTakenOnlyByItsExactNameOrDefinedValue) {
    auto vm = MakeViewModel();
    auto engine = OpenDocument(*vm);
    // A bitmap style and the Move tool are set up first, so that an ignored value can be told from
    // one that was applied: either would change if the text were accepted.
    vm->Features().BrushFeature().SelectBrushCard(Card("Dot Tip"));
    vm->Features().ToolsFeature().SetCurrentTool(ToolKind::Move);
    // In turn: wrong letter case, empty text, a number just past the defined styles, a negative
    // number, and a display name in place of the style's name.
    for (const char* ignored : {"softround", "", "40", "-1", "Soft Round"}) {
        vm->Features().BrushFeature().SelectBrushStyleCommand().Execute(std::string(ignored));
        EXPECT_EQ(vm->Features().BrushFeature().BrushStyle(), BrushStyle::Bitmap) << ignored;
        EXPECT_EQ(vm->Features().ToolsFeature().CurrentTool(), ToolKind::Move) << ignored;
    }
    vm->Features().BrushFeature().SelectBrushStyleCommand().Execute(std::string("SoftRound"));
    EXPECT_EQ(vm->Features().BrushFeature().BrushStyle(), BrushStyle::SoftRound);
    EXPECT_EQ(vm->Features().ToolsFeature().CurrentTool(), ToolKind::Brush);
    EXPECT_EQ(vm->Features().BrushFeature().BrushCardExtras(), nullptr);
    EXPECT_EQ(Tip(engine).Style, BrushStyle::SoftRound);
    // A number in text form is accepted when a style has that value. 39 is FlatBrush, while 40
    // above was ignored.
    vm->Features().BrushFeature().SelectBrushStyle("39");
    EXPECT_EQ(vm->Features().BrushFeature().BrushStyle(), BrushStyle::FlatBrush);
}

// What a short stroke with the brush leaves on a patterned layer: wet and
// mixing brushes only move paint that is there.
std::vector<uint8_t> PaintShortStroke(EngineService& engine) {
    // Red rises by 2 a column, green switches between 40 and 220 every 8 columns, and blue and
    // alpha are constant. Smearing in either direction along a row therefore changes pixels. The
    // pattern is written straight into the layer, not painted, so it is the same for each brush.
    Layer& layer = *MutableEngine(engine).MutableDocument().ActiveLayerRef();
    for (size_t i = 0; i < layer.Pixels.size(); i += 4) {
        const size_t x = (i / 4) % layer.Width;
        layer.Pixels[i] = static_cast<uint8_t>(x * 2);
        layer.Pixels[i + 1] = static_cast<uint8_t>(x % 16 < 8 ? 40 : 220);
        layer.Pixels[i + 2] = 90;
        layer.Pixels[i + 3] = 255;
    }
    const std::vector<uint8_t> before = layer.Pixels;
    engine.BeginStroke(16, 32, 1);
    // Eight steps take the stroke from x = 16 to x = 80, with y at 36 on odd steps and 32 on even
    // ones, so it crosses several stripes and bends on the way.
    for (int step = 1; step <= 8; ++step) engine.StrokeTo(16.0f + step * 8, 32.0f + (step % 2) * 4, 1);
    engine.EndStroke();
    const Layer& after = *engine.Engine().GetDocument().ActiveLayerRef();
    EXPECT_NE(after.Pixels, before);
    return after.Pixels;
}

// The brush engine draws some styles with one renderer, so their cards may
// paint alike: Default is the round tip, as is Palette Knife without smudging
// and a bitmap card without a mask; Pen and Hard Round both draw a hard edge
// at full pressure; Round Fan and Flat Brush take the hairy path when dry.
BrushStyle Renderer(const BrushCardItem& card) {
    switch (card.Style()) {
        case BrushStyle::Default:
        case BrushStyle::PaletteKnife: return BrushStyle::Round;
        case BrushStyle::Bitmap: return card.Parameters()->TipMask ? BrushStyle::Bitmap : BrushStyle::Round;
        case BrushStyle::Pen: return BrushStyle::HardRound;
        case BrushStyle::RoundFan:
        case BrushStyle::FlatBrush: return BrushStyle::Hairy;
        // A style not listed above forms a group of its own, so a newly added one is expected to
        // paint unlike all the others until it is given a case here.
        default: return card.Style();
    }
}

TEST_F(MainViewModelBrushTest, EveryBuiltInCardPaintsAndStylesPaintDifferently) {
    auto vm = MakeViewModel();
    std::vector<std::pair<const BrushCardItem*, std::vector<uint8_t>>> strokes;
    for (const auto& card : BrushCatalog::All()) {
        SCOPED_TRACE(card->DisplayName());
        // Each card gets a new document of the same kind, so differences between the strokes come
        // from the brush alone.
        auto engine = OpenDocument(*vm);
        vm->Features().BrushFeature().SelectBrushCard(card);
        ASSERT_EQ(Tip(engine).Style, card->Style());
        // Only a raw pointer is kept, so the catalogue has to keep its items alive until the
        // comparison below is done.
        strokes.emplace_back(card.get(), PaintShortStroke(*engine));
        engines_.Close(engine);
    }
    // Starting j at i + 1 compares each pair once and no stroke with itself.
    for (size_t i = 0; i < strokes.size(); ++i)
        for (size_t j = i + 1; j < strokes.size(); ++j) {
            const auto& [a, pixelsA] = strokes[i];
            const auto& [b, pixelsB] = strokes[j];
            if (Renderer(*a) == Renderer(*b)) continue;
            EXPECT_NE(pixelsA, pixelsB) << a->DisplayName() << " painted the stroke of " << b->DisplayName();
        }
}

TEST_F(MainViewModelBrushTest, ChangingTheBrushDuringAStrokeLeavesTheStrokeAlone) {
    auto vm = MakeViewModel();
    auto engine = OpenDocument(*vm);
    vm->Features().BrushFeature().SelectBrushCard(Card("Hard"));
    vm->Features().ColorsFeature().SetBrushColor(0xFFFF0000u);
    // The stroke takes its brush here. The colour and size set next must wait until it has ended.
    engine->BeginStroke(10, 10, 1);
    vm->Features().ColorsFeature().SetBrushColor(0xFF0000FFu);
    vm->Features().BrushFeature().SetStrokeSize(2);
    engine->StrokeTo(60, 10, 1);
    engine->EndStroke();
    const Layer& layer = *engine->Engine().GetDocument().ActiveLayerRef();
    // Column 35 is halfway along the stroke from x = 10 to x = 60. The bytes are red, green, blue,
    // alpha, so strong red and no blue means the later blue did not get in.
    const size_t mid = (10 * layer.Width + 35) * 4;
    EXPECT_GT(layer.Pixels[mid], 200) << "painted in the colour of the press";
    EXPECT_EQ(layer.Pixels[mid + 2], 0);
    // Row 20 is ten rows below the path, out of reach for the new size of 2.
    EXPECT_GT(layer.Pixels[(20 * layer.Width + 35) * 4 + 3], 0) << "at the size of the press";
    EXPECT_EQ(engine->CurrentColor(), (Rgba{0, 0, 255, 255})) << "the next stroke has the new brush";
    EXPECT_EQ(Tip(engine).Size, 2.0f);
}

TEST_F(MainViewModelBrushTest, AToolKeyDuringAStrokeFinishesItUnderTheToolItBeganWith) {
    auto vm = MakeViewModel();
    auto engine = OpenDocument(*vm);
    vm->Features().BrushFeature().SelectBrushCard(Card("Hard"));
    const int before = engine->HistoryLen();
    engine->BeginStroke(10, 10, 1);
    engine->StrokeTo(40, 10, 1);
    // Switching tools ends the running stroke itself. The StrokeTo and EndStroke that follow, as
    // from a pointer still held down, then find no stroke and must not begin erasing.
    vm->Features().ToolsFeature().BeginSpringLoadedTool(ToolKind::Eraser);
    EXPECT_FALSE(engine->StrokeActive());
    engine->StrokeTo(70, 10, 1);
    engine->EndStroke();
    // A finished stroke can still be waiting to enter the history, so it is committed before the
    // length is compared.
    MutableEngine(engine).History().CommitPendingStrokeHistory();
    EXPECT_GT(engine->HistoryLen(), before);
    const Layer& layer = *engine->Engine().GetDocument().ActiveLayerRef();
    // Column 25 lies between the press at 10 and the last brush position at 40.
    EXPECT_GT(layer.Pixels[(10 * layer.Width + 25) * 4 + 3], 0) << "the brush part was not erased";
    vm->Features().ToolsFeature().EndSpringLoadedTool();
    EXPECT_EQ(vm->Features().ToolsFeature().CurrentTool(), ToolKind::Brush);
}

TEST_F(MainViewModelBrushTest, BrushPreferencesSurviveARestart) {
    {
        auto vm = MakeViewModel();
        vm->Features().ColorsFeature().SetBrushColor(0xFF123456u);
        vm->Features().BrushFeature().SetSpeedDynamics(true);
        vm->Features().BrushFeature().SetStabilizer(true);
    }
    // The first view model is gone by the end of the block above, so the values can only come from
    // what it stored, not from a live object.
    auto restarted = MakeViewModel();
    EXPECT_EQ(restarted->Features().ColorsFeature().BrushColor(), 0xFF123456u);
    EXPECT_TRUE(restarted->Features().BrushFeature().SpeedDynamics());
    EXPECT_TRUE(restarted->Features().BrushFeature().Stabilizer());
}

TEST_F(MainViewModelBrushTest, ResetBringsBackTheDefaultsButKeepsSizeColourAndStyle) {
    auto vm = MakeViewModel();
    auto engine = OpenDocument(*vm);
    // Every value set here differs from its default, so whatever the reset touches, or leaves
    // alone, can be seen afterwards.
    vm->Features().BrushFeature().SetStrokeSize(70);
    vm->Features().BrushFeature().SetBrushStyle(BrushStyle::Oil);
    vm->Features().BrushFeature().SetBrushHardness(90);
    vm->Features().BrushFeature().SetBrushSpacing(300);
    vm->Features().BrushFeature().SetBrushBlendMode(BlendMode::Screen);
    vm->Features().ToolsFeature().SetCloneSize(5);
    vm->Features().BrushFeature().SetBrushScatter(50);
    vm->ResetToolSettingsCommand().Execute(CommandParameter{});
    EXPECT_EQ(vm->Features().BrushFeature().BrushHardness(), 28.8);
    EXPECT_EQ(vm->Features().BrushFeature().BrushSpacing(), 25.0);
    EXPECT_EQ(vm->Features().BrushFeature().BrushBlendMode(), BlendMode::Normal);
    EXPECT_EQ(vm->Features().ToolsFeature().CloneSize(), 40.0f);
    EXPECT_EQ(vm->Features().BrushFeature().StrokeSize(), 70.0f);
    EXPECT_EQ(vm->Features().BrushFeature().BrushStyle(), BrushStyle::Oil);
    // Scatter is left alone as well, though the test's name does not list it.
    EXPECT_EQ(vm->Features().BrushFeature().BrushScatter(), 50.0);
    // The reset also reaches the open document: 28.8 percent arrives as 0.288.
    EXPECT_EQ(Tip(engine).Hardness, 0.288f);
}

// Every built-in card, stroked across a layer smaller than the canvas and
// out past its edges: in a selection it paints nothing outside it, on a
// transparency-locked layer it changes no pixel's coverage, and what it did
// comes back whole from undo, redo and the saved file.
TEST_F(MainViewModelBrushTest, EveryBuiltInCardKeepsToTheSelectionAndTheLockAndComesBackWhole) {
    // Declared before the view model, so the folder is destroyed after it.
    test::TempFolder folder;
    auto vm = MakeViewModel();
    for (const auto& card : BrushCatalog::All())
        for (const bool locked : {false, true}) {
            SCOPED_TRACE(card->DisplayName() + (locked ? " on a transparency lock" : " in a selection"));
            auto engine = OpenDocument(*vm);
            vm->Features().BrushFeature().SelectBrushCard(card);
            // Set after the card is picked, because picking one fills in the card's own size.
            vm->Features().BrushFeature().SetStrokeSize(10);
            vm->Features().ColorsFeature().SetBrushColor(0xFF10E040u);
            test::MakePatchyLayer(*engine);
            // The two limits are tested apart, so a failure points to one of them: the lock leaves
            // the selection unset, and the selection runs without the lock.
            if (locked)
                engine->SetLayerLockFlags(engine->ActiveLayerId(), LayerLockFlags::Transparency);
            else
                engine->SelectRectangle(12, 8, 60, 56, SelectionMode::Replace);
            const test::SeenLayer before = test::SeenLayer::Of(*engine);
            engine->BeginStroke(4, 30, 1);
            // The stroke runs from x = 4 to x = 100 in steps of 4, while y cycles through 33, 36
            // and 30.
            for (int step = 1; step <= 24; ++step) engine->StrokeTo(4.0f + step * 4, 30.0f + (step % 3) * 3, 1);
            engine->EndStroke();
            MutableEngine(engine).History().CommitPendingStrokeHistory();
            const test::SeenLayer after = test::SeenLayer::Of(*engine);
            const test::StrokeReach reach = test::StrokeReach::Of(before, after, engine->GetSelectionMask(), locked);
            // A brush that painted nothing would also stray nowhere, so a real change is required
            // first.
            EXPECT_GT(reach.Changed, 0u);
            EXPECT_EQ(reach.Strayed, 0u);
            engine->Undo();
            // Compared with the whole state seen before the stroke, not just the pixels it
            // touched; redo and the saved file are held to the state after it in the same way.
            EXPECT_TRUE(test::SeenLayer::Of(*engine) == before) << "undo";
            engine->Redo();
            EXPECT_TRUE(test::SeenLayer::Of(*engine) == after) << "redo";
            const std::filesystem::path file = folder.Path() / "painted.zamo";
            MutableEngine(engine).Files().SaveNative(file);
            // The receiving service starts with an 8 x 8 document, so a match can only come from
            // the file. Each pass writes the same file name again.
            test::ServiceFixture reopened(8, 8);
            reopened.E().Files().LoadNative(file);
            EXPECT_TRUE(test::SeenLayer::Of(*reopened.Service) == after) << "reopened";
            engines_.Close(engine);
        }
}

}  // namespace
}  // namespace zamo
