/*
 * Builds the start-up card over its parent widget, changes its texts on request and fades it out.
 * The constructor creates the whole widget tree and installs an event filter on the parent,
 * through which the overlay keeps the parent's size. setStatus posts its change to the overlay's
 * thread, while fadeOut starts an opacity animation and a separate timer that hides the overlay
 * and then runs the callback. Nothing here deletes the overlay after the fade; it stays hidden.
 */
#include "app/widgets/SplashScreenOverlay.h"

#include <QEvent>
#include <QFrame>
#include <QGraphicsDropShadowEffect>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPropertyAnimation>
#include <QTimer>
#include <QVBoxLayout>

#include "app/widgets/PanelControls.h"
#include "shell/i18n/I18nService.h"

namespace zamo {
namespace {

using panel::FollowKey;
using panel::Tr;

// Plain text format shows a "<" in a message as written, where QLabel's default would guess
// whether it is rich text. Each arg() fills the lowest marker still open, so the calls must keep
// the order size, weight, colour.
QLabel* Caption(const QString& text, int pixelSize, int weight, const char* color, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setStyleSheet(QStringLiteral("font-size: %1px; font-weight: %2; color: %3; background: transparent;")
                             .arg(pixelSize)
                             .arg(weight)
                             .arg(QLatin1String(color)));
    return label;
}

// A caption that is the same in every state and so follows the language.
QLabel* KeyedCaption(const char* key, int pixelSize, int weight, const char* color, QWidget* parent) {
    QLabel* label = Caption(QString(), pixelSize, weight, color, parent);
    FollowKey(label, key);
    return label;
}

}  // namespace

SplashScreenOverlay::SplashScreenOverlay(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("SplashScreenOverlay"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    rootBorder_ = new QFrame(this);
    rootBorder_->setObjectName(QStringLiteral("RootBorder"));
    // The #RootBorder selector keeps the background off the child widgets, which would otherwise
    // inherit the rule. An alpha of 250 out of 255 is about 98 % opaque.
    rootBorder_->setStyleSheet(QStringLiteral("#RootBorder { background: rgba(11, 14, 20, 250); }"));
    layout->addWidget(rootBorder_);

    auto* center = new QVBoxLayout(rootBorder_);
    center->setAlignment(Qt::AlignCenter);
    auto* card = new QFrame(rootBorder_);
    card->setObjectName(QStringLiteral("SplashCard"));
    card->setFixedWidth(480);
    card->setStyleSheet(
        QStringLiteral("#SplashCard { background: #161922; border: 1px solid #2D333F; border-radius: 14px; }"));
    center->addWidget(card);

    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(32, 28, 32, 28);
    column->setSpacing(18);
    // Created without a parent; addLayout further down makes the column its owner.
    auto* header = new QHBoxLayout;
    header->setSpacing(16);
    auto* logo = new QFrame(card);
    logo->setFixedSize(56, 56);
    logo->setStyleSheet(QStringLiteral("background: #1F2430; border: 1px solid #3B82F6; border-radius: 12px;"));
    header->addWidget(logo);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(8);
    titleRow->addWidget(KeyedCaption("Ui.ZamoStudio", 22, 700, "#FFFFFF", card));
    QLabel* version = KeyedCaption("Ui.V010Alpha", 10, 600, "#FFFFFF", card);
    // setStyleSheet replaces the whole sheet, so the caption's rules are read back and extended.
    // The added background comes later in the text and so wins over the caption's transparent one.
    version->setStyleSheet(version->styleSheet() +
                           QStringLiteral("background: #2563EB; border-radius: 6px; padding: 2px 6px;"));
    titleRow->addWidget(version);
    titleRow->addStretch(1);
    titles->addLayout(titleRow);
    titles->addWidget(KeyedCaption("Ui.HighPerformanceCrossPlatformImageEditor", 11, 400, "#94A3B8", card));
    header->addLayout(titles, 1);
    column->addLayout(header);
    auto* separator = new QFrame(card);
    separator->setFixedHeight(1);
    separator->setStyleSheet(QStringLiteral("background: #232733; border: none;"));
    column->addWidget(separator);
    auto* statusRow = new QHBoxLayout;
    // Status and detail are plain captions rather than keyed ones: setStatus replaces their texts,
    // and a language change would put the starting text back over the current message.
    status_ = Caption(Tr("Ui.LoadingPanelsAndWorkspaceLayout"), 11, 400, "#CBD5E1", card);
    status_->setObjectName(QStringLiteral("StatusTextBlock"));
    detail_ = Caption(Tr("Ui.Initializing"), 10, 400, "#64748B", card);
    detail_->setObjectName(QStringLiteral("DetailTextBlock"));
    statusRow->addWidget(status_, 1);
    statusRow->addWidget(detail_);
    column->addLayout(statusRow);
    progress_ = new QProgressBar(card);
    progress_->setObjectName(QStringLiteral("SplashProgressBar"));
    progress_->setFixedHeight(4);
    progress_->setTextVisible(false);
    // A range with both ends at 0 puts the bar in its busy mode, which isProgressAnimating reads
    // back as a maximum of 0.
    progress_->setRange(0, 0);
    progress_->setStyleSheet(
        QStringLiteral("QProgressBar { background: #232733; border: none; border-radius: 2px; }"
                       "QProgressBar::chunk { background: #3B82F6; border-radius: 2px; }"));
    column->addWidget(progress_);
    auto* captions = new QHBoxLayout;
    captions->addWidget(KeyedCaption("Ui.SplashEngineCaption", 10, 400, "#475569", card), 1);
    captions->addWidget(KeyedCaption("Ui.DeterministicPixelPipeline", 10, 400, "#475569", card));
    column->addLayout(captions);

    // The card covers its window and follows its size.
    if (parent) {
        // A child's geometry is in its parent's coordinates, so the parent's rect(), which starts
        // at 0,0, covers it exactly. Without a parent the overlay keeps its own geometry and no
        // filter is installed.
        setGeometry(parent->rect());
        parent->installEventFilter(this);
    }
    // Raises it above the siblings that exist now; ones created later stack on top of it.
    raise();
}

bool SplashScreenOverlay::eventFilter(QObject* watched, QEvent* event) {
    // Qt sends the resize event after the new size is in place, so rect() is already the new one.
    // The base class's result is passed on, so the parent still handles the event itself.
    if (watched == parentWidget() && event->type() == QEvent::Resize) setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(watched, event);
}

void SplashScreenOverlay::setStatus(const QString& status, const QString& detail) {
    // Queued to the overlay's thread; dropped when the overlay is gone.
    QMetaObject::invokeMethod(
        this,
        [this, status, detail] {
            status_->setText(status);
            if (!detail.isNull()) detail_->setText(detail);
        },
        Qt::QueuedConnection);
}

void SplashScreenOverlay::fadeOut(std::function<void()> done) {
    // Set only for the fade: while the splash shows, an effect would draw the
    // whole card again, and the window under it, at every frame of the
    // progress bar.
    auto* effect = new QGraphicsOpacityEffect(rootBorder_);
    // The frame takes ownership of the effect.
    rootBorder_->setGraphicsEffect(effect);
    auto* animation = new QPropertyAnimation(effect, "opacity", this);
    animation->setDuration(FadeMilliseconds);
    animation->setStartValue(1.0);
    animation->setEndValue(0.0);
    // The animation deletes itself when it ends; being a child of the overlay, it also goes if the
    // overlay is destroyed in mid-fade.
    animation->start(QAbstractAnimation::DeleteWhenStopped);
    // The timer leaves 20 ms after the 300 ms animation for the last frame. It is bound to the
    // overlay, so if that is destroyed first, `done` never runs.
    QTimer::singleShot(HideAfterMilliseconds, this, [this, done = std::move(done)] {
        hide();
        setAttribute(Qt::WA_TransparentForMouseEvents);
        stopProgressAnimation();
        if (done) done();
    });
}

// A maximum other than 0 ends the busy mode, so the bar has no more frames to draw.
void SplashScreenOverlay::stopProgressAnimation() { progress_->setRange(0, 1); }

QString SplashScreenOverlay::statusText() const { return status_->text(); }
QString SplashScreenOverlay::detailText() const { return detail_->text(); }
bool SplashScreenOverlay::isProgressAnimating() const { return progress_->maximum() == 0; }

}  // namespace zamo
