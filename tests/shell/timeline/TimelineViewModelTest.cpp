/*
 * Drives the timeline's view model the way the frame list does: building the rows, stepping with
 * the commands and picking a row. The model keeps its selected row, the current frame of its
 * timeline and its label in agreement, and the tests read all of them after a move. Frames count
 * from 0 in the model and from 1 in the texts. Texts come from the language service, which is
 * shared by the process, so the fixture restores the language afterwards.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/i18n/I18nService.h"
#include "shell/support/ScopedLanguage.h"
#include "shell/timeline/TimelineViewModel.h"

namespace zamo {
namespace {

class TimelineViewModelTest : public ::testing::Test {
protected:
    // Every test starts in English and leaves the language it found.
    test::ScopedLanguage language_{"en"};
};

TEST_F(TimelineViewModelTest, TheDefaultTimelineListsThirtyFramesAtThirtyPerSecond) {
    // A timeline of zeros falls back to the same 30 frames and 30 per second that Create() gives.
    for (const AnimationTimeline& given : {AnimationTimeline::Create(), AnimationTimeline{0, 0, 0, 0, 0}}) {
        TimelineViewModel model(I18nService::Instance(), given);
        ASSERT_EQ(model.Frames().size(), 30u);
        EXPECT_EQ(model.Frames().front(), "Frame 1");
        EXPECT_EQ(model.Frames().back(), "Frame 30");
        EXPECT_EQ(model.SelectedFrame(), 0);
        EXPECT_EQ(model.FrameLabel(), "Frame 1 / 30");
        EXPECT_EQ(model.InfoLabel(), "FPS: 30  Duration: 30 frames");
    }
    TimelineViewModel odd(I18nService::Instance(), AnimationTimeline::Create(4, 23.976));
    EXPECT_EQ(odd.Frames(), (std::vector<std::string>{"Frame 1", "Frame 2", "Frame 3", "Frame 4"}));
    EXPECT_EQ(odd.InfoLabel(), "FPS: 23.976  Duration: 4 frames");
    language_.Switch("de");
    // The rows are made again in the new language before they are read.
    odd.RebuildFrames();
    EXPECT_EQ(odd.Frames().front(), "Bild 1");
    EXPECT_EQ(odd.InfoLabel(), "FPS: 23,976  Dauer: 4 Bilder") << "the number in the language's culture";
}

// Stepping stops at either end and still announces the frame; picking a row
// steps the timeline there, clamped to the last frame.
TEST_F(TimelineViewModelTest, StepsAndPicksStayInsideTheTimeline) {
    TimelineViewModel model(I18nService::Instance());
    std::vector<std::string> changes;
    // Declared after the model and the list it writes to, so it is destroyed first and no handler
    // outlives them.
    const ScopedSubscription follow(model.PropertyChanged, [&](std::string_view name) { changes.emplace_back(name); });
    const std::vector<std::string> announced{"SelectedFrame", "FrameLabel"};
    const struct {
        const char* Action;
        int32_t Frame;
        bool Announces;
    } steps[] = {{"previous", 0, true},  {"next", 1, true},      {"pick 29", 29, true}, {"next", 29, true},
                 {"pick 29", 29, false}, {"pick 100", 29, true}, {"pick 3", 3, true},   {"pick 100", 29, true}};
    // The rows form one sequence on one model, so each starts where the last ended and their order
    // matters. On frame 29, picking 29 again is silent, but picking 100 announces although it
    // lands on 29 as well.
    for (const auto& step : steps) {
        SCOPED_TRACE(step.Action);
        changes.clear();
        // For a pick, the text after the five characters of "pick " is the row number.
        const std::string action = step.Action;
        if (action == "previous")
            model.PreviousCommand().Execute({});
        else if (action == "next")
            model.NextCommand().Execute({});
        else
            model.SetSelectedFrame(std::stoi(action.substr(5)));
        EXPECT_EQ(model.SelectedFrame(), step.Frame);
        EXPECT_EQ(model.Timeline().CurrentFrame, step.Frame);
        EXPECT_EQ(model.FrameLabel(), "Frame " + std::to_string(step.Frame + 1) + " / 30");
        EXPECT_EQ(changes, step.Announces ? announced : std::vector<std::string>{});
    }
}

// A timeline handed over away from its first frame starts the list on that
// frame, clamped into the timeline; the first row then still leads back to
// the start.
TEST_F(TimelineViewModelTest, AGivenTimelineStartsOnItsOwnFrame) {
    // The third number of Given is the current frame, counted from 0: 5 reads as "Frame 6", 50 is
    // clamped to 9 and -3 to 0. In the last case only the frame rate is replaced, by 30, while the
    // four frames and the position stay.
    const struct {
        const char* Case;
        AnimationTimeline Given;
        int32_t Frame;
        const char* Label;
        const char* Info;
    } cases[] = {
        {"on frame 6", {24, 10, 5, 0, 10}, 5, "Frame 6 / 10", "FPS: 24  Duration: 10 frames"},
        {"past the end", {24, 10, 50, 0, 10}, 9, "Frame 10 / 10", "FPS: 24  Duration: 10 frames"},
        {"before the start", {24, 10, -3, 0, 10}, 0, "Frame 1 / 10", "FPS: 24  Duration: 10 frames"},
        {"no frame rate", {0, 4, 2, 0, 4}, 2, "Frame 3 / 4", "FPS: 30  Duration: 4 frames"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Case);
        TimelineViewModel model(I18nService::Instance(), c.Given);
        EXPECT_EQ(model.SelectedFrame(), c.Frame);
        EXPECT_EQ(model.Timeline().CurrentFrame, c.Frame);
        EXPECT_EQ(model.FrameLabel(), c.Label);
        EXPECT_EQ(model.InfoLabel(), c.Info);
        // Where the model already stands on frame 0 this changes nothing, and the checks below
        // hold all the same.
        model.SetSelectedFrame(0);
        EXPECT_EQ(model.Timeline().CurrentFrame, 0);
        EXPECT_EQ(model.FrameLabel(), std::string("Frame 1 / ") + std::to_string(c.Given.Duration));
    }
}

}  // namespace
}  // namespace zamo
