/*
 * Shows a timeline view model as a stepper, two text lines and a frame list, and keeps them in
 * step with it. User actions go to the model through guarded calls, and the model's property
 * changes come back through the follow callbacks, which rewrite the widgets. FillFrames and
 * SyncSelection silence the list while they write to it, so an update from the model is not sent
 * back as if the user had picked a frame.
 */
#include "app/timeline/TimelinePanel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/mvvm/ViewModelBinding.h"
#include "app/widgets/DialogControls.h"
#include "app/widgets/PanelControls.h"
#include "shell/i18n/I18nService.h"
#include "shell/timeline/TimelineViewModel.h"

namespace zamo {

namespace {

// The button's text is a fixed glyph, so the translated key supplies the tooltip instead. The
// parent owns the button.
QToolButton* StepButton(QWidget* parent, const char* name, const QString& glyph, const char* toolTipKey) {
    auto* button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setText(glyph);
    panel::SetPixelSize(button, 12);
    panel::FollowKey(button, toolTipKey, panel::KeyedText::ToolTip);
    return button;
}

}  // namespace

// Only a reference to the status source is kept, and the click handlers use it later, so it must
// outlive the panel.
TimelinePanel::TimelinePanel(IBindingSource& status, QWidget* parent)
    : QWidget(parent), status_(status), timeline_(std::make_unique<TimelineViewModel>(I18nService::Instance())) {
    setObjectName(QStringLiteral("TimelinePanel"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(4, 4, 4, 4);
    column->setSpacing(4);

    QLabel* title = dialog::PlainLabel(this);
    title->setObjectName(QStringLiteral("TimelineTitle"));
    panel::FollowKey(title, "Ui.Timeline");
    panel::SetPixelSize(title, 12, true);
    panel::SetTextColor(title, "TextPrimaryBrush", "#E0E0E0");
    column->addWidget(title);

    auto* stepper = new QHBoxLayout;
    stepper->setSpacing(6);
    previous_ = StepButton(this, "TimelinePreviousButton", QStringLiteral("\u25C0"), "Ui.TimelinePrevious");
    frame_ = dialog::PlainLabel(this);
    frame_->setObjectName(QStringLiteral("TimelineFrameLabel"));
    panel::SetPixelSize(frame_, 12);
    panel::SetTextColor(frame_, "TextPrimaryBrush", "#E0E0E0");
    next_ = StepButton(this, "TimelineNextButton", QStringLiteral("\u25B6"), "Ui.TimelineNext");
    stepper->addWidget(previous_);
    stepper->addWidget(frame_, 0, Qt::AlignVCenter);
    stepper->addWidget(next_);
    // The stretch takes the spare width, which keeps the stepper packed at the left.
    stepper->addStretch(1);
    column->addLayout(stepper);

    info_ = dialog::PlainLabel(this);
    info_->setObjectName(QStringLiteral("TimelineInfoLabel"));
    panel::SetPixelSize(info_, 11);
    panel::SetTextColor(info_, "TextSecondaryBrush", "#A0A0A0");
    column->addWidget(info_);
    column->addSpacing(2);

    frames_ = new QListWidget(this);
    frames_->setObjectName(QStringLiteral("TimelineFrameList"));
    frames_->setFrameShape(QFrame::NoFrame);
    frames_->setSelectionMode(QAbstractItemView::SingleSelection);
    panel::SetPixelSize(frames_, 12);
    column->addWidget(frames_, 1);

    connect(previous_, &QToolButton::clicked, this,
            [this] { Binding::Guarded(status_, [this] { timeline_->PreviousCommand().Execute({}); }); });
    connect(next_, &QToolButton::clicked, this,
            [this] { Binding::Guarded(status_, [this] { timeline_->NextCommand().Execute({}); }); });
    connect(frames_, &QListWidget::currentRowChanged, this, [this](int row) {
        // Qt reports row -1 when the list has no current item; that is not a frame and must not
        // reach the model.
        if (row >= 0) Binding::Guarded(status_, [this, row] { timeline_->SetSelectedFrame(row); });
    });
    Binding::Follow(this, *timeline_, "Frames", [this] { FillFrames(); });
    Binding::Follow(this, *timeline_, "SelectedFrame", [this] { SyncSelection(); });
    Binding::Follow(this, *timeline_, "FrameLabel",
                    [this] { frame_->setText(Binding::ToQt(timeline_->FrameLabel())); });
    // The labels are the language's: a switch relabels the frames and both lines.
    Binding::FollowLanguage(this, [this] {
        timeline_->RebuildFrames();
        // Wide enough for the last frame, so the stepper does not move as
        // the number grows.
        const QString widest = Binding::ToQt(timeline_->FrameLabelAt(timeline_->Timeline().Duration - 1));
        // Frames count from zero, so a duration of 24 measures the label of frame 23. The width
        // comes from the label's own font, plus 4 px of slack.
        frame_->setMinimumWidth(frame_->fontMetrics().horizontalAdvance(widest) + 4);
        frame_->setText(Binding::ToQt(timeline_->FrameLabel()));
        info_->setText(Binding::ToQt(timeline_->InfoLabel()));
    });
}

// Defined here because the unique_ptr needs the complete TimelineViewModel to delete it, and the
// header only declares that type.
TimelinePanel::~TimelinePanel() = default;

// Clearing the list also drops its current row, so the selection is put back from the model at the
// end. The blocker in SyncSelection restores the state it found, so the signals stay blocked until
// this method returns.
void TimelinePanel::FillFrames() {
    const QSignalBlocker block(frames_);
    frames_->clear();
    for (const std::string& label : timeline_->Frames()) frames_->addItem(Binding::ToQt(label));
    SyncSelection();
}

// Only the list widget's own signals are blocked; its selection model still informs the view, so
// the highlight moves as usual.
void TimelinePanel::SyncSelection() {
    const QSignalBlocker block(frames_);
    frames_->setCurrentRow(timeline_->SelectedFrame());
    // An empty list has no current item to scroll to.
    if (QListWidgetItem* item = frames_->currentItem()) frames_->scrollToItem(item);
}

}  // namespace zamo
