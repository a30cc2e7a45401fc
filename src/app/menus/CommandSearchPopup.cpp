/*
 * Reads a built menu bar into a plain tree of searchable nodes, and draws the palette's current
 * results as a column of clickable rows. ReadMenuTree relies on the dynamic properties MenuBuilder
 * leaves on the actions, so the menus must be built before it is called. Sync throws the rows away
 * and makes them again from the palette, so a change in the palette shows only after the next
 * Sync. CanRun is asked during Sync alone, while RowClicked is looked up at the moment of the
 * click.
 */
#include "app/menus/CommandSearchPopup.h"

#include <algorithm>
#include <optional>

#include <QAction>
#include <QGraphicsDropShadowEffect>
#include <QGridLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "app/menus/MenuBuilder.h"
#include "app/mvvm/ViewModelBinding.h"

namespace zamo {

namespace {

// Copies one action and, depth first, everything below it. An action built by other means has none
// of the properties, so it gives an empty command and parameter and keeps just its text.
CommandSearchMenuNode ReadAction(const QAction* action) {
    CommandSearchMenuNode node;
    // The shown header without the gesture after the tab, "&&" back to "&".
    node.Header = action->text()
                      .section(QLatin1Char('\t'), 0, 0)
                      .replace(QStringLiteral("&&"), QStringLiteral("&"))
                      .toStdString();
    node.Command = action->property(MenuBuilder::CommandProperty).toString().toStdString();
    node.Parameter = action->property("zamoParameter").toString().toStdString();
    // The entry's own gesture, not a custom one the menu shows in its place.
    const QString own = action->property(MenuBuilder::GestureProperty).toString();
    // Without a gesture property the text after the first tab is taken, which is empty when the
    // header has no tab.
    node.Gesture =
        (own.isEmpty() ? action->text().section(QLatin1Char('\t'), 1) : MenuBuilder::PortableGesture(own.toStdString()))
            .toStdString();
    // Only an action with a submenu gets children. The generated mark is passed on as a flag and
    // the children are still read, so leaving them out is up to the reader of the tree.
    if (const QMenu* menu = action->menu()) {
        node.Generated = menu->property(MenuBuilder::GeneratedProperty).toBool();
        for (const QAction* child : menu->actions())
            if (!child->isSeparator()) node.Children.push_back(ReadAction(child));
    }
    return node;
}

}  // namespace

CommandSearchPopup::CommandSearchPopup(CommandPalette& palette, QWidget* parent) : QFrame(parent), palette_(palette) {
    setObjectName(QStringLiteral("CommandSearchPopup"));
    setFixedWidth(360);
    setMaximumHeight(420);
    auto* shadow = new QGraphicsDropShadowEffect(this);
    shadow->setBlurRadius(18);
    shadow->setOffset(0, 6);
    shadow->setColor(QColor(0, 0, 0, 0x66));
    setGraphicsEffect(shadow);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    scroll_ = new QScrollArea(this);
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    // The 420 limit of the frame less the one-pixel margins at top and bottom.
    scroll_->setMaximumHeight(418);
    scroll_->setFocusPolicy(Qt::NoFocus);
    rows_ = new QWidget(scroll_);
    rowsLayout_ = new QVBoxLayout(rows_);
    rowsLayout_->setContentsMargins(0, 0, 0, 0);
    rowsLayout_->setSpacing(0);
    scroll_->setWidget(rows_);
    layout->addWidget(scroll_);
    hide();
}

void CommandSearchPopup::Sync() {
    // Taking an item out of the layout leaves its widget a child of the rows widget, so both are
    // deleted. The stretch at the end has no widget, and deleting null does nothing.
    while (QLayoutItem* item = rowsLayout_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const std::optional<size_t> selected = palette_.Selected();
    QPushButton* selectedRow = nullptr;
    int rowsHeight = 0;
    for (size_t index = 0; index < palette_.Results().size(); ++index) {
        const CommandSearchEntry& entry = palette_.Results()[index];
        auto* row = new QPushButton(rows_);
        row->setObjectName(QStringLiteral("SearchResultRow"));
        row->setProperty("zamoClass", QStringLiteral("search-result"));
        row->setFocusPolicy(Qt::NoFocus);
        row->setFlat(true);
        row->setEnabled(!CanRun || CanRun(entry));
        // The row Enter runs is the one shown selected.
        row->setCheckable(true);
        // With nothing selected the optional is empty and equals no index, so no row is marked.
        row->setChecked(selected == index);
        if (selected == index) selectedRow = row;
        auto* grid = new QGridLayout(row);
        grid->setContentsMargins(8, 4, 8, 4);
        grid->setVerticalSpacing(2);
        auto* title = new QLabel(Binding::ToQt(entry.Title), row);
        title->setObjectName(QStringLiteral("SearchResultTitle"));
        title->setTextFormat(Qt::PlainText);
        grid->addWidget(title, 0, 0);
        if (!entry.Gesture.empty()) {
            auto* badge = new QLabel(MenuBuilder::GestureDisplay(entry.Gesture), row);
            badge->setObjectName(QStringLiteral("SearchResultGesture"));
            grid->addWidget(badge, 0, 1);
        }
        auto* path = new QLabel(Binding::ToQt(entry.Path), row);
        path->setObjectName(QStringLiteral("SearchResultPath"));
        path->setTextFormat(Qt::PlainText);
        grid->addWidget(path, 1, 0, 1, 2);
        // The labels cover most of the button; letting the mouse through makes a click on the
        // title or path reach the row.
        for (QLabel* label : row->findChildren<QLabel*>()) label->setAttribute(Qt::WA_TransparentForMouseEvents);
        // A push button takes its size hint from its own text and icon, not from a layout inside
        // it. Without this minimum the row would not make room for two lines of labels.
        row->setMinimumHeight(grid->sizeHint().height());
        // The sum sets the popup's height below, plus 2 for the margins: three rows of 40 give
        // 122, while twelve give 482, which is cut to 420 and scrolls.
        rowsHeight += row->minimumHeight();
        // The entry is captured by value, so the row does not depend on the palette's result list
        // staying as it was.
        connect(row, &QPushButton::clicked, this, [this, entry] {
            if (RowClicked) RowClicked(entry);
        });
        rowsLayout_->addWidget(row);
    }
    rowsLayout_->addStretch(1);
    // From the rows themselves: the rows widget has no size of its own until
    // the scroll area has laid it out, which happens after it is shown.
    setFixedHeight(std::min(420, rowsHeight + 2));
    setVisible(palette_.IsOpen());
    if (isVisible()) raise();
    if (selectedRow) {
        // New rows have no position until the layout has run, and scrolling to the selected one
        // needs its position.
        rowsLayout_->activate();
        scroll_->ensureWidgetVisible(selectedRow, 0, 0);
    }
}

std::vector<CommandSearchMenuNode> CommandSearchPopup::ReadMenuTree(const QMenuBar* bar) {
    std::vector<CommandSearchMenuNode> nodes;
    for (const QAction* top : bar->actions()) nodes.push_back(ReadAction(top));
    return nodes;
}

}  // namespace zamo
