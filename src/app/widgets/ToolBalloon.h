#pragma once

#include <QWidget>

class QLabel;
class QFrame;

namespace zamo {

class SvgIcon;

// The rich tooltip of toolbox and brush buttons: a 260 px card with the
// tool's icon, its title, a shortcut badge and a wrapped description. It
// never takes pointer input.
class ToolBalloon : public QWidget {
    Q_OBJECT
public:
    explicit ToolBalloon(QWidget* parent = nullptr);

    void setIcon(const QString& source);
    // Kept for the toolbox; the card does not show it.
    void setFeaturedImage(const QString& source) { featuredImage_ = source; }
    void setTitle(const QString& title);
    // A blank shortcut hides the badge.
    void setShortcut(const QString& shortcut);
    void setHasShortcut(bool hasShortcut);
    void setDescription(const QString& description);
    bool hasShortcut() const { return hasShortcut_; }
    QWidget* shortcutBadge() const;

private:
    SvgIcon* icon_ = nullptr;
    QLabel* title_ = nullptr;
    QFrame* badge_ = nullptr;
    QLabel* shortcut_ = nullptr;
    QLabel* description_ = nullptr;
    QString featuredImage_;
    bool hasShortcut_ = false;
};

// The red notice filter dialogs show instead of applying; visible (and so
// taking space) only while it has a message.
class FilterBlockedBanner : public QWidget {
    Q_OBJECT
public:
    explicit FilterBlockedBanner(QWidget* parent = nullptr);

    void setMessage(const QString& message);
    QString message() const;
    // "<subject> can only be applied to an unlocked raster layer."
    static QString LockedLayerSentence(const QString& subject);

private:
    QLabel* text_ = nullptr;
};

}  // namespace zamo
