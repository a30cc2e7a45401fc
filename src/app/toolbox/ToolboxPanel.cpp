/*
 * Builds the tool strip from the section table and ties it to the main view model. For each table
 * section buildSections makes a header and a grid of buttons, and records the buttons for two
 * later passes: relayoutGrids places them when the strip is expanded or collapsed, and
 * refreshHighlights restyles them when the current tool changes. Presses travel the other way, as
 * commands or property writes on the view model, whose change notifications then update the
 * widgets. Family buttons open a ToolFlyout, and its rows run the commands.
 */
#include "app/toolbox/ToolboxPanel.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/ViewModelBinding.h"
#include "app/WorkspaceHost.h"
#include "app/toolbox/ToolboxColorArea.h"
#include "app/toolbox/ToolboxSections.h"
#include "app/widgets/SvgIcon.h"
#include "core/Unicode.h"
#include "shell/ToolKinds.h"

namespace zamo {

namespace {

// Shared by the grid buttons and the flyout rows' height; the icon offsets are worked out from it,
// for example (28 - 22) / 2 = 3 px on each side.
constexpr int ToolButtonSize = 28;

QString Text(const char* text) { return QString::fromUtf8(text); }

// The highlight of a tool, family or sub-tool button; sub-tool rows leave
// room on the left for their icon.
QString ActiveStyle(bool active, bool subTool) {
    // A sub-tool's icon starts at 4 px and is 18 px wide, so it ends at 22; the 26 px padding
    // leaves a 4 px gap before the text.
    return QStringLiteral("QToolButton { background: %1; border: none; border-radius: 2px; %2 }")
        .arg(active ? QStringLiteral("palette(highlight)") : QStringLiteral("transparent"),
             subTool ? QStringLiteral("padding-left: 26px; text-align: left; font-size: 11px;") : QString());
}

// Gives the title, the shortcut in brackets if there is one, and the description on a second line,
// as in "Title  (B)" above its description. A null or empty shortcut leaves out the brackets too.
QString BalloonText(const toolbox::GridEntry& entry) {
    QString text = Binding::Localised(entry.TitleKey);
    if (entry.Shortcut != nullptr && *entry.Shortcut != '\0')
        text += QStringLiteral("  (%1)").arg(Text(entry.Shortcut));
    return text + QLatin1Char('\n') + Text(entry.Description);
}

}  // namespace

// As a Qt::Popup the flyout is a window of its own, but it is still the anchor's child. The anchor
// therefore owns it, and anchor_ stays valid for the flyout's lifetime.
ToolFlyout::ToolFlyout(QWidget* anchor) : QFrame(anchor, Qt::Popup), anchor_(anchor) {
    setFrameShape(QFrame::StyledPanel);
    setObjectName(QStringLiteral("ToolFlyout"));
}

void ToolFlyout::toggle() {
    if (isVisible()) {
        hide();
        return;
    }
    // Sized on each opening, because the row texts may have changed with the language since the
    // last one.
    adjustSize();
    // The point (width, 0) lies just right of the anchor, so the flyout opens beside it with their
    // tops level.
    move(anchor_->mapToGlobal(QPoint(anchor_->width(), 0)));
    show();
}

void ToolFlyout::mousePressEvent(QMouseEvent* event) {
    // A press on the family button closes the flyout; without this the same
    // press would reach the button and open it again.
    const QPoint global = event->globalPosition().toPoint();
    // While the popup is open it also receives presses outside itself, with positions in its own
    // coordinates, so the anchor test has to go through global ones. The attribute must be set
    // before the base class handler runs, since that is what closes the popup.
    if (!rect().contains(event->position().toPoint()) && anchor_->rect().contains(anchor_->mapFromGlobal(global)))
        setAttribute(Qt::WA_NoMouseReplay);
    QFrame::mousePressEvent(event);
}

// Compares the list item by item, trimmed. With "Pen, Brush" and a current tool named "brush", the
// first pass compares "Pen", the second drops four characters and compares " Brush" without its
// space. Whole items are compared, so "Pen" does not match "Pencil".
bool ToolboxPanel::MatchesTool(std::string_view activeList, ToolKind current) {
    const std::string name = ToolKinds::MemberName(current);
    while (true) {
        const size_t comma = activeList.find(',');
        if (EqualsIgnoreCase(Trim(activeList.substr(0, comma)), name)) return true;
        // This test must come before the prefix is removed: npos + 1 wraps to 0, which would
        // remove nothing and loop forever.
        if (comma == std::string_view::npos) return false;
        activeList.remove_prefix(comma + 1);
    }
}

// The view model is held by reference and used by the callbacks, so it must outlive the panel.
ToolboxPanel::ToolboxPanel(MainViewModel& viewModel, QWidget* parent) : QWidget(parent), viewModel_(viewModel) {
    setObjectName(QStringLiteral("ToolboxPanel"));
    setAutoFillBackground(true);
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(2, 2, 2, 2);
    root->setSpacing(0);

    collapse_ = new QToolButton(this);
    collapse_->setObjectName(QStringLiteral("ToolboxCollapseButton"));
    collapse_->setAutoRaise(true);
    collapse_->setFixedSize(24, 16);
    Binding::BindCommand(collapse_, viewModel_, "ToggleToolboxExpandedCommand");
    root->addWidget(collapse_, 0, Qt::AlignHCenter);
    root->addSpacing(4);

    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    // Lets the section stack take the viewport's width, so the expanding headers can span the
    // strip.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The strip is too narrow for a visible scroll bar; the wheel still scrolls.
    scroll->verticalScrollBar()->setFixedWidth(0);
    auto* stack = new QWidget(scroll);
    stack->setObjectName(QStringLiteral("ToolboxSections"));
    buildSections(stack);
    scroll->setWidget(stack);
    root->addWidget(scroll, 1);

    colors_ = new ToolboxColorArea(viewModel_, this);
    root->addWidget(colors_, 0, Qt::AlignHCenter);

    // Followed only after the widgets exist: the callbacks use collapse_ and the vectors that
    // buildSections fills. Width and column count both depend on the expanded state, so they are
    // updated together.
    Binding::Follow(this, viewModel_, "IsToolboxExpanded", [this] {
        setFixedWidth(static_cast<int>(viewModel_.ToolboxWidth()));
        collapse_->setText(viewModel_.IsToolboxExpanded() ? QStringLiteral("◀") : QStringLiteral("▶"));
        relayoutGrids();
    });
    Binding::Follow(this, viewModel_, "CurrentTool", [this] { refreshHighlights(); });
}

// Creates the widgets once, in table order, and fills sections_ and highlights_. The buttons get
// no layout here; relayoutGrids gives them one.
void ToolboxPanel::buildSections(QWidget* stack) {
    auto* column = new QVBoxLayout(stack);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    for (const toolbox::SectionEntry& entry : toolbox::Sections()) {
        Section section;
        section.Flag = entry.Flag;
        const QColor accent = QColor::fromRgb(entry.Accent);

        // The header: a thin strip that opens or closes the section; its
        // name shows in the tooltip and, while expanded, as a small title.
        auto* header = new QToolButton(stack);
        header->setObjectName(QString::fromLatin1(entry.Flag));
        header->setCheckable(true);
        header->setAutoRaise(true);
        header->setToolButtonStyle(Qt::ToolButtonTextOnly);
        header->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        header->setStyleSheet(QStringLiteral("QToolButton { color: %1; font-size: 8px; font-weight: 600; border: none; "
                                             "border-bottom: 1px solid %1; padding: 0; margin: 0 5px; }")
                                  .arg(accent.name()));
        // Copied into a string because the callbacks below outlive this pass of the loop.
        const std::string flag = entry.Flag;
        const char* titleKey = entry.TitleKey;
        const char* tooltipKey = entry.TooltipKey;
        auto refreshHeader = [this, header, flag, titleKey] {
            const bool open = Binding::ReadFlag(viewModel_, flag, true);
            // If this changes the checked state, the button emits toggled, and the handler below
            // writes the value just read back to the view model.
            header->setChecked(open);
            const QString glyph = open ? QStringLiteral("-") : QStringLiteral("+");
            header->setText(viewModel_.IsToolboxExpanded() ? glyph + QLatin1Char(' ') + Binding::Localised(titleKey)
                                                           : glyph);
        };
        // The header text depends on three things: the section's flag picks the sign, the strip's
        // expanded state decides whether the title shows, and the language gives its wording. Each
        // of them therefore triggers the same refresh.
        Binding::Follow(header, viewModel_, flag, refreshHeader);
        Binding::Follow(header, viewModel_, "IsToolboxExpanded", refreshHeader);
        Binding::FollowLanguage(header, [header, tooltipKey, refreshHeader] {
            header->setToolTip(Binding::Localised(tooltipKey));
            refreshHeader();
        });
        QObject::connect(header, &QToolButton::toggled, this, [this, flag](bool checked) {
            // The flag's name comes from the table, so the property is set by name rather than
            // through a setter of its own.
            Binding::Guarded(viewModel_, [&] { viewModel_.SetPropertyByName<bool>(flag, checked); });
        });
        column->addWidget(header);

        section.Header = header;
        section.Grid = new QWidget(stack);
        for (const toolbox::GridEntry& button : entry.Buttons) {
            auto* tool = new QToolButton(section.Grid);
            tool->setProperty("class", QStringLiteral("toolbtn"));
            tool->setFixedSize(ToolButtonSize, ToolButtonSize);
            auto* icon = new SvgIcon(tool);
            icon->setFixedSize(22, 22);
            icon->move((ToolButtonSize - 22) / 2, (ToolButtonSize - 22) / 2);
            // The icon covers most of the button and would otherwise take the mouse events meant
            // for it.
            icon->setAttribute(Qt::WA_TransparentForMouseEvents);
            // A family button's icon depends on the current tool, so the table holds a view model
            // getter that is called again when the tool changes. Other buttons show a fixed icon.
            if (button.FamilyIcon != nullptr) {
                auto read = button.FamilyIcon;
                Binding::Follow(icon, viewModel_, "CurrentTool",
                                [this, icon, read] { icon->setSource(Binding::ToQt((viewModel_.*read)())); });
            } else {
                icon->setSource(Text(button.Icon));
            }
            // The callback keeps a pointer into the section table, so the entry must stay in place
            // for as long as the button exists.
            const toolbox::GridEntry* described = &button;
            Binding::FollowLanguage(tool, [tool, described] { tool->setToolTip(BalloonText(*described)); });
            highlights_.push_back({tool, button.ActiveList});

            // A button without a flyout selects its tool directly. A family button's own click
            // only toggles the flyout; the commands are bound to the flyout's rows.
            if (button.Flyout.empty()) {
                tool->setObjectName(QString::fromLatin1(button.Tool));
                Binding::BindCommand(tool, viewModel_, "SelectToolCommand", std::string(button.Tool));
            } else {
                tool->setObjectName(QStringLiteral("family:") + QString::fromLatin1(button.TitleKey));
                // The flyout marker: a small triangle in the bottom right corner.
                auto* marker = new QLabel(QStringLiteral("▸"), tool);
                marker->setAttribute(Qt::WA_TransparentForMouseEvents);
                marker->setStyleSheet(QStringLiteral("font-size: 7px; color: palette(mid);"));
                marker->adjustSize();
                // Leaves 1 px to the right and below: a marker 5 px wide sits at x = 28 - 5 - 1 =
                // 22.
                marker->move(ToolButtonSize - marker->width() - 1, ToolButtonSize - marker->height() - 1);
                auto* flyout = new ToolFlyout(tool);
                auto* rows = new QVBoxLayout(flyout);
                rows->setContentsMargins(2, 2, 2, 2);
                rows->setSpacing(0);
                for (const toolbox::FlyoutEntry& row : button.Flyout) {
                    auto* sub = new QToolButton(flyout);
                    sub->setObjectName(QString::fromLatin1(row.Parameter));
                    sub->setProperty("class", QStringLiteral("subtool"));
                    sub->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
                    sub->setMinimumWidth(120);
                    sub->setFixedHeight(ToolButtonSize);
                    auto* subIcon = new SvgIcon(sub);
                    subIcon->setSource(Text(row.Icon));
                    subIcon->setFixedSize(18, 18);
                    subIcon->move(4, (ToolButtonSize - 18) / 2);
                    subIcon->setAttribute(Qt::WA_TransparentForMouseEvents);
                    const char* label = row.Label;
                    const bool fixed = row.FixedLabel;
                    Binding::FollowLanguage(
                        sub, [sub, label, fixed] { sub->setText(fixed ? Text(label) : Binding::Localised(label)); });
                    // The flyout closes before the tool changes.
                    QObject::connect(sub, &QToolButton::clicked, flyout, &QWidget::hide);
                    // Qt calls slots in the order they were connected, so this binding has to stay
                    // after the hide connection.
                    Binding::BindCommand(sub, viewModel_, row.Command, std::string(row.Parameter));
                    // Rows share the list with the grid buttons, so a family button and one of its
                    // rows can be highlighted at the same time.
                    highlights_.push_back({sub, row.Tool});
                    rows->addWidget(sub);
                }
                QObject::connect(tool, &QToolButton::clicked, flyout, &ToolFlyout::toggle);
            }
            section.Buttons.push_back(tool);
        }
        // The grid pointer is captured by value because the local section is moved into sections_
        // below and ends with this pass.
        Binding::Follow(section.Grid, viewModel_, flag, [this, grid = section.Grid, flag] {
            grid->setVisible(Binding::ReadFlag(viewModel_, flag, true));
        });
        column->addWidget(section.Grid, 0, Qt::AlignHCenter | Qt::AlignTop);
        sections_.push_back(std::move(section));
    }
    column->addStretch(1);
}

// Deals the buttons out row by row in table order: with 2 columns, index 5 goes to row 5 / 2 = 2,
// column 5 % 2 = 1. The column count is a divisor and must be at least 1.
void ToolboxPanel::relayoutGrids() {
    const int columns = viewModel_.ToolboxColumns();
    for (Section& section : sections_) {
        // A grid layout never drops columns, so each column count gets a fresh one.
        delete section.Layout;
        // A widget holds one layout at a time, so the old one has to be gone before this is
        // created. Deleting a layout leaves its widgets alone: the buttons are children of the
        // grid and are simply added again. On the first run the pointer is null and the delete
        // does nothing.
        section.Layout = new QGridLayout(section.Grid);
        section.Layout->setContentsMargins(0, 0, 0, 0);
        section.Layout->setSpacing(2);
        for (size_t i = 0; i < section.Buttons.size(); ++i)
            section.Layout->addWidget(section.Buttons[i], static_cast<int>(i) / columns, static_cast<int>(i) % columns);
    }
}

// Restyles all recorded buttons, not just the two affected by the change, so no previous tool has
// to be remembered. The "class" property set in buildSections tells flyout rows from grid buttons;
// if that string changes there, the rows lose their padding here.
void ToolboxPanel::refreshHighlights() {
    const ToolKind current = viewModel_.CurrentTool();
    for (const Highlight& h : highlights_) {
        const bool active = MatchesTool(h.ActiveList, current);
        h.Button->setProperty("active", active);
        h.Button->setStyleSheet(
            ActiveStyle(active, h.Button->property("class").toString() == QLatin1String("subtool")));
    }
}

// A flag that no section has gives null, so callers must check the result.
QWidget* ToolboxPanel::sectionGrid(const std::string& flag) const {
    for (const Section& s : sections_)
        if (s.Flag == flag) return s.Grid;
    return nullptr;
}

QToolButton* ToolboxPanel::sectionHeader(const std::string& flag) const {
    for (const Section& s : sections_)
        if (s.Flag == flag) return s.Header;
    return nullptr;
}

// Returns a copy of the pointers in table order. Family buttons are included, their flyout rows
// are not; an unknown flag gives an empty vector.
std::vector<QToolButton*> ToolboxPanel::gridButtons(const std::string& flag) const {
    for (const Section& s : sections_)
        if (s.Flag == flag) return s.Buttons;
    return {};
}

// The panel is created without a parent and handed to the host. It keeps a reference to the view
// model, which must therefore outlive it.
ToolboxPanel* InstallToolbox(WorkspaceHost& host, MainViewModel& viewModel) {
    auto* panel = new ToolboxPanel(viewModel);
    host.SetToolbox(panel);
    return panel;
}

}  // namespace zamo
