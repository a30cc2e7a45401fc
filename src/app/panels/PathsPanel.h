#pragma once

#include <QWidget>

#include "core/Event.h"
#include "shell/panels/PathsViewModel.h"
#include "shell/panels/SlicesViewModel.h"

class QLabel;
class QListWidget;
class QStackedWidget;
class QToolButton;

namespace zamo {

// The Paths dock panel: the paths the active document declares, one
// selectable two-line row each (name, clip badge, kind, contour and knot
// counts), or an empty-state note; the summary below.
class PathsPanel : public QWidget {
    Q_OBJECT
public:
    explicit PathsPanel(PathsViewModel& paths, QWidget* parent = nullptr);

    QListWidget* list() const { return list_; }
    bool isShowingEmptyState() const;
    QString summaryText() const;

private:
    void rebuild();
    void syncSelection();

    PathsViewModel& viewModel_;
    QStackedWidget* stack_ = nullptr;
    QListWidget* list_ = nullptr;
    QLabel* summary_ = nullptr;
    bool syncing_ = false;
    ScopedSubscription subscription_;
};

// The Slices dock panel: the document's slices (name, type badge, id and
// bounds) with the overlay switch and a read-only note.
class SlicesPanel : public QWidget {
    Q_OBJECT
public:
    explicit SlicesPanel(SlicesViewModel& slices, QWidget* parent = nullptr);

    QListWidget* list() const { return list_; }
    QToolButton* overlayToggle() const { return overlay_; }
    bool isShowingEmptyState() const;
    QString emptyStateText() const;

protected:
    // The canvas outlines the slices while this panel is on screen.
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void rebuild();
    void syncSelection();

    SlicesViewModel& viewModel_;
    QStackedWidget* stack_ = nullptr;
    QListWidget* list_ = nullptr;
    QLabel* empty_ = nullptr;
    QLabel* summary_ = nullptr;
    QToolButton* overlay_ = nullptr;
    bool syncing_ = false;
    ScopedSubscription subscription_;
};

}  // namespace zamo
