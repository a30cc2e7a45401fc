#include "shell/timeline/TimelineViewModel.h"

#include "shell/i18n/CultureNumbers.h"
#include "shell/i18n/I18nService.h"

namespace zamo {

namespace {

// A timeline as the model shows it: an empty one is the default one, and
// the rest keeps its invariants, so the labels and the list start on a frame
// that exists.
AnimationTimeline Consistent(AnimationTimeline timeline) {
    if (timeline.Duration <= 0) return AnimationTimeline::Create();
    timeline.Clamp();
    return timeline;
}

}  // namespace

TimelineViewModel::TimelineViewModel(I18nService& i18n, AnimationTimeline timeline)
    : i18n_(i18n),
      timeline_(Consistent(timeline)),
      selectedFrame_(timeline_.CurrentFrame),
      next_([this] { Next(); }),
      previous_([this] { Previous(); }) {
    RebuildFrames();
}

void TimelineViewModel::RebuildFrames() {
    frames_.clear();
    frames_.reserve(static_cast<size_t>(timeline_.Duration));
    for (int32_t frame = 1; frame <= timeline_.Duration; ++frame) {
        const std::string number[] = {std::to_string(frame)};
        frames_.push_back(i18n_.GetString("Ui.TimelineFrame0", number));
    }
    OnPropertyChanged("Frames");
}

void TimelineViewModel::SetSelectedFrame(int32_t frame) {
    if (frame == selectedFrame_) return;
    timeline_.Step(static_cast<int64_t>(frame) - timeline_.CurrentFrame);
    FollowTimeline();
}

std::string TimelineViewModel::FrameLabelAt(int32_t frame) const {
    const std::string values[] = {std::to_string(static_cast<int64_t>(frame) + 1), std::to_string(timeline_.Duration)};
    return i18n_.GetString("Ui.TimelineFrame0Of1", values);
}

std::string TimelineViewModel::InfoLabel() const {
    const std::string values[] = {CultureNumbers::FormatTrimmed(i18n_.CurrentLanguage(), timeline_.Fps, 3),
                                  std::to_string(timeline_.Duration)};
    return i18n_.GetString("Ui.TimelineFps0Duration1", values);
}

void TimelineViewModel::StepBy(int64_t delta) {
    timeline_.Step(delta);
    FollowTimeline();
}

void TimelineViewModel::FollowTimeline() {
    // Raised even when the frame stayed put at either end, so the list and
    // the label always show the timeline.
    selectedFrame_ = timeline_.CurrentFrame;
    OnPropertyChanged("SelectedFrame");
    OnPropertyChanged("FrameLabel");
}

}  // namespace zamo
