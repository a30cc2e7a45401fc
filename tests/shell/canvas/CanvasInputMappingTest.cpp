/*
 * Pins the rules that turn raw pointer and key input into what the canvas acts on: pressure for a
 * stroke, the tool or zoom a held key stands for, which queued stroke samples survive when the
 * queue is full, and how a preview row is laid over the checkerboard. The tests call these units
 * directly, without a canvas. PenPressure carries its last reading from one call to the next, so
 * the lines of a pressure test depend on their order. The key bindings outlive a single test and
 * are put back by the fixture.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "brush/PressureCurve.h"
#include "core/Errors.h"
#include "shell/canvas/CheckerBaker.h"
#include "shell/canvas/HoldKeyTools.h"
#include "shell/canvas/PenPressure.h"
#include "shell/canvas/PendingStrokeSample.h"

namespace zamo {
namespace {

// Contact size defaults to 0 x 0, as pen and mouse cases have no use for it; touch cases pass it
// because their pressure can come from the contact's area.
PointerInput Sample(PointerKind kind, float pressure, double w = 0, double h = 0) {
    PointerInput p;
    p.Kind = kind;
    p.Pressure = pressure;
    p.ContactWidth = w;
    p.ContactHeight = h;
    return p;
}

// One PenPressure serves the whole test, so a line sees what earlier lines left behind. The
// returned value is held within 0.01 to 1, while LastPressure keeps the raw reading: 0.004 comes
// back as 0.01 but is remembered as 0.004, and 1.4 comes back as 1 but is remembered as 1.4.
TEST(PenPressureTest, PensAreClampedAndRememberedUnclamped) {
    PenPressure m;
    EXPECT_EQ(m.ToPressure(Sample(PointerKind::Pen, std::nanf("")), true), 1.0f);  // nothing read yet
    EXPECT_EQ(m.ToPressure(Sample(PointerKind::Pen, 0.004f), true), 0.01f);
    EXPECT_EQ(m.LastPressure(), 0.004f);
    EXPECT_EQ(m.ToPressure(Sample(PointerKind::Pen, 0), true), 0.01f);
    EXPECT_EQ(m.ToPressure(Sample(PointerKind::Eraser, 1.4f), true), 1.0f);
    EXPECT_EQ(m.LastPressure(), 1.4f);
    EXPECT_EQ(m.ToPressure(Sample(PointerKind::Pen, std::nanf("")), true), 1.0f);
    // With pressure switched off the result is full pressure and the reading is not stored.
    // LastPressure therefore still gives 1.4 on the next line, which also shows that the NaN
    // before it was not remembered.
    EXPECT_EQ(m.ToPressure(Sample(PointerKind::Pen, 0.3f), false), 1.0f);
    EXPECT_EQ(m.LastPressure(), 1.4f);
    EXPECT_EQ(m.ToPressure(Sample(PointerKind::Mouse, 0.2f), true), 1.0f);
}

TEST(PenPressureTest, APensReadingFollowsTheCurveAndOtherPointersDoNot) {
    const PressureCurvePoint points[] = {{0, 0}, {0.5, 0.2}, {1, 1}};
    const PressureCurve curve = PressureCurve::Create(points);
    PenPressure m;
    EXPECT_FLOAT_EQ(m.ToPressure(Sample(PointerKind::Pen, 0.5f), true, &curve), 0.2f);
    EXPECT_EQ(m.LastPressure(), 0.5f) << "the device reading is remembered, not the shaped one";
    EXPECT_EQ(m.ToPressure(Sample(PointerKind::Eraser, 0.01f), true, &curve), 0.01f);
    EXPECT_EQ(m.ToPressure(Sample(PointerKind::Pen, 0.5f), false, &curve), 1.0f);
    EXPECT_EQ(m.ToPressure(Sample(PointerKind::Mouse, 0.5f), true, &curve), 1.0f);
    EXPECT_EQ(m.ToPressure(Sample(PointerKind::Touch, 0.3f, 1, 1), true, &curve), 0.3f);
}

TEST(PenPressureTest, TouchContactsGivePressureFromTheirArea) {
    struct Case {
        double w, h;
        float expected;
    };
    const Case cases[] = {{10, 10, 0.0815f}, {16, 16, 0.4316f}, {20, 10, 0.3059f}, {30, 20, 1.0f}, {2, 1.5, 0.05f}};
    for (const Case& k : cases) {
        // A new object for each case, so no remembered pressure from the case before can stand in
        // for the computed one.
        PenPressure m;
        float p = m.ToPressure(Sample(PointerKind::Touch, 0, k.w, k.h), true);
        EXPECT_NEAR(p, k.expected, 1e-4) << k.w << "x" << k.h;
        // Unlike a pen's raw reading, a pressure computed from the area is remembered in its final
        // form, after the limits.
        EXPECT_EQ(m.LastPressure(), p);
    }
}

// The pen reading comes first to give the object something to fall back on. A 1 x 1 contact
// carries no useful area, so the reported pressure is used unless it counts as absent, in which
// case the remembered 0.7 returns.
TEST(PenPressureTest, AOnePixelTouchFallsBackToItsReportedPressure) {
    PenPressure m;
    m.ToPressure(Sample(PointerKind::Pen, 0.7f), true);
    EXPECT_EQ(m.ToPressure(Sample(PointerKind::Touch, 0.5f, 1, 1), true), 0.7f);  // 0.5 means "none"
    // 0.008 is too small to count as a reading and gives 0.7 again, whereas 0.02 on the next line
    // does count: it is raised to the touch minimum of 0.05 but remembered as 0.02.
    EXPECT_EQ(m.ToPressure(Sample(PointerKind::Touch, 0.008f, 1, 1), true), 0.7f);
    EXPECT_EQ(m.ToPressure(Sample(PointerKind::Touch, 0.02f, 1, 1), true), 0.05f);
    EXPECT_EQ(m.LastPressure(), 0.02f);
    EXPECT_EQ(m.ToPressure(Sample(PointerKind::Touch, 0.3f, 1, 1), true), 0.3f);
}

class HoldKeyToolsTest : public ::testing::Test {
protected:
    // The active bindings are shared state that SetActiveBindings and ApplyPreferences replace.
    // Without this reset, a test that changes them would alter the results of whichever test runs
    // next.
    void TearDown() override { HoldKeyTools::ResetToDefaultBindings(); }
};

// The result depends on the current tool as well as the key: Alt gives the eyedropper from the
// brush but nothing from the lasso, and Control gives Move from the lasso but nothing from the
// text tool.
TEST_F(HoldKeyToolsTest, TemporaryToolsFollowTheBindingsInOrder) {
    using HoldKeyTools::ResolveTemporaryTool;
    EXPECT_EQ(ResolveTemporaryTool(ToolKind::Brush, KeyModifiers::Alt, false), TemporaryTool::Eyedropper);
    EXPECT_EQ(ResolveTemporaryTool(ToolKind::Lasso, KeyModifiers::Alt, false), TemporaryTool::None);
    EXPECT_EQ(ResolveTemporaryTool(ToolKind::Lasso, KeyModifiers::Control, false), TemporaryTool::Move);
    EXPECT_EQ(ResolveTemporaryTool(ToolKind::Brush, KeyModifiers::Meta, false), TemporaryTool::Move);
    EXPECT_EQ(ResolveTemporaryTool(ToolKind::Text, KeyModifiers::Control, false), TemporaryTool::None);
    // Same tool and key as the first check; the last flag alone turns the temporary tool off.
    EXPECT_EQ(ResolveTemporaryTool(ToolKind::Brush, KeyModifiers::Alt, true), TemporaryTool::None);

    // Both bindings match Shift, so the earlier one in the list decides. Reordering a binding list
    // therefore changes behaviour.
    HoldKeyTools::SetActiveBindings({{KeyModifiers::Shift, TemporaryTool::Move, "Shift"},
                                     {KeyModifiers::Shift, TemporaryTool::Eyedropper, "Shift"}});
    EXPECT_EQ(ResolveTemporaryTool(ToolKind::Brush, KeyModifiers::Shift, false), TemporaryTool::Move);
    // An empty list does not mean "no temporary tools": it brings the defaults back.
    HoldKeyTools::SetActiveBindings({});
    EXPECT_EQ(HoldKeyTools::ActiveBindings(), HoldKeyTools::DefaultBindings());
}

TEST_F(HoldKeyToolsTest, PreferencesRoundTripThroughNormalisedNames) {
    // The stored spelling need not be the canonical one. "eyedropper" and "Cmd" become the
    // Eyedropper binding under the name "Ctrl/Cmd", which matches both Control and Meta.
    std::vector<std::optional<TemporaryToolPreference>> prefs{TemporaryToolPreference{"eyedropper", "Cmd"}};
    HoldKeyTools::ApplyPreferences(&prefs);
    ASSERT_EQ(HoldKeyTools::ActiveBindings().size(), 1u);
    EXPECT_EQ(HoldKeyTools::ActiveBindings()[0], (TemporaryToolBinding{KeyModifiers::Control | KeyModifiers::Meta,
                                                                       TemporaryTool::Eyedropper, "Ctrl/Cmd"}));

    // An unknown tool name and an empty entry are both dropped. Nothing usable is left, so the
    // defaults apply instead of an empty list.
    std::vector<std::optional<TemporaryToolPreference>> unknown{TemporaryToolPreference{"Hand", "Alt"}, std::nullopt};
    HoldKeyTools::ApplyPreferences(&unknown);
    EXPECT_EQ(HoldKeyTools::ActiveBindings(), HoldKeyTools::DefaultBindings());

    // The export keeps the order of the active bindings, here Move before Eyedropper, since that
    // order is also their priority.
    auto exported = HoldKeyTools::ExportPreferences();
    ASSERT_EQ(exported.size(), 2u);
    EXPECT_EQ(exported[0].Tool, "Move");
    EXPECT_EQ(exported[0].Modifier, "Ctrl/Cmd");
    EXPECT_EQ(exported[1].Tool, "Eyedropper");
    EXPECT_EQ(exported[1].Modifier, "Alt");

    // Surrounding blanks and tabs are trimmed, but case matters for modifier names: "ctrl" gives
    // "None", although the lower-case tool name above was accepted.
    EXPECT_EQ(HoldKeyTools::NormalizeModifierName("  Ctrl\t"), "Ctrl/Cmd");
    EXPECT_EQ(HoldKeyTools::NormalizeModifierName("ctrl"), "None");
    EXPECT_EQ(HoldKeyTools::NormalizeModifierName(std::nullopt), "None");
    // When Alt and Meta are both set, Meta decides the name.
    EXPECT_EQ(HoldKeyTools::FormatModifier(KeyModifiers::Alt | KeyModifiers::Meta), "Ctrl/Cmd");
}

// Zooming needs the space bar, the first argument, as well as a modifier. When Control and Alt are
// held together, Alt wins and the zoom goes out.
TEST_F(HoldKeyToolsTest, SpacePanZoomStepsAndRefusesBadZooms) {
    EXPECT_EQ(HoldKeyTools::ResolveSpacePanZoom(false, KeyModifiers::Control), HoldZoom::None);
    EXPECT_EQ(HoldKeyTools::ResolveSpacePanZoom(true, KeyModifiers::Control | KeyModifiers::Alt), HoldZoom::Out);
    EXPECT_EQ(HoldKeyTools::ResolveSpacePanZoom(true, KeyModifiers::Meta), HoldZoom::In);
    // One step is a factor of 1.25: 2 / 1.25 = 1.6 and 2 * 1.25 = 2.5, so a step in followed by a
    // step out returns to the start.
    EXPECT_DOUBLE_EQ(HoldKeyTools::ApplyZoomStep(2, HoldZoom::Out), 1.6);
    EXPECT_DOUBLE_EQ(HoldKeyTools::ApplyZoomStep(2, HoldZoom::In), 2.5);
    // NaN compares false with every number, so a check for zero or less would not stop it; it and
    // infinity have to be refused as not finite.
    for (double bad : {0.0, -1.0, std::nan(""), static_cast<double>(INFINITY)}) {
        try {
            HoldKeyTools::ApplyZoomStep(bad, HoldZoom::In);
            ADD_FAILURE() << bad;
        } catch (const ArgumentOutOfRangeError& e) {
            EXPECT_STREQ(e.what(), "zoom must be finite and greater than zero");
            EXPECT_EQ(e.ParamName(), "zoom");
        }
    }
    EXPECT_EQ(HoldKeyTools::ToolKeyToTool(CanvasKey::B), ToolKind::Brush);
    EXPECT_EQ(HoldKeyTools::ToolKeyToTool(CanvasKey::W), ToolKind::MagicWand);
    // A key without a tool gives an empty optional, not a default tool.
    EXPECT_FALSE(HoldKeyTools::ToolKeyToTool(CanvasKey::Z));
    EXPECT_TRUE(HoldKeyTools::IsEraseHeld(ToolKind::Spray, true));
    // The eraser already erases, so holding the key changes nothing there and the answer is false.
    EXPECT_FALSE(HoldKeyTools::IsEraseHeld(ToolKind::Eraser, true));
}

// A sample's index doubles as its sequence number, so the numbers left after a drop tell exactly
// which samples survived.
std::vector<PendingStrokeSample> Queue(const std::vector<float>& pressures) {
    std::vector<PendingStrokeSample> q;
    for (size_t i = 0; i < pressures.size(); ++i)
        q.push_back({static_cast<int64_t>(i), static_cast<float>(i), 0, pressures[i]});
    return q;
}

std::vector<int64_t> Sequences(const std::vector<PendingStrokeSample>& q) {
    std::vector<int64_t> out;
    for (const auto& s : q) out.push_back(s.Sequence);
    return out;
}

// Sixteen samples fill the queue, so adding number 16 makes seventeen and one must go. At equal
// pressure no sample stands out, and number 8, the middle one, is dropped.
TEST(PendingStrokeSampleTest, AFullQueueKeepsEndsAndExtremesAndDecimatesTheMiddle) {
    auto q = Queue(std::vector<float>(16, 0.5f));
    AddPendingStrokeSample(q, {16, 16, 0, 0.5f});
    EXPECT_EQ(Sequences(q), (std::vector<int64_t>{0, 1, 2, 3, 4, 5, 6, 7, 9, 10, 11, 12, 13, 14, 15, 16}));

    // The first sample is also the lowest: it enters once, and the extremes survive.
    std::vector<float> p(16, 0.5f);
    p[0] = 0.1f;
    p[5] = 0.9f;
    auto q2 = Queue(p);
    AddPendingStrokeSample(q2, {16, 16, 0, 0.5f});
    auto seq = Sequences(q2);
    EXPECT_EQ(seq.size(), 16u);
    EXPECT_EQ(seq.front(), 0);
    EXPECT_EQ(seq.back(), 16);
    EXPECT_NE(std::find(seq.begin(), seq.end(), 5), seq.end());
    EXPECT_TRUE(std::is_sorted(seq.begin(), seq.end()));
    // is_sorted accepts equal neighbours, so this check is what proves that no sample was kept
    // twice, for instance once as the first and once as the lowest.
    EXPECT_EQ(std::adjacent_find(seq.begin(), seq.end()), seq.end());
}

// The first pixel is red at alpha 128 over white: red stays 255, while green and blue become 255 *
// 127 / 255 = 127. The opaque pixel passes unchanged, the fully transparent one turns into the
// cell colour, and the alpha written is 255 in each.
TEST(CheckerBakerTest, PixelsAreFlattenedOverTheirCell) {
    CheckerColors colors{255, 255, 255, 0, 0, 0};  // A white, B black
    std::vector<uint8_t> src{255, 0, 0, 128, 9, 9, 9, 255, 1, 2, 3, 0};
    std::vector<uint8_t> dst(src.size() + 4, 77);
    // Column 12 of row 0 lies in cell (1, 0): colour A, white.
    CheckerBaker::BakeRow(src, dst, 0, 12, 12, colors);
    EXPECT_EQ(std::vector<uint8_t>(dst.begin(), dst.begin() + 12),
              (std::vector<uint8_t>{255, 127, 127, 255, 9, 9, 9, 255, 255, 255, 255, 255}));
    // The destination is four bytes longer than the source and was filled with 77, so this shows
    // that nothing is written past the source's length.
    EXPECT_EQ(dst[12], 77);

    // Twenty-five fully transparent pixels let the bare cell colours show, enough to cover two
    // cells of 12 and the first column of a third.
    std::vector<uint8_t> clear(4 * 25, 0);
    std::vector<uint8_t> row0(clear.size()), row12(clear.size()), negative(clear.size());
    CheckerBaker::BakeRow(clear, row0, 0, 0, 12, colors);
    CheckerBaker::BakeRow(clear, row12, 12, 0, 12, colors);
    // This row starts at column -12, so index 1 is column -11, index 23 is column 11 and index 24
    // is column 12. Both -11 / 12 and 11 / 12 truncate to 0, which makes the cell around zero
    // wider than the others.
    CheckerBaker::BakeRow(clear, negative, -1, -12, 12, colors);
    auto red = [](const std::vector<uint8_t>& r, int x) { return r[4 * x]; };
    EXPECT_EQ(red(row0, 0), 0);  // cell (0, 0): B
    EXPECT_EQ(red(row0, 11), 0);
    EXPECT_EQ(red(row0, 12), 255);  // A
    EXPECT_EQ(red(row12, 0), 255);  // shifted by one cell
    EXPECT_EQ(red(row12, 12), 0);
    // Toward zero: columns −12 … 11 all fall in cell 0 on row −1.
    EXPECT_EQ(red(negative, 1), 0);
    EXPECT_EQ(red(negative, 23), 0);
    EXPECT_EQ(red(negative, 24), 255);
}

TEST(CheckerBakerTest, BadRowsAreRefusedWithTheirMessages) {
    std::vector<uint8_t> four(4), eight(8), five(5);
    CheckerColors c{};
    // Joins the parameter name and the text, so one comparison checks both; a call that does not
    // throw yields "no error" and fails the comparison.
    auto message = [](auto&& call) -> std::string {
        try {
            call();
        } catch (const ArgumentError& e) {
            return e.ParamName() + ": " + e.what();
        }
        return "no error";
    };
    EXPECT_EQ(message([&] { CheckerBaker::BakeRow(eight, four, 0, 0, 12, c); }),
              "destinationRow: Destination row is smaller than the source row.");
    // The destination is large enough here, so the length of 5 is the only thing wrong with the
    // call.
    EXPECT_EQ(message([&] { CheckerBaker::BakeRow(five, eight, 0, 0, 12, c); }),
              "sourceRow: Row length must be a multiple of 4 (RGBA8888 pixels).");
    EXPECT_EQ(message([&] { CheckerBaker::BakeRow(four, eight, 0, 0, 0, c); }),
              "cellSize: Checker cell size must be positive.");
    // An empty source row is valid: it returns without an error and leaves the destination as it
    // was.
    std::vector<uint8_t> empty, untouched{5, 5};
    CheckerBaker::BakeRow(empty, untouched, 0, 0, 12, c);
    EXPECT_EQ(untouched, (std::vector<uint8_t>{5, 5}));
}

}  // namespace
}  // namespace zamo
