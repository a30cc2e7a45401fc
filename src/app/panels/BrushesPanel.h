#pragma once

#include <vector>

#include <QWidget>

#include "core/Event.h"
#include "shell/MainViewModel.h"

class QGridLayout;
class QToolButton;

namespace zamo {

class BrushSettingsSection;

// The brushes dock panel: the built-in brush cards in a grid whose column
// count follows the panel's width, and the brush settings section below.
// Clicking a card picks it for painting.
class BrushesPanel : public QWidget {
    Q_OBJECT
public:
    explicit BrushesPanel(MainViewModel& viewModel, QWidget* parent = nullptr);

    // The card buttons in catalogue order.
    const std::vector<QToolButton*>& cardButtons() const { return cards_; }
    BrushSettingsSection* settingsSection() const { return settings_; }
    // The grid's column count as laid out.
    int columnCount() const { return laidOutColumns_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // Tells the view model the width the cards can use (the panel less its
    // margins), never below 0.
    void applyMeasuredWidth(int width);
    void layoutCards();

    MainViewModel& viewModel_;
    QGridLayout* grid_ = nullptr;
    std::vector<QToolButton*> cards_;
    BrushSettingsSection* settings_ = nullptr;
    int laidOutColumns_ = 0;
    ScopedSubscription changed_;
};

// The widget the dock shows for the "Brushes" panel id.
QWidget* CreateBrushesPanel(MainViewModel& viewModel);

}  // namespace zamo
