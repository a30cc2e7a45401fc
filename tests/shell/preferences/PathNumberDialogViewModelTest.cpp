/*
 * Checks the dialog that asks for one number for a path operation: which starting value it
 * accepts, and when Apply passes the number on. Each operation brings its own title, limits and
 * default, and a suggestion outside the limits is replaced by that default. A number goes out
 * through the Applied callback only after validation; a refused one leaves a message instead.
 */
#include <gtest/gtest.h>

#include <limits>

#include "shell/preferences/PathNumberDialogViewModel.h"

namespace zamo {
namespace {

// NaN is unequal to everything, itself included, so neither a plain range check nor a plain
// comparison with the old value treats it like other numbers.
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double Inf = std::numeric_limits<double>::infinity();

// The lower limit itself is not accepted as a suggestion: 0.001 gives way to 1 while 0.0015 stays,
// and for Offset -100000 becomes 8 while -5 stays.
TEST(PathNumberDialogViewModelTest, AnUnusableSuggestionGivesWayToTheOperationsDefault) {
    const struct {
        PathNumberOperation Operation;
        double Suggested;
        double Start;
    } cases[] = {
        {PathNumberOperation::Simplify, 0, 1},
        {PathNumberOperation::Simplify, NaN, 1},
        {PathNumberOperation::Simplify, Inf, 1},
        {PathNumberOperation::FitCurves, 0.001, 1},
        {PathNumberOperation::FitCurves, 0.0015, 0.0015},
        {PathNumberOperation::Offset, -5, -5},
        {PathNumberOperation::Offset, -100000, 8},
        {PathNumberOperation::Offset, -Inf, 8},
    };
    for (const auto& c : cases) {
        const PathNumberDialogViewModel model(c.Operation, c.Suggested);
        EXPECT_EQ(model.Value(), c.Start) << int(c.Operation) << " " << c.Suggested;
    }
    const PathNumberDialogViewModel offset(PathNumberOperation::Offset, 1);
    EXPECT_EQ(offset.Title(), "Offset Path");
    EXPECT_EQ(offset.FieldLabel(), "Distance:");
    EXPECT_EQ(offset.Minimum(), -100000);
    const PathNumberDialogViewModel fit(PathNumberOperation::FitCurves, 1);
    EXPECT_EQ(fit.Title(), "Fit Curves");
    EXPECT_EQ(fit.Hint(), "Larger values fit fewer, smoother curves. In user units.");
    EXPECT_EQ(fit.Minimum(), 0.001);
}

TEST(PathNumberDialogViewModelTest, ApplyHandsTheNumberOnOnlyWhenItIsUsable) {
    std::vector<double> applied;
    int closes = 0;
    PathNumberDialogViewModel offset(PathNumberOperation::Offset, 3);
    offset.Applied = [&](double value) { applied.push_back(value); };
    ScopedSubscription closing(offset.RequestClose, [&] { ++closes; });
    // A negative distance is usable for Offset, whereas the tolerance of the other dialog below
    // must be above zero.
    offset.SetValue(-20);
    offset.ApplyCommand().Execute({});
    EXPECT_EQ(applied, std::vector<double>{-20});
    EXPECT_EQ(closes, 1);

    // A new dialog for each value, so a message left by one refusal cannot satisfy the checks for
    // the next.
    for (double refused : {0.0, -1.0, NaN}) {
        PathNumberDialogViewModel fit(PathNumberOperation::FitCurves, 2);
        fit.Applied = [&](double value) { applied.push_back(value); };
        std::vector<std::string> changed;
        fit.PropertyChanged.Subscribe([&](std::string_view name) { changed.emplace_back(name); });
        fit.SetValue(refused);
        fit.Apply();
        EXPECT_EQ(fit.ValidationMessage(), "The tolerance must be greater than zero.");
        EXPECT_TRUE(fit.HasValidationMessage());
        // The flag is announced last, when the message it depends on is already set.
        EXPECT_EQ(changed.back(), "HasValidationMessage");
        fit.CancelCommand().Execute({});
    }
    EXPECT_EQ(applied.size(), 1u) << "neither a refusal nor Cancel hands a number on";
    // Setting NaN over NaN changes nothing.
    PathNumberDialogViewModel simplify(PathNumberOperation::Simplify, 1);
    // The first NaN goes in before the counter is attached, so only the repeated one is counted.
    simplify.SetValue(NaN);
    int changes = 0;
    simplify.PropertyChanged.Subscribe([&](std::string_view) { ++changes; });
    simplify.SetValue(NaN);
    EXPECT_EQ(changes, 0);
}

}  // namespace
}  // namespace zamo
