/*
 * Checks the pressure curve editor's model and, at the end, the geometry of its plot, without any
 * window. The model keeps raw points, a selection and the typed text side by side; edits go
 * through the selection, and a curve is available only while the points are valid. Raw points may
 * fall in output, and the curve made from them then stays flat instead. The plot takes the curve
 * and, optionally, the raw points, so its markers can lie off the drawn line.
 */
#include <gtest/gtest.h>

#include "shell/brush/PressureCurveDialogViewModel.h"

namespace zamo::test {
namespace {

using Model = PressureCurveDialogViewModel;

// Returns a copy, so a caller holds a snapshot that later edits to the model do not touch.
std::vector<PressureCurvePoint> Points(const Model& model) { return model.RawPoints(); }

TEST(PressureCurveDialogViewModelTest, ANewDialogIsTheLinearCurveWithItsFirstPointSelected) {
    Model model;
    EXPECT_EQ(Points(model), (std::vector<PressureCurvePoint>{{0, 0}, {1, 1}}));
    EXPECT_EQ(model.SelectedIndex(), 0);
    EXPECT_EQ(model.SelectedXText(), "0.00");
    EXPECT_EQ(model.SelectedYText(), "0.00");
    EXPECT_EQ(model.StatusMessage(), "");
    EXPECT_FALSE(model.HasError());
    EXPECT_TRUE(model.AddPointCommand().CanExecute({}));
    EXPECT_FALSE(model.RemovePointCommand().CanExecute({}));
    ASSERT_TRUE(model.Curve());
    EXPECT_TRUE(model.Curve()->IsIdentity() || model.Curve()->Evaluate(0.3) == 0.3);
}

// A new point is the middle of the widest gap in X and becomes the selection. Linear has one gap,
// from (0,0) to (1,1), which gives (0.5,0.5) at index 1; Hard gets its point at index 2, so there
// the second gap is the wider one.
TEST(PressureCurveDialogViewModelTest, AddSplitsTheWidestGapAndRemoveKeepsASelection) {
    struct Case {
        PressureCurvePreset preset;
        PressureCurvePoint added;
        int32_t at;
    };
    for (const Case& c :
         {Case{PressureCurvePreset::Linear, {0.5, 0.5}, 1}, Case{PressureCurvePreset::Soft, {0.25, 0.1}, 1},
          Case{PressureCurvePreset::Hard, {0.65, 0.9}, 2}}) {
        Model model;
        model.ApplyPreset(c.preset);
        model.AddPoint();
        EXPECT_EQ(model.SelectedIndex(), c.at);
        // Compared with a tolerance because the midpoint is computed in floating point.
        EXPECT_NEAR(Points(model)[static_cast<size_t>(c.at)].X, c.added.X, 1e-12);
        EXPECT_NEAR(Points(model)[static_cast<size_t>(c.at)].Y, c.added.Y, 1e-12);
    }
    Model model;
    model.ApplyPreset(static_cast<PressureCurvePreset>(7));  // unknown: linear
    EXPECT_EQ(Points(model).size(), 2u);
    model.AddPoint();
    EXPECT_EQ(model.SelectedXText(), "0.50");
    // Removing the last of three points leaves index 2 out of range, so the selection moves to the
    // new last point, index 1.
    model.SetSelectedIndex(2);
    model.RemovePoint();
    EXPECT_EQ(model.SelectedIndex(), 1);
    model.RemovePoint();  // two left
    EXPECT_EQ(model.StatusMessage(), "A pressure curve needs at least 2 points.");
    EXPECT_TRUE(model.HasError());
    while (model.CanAddPoint()) model.AddPoint();
    EXPECT_EQ(Points(model).size(), 16u);
    EXPECT_FALSE(model.AddPointCommand().CanExecute({}));
    // Calls the method past its disabled command: the limit holds there too, and the refusal is
    // reported as a status.
    model.AddPoint();
    EXPECT_EQ(model.StatusMessage(), "A pressure curve supports at most 16 points.");
    EXPECT_EQ(Points(model).size(), 16u);
    // With 16 points the minimum count is no obstacle, so the missing selection is what gets
    // reported.
    model.SetSelectedIndex(-1);
    model.RemovePoint();
    EXPECT_EQ(model.StatusMessage(), "Select a point to remove.");
}

TEST(PressureCurveDialogViewModelTest, TypedCoordinatesAreCheckedAndKeptAsTyped) {
    for (const char* bad : {"1.5", "abc", "0,5", ""}) {
        Model model;
        model.SetSelectedIndex(1);
        model.SetSelectedXText(bad);
        EXPECT_EQ(model.SelectedXText(), bad);
        // The box keeps the rejected text while the point keeps its last good X, so the text and
        // the points can disagree until the next valid edit or selection change.
        EXPECT_EQ(Points(model)[1].X, 1.0) << bad;
        EXPECT_EQ(model.StatusMessage(), "Enter a number between 0 and 1 for the selected point.") << bad;
        PressureCurve curve = PressureCurve::Identity();
        EXPECT_FALSE(model.TryGetCurve(curve));
        // Another selection rewrites the boxes; the message stays until an edit.
        model.SetSelectedIndex(0);
        EXPECT_EQ(model.SelectedXText(), "0.00");
        EXPECT_TRUE(model.HasError());
    }
    // Surrounding spaces and exponent notation both parse to 0.25, and the box is not reformatted
    // to match.
    for (const char* good : {" 0.25 ", "2.5e-1"}) {
        Model model;
        model.ApplyPreset(PressureCurvePreset::Soft);
        model.SetSelectedIndex(1);
        model.SetSelectedXText(good);
        EXPECT_EQ(model.SelectedXText(), good);
        EXPECT_EQ(Points(model)[1].X, 0.25);
        EXPECT_FALSE(model.HasError());
    }
    Model model;
    model.ApplyPreset(PressureCurvePreset::Soft);
    model.SetSelectedIndex(1);
    // 0 is within range but equals the first point's X, and X must strictly increase. Messages
    // count points from 1, so index 1 is "Point 2".
    model.SetSelectedXText("0");
    EXPECT_EQ(model.StatusMessage(), "Point 2 must be to the right of point 1.");
    EXPECT_FALSE(model.Curve());
    model.SetSelectedIndex(-1);
    model.SetSelectedXText("0.7");  // no selection: stored, nothing else
    EXPECT_EQ(model.SelectedXText(), "0.7");
    EXPECT_EQ(model.StatusMessage(), "Point 2 must be to the right of point 1.");
}

TEST(PressureCurveDialogViewModelTest, FallingOutputsMakeAFlatCurveAndLoadingRestoresPoints) {
    Model model;
    model.ApplyPreset(PressureCurvePreset::Soft);
    model.SetSelectedIndex(1);
    model.SetSelectedYText("0.8");
    model.SetSelectedIndex(2);
    model.SetSelectedYText("0.3");
    const std::optional<PressureCurve> curve = model.Curve();
    ASSERT_TRUE(curve);
    // Unlike X order, a falling output is no error: the last point's 0.3 is raised to the 0.8
    // before it, so the curve holds 0.8 to the end.
    EXPECT_DOUBLE_EQ(curve->Evaluate(0.75), 0.8);
    EXPECT_DOUBLE_EQ(curve->Evaluate(1.0), 0.8);

    Model reopened;
    reopened.LoadCurve(PressureCurve::Create(std::vector<PressureCurvePoint>{{0, 0.1}, {0.4, 0.6}, {1, 1}}));
    EXPECT_EQ(Points(reopened), (std::vector<PressureCurvePoint>{{0, 0.1}, {0.4, 0.6}, {1, 1}}));
    // Loading selects the first point again; its output of 0.1 tells the loaded curve from the
    // default, which would read 0.00.
    EXPECT_EQ(reopened.SelectedYText(), "0.10");
}

}  // namespace
}  // namespace zamo::test

#include "shell/brush/PressureCurvePlot.h"

namespace zamo::test {
namespace {

TEST(PressureCurvePlotTest, ThePlotLeavesRoomForTheLabelsAndSamplesAboutOncePerPixel) {
    using Plot = PressureCurvePlot;
    // The margins are 26 left, 10 top, 10 right and 22 below: 280 - 36 = 244 wide and 180 - 32 =
    // 148 high. Y grows downwards, so the diagonal starts at the bottom, 10 + 148 = 158.
    const Plot plot = Plot::Layout(280, 180, PressureCurve::Identity(), std::nullopt, 1);
    ASSERT_TRUE(plot.Visible);
    EXPECT_EQ(plot.Left, 26);
    EXPECT_EQ(plot.Top, 10);
    EXPECT_EQ(plot.Width, 244);
    EXPECT_EQ(plot.Height, 148);
    EXPECT_EQ(plot.DiagonalFrom, (Plot::PointD{26, 158}));
    EXPECT_EQ(plot.DiagonalTo, (Plot::PointD{270, 10}));
    EXPECT_EQ(plot.CurvePath.size(), 244u);
    ASSERT_EQ(plot.Markers.size(), 2u);  // the curve's own points
    EXPECT_FALSE(plot.Markers[0].Selected);
    EXPECT_TRUE(plot.Markers[1].Selected);
    EXPECT_EQ(plot.Markers[1].Radius, 5.5);

    // The sample count follows the plot width but is held between 32 and 512: 1036 - 36 = 1000 is
    // cut to 512, and 50 - 36 = 14 is raised to 32.
    EXPECT_EQ(Plot::Layout(1036, 180, PressureCurve::Identity(), std::nullopt, -1).CurvePath.size(), 512u);
    EXPECT_EQ(Plot::Layout(50, 180, PressureCurve::Identity(), std::nullopt, -1).CurvePath.size(), 32u);
    EXPECT_FALSE(Plot::Layout(39, 180, PressureCurve::Identity(), std::nullopt, 0).Visible);
    EXPECT_FALSE(Plot::Layout(280, 39, PressureCurve::Identity(), std::nullopt, 0).Visible);

    // Raw points are marked as they are, also where the curve does not go.
    const std::vector<PressureCurvePoint> raw{{0, 0}, {0.5, 0.8}, {1, 0.3}};
    // Index 7 matches none of the three markers, so nothing is selected. The curve ends at 0.8 and
    // the last raw point at 0.3; the higher output has the smaller Y, hence the less-than.
    const Plot flat = Plot::Layout(280, 180, PressureCurve::Create(raw), raw, 7);
    EXPECT_LT(flat.CurvePath.back().Y, flat.Markers[2].Centre.Y);
    EXPECT_TRUE(std::none_of(flat.Markers.begin(), flat.Markers.end(), [](const auto& m) { return m.Selected; }));
    // With neither a curve nor raw points there is no source for markers, so both lists stay
    // empty.
    const Plot none = Plot::Layout(280, 180, std::nullopt, std::nullopt, 0);
    EXPECT_TRUE(none.CurvePath.empty());
    EXPECT_TRUE(none.Markers.empty());
}

}  // namespace
}  // namespace zamo::test
