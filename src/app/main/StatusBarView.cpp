/*
 * Lays out a fixed-height row of small widgets and ties them to named properties and commands of
 * one view model. State comes in through callbacks registered per property name, and user input
 * goes back as commands. The zoom box is the one two-way part: its text is refreshed from the view
 * model, while an event filter turns Enter, Escape and loss of focus into a commit or a revert.
 * The status message uses a label that cuts its text to the width it is given, so a long message
 * cannot stretch the row.
 */
#include "app/main/StatusBarView.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>

#include "app/main/ChromeWidgets.h"
#include "app/mvvm/ViewModelBinding.h"
#include "app/svg/SvgPathListsSection.h"
#include "app/widgets/SvgIcon.h"
#include "shell/mvvm/IBindingSource.h"
#include "shell/mvvm/ICommand.h"

namespace zamo {

ElidedLabel::ElidedLabel(QWidget* parent) : QLabel(parent) {
    // Messages are shown literally, so text containing something like <b> is not interpreted as
    // markup.
    setTextFormat(Qt::PlainText);
    setWordWrap(false);
    // With the Ignored policy the layout disregards the label's width hint and hands it whatever
    // room is left.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

// Keeps the uncut text apart from the displayed one, so that each later resize cuts afresh from
// the whole message. The tooltip shows what the cut hides.
void ElidedLabel::SetFullText(const QString& text) {
    fullText_ = text;
    setToolTip(text);
    Refit();
}

// Zero width lets the layout shrink the label to nothing; the height still comes from QLabel, so
// the line of text fits vertically.
QSize ElidedLabel::minimumSizeHint() const { return QSize(0, QLabel::minimumSizeHint().height()); }
QSize ElidedLabel::sizeHint() const { return QSize(0, QLabel::sizeHint().height()); }

void ElidedLabel::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    Refit();
}

// Line breaks become spaces first, because the label shows a single line: "Saved\n2 warnings" is
// measured and cut as "Saved 2 warnings". The hints report zero width whatever the text, so
// setting it from within a resize does not ask the layout for a different width.
void ElidedLabel::Refit() {
    QString line = fullText_;
    line.replace(QLatin1Char('\n'), QLatin1Char(' '));
    setText(fontMetrics().elidedText(line, Qt::ElideRight, std::max(0, width())));
}

// The view model is kept by reference and captured by the callbacks below, so it must outlive this
// bar. Widgets appear from left to right in the order they are added to the row, and Qt's parent
// ownership deletes them with the bar.
StatusBarView::StatusBarView(IBindingSource& viewModel, QWidget* parent) : QFrame(parent), viewModel_(viewModel) {
    setObjectName(QStringLiteral("StatusBar"));
    setFixedHeight(22);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(6, 0, 6, 0);
    row->setSpacing(6);

    // Column 0: the current tool.
    auto* tool = new QLabel(this);
    tool->setObjectName(QStringLiteral("CurrentToolIcon"));
    Binding::Follow(tool, viewModel, "CurrentToolIconSource", [tool, &viewModel] {
        const std::string source = Binding::ReadText(viewModel, "CurrentToolIconSource");
        tool->setVisible(!source.empty());
    });
    row->addWidget(tool);

    // Column 1: the busy area and the status message.
    auto* busy = new QProgressBar(this);
    busy->setObjectName(QStringLiteral("AiBusyIndicator"));
    busy->setFixedSize(60, 6);
    // An empty range (0 to 0) makes Qt show a moving busy indicator instead of a percentage.
    busy->setRange(0, 0);
    busy->setTextVisible(false);
    Chrome::BindVisible(busy, viewModel, "IsAiBusy");
    row->addWidget(busy);
    auto* busyLabel = new QLabel(this);
    busyLabel->setObjectName(QStringLiteral("AiBusyLabel"));
    busyLabel->setTextFormat(Qt::PlainText);
    Chrome::BindText(busyLabel, viewModel, "AiBusyLabel");
    Chrome::BindVisible(busyLabel, viewModel, "IsAiBusy");
    row->addWidget(busyLabel);
    auto* cancel = new QPushButton(this);
    cancel->setObjectName(QStringLiteral("BusyOperationCancelButton"));
    cancel->setMinimumWidth(52);
    cancel->setFixedHeight(16);
    // Clicking the button leaves the keyboard focus where it was.
    cancel->setFocusPolicy(Qt::NoFocus);
    Chrome::BindTip(cancel, "Ui.StopTheRunningOperationDisabledWhenTheCurrentSte");
    // The view model's cancel text is English; the cancelling flag picks the
    // same state in the active language.
    const auto relabelCancel = [cancel, &viewModel] {
        const bool cancelling = Binding::ReadFlag(viewModel, "IsBusyOperationCancelling", false);
        cancel->setText(Binding::Localised(cancelling ? "Ui.Cancelling" : "Ui.Cancel"));
    };
    // The caption depends on two things, the cancelling flag and the language, so the same
    // callback is registered for both.
    Binding::Follow(cancel, viewModel, "IsBusyOperationCancelling", relabelCancel);
    Binding::FollowLanguage(cancel, relabelCancel);
    Chrome::BindVisible(cancel, viewModel, "IsAiBusy");
    Binding::BindCommand(cancel, viewModel, "CancelBusyOperationCommand", {}, "IsBusyOperationCancellable");
    row->addWidget(cancel);
    auto* message = new ElidedLabel(this);
    message->setObjectName(QStringLiteral("StatusMessageText"));
    message->setAlignment(Qt::AlignCenter);
    Binding::Follow(message, viewModel, "StatusMessage", [message, &viewModel] {
        message->SetFullText(Binding::ToQt(Binding::ReadText(viewModel, "StatusMessage")));
    });
    // The only item with a stretch factor: it takes the spare width and pushes everything added
    // after it to the right end.
    row->addWidget(message, 1);

    // Column 2: position, zoom and document information.
    auto* position = new QLabel(this);
    position->setObjectName(QStringLiteral("CursorPositionText"));
    Binding::Follow(position, viewModel, "CursorPositionText", [position, &viewModel] {
        const std::string text = Binding::ReadText(viewModel, "CursorPositionText");
        position->setText(text.empty() ? QStringLiteral("- , -") : Binding::ToQt(text));
    });
    row->addWidget(position);
    row->addWidget(Chrome::BarSeparator(this));
    auto* zoomLabel = Chrome::KeyLabel(this, "Ui.Zoom");
    zoomLabel->setObjectName(QStringLiteral("StatusBarZoomLabel"));
    row->addWidget(zoomLabel);
    zoomBox_ = new QLineEdit(this);
    zoomBox_->setObjectName(QStringLiteral("ZoomPercentBox"));
    zoomBox_->setFixedSize(46, 18);
    // The box takes focus by mouse click but is skipped by Tab.
    zoomBox_->setFocusPolicy(Qt::ClickFocus);
    // Dropped text or files are not inserted into the percentage.
    zoomBox_->setAcceptDrops(false);
    // Routes the box's key and focus events through eventFilter below, which is where typed values
    // are committed.
    zoomBox_->installEventFilter(this);
    Chrome::BindTip(zoomBox_, "Ui.TypeAZoomPercentageForExample50Or150AndPressEnte");
    row->addWidget(zoomBox_);
    // A change of any of the three refreshes the box, though the text shown is read from
    // ZoomPercentText each time.
    for (const char* name : {"ZoomPercentText", "CanvasZoom", "CanvasZoomMode"})
        Binding::Follow(zoomBox_, viewModel, name, [this] { SyncZoomPercentBox(); });

    auto* presets = new QToolButton(this);
    presets->setObjectName(QStringLiteral("StatusBarZoomPresetsButton"));
    presets->setFixedSize(14, 18);
    presets->setAutoRaise(true);
    presets->setFocusPolicy(Qt::NoFocus);
    presets->setIcon(ThemedIcon(QStringLiteral(":/Assets/Icons/chevron-down.svg")));
    presets->setPopupMode(QToolButton::InstantPopup);
    Chrome::BindTip(presets, "Ui.ZoomPresets");
    auto* presetMenu = new QMenu(presets);
    for (const char* percent : {"25%", "50%", "100%", "200%", "400%"}) {
        QAction* item = presetMenu->addAction(QString::fromLatin1(percent));
        // The parameter is the percentage as text, the same form a typed value has in
        // CommitZoomPercent.
        Binding::BindCommand(item, viewModel, "ApplyZoomPresetCommand", CommandParameter(percent));
    }
    presetMenu->addSeparator();
    QAction* fit = presetMenu->addAction(QString());
    fit->setObjectName(QStringLiteral("ZoomPresetFit"));
    // In a menu, Qt draws the text after the tab in the shortcut column. It is a label only and
    // registers no key here.
    Binding::FollowLanguage(
        fit, [fit] { fit->setText(Binding::Localised("Ui.FitToScreen") + QStringLiteral("\tCtrl+Alt+0")); });
    Binding::BindCommand(fit, viewModel, "ZoomFitCommand");
    QAction* actual = presetMenu->addAction(QString());
    actual->setObjectName(QStringLiteral("ZoomPresetActualPixels"));
    Binding::FollowLanguage(
        actual, [actual] { actual->setText(Binding::Localised("Ui.ActualPixels") + QStringLiteral("\tCtrl+Alt+1")); });
    Binding::BindCommand(actual, viewModel, "ApplyZoomPresetCommand", CommandParameter("100%"));
    presets->setMenu(presetMenu);
    row->addWidget(presets);

    auto* fitButton = Chrome::IconButton(this, QStringLiteral("fit_screen.svg"), 18, 18, "Ui.FitToScreen",
                                         QStringLiteral("StatusBarFitButton"));
    Binding::BindCommand(fitButton, viewModel, "ZoomFitCommand");
    row->addWidget(fitButton);
    auto* fitMarker = Chrome::KeyLabel(this, "Ui.Fit");
    fitMarker->setObjectName(QStringLiteral("FitMarker"));
    Chrome::BindVisible(fitMarker, viewModel, "IsFitMode");
    row->addWidget(fitMarker);
    row->addWidget(Chrome::BarSeparator(this));

    auto* modeChip = new QLabel(this);
    modeChip->setObjectName(QStringLiteral("ImageModeChip"));
    auto* sizeSeparator = Chrome::BarSeparator(this);
    sizeSeparator->setObjectName(QStringLiteral("CanvasSizeSeparator"));
    // One callback drives both the chip and the separator, so an empty mode text hides the two
    // together. The separator is created before this point to be captured, but joins the row only
    // after the artboard marker.
    Binding::Follow(modeChip, viewModel, "ActiveImageModeChipText", [modeChip, sizeSeparator, &viewModel] {
        const QString text = Binding::ToQt(Binding::ReadText(viewModel, "ActiveImageModeChipText"));
        modeChip->setText(text);
        modeChip->setVisible(!text.isEmpty());
        sizeSeparator->setVisible(!text.isEmpty());
    });
    row->addWidget(modeChip);
    auto* artboard = Chrome::KeyLabel(this, "Ui.Artboard");
    artboard->setObjectName(QStringLiteral("ArtboardMarker"));
    Chrome::BindTip(artboard, "Ui.ThisDocumentHoldsRealArtboardsShownInTheArtboard");
    Chrome::BindVisible(artboard, viewModel, "IsArtboardDocument");
    row->addWidget(artboard);
    row->addWidget(sizeSeparator);
    auto* canvasSize = new QLabel(this);
    canvasSize->setObjectName(QStringLiteral("CanvasDimensionsText"));
    Chrome::BindText(canvasSize, viewModel, "CanvasDimensionsText");
    row->addWidget(canvasSize);

    // Column 3: the SVG edit group, only in SVG edit mode.
    auto* svgGroup = new QWidget(this);
    svgGroup->setObjectName(QStringLiteral("SvgEditGroup"));
    auto* svgRow = new QHBoxLayout(svgGroup);
    svgRow->setContentsMargins(0, 0, 0, 0);
    svgRow->setSpacing(6);
    auto* modeLabel = new QLabel(svgGroup);
    Chrome::BindText(modeLabel, viewModel, "CurrentModeLabel");
    svgRow->addWidget(modeLabel);
    auto* pathButton = new QPushButton(svgGroup);
    pathButton->setObjectName(QStringLiteral("SvgPathPopupButton"));
    Binding::FollowLanguage(pathButton, [pathButton] { pathButton->setText(Binding::Localised("Ui.Path")); });
    Chrome::BindTip(pathButton, "Ui.SubpathsAndDrawOrder");
    Chrome::BindVisible(pathButton, viewModel, "SvgCanUseFlatPathTools");
    svgRow->addWidget(pathButton);
    // The path tools open above the button and stay open while the user
    // works in them; a click outside closes them.
    auto* pathPopup = new SvgPathListsSection(viewModel, pathButton);
    // The popup flag makes the section a top-level window although the button is its parent, so it
    // is not confined to the bar yet is still deleted with the button.
    pathPopup->setWindowFlags(Qt::Popup);
    connect(pathButton, &QPushButton::clicked, pathPopup, [pathButton, pathPopup] {
        // The size must be settled before the move, since the position is computed from the
        // height: a 200 pixel high popup goes to y = -200 relative to the button, putting its
        // lower edge at the button's top.
        pathPopup->adjustSize();
        pathPopup->move(pathButton->mapToGlobal(QPoint(0, -pathPopup->height())));
        pathPopup->show();
    });
    auto* svgStatus = new QLabel(svgGroup);
    Chrome::BindText(svgStatus, viewModel, "SvgModeStatusText");
    svgRow->addWidget(svgStatus);
    // Hiding the group hides all it contains, so the path button shows only when its own flag is
    // set as well.
    Chrome::BindVisible(svgGroup, viewModel, "IsSvgEditMode");
    row->addWidget(svgGroup);
}

void StatusBarView::SyncZoomPercentBox() {
    const QString text = Binding::ToQt(Binding::ReadText(viewModel_, "ZoomPercentText"));
    // Setting identical text would still move the cursor and drop the selection, so an unchanged
    // value is left alone.
    if (zoomBox_->text() != text) zoomBox_->setText(text);
}

void StatusBarView::CommitZoomPercent() {
    // The typed percentage goes to the view model's zoom command; what it
    // refuses is replaced by the current zoom text.
    const std::string typed = zoomBox_->text().toStdString();
    // If the view model offers no such command, the typed text is simply replaced by the current
    // zoom text below.
    if (ICommand* command = viewModel_.FindCommand("ApplyZoomPresetCommand")) {
        Binding::Guarded(viewModel_, [&] {
            if (command->CanExecute(CommandParameter(typed))) command->Execute(CommandParameter(typed));
        });
    }
    // Runs after acceptance too, so the box shows the view model's own wording. If "abc" is
    // refused while the zoom text is "100%", the box returns to "100%". Once the texts match, a
    // following loss of focus does not commit again.
    SyncZoomPercentBox();
    zoomBox_->end(false);
}

// Enter commits, Escape reverts, and leaving the box commits an edited text: with a zoom text of
// "100%", a box left holding "150" is committed, one still holding "100%" is not.
bool StatusBarView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == zoomBox_) {
        if (event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            // Return is the main keyboard's key and Enter the keypad's; both must be tested.
            if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
                CommitZoomPercent();
                // Consuming the key keeps it from the line edit and from the widgets around it.
                return true;
            }
            if (key->key() == Qt::Key_Escape) {
                // Restoring the text before anything else means that leaving the box afterwards
                // finds no difference and commits nothing.
                SyncZoomPercentBox();
                zoomBox_->selectAll();
                return true;
            }
        } else if (event->type() == QEvent::FocusOut &&
                   zoomBox_->text() != Binding::ToQt(Binding::ReadText(viewModel_, "ZoomPercentText"))) {
            // Only a changed text is committed: a box merely clicked into
            // and left keeps a fitted view fitted at its exact zoom.
            CommitZoomPercent();
        }
    }
    // Focus loss is passed on even after a commit, because the line edit still has to do its own
    // focus handling.
    return QFrame::eventFilter(watched, event);
}

}  // namespace zamo
