#pragma once

// The Timeline panel's data: a frame stepper over one animation timeline.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/AnimationTimeline.h"
#include "shell/mvvm/ObservableObject.h"
#include "shell/mvvm/RelayCommand.h"

namespace zamo {

class I18nService;

// Lists the frames of a timeline ("Frame 1" … "Frame N"), steps forward and
// back, and follows a frame picked in the list. The current frame lives in
// the timeline; SelectedFrame mirrors it after every change made here.
class TimelineViewModel final : public ObservableObject {
public:
    // An empty timeline (a duration of 0 frames) becomes the default one: 30
    // frames at 30 frames per second. Any other is clamped, and the list
    // starts on its current frame.
    explicit TimelineViewModel(I18nService& i18n, AnimationTimeline timeline = AnimationTimeline::Create());

    const AnimationTimeline& Timeline() const { return timeline_; }
    const std::vector<std::string>& Frames() const { return frames_; }
    // One label per frame in the current language; raises "Frames".
    void RebuildFrames();

    int32_t SelectedFrame() const { return selectedFrame_; }
    // Steps the timeline to the frame (out-of-range values stop at the first
    // or last frame); the same frame changes nothing.
    void SetSelectedFrame(int32_t frame);

    // "Frame 3 / 30", read from the timeline.
    std::string FrameLabel() const { return FrameLabelAt(timeline_.CurrentFrame); }
    // The label with the 0-based frame as the current one.
    std::string FrameLabelAt(int32_t frame) const;
    // "FPS: 30  Duration: 30 frames"; it never changes through this model.
    std::string InfoLabel() const;

    void Next() { StepBy(1); }
    void Previous() { StepBy(-1); }
    RelayCommand<>& NextCommand() { return next_; }
    RelayCommand<>& PreviousCommand() { return previous_; }

private:
    void StepBy(int64_t delta);
    void FollowTimeline();

    I18nService& i18n_;
    AnimationTimeline timeline_;
    std::vector<std::string> frames_;
    int32_t selectedFrame_;
    RelayCommand<> next_;
    RelayCommand<> previous_;
};

}  // namespace zamo
