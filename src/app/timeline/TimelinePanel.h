#pragma once

#include <memory>

#include <QWidget>

class QLabel;
class QListWidget;
class QToolButton;

namespace zamo {

class IBindingSource;
class TimelineViewModel;

// The Timeline dock panel: a frame stepper with the current frame, the frame
// rate and duration, and the list of frames, over its own timeline model.
// Failures of its actions go to the editor's status line through `status`.
class TimelinePanel final : public QWidget {
    Q_OBJECT
public:
    explicit TimelinePanel(IBindingSource& status, QWidget* parent = nullptr);
    ~TimelinePanel() override;

    TimelineViewModel& ViewModel() const { return *timeline_; }
    QToolButton* PreviousButton() const { return previous_; }
    QToolButton* NextButton() const { return next_; }
    QLabel* FrameLabel() const { return frame_; }
    QLabel* InfoLabel() const { return info_; }
    QListWidget* FrameList() const { return frames_; }

private:
    void FillFrames();
    void SyncSelection();

    IBindingSource& status_;
    std::unique_ptr<TimelineViewModel> timeline_;
    QToolButton* previous_ = nullptr;
    QToolButton* next_ = nullptr;
    QLabel* frame_ = nullptr;
    QLabel* info_ = nullptr;
    QListWidget* frames_ = nullptr;
};

}  // namespace zamo
