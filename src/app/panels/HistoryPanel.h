#pragma once

#include <QWidget>

#include "core/Event.h"
#include "shell/panels/HistoryViewModel.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace zamo {

// The History dock panel: the named snapshots with the controls to make and
// restore one, the branch line, and the steps of the active document's
// history with their pictures under the row of the state before them;
// choosing a row moves the document there.
class HistoryPanel : public QWidget {
    Q_OBJECT
public:
    explicit HistoryPanel(HistoryViewModel& history, QWidget* parent = nullptr);

    QListWidget* steps() const { return steps_; }
    // The one row above the steps for the state before the first entry.
    QListWidget* start() const { return start_; }
    QListWidget* snapshots() const { return snapshots_; }
    QLineEdit* snapshotName() const { return name_; }
    QPushButton* newSnapshotButton() const { return newSnapshot_; }
    QPushButton* restoreButton() const { return restore_; }
    QLabel* branchLine() const { return branches_; }

private:
    void rebuild();
    void syncSelection();

    HistoryViewModel& viewModel_;
    QLineEdit* name_ = nullptr;
    QPushButton* newSnapshot_ = nullptr;
    QListWidget* snapshots_ = nullptr;
    QPushButton* restore_ = nullptr;
    QLabel* branches_ = nullptr;
    QListWidget* start_ = nullptr;
    QListWidget* steps_ = nullptr;
    bool syncing_ = false;
    ScopedSubscription rowsSubscription_;
    ScopedSubscription propertySubscription_;
};

// The provider hook for the dock: the History panel of the history feature.
QWidget* CreateHistoryPanel(HistoryViewModel& history, QWidget* parent = nullptr);

}  // namespace zamo
