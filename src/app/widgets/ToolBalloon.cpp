/*
 * Builds two small notice widgets: a tooltip card and a red banner. Both constructors assemble the
 * whole widget tree, reading theme colours into style sheet strings as they go, so the colours are
 * those in force at construction. Afterwards the setters only change text, icon and visibility.
 * The badge and the banner hide themselves when their text is empty, which gives their space back
 * to the surrounding layout.
 */
#include "app/widgets/ToolBalloon.h"

#include <QFrame>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "app/widgets/SvgIcon.h"
#include "app/widgets/ThemeLookup.h"

namespace zamo {
namespace {

// Turns a theme colour into style sheet text with the alpha first, so a translucent theme colour
// keeps its alpha: the opaque fallback "#2B2B2B" comes out as "#ff2b2b2b".
QString Css(std::string_view key, const char* fallback) {
    return ThemeLookup::Instance().color(key, QColor(fallback)).name(QColor::HexArgb);
}

QLabel* PlainLabel(QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);  // titles and descriptions may come from plugins
    return label;
}

}  // namespace

ToolBalloon::ToolBalloon(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("Balloon"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFixedWidth(260);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* card = new QFrame(this);
    // The style sheet below selects by this name. Without the selector the border would also apply
    // to the labels inside the card, since a style sheet reaches a widget's children.
    card->setObjectName(QStringLiteral("BalloonCard"));
    card->setStyleSheet(QStringLiteral("#BalloonCard { background: %1; border: 1px solid %2; border-radius: 6px; }")
                            .arg(Css("bg_panel", "#2B2B2B"), Css("border_high", "#7A7A7A")));
    auto* shadow = new QGraphicsDropShadowEffect(card);
    shadow->setOffset(0, 4);
    shadow->setBlurRadius(12);
    shadow->setColor(QColor(0, 0, 0, 0x55));
    // The card takes ownership of the effect, and a widget holds one effect at a time: setting
    // another deletes this one.
    card->setGraphicsEffect(shadow);
    outer->addWidget(card);

    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(9, 7, 9, 8);
    column->setSpacing(4);
    auto* row = new QHBoxLayout;
    row->setSpacing(7);
    icon_ = new SvgIcon(card);
    icon_->setFixedSize(16, 16);
    icon_->setForeground(ThemeLookup::Instance().color("AccentBrush", QColor("#3884F0")));
    title_ = PlainLabel(card);
    title_->setWordWrap(true);
    title_->setStyleSheet(
        QStringLiteral("font-weight: 600; font-size: 12px; color: %1;").arg(Css("TextPrimaryBrush", "#E6E6E6")));
    badge_ = new QFrame(card);
    badge_->setObjectName(QStringLiteral("ShortcutBadge"));
    badge_->setStyleSheet(QStringLiteral("#ShortcutBadge { background: %1; border: 1px solid %2; border-radius: 3px; }")
                              .arg(Css("bg_recessed", "#1E1E1E"), Css("border_high", "#7A7A7A")));
    auto* badgeLayout = new QHBoxLayout(badge_);
    badgeLayout->setContentsMargins(4, 1, 4, 1);
    shortcut_ = PlainLabel(badge_);
    shortcut_->setStyleSheet(
        QStringLiteral("font-size: 10px; font-weight: 600; color: %1;").arg(Css("AccentBrush", "#3884F0")));
    badgeLayout->addWidget(shortcut_);
    // Matches hasShortcut_, which starts false. A child hidden explicitly stays hidden when the
    // balloon itself is shown.
    badge_->setVisible(false);
    row->addWidget(icon_, 0, Qt::AlignVCenter);
    // The title alone has a stretch factor, so it takes the spare width and pushes the badge to
    // the right edge.
    row->addWidget(title_, 1, Qt::AlignVCenter);
    row->addWidget(badge_, 0, Qt::AlignVCenter);
    column->addLayout(row);
    description_ = PlainLabel(card);
    description_->setWordWrap(true);
    description_->setStyleSheet(
        QStringLiteral("font-size: 11px; color: %1;").arg(Css("TextSecondaryBrush", "#A8A8A8")));
    column->addWidget(description_);
    // Has to come after the last child is created: findChildren walks the whole tree, including
    // the label nested in the badge, but sees only what exists at this point.
    for (QWidget* child : findChildren<QWidget*>()) child->setAttribute(Qt::WA_TransparentForMouseEvents);
}

void ToolBalloon::setIcon(const QString& source) { icon_->setSource(source); }
void ToolBalloon::setTitle(const QString& title) { title_->setText(title); }
void ToolBalloon::setDescription(const QString& description) { description_->setText(description); }
QWidget* ToolBalloon::shortcutBadge() const { return badge_; }

void ToolBalloon::setShortcut(const QString& shortcut) {
    shortcut_->setText(shortcut);
    // Only the visibility test trims; the label keeps the text as given. "  " hides the badge, " B
    // " shows it with its spaces.
    setHasShortcut(!shortcut.trimmed().isEmpty());
}

// Can also be called alone to show or hide the badge without touching its text; the next
// setShortcut decides the visibility again.
void ToolBalloon::setHasShortcut(bool hasShortcut) {
    hasShortcut_ = hasShortcut;
    badge_->setVisible(hasShortcut);
}

FilterBlockedBanner::FilterBlockedBanner(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("Host"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("BannerFrame"));
    frame->setStyleSheet(
        QStringLiteral("#BannerFrame { background: %1; border: 1px solid #FF6B6B; border-radius: 4px; }")
            .arg(Css("bg_app", "#1A1A1A")));
    auto* inner = new QVBoxLayout(frame);
    inner->setContentsMargins(8, 6, 8, 6);
    text_ = PlainLabel(frame);
    text_->setObjectName(QStringLiteral("MessageText"));
    text_->setWordWrap(true);
    text_->setStyleSheet(QStringLiteral("font-size: 11px; color: #FF6B6B;"));
    inner->addWidget(text_);
    layout->addWidget(frame);
    // Starts the banner hidden, through the same path that later shows it.
    setMessage(QString());
}

void FilterBlockedBanner::setMessage(const QString& message) {
    text_->setText(message);
    // Visibility follows the message, so callers clear the banner by passing an empty string and
    // need no separate hide.
    setVisible(!message.isEmpty());
}

QString FilterBlockedBanner::message() const { return text_->text(); }

QString FilterBlockedBanner::LockedLayerSentence(const QString& subject) {
    return subject + QStringLiteral(" can only be applied to an unlocked raster layer.");
}

}  // namespace zamo
