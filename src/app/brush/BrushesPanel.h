#pragma once

#include <map>
#include <memory>
#include <vector>

#include <QWidget>

#include "core/Event.h"

class QAbstractButton;
class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace zamo {

class BrushCardViewModel;
class BrushSettingsSection;
class BrushViewModel;
class IBindingSource;
class ToolSettingsViewModel;

// The brushes dock panel: the search box and category choice, the button
// that saves the current brush as a custom one, the filtered brush cards in
// a grid whose column count follows the panel's width or in a stacked list
// of rows (the layout switch; pinned cards first, each with its pin, rename,
// update, move and delete menu, and its stroke preview), the picture of the
// current brush and the brush settings section below. Clicking a card picks
// it for painting. The pictures are first drawn when the panel first shows.
class BrushesPanel : public QWidget {
    Q_OBJECT
public:
    // The cards, their filter and layout are the brush feature's; the
    // settings section edits the brush and the symmetry of the tool settings;
    // the save and dynamics buttons run commands bound by name.
    BrushesPanel(IBindingSource& viewModel, BrushViewModel& brush, ToolSettingsViewModel& settings,
                 QWidget* parent = nullptr);

    // The grid's buttons of the cards shown, in the filtered order.
    const std::vector<QToolButton*>& cardButtons() const { return shown_; }
    // The stacked list's rows of the cards shown, in the filtered order; empty
    // until the stacked layout has been shown once.
    const std::vector<QPushButton*>& cardRows() const { return shownRows_; }
    QWidget* gridHost() const { return palette_; }
    QWidget* stackedHost() const { return stacked_; }
    QPushButton* layoutToggle() const { return layoutToggle_; }
    BrushSettingsSection* settingsSection() const { return settings_; }
    QLineEdit* searchBox() const { return search_; }
    QComboBox* categoryBox() const { return category_; }
    QPushButton* saveButton() const { return save_; }
    // The picture of the current brush.
    QLabel* brushPreview() const { return brushPreview_; }
    // The context menu of a card's grid button or row, built as it would open.
    std::unique_ptr<QMenu> cardMenu(QWidget* button);
    // The grid's column count as laid out.
    int columnCount() const { return laidOutColumns_; }

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // Tells the view model the width the cards can use (the panel less its
    // margins), never below 0.
    void applyMeasuredWidth(int width);
    QToolButton* buttonFor(const std::shared_ptr<BrushCardViewModel>& card);
    QPushButton* rowFor(const std::shared_ptr<BrushCardViewModel>& card);
    // Clicks select the card, a right click opens its menu.
    void connectCard(QAbstractButton* button, const std::shared_ptr<BrushCardViewModel>& card);
    // Shows the one host the layout switch asks for, building the rows the
    // first time the stacked list is shown.
    void applyLayout();
    void layoutRows();
    // Shows the filtered cards, creating buttons for new cards and dropping
    // those of cards that left the list.
    void refreshCards();
    void layoutCards(bool force);
    void relabel();

    IBindingSource& viewModel_;
    BrushViewModel& brush_;
    QLineEdit* search_ = nullptr;
    QComboBox* category_ = nullptr;
    QPushButton* save_ = nullptr;
    QWidget* palette_ = nullptr;
    QGridLayout* grid_ = nullptr;
    void showSelectedPreview();

    QLabel* brushPreview_ = nullptr;
    struct CardButton {
        QToolButton* Button = nullptr;
        ScopedSubscription Changed;
        QPushButton* Row = nullptr;
        ScopedSubscription RowChanged;
    };
    std::map<const BrushCardViewModel*, CardButton> buttons_;
    std::vector<QToolButton*> shown_;
    std::vector<QPushButton*> shownRows_;
    QPushButton* layoutToggle_ = nullptr;
    QLabel* layoutLabel_ = nullptr;
    QWidget* stacked_ = nullptr;
    QVBoxLayout* rows_ = nullptr;
    BrushSettingsSection* settings_ = nullptr;
    int laidOutColumns_ = 0;
    ScopedSubscription changed_;
    ScopedSubscription cardsChanged_;
    ScopedSubscription language_;
};

// The widget the dock shows for the "Brushes" panel id.
QWidget* CreateBrushesPanel(IBindingSource& viewModel, BrushViewModel& brush, ToolSettingsViewModel& settings);

}  // namespace zamo
