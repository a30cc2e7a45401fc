/*
 * Builds the tool strip from the section tables: a header and a button grid per section, a plugin
 * block, the SVG grid and the colour area. Buttons run view model commands by name, and the view
 * model's properties drive visibility, column count and highlights back through Follow callbacks.
 * makeGridButton and makeFlyoutRow record buttons in highlights_, which refreshHighlights walks
 * when the current tool changes, while sections_ holds the grids that relayoutGrids rearranges.
 * Flyouts are built with their button or, when deferred, on first use through flyoutOf. The table
 * entries are kept by pointer and must outlive the panel.
 */
#include "app/tools/ToolboxPanel.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/menus/MenuBuilder.h"
#include "app/mvvm/ViewModelBinding.h"
#include "app/tools/ToolboxColorArea.h"
#include "app/widgets/SvgIcon.h"
#include "core/Unicode.h"
#include "shell/dock/DockViewModel.h"
#include "shell/i18n/I18nService.h"
#include "shell/tools/CustomShapesViewModel.h"
#include "shell/tools/SmartSelectWording.h"
#include "shell/tools/ToolConverters.h"
#include "shell/tools/ToolKinds.h"
#include "shell/tools/ToolsViewModel.h"

namespace zamo {

namespace {

// Side of a grid button and height of a flyout row; the icon and marker offsets below are worked
// out from it.
constexpr int ToolButtonSize = 28;

// Shared by all panels and read in makeGridButton, so a change affects only buttons made
// afterwards.
bool deferFlyouts = false;

QString Text(const char* text) { return QString::fromUtf8(text); }

// The highlight of a tool, family or sub-tool button; sub-tool rows leave
// room on the left for their icon. `text` colours a row's label.
QString ActiveStyle(bool active, bool subTool, const QString& text) {
    // The three-argument arg() fills all places in one pass, so inserted text is not searched for
    // further placeholders. With an empty `text` no colour rule is written and the label keeps its
    // default colour.
    return QStringLiteral("QToolButton { background: %1; border: none; border-radius: 2px; %2 %3 }")
        .arg(active ? QStringLiteral("palette(highlight)") : QStringLiteral("transparent"),
             subTool ? QStringLiteral("padding-left: 26px; text-align: left; font-size: 11px;") : QString(),
             text.isEmpty() ? QString() : QStringLiteral("color: %1;").arg(text));
}

// A text the editor words in English, in the interface language where the
// tables know it.
QString Worded(const ISmartSelectWording& wording, toolbox::ViewModelText text) {
    // `text` points to a member function, so the wording is asked afresh on each call.
    return Binding::ToQt(I18nService::Instance().Translate((wording.*text)()));
}

// The tool's keys as the menus name them in the interface language.
QString ShortcutText(const char* shortcut) {
    // Alternatives are converted one by one, since each is a gesture of its own: "B / Shift+B" is
    // split into "B" and "Shift+B" and joined again afterwards.
    QStringList gestures;
    for (const QString& gesture : Text(shortcut).split(QStringLiteral(" / ")))
        gestures << MenuBuilder::GestureDisplay(gesture.toStdString());
    return gestures.join(QStringLiteral(" / "));
}

// Puts the title and shortcut on the first line, then the description and the notes, each starting
// a new line. Absent parts add nothing, not even an empty line.
QString BalloonText(const ISmartSelectWording& wording, const toolbox::GridEntry& entry) {
    QString text = Binding::Localised(entry.TitleKey);
    if (entry.Shortcut != nullptr && *entry.Shortcut != '\0')
        text += QStringLiteral("  (%1)").arg(ShortcutText(entry.Shortcut));
    QString description;
    // DescriptionOf takes precedence; Description is read only when it is null. The two notes
    // further down do not exclude each other.
    if (entry.DescriptionOf != nullptr)
        description = Worded(wording, entry.DescriptionOf);
    else if (entry.Description != nullptr)
        description = Binding::Localised(entry.Description);
    if (!description.isEmpty()) text += QLatin1Char('\n') + description;
    // What the AI tools need is said on the button, also while it is disabled.
    if (entry.NoteOf != nullptr) text += QLatin1Char('\n') + Worded(wording, entry.NoteOf);
    if (entry.NoteKey != nullptr) text += QLatin1Char('\n') + Binding::Localised(entry.NoteKey);
    return text;
}

// Enables `button` while the view model's flag holds.
void EnableWhile(QAbstractButton* button, IBindingSource& viewModel, const char* flag) {
    // Without a flag the button's enabled state is left alone. The callback keeps the flag pointer
    // and a reference to the view model, so both must outlive the button.
    if (flag == nullptr) return;
    Binding::Follow(button, viewModel, flag,
                    [button, &viewModel, flag] { button->setEnabled(Binding::ReadFlag(viewModel, flag, false)); });
}

// Places an icon on a button by position, outside any layout. It ignores the mouse, so a click on
// the picture reaches the button underneath.
SvgIcon* AddIcon(QWidget* button, const QString& source, int size, QPoint at) {
    auto* icon = new SvgIcon(button);
    icon->setSource(source);
    icon->setFixedSize(size, size);
    icon->move(at);
    icon->setAttribute(Qt::WA_TransparentForMouseEvents);
    return icon;
}

}  // namespace

// Has to be called before a panel is constructed to have an effect on it; flyouts already built
// stay.
void ToolboxPanel::SetDeferFlyouts(bool defer) { deferFlyouts = defer; }

// Looks for the current tool's name in a comma-separated list, ignoring case and surrounding
// blanks. Only whole names match. For a tool named Brush and the list "Pen, brush", "Pen" fails,
// the first four characters are dropped, and " brush" is trimmed and matches. An empty list gives
// one empty name and then false.
bool ToolboxPanel::MatchesTool(std::string_view activeList, ToolKind current) {
    const std::string name = ToolKinds::MemberName(current);
    while (true) {
        // Without a comma this is npos, and substr then takes the rest of the list, so the last
        // name is compared before the loop gives up.
        const size_t comma = activeList.find(',');
        if (EqualsIgnoreCase(Trim(activeList.substr(0, comma)), name)) return true;
        if (comma == std::string_view::npos) return false;
        activeList.remove_prefix(comma + 1);
    }
}

// The services are held by reference and must outlive the panel. The sections and colour area are
// made before the two Follow calls at the end, because their callbacks work on sections_,
// highlights_ and collapse_.
ToolboxPanel::ToolboxPanel(ToolsViewModel& tools, DockViewModel& dock, CustomShapesViewModel& shapes,
                           const ISmartSelectWording& wording, IBindingSource& viewModel, QWidget* parent)
    : QWidget(parent), tools_(tools), dock_(dock), shapes_(shapes), wording_(wording), viewModel_(viewModel) {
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

    colors_ = new ToolboxColorArea(viewModel_, dock_, this);
    root->addWidget(colors_, 0, Qt::AlignHCenter);

    Binding::Follow(this, viewModel_, "IsToolboxExpanded", [this] {
        setFixedWidth(static_cast<int>(dock_.ToolboxColumn().ToolboxWidth()));
        // The arrow shows which way a click moves the edge: left to narrow the open toolbox, right
        // to widen the narrow one.
        collapse_->setText(dock_.ToolboxColumn().IsToolboxExpanded() ? QStringLiteral("◀") : QStringLiteral("▶"));
        relayoutGrids();
    });
    Binding::Follow(this, viewModel_, "CurrentTool", [this] { refreshHighlights(); });
}

// Makes a flyout row without text or command, which the caller adds. Qt runs slots in the order
// they were connected, so binding the command after this call is what lets the flyout close first.
// iconOut may be null when the caller has no use for the icon.
QToolButton* ToolboxPanel::makeSubButton(ToolFlyout* flyout, QWidget* rows, const QString& name, const QString& icon,
                                         SvgIcon** iconOut) {
    auto* sub = new QToolButton(rows);
    sub->setObjectName(name);
    sub->setProperty("class", QStringLiteral("subtool"));
    sub->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    sub->setMinimumWidth(ToolFlyout::MinimumRowWidth);
    sub->setFixedHeight(ToolButtonSize);
    // The icon spans x 4 to 22 and so ends before the 26 pixel left padding that ActiveStyle gives
    // the label; vertically (28 - 18) / 2 = 5 centres it.
    SvgIcon* added = AddIcon(sub, icon, 18, QPoint(4, (ToolButtonSize - 18) / 2));
    if (iconOut) *iconOut = added;
    // The flyout closes before the command runs.
    QObject::connect(sub, &QToolButton::clicked, flyout, &QWidget::hide);
    return sub;
}

// Adds the user's shapes below the fixed rows and keeps them in step with the library by
// rebuilding them all on each change.
void ToolboxPanel::listCustomShapes(ToolFlyout* flyout, QWidget* rows, QBoxLayout* column,
                                    std::function<void()> refit) {
    // The user's rows get a container of their own, so refill can empty it without touching the
    // fixed rows in `column`.
    auto* own = new QWidget(rows);
    own->setObjectName(QStringLiteral("UserCustomShapes"));
    auto* ownColumn = new QVBoxLayout(own);
    ownColumn->setContentsMargins(0, 0, 0, 0);
    ownColumn->setSpacing(0);
    column->addWidget(own);
    // Everything is captured by value because the subscription runs this long after the function
    // has returned.
    auto refill = [this, flyout, own, ownColumn, refit] {
        while (QLayoutItem* item = ownColumn->takeAt(0)) {
            // Gone at once: nothing of a row runs while the library changes,
            // and a row left for later could outlive the view model it binds.
            delete item->widget();
            delete item;
        }
        const std::vector<vector::CustomShapeTemplate>& templates = shapes_.CustomShapes().Templates();
        // The built-in templates come first in the list and are skipped. The index still counts
        // from the start of the whole list: with 10 built-in ones and 12 in all, the rows pass
        // "10" and "11". With no user shapes the loop does not run.
        for (size_t i = ToolsViewModel::BuiltInShapeTemplateCount; i < templates.size(); ++i) {
            const std::string index = std::to_string(i);
            QToolButton* sub = makeSubButton(flyout, own, QString::fromStdString(index),
                                             QStringLiteral("/Assets/Icons/custom_shape.svg"));
            // The user's own name, shown as typed.
            sub->setText(QString::fromStdString(templates[i].Label));
            Binding::BindCommand(sub, viewModel_, "SelectCustomShapeToolCommand", index);
            sub->setStyleSheet(ActiveStyle(false, true, QString()));
            ownColumn->addWidget(sub);
        }
        // An empty container is hidden, and the scroll area is measured again only after the rows
        // and this visibility are settled.
        own->setVisible(ownColumn->count() > 0);
        refit();
    };
    refill();
    // The member holds one subscription, so a second flyout listing custom shapes would take over
    // the updates from the first.
    customShapesChanged_ = ScopedSubscription(shapes_.CustomShapesChanged, refill);
}

// Turns a table row into a button with text, tooltip, command and highlight. The language
// callbacks copy the pointers out of `row` rather than refer to it, so the strings and functions
// they point to must stay valid.
QToolButton* ToolboxPanel::makeFlyoutRow(ToolFlyout* flyout, QWidget* rows, const toolbox::FlyoutEntry& row) {
    SvgIcon* icon = nullptr;
    QToolButton* sub = makeSubButton(flyout, rows, QString::fromLatin1(row.Parameter), Text(row.Icon), &icon);
    // A label worded by the view model wins over a translation key; Label is used only when
    // LabelOf is null.
    if (row.LabelOf != nullptr) {
        const toolbox::ViewModelText label = row.LabelOf;
        Binding::FollowLanguage(sub, [this, sub, label] { sub->setText(Worded(wording_, label)); });
    } else {
        const char* label = row.Label;
        Binding::FollowLanguage(sub, [sub, label] { sub->setText(Binding::Localised(label)); });
    }
    if (const toolbox::ViewModelText tip = row.TooltipOf)
        Binding::FollowLanguage(sub, [this, sub, tip] { sub->setToolTip(Worded(wording_, tip)); });
    if (const char* key = row.TooltipKey)
        Binding::FollowLanguage(sub, [sub, key] { sub->setToolTip(Binding::Localised(key)); });
    Binding::BindCommand(sub, viewModel_, row.Command, std::string(row.Parameter),
                         row.EnabledWhen != nullptr ? std::string(row.EnabledWhen) : std::string());
    // Rows that name a tool are styled by refreshHighlights, so they need an entry here. The
    // others can never be active and get their final style at once.
    if (row.Tool != nullptr)
        highlights_.push_back({sub, row.Tool, true, row.ActiveBackground, row.AiColours ? icon : nullptr});
    else
        sub->setStyleSheet(ActiveStyle(false, true, QString()));
    return sub;
}

// Makes one of two kinds of button: without flyout rows it runs a command directly, with them it
// opens a flyout. Both are recorded for highlighting. The button has no position yet;
// relayoutGrids gives it one.
QToolButton* ToolboxPanel::makeGridButton(QWidget* grid, const toolbox::GridEntry& button) {
    auto* tool = new QToolButton(grid);
    tool->setProperty("class", QStringLiteral("toolbtn"));
    tool->setFixedSize(ToolButtonSize, ToolButtonSize);
    // Centres the 22 pixel icon: (28 - 22) / 2 leaves 3 pixels on each side.
    const QPoint inset((ToolButtonSize - 22) / 2, (ToolButtonSize - 22) / 2);
    SvgIcon* icon = AddIcon(tool, button.Icon != nullptr ? Text(button.Icon) : QString(), 22, inset);
    if (button.FamilyIcon != nullptr) {
        auto read = button.FamilyIcon;
        // The family's icon is read again whenever the current tool changes, as it can depend on
        // the tool last chosen.
        Binding::Follow(icon, viewModel_, "CurrentTool",
                        [this, icon, read] { icon->setSource(Binding::ToQt((tools_.Families().*read)())); });
    }
    // The callback below reads the entry on each language change, so `button` must refer to a
    // lasting table entry, not to a temporary.
    const toolbox::GridEntry* described = &button;
    // A screen reader names the button by its tool's title, in the interface's language.
    Binding::FollowLanguage(tool, [this, tool, described] {
        tool->setToolTip(BalloonText(wording_, *described));
        tool->setAccessibleName(Binding::Localised(described->TitleKey));
    });
    // A null icon tells refreshHighlights to leave the colours alone.
    highlights_.push_back({tool, button.ActiveList, false, true, button.AiColours ? icon : nullptr});
    if (button.AutomationId != nullptr) tool->setObjectName(QString::fromLatin1(button.AutomationId));

    // An AutomationId, set above, wins as the object name. Otherwise a plain button is named after
    // its tool, and a family after its title key with a "family:" prefix.
    if (button.Flyout.empty()) {
        if (button.AutomationId == nullptr) tool->setObjectName(QString::fromLatin1(button.Tool));
        // An entry's own command is bound without a parameter; the shared select command needs the
        // tool's name to know what to select.
        if (button.Command != nullptr)
            Binding::BindCommand(tool, viewModel_, button.Command);
        else
            Binding::BindCommand(tool, viewModel_, "SelectToolCommand", std::string(button.Tool),
                                 button.EnabledWhen != nullptr ? std::string(button.EnabledWhen) : std::string());
        return tool;
    }
    if (button.AutomationId == nullptr)
        tool->setObjectName(QStringLiteral("family:") + QString::fromLatin1(button.TitleKey));
    // A family button has no command bound to it that could carry the condition, so the flag is
    // followed directly.
    EnableWhile(tool, viewModel_, button.EnabledWhen);
    // The flyout marker: a small triangle in the bottom right corner.
    auto* marker = new QLabel(QStringLiteral("▸"), tool);
    marker->setAttribute(Qt::WA_TransparentForMouseEvents);
    marker->setStyleSheet(QStringLiteral("font-size: 7px; color: palette(mid);"));
    marker->adjustSize();
    // Leaves one pixel to the right and below: a marker 5 wide and 9 high lands at 28 - 5 - 1 = 22
    // and 28 - 9 - 1 = 18.
    marker->move(ToolButtonSize - marker->width() - 1, ToolButtonSize - marker->height() - 1);
    if (deferFlyouts) {
        // A family button either waits in this list or already has its flyout as a child, never
        // both; flyoutOf relies on that.
        unbuiltFlyouts_.emplace_back(tool, &button);
    } else {
        buildFlyout(tool, button);
    }
    const toolbox::GridEntry* family = &button;
    // Going through flyoutOf makes the click work the same whether the flyout was built early or
    // is still waiting.
    QObject::connect(tool, &QToolButton::clicked, this, [this, tool, family] { flyoutOf(tool, *family)->toggle(); });
    return tool;
}

// Returns the button's flyout, building it on first request. The flyout is found as a direct child
// of the button, so no separate record of built ones is needed.
ToolFlyout* ToolboxPanel::flyoutOf(QToolButton* tool, const toolbox::GridEntry& button) {
    if (auto* built = tool->findChild<ToolFlyout*>(QString(), Qt::FindDirectChildrenOnly)) return built;
    // Taken off the waiting list here, which is also what lets the loop in realizeFlyouts come to
    // an end.
    std::erase_if(unbuiltFlyouts_, [tool](const auto& entry) { return entry.first == tool; });
    ToolFlyout* flyout = buildFlyout(tool, button);
    // The new rows show the current tool like the rest.
    refreshHighlights();
    return flyout;
}

// Builds all flyouts still waiting, for callers that need every row to exist.
void ToolboxPanel::realizeFlyouts() {
    while (!unbuiltFlyouts_.empty()) {
        // Copied out of the list, since flyoutOf erases the element while both values are still in
        // use.
        const auto [tool, entry] = unbuiltFlyouts_.back();
        flyoutOf(tool, *entry);
    }
}

// Fills a flyout with its rows, inside a scroll area if the entry limits the height and directly
// in the flyout otherwise. It does not refresh highlights; a caller building late has to, as
// flyoutOf does.
ToolFlyout* ToolboxPanel::buildFlyout(QToolButton* tool, const toolbox::GridEntry& button) {
    auto* flyout = new ToolFlyout(tool);
    auto* outer = new QVBoxLayout(flyout);
    outer->setContentsMargins(2, 2, 2, 2);
    outer->setSpacing(0);
    QWidget* rows = flyout;
    QScrollArea* scroll = nullptr;
    if (button.FlyoutMaxHeight > 0) {
        // A long list scrolls rather than running off the screen.
        scroll = new QScrollArea(flyout);
        scroll->setObjectName(QStringLiteral("FlyoutScroll"));
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidgetResizable(true);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        rows = new QWidget(scroll);
        scroll->setWidget(rows);
        outer->addWidget(scroll);
    }
    // Without a scroll area the rows go straight into the flyout's own layout, as `rows` is then
    // the flyout itself.
    auto* column = scroll ? new QVBoxLayout(rows) : outer;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    for (const toolbox::FlyoutEntry& row : button.Flyout) {
        column->addWidget(makeFlyoutRow(flyout, rows, row));
        // An empty band: the theme draws no line for the divider.
        if (row.DividerAfter > 0) column->addSpacing(row.DividerAfter);
    }
    const int maxHeight = button.FlyoutMaxHeight;
    // Fits the scroll area to its rows, adding the scroll bar's width so that the bar does not
    // cover them. Rows of 150 by 600 with a limit of 400 and a bar of 14 give 164 by 400. Without
    // a scroll area there is nothing to fit.
    const auto refit = [scroll, rows, maxHeight] {
        if (!scroll) return;
        rows->adjustSize();
        const QSize content = rows->sizeHint();
        scroll->setFixedSize(content.width() + scroll->verticalScrollBar()->sizeHint().width(),
                             std::min(content.height(), maxHeight));
    };
    // listCustomShapes fits the size itself after filling its rows, so the direct call is needed
    // only without them.
    if (button.ListsCustomShapes)
        listCustomShapes(flyout, rows, column, refit);
    else
        refit();
    flyout->setRefit(refit);
    return flyout;
}

// Creates the sections in table order inside normal_ and the SVG grid beside it, so that one of
// the two can be hidden as a whole.
void ToolboxPanel::buildSections(QWidget* stack) {
    auto* outer = new QVBoxLayout(stack);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    normal_ = new QWidget(stack);
    normal_->setObjectName(QStringLiteral("ToolboxNormalStack"));
    auto* column = new QVBoxLayout(normal_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    outer->addWidget(normal_);
    for (const toolbox::SectionEntry& entry : toolbox::Sections()) {
        // Added before this section's header, so the plugin block sits directly above it in the
        // column.
        if (entry.Flag == toolbox::AiSectionFlag) buildPluginTools(normal_, column);
        Section section;
        section.Flag = entry.Flag;
        const QColor accent = QColor::fromRgb(entry.Accent);

        // The header: a thin strip that opens or closes the section; its
        // name shows in the tooltip and, while expanded, as a small title.
        auto* header = new QToolButton(normal_);
        header->setObjectName(QString::fromLatin1(entry.Flag));
        header->setCheckable(true);
        header->setProperty("zamoRole", QStringLiteral("disclosure"));
        header->setAutoRaise(true);
        header->setToolButtonStyle(Qt::ToolButtonTextOnly);
        header->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        const std::string flag = entry.Flag;
        const char* titleKey = entry.TitleKey;
        const char* tooltipKey = entry.TooltipKey;
        // Works out the header's whole look from the current flag, width and language, so the same
        // callback can serve all three triggers below.
        auto refreshHeader = [this, header, flag, titleKey, accent] {
            const bool open = Binding::ReadFlag(viewModel_, flag, true);
            // When the flag changed elsewhere, this emits toggled and the handler below writes
            // back the value just read.
            header->setChecked(open);
            const QString glyph = open ? QStringLiteral("-") : QStringLiteral("+");
            const QString text = dock_.ToolboxColumn().IsToolboxExpanded()
                                     ? glyph + QLatin1Char(' ') + Binding::Localised(titleKey)
                                     : glyph;
            // A long name in some languages takes a smaller size rather than
            // being cut off by the strip's margins.
            int pixels = 8;
            // Tries 8 and then 7 pixels and settles for 6 without measuring. With a toolbox width
            // of 60 the limit is 42: a text 50 wide at 8 and 44 wide at 7 ends up at 6.
            for (QFont font = header->font(); pixels > 6; --pixels) {
                font.setPixelSize(pixels);
                font.setWeight(QFont::DemiBold);
                if (QFontMetrics(font).horizontalAdvance(text) <= dock_.ToolboxColumn().ToolboxWidth() - 18) break;
            }
            header->setStyleSheet(
                QStringLiteral("QToolButton { color: %1; font-size: %2px; font-weight: 600; border: none; "
                               "border-bottom: 1px solid %1; padding: 0; margin: 0 5px; }")
                    .arg(accent.name())
                    .arg(pixels));
            header->setText(text);
        };
        Binding::Follow(header, viewModel_, flag, refreshHeader);
        Binding::Follow(header, viewModel_, "IsToolboxExpanded", refreshHeader);
        Binding::FollowLanguage(header, [header, tooltipKey, refreshHeader] {
            header->setToolTip(Binding::Localised(tooltipKey));
            refreshHeader();
        });
        // A click only writes the flag. The grid below follows that flag by itself, so header and
        // grid need no direct link.
        QObject::connect(header, &QToolButton::toggled, this, [this, flag](bool checked) {
            Binding::Guarded(viewModel_, [&] { viewModel_.SetPropertyByName<bool>(flag, checked); });
        });
        column->addWidget(header);

        section.Header = header;
        section.Grid = new QWidget(normal_);
        for (const toolbox::GridEntry& button : entry.Buttons)
            section.Buttons.push_back(makeGridButton(section.Grid, button));
        // The grid pointer is copied into the callback because `section` is local and is moved
        // into sections_ below.
        Binding::Follow(section.Grid, viewModel_, flag, [this, grid = section.Grid, flag] {
            grid->setVisible(Binding::ReadFlag(viewModel_, flag, true));
        });
        column->addWidget(section.Grid, 0, Qt::AlignHCenter | Qt::AlignTop);
        sections_.push_back(std::move(section));
    }
    // Sets svgGrid_, which the next line and the callback below use.
    buildSvgGrid(stack);
    outer->addWidget(svgGrid_, 0, Qt::AlignHCenter | Qt::AlignTop);
    outer->addStretch(1);
    // Exactly one of the two shows: the SVG tools while the active document
    // is in SVG edit mode, the sections otherwise (also without a document).
    Binding::Follow(svgGrid_, viewModel_, "IsSvgEditMode", [this] {
        const bool svg = Binding::ReadFlag(viewModel_, "IsSvgEditMode", false);
        normal_->setVisible(!svg);
        svgGrid_->setVisible(svg);
    });
}

// Keeps the SVG tools as a section too, so relayoutGrids arranges them in the same columns and the
// lookups find them by name.
void ToolboxPanel::buildSvgGrid(QWidget* stack) {
    Section section;
    section.Flag = "SvgToolGrid";
    section.Grid = svgGrid_ = new QWidget(stack);
    svgGrid_->setObjectName(QStringLiteral("SvgToolGrid"));
    for (const toolbox::GridEntry& button : toolbox::SvgTools())
        section.Buttons.push_back(makeGridButton(svgGrid_, button));
    // Copied before the section is moved away on the next line.
    svgButtons_ = section.Buttons;
    sections_.push_back(std::move(section));
}

// Builds the caption and a single button whose flyout lists the plugin tools. Both are shown or
// hidden together when the list of plugin tools changes.
void ToolboxPanel::buildPluginTools(QWidget* stack, QBoxLayout* column) {
    // No header: the caption and the button show while there are tool plugins.
    pluginCaption_ = new QWidget(stack);
    pluginCaption_->setObjectName(QStringLiteral("PluginToolsCaption"));
    auto* caption = new QVBoxLayout(pluginCaption_);
    caption->setContentsMargins(2, 6, 2, 2);
    caption->setSpacing(0);
    auto* title = new QLabel(pluginCaption_);
    title->setObjectName(QStringLiteral("PluginToolsTitle"));
    title->setTextFormat(Qt::PlainText);
    title->setStyleSheet(QStringLiteral("font-size: 9px; font-weight: 600; color: palette(mid);"));
    Binding::FollowLanguage(title, [title] { title->setText(Binding::Localised("Ui.PluginsCaption")); });
    // The title keeps its place hidden on the rail; the rule under it stays.
    QSizePolicy keep = title->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    title->setSizePolicy(keep);
    caption->addWidget(title);
    auto* rule = new QWidget(pluginCaption_);
    rule->setObjectName(QStringLiteral("PluginToolsRule"));
    rule->setFixedHeight(1);
    caption->addSpacing(2);
    caption->addWidget(rule);
    column->addWidget(pluginCaption_);
    Binding::Follow(title, viewModel_, "IsToolboxExpanded",
                    [this, title] { title->setVisible(dock_.ToolboxColumn().IsToolboxExpanded()); });

    Section section;
    section.Flag = "PluginTools";
    section.Grid = new QWidget(stack);
    section.Grid->setObjectName(QStringLiteral("PluginToolsGrid"));
    // Not entered in highlights_, so refreshHighlights leaves its fixed style untouched.
    pluginButton_ = new QToolButton(section.Grid);
    pluginButton_->setObjectName(QStringLiteral("PluginToolsButton"));
    pluginButton_->setProperty("class", QStringLiteral("toolbtn"));
    pluginButton_->setFixedSize(ToolButtonSize, ToolButtonSize);
    pluginButton_->setText(QStringLiteral("⌘"));
    // Never lit: the button shows no active state.
    pluginButton_->setStyleSheet(QStringLiteral(
        "QToolButton { background: palette(button); color: palette(highlight); border: none; border-radius: 2px; "
        "font-size: 16px; }"));
    Binding::FollowLanguage(pluginButton_, [this] {
        pluginButton_->setToolTip(Binding::Localised("Ui.PluginTools") +
                                  QStringLiteral("\nTools contributed by plugins (plugins/ directory)."));
    });
    // Built at once even when flyouts are deferred, because refillPluginFlyout uses it and its
    // layout on each change of the list.
    pluginFlyout_ = new ToolFlyout(pluginButton_);
    auto* rows = new QVBoxLayout(pluginFlyout_);
    rows->setContentsMargins(2, 2, 2, 2);
    rows->setSpacing(0);
    QObject::connect(pluginButton_, &QToolButton::clicked, pluginFlyout_, &ToolFlyout::toggle);
    section.Buttons.push_back(pluginButton_);
    column->addWidget(section.Grid, 0, Qt::AlignHCenter | Qt::AlignTop);
    Binding::Follow(section.Grid, viewModel_, "PluginTools", [this, grid = section.Grid] {
        const bool any = tools_.Plugins().HasPluginTools();
        pluginCaption_->setVisible(any);
        grid->setVisible(any);
        refillPluginFlyout();
    });
    sections_.push_back(std::move(section));
}

// Replaces all plugin rows with the current list. The flyout is hidden first so that its rows do
// not change while it is open.
void ToolboxPanel::refillPluginFlyout() {
    pluginFlyout_->hide();
    // findChildren returns a list of its own, so deleting the buttons inside the loop does not
    // disturb it. A deleted button also leaves the layout.
    for (QToolButton* old : pluginFlyout_->findChildren<QToolButton*>(QString(), Qt::FindDirectChildrenOnly))
        delete old;
    for (const PluginToolEntry& plugin : tools_.Plugins().PluginTools()) {
        auto* entry = new QToolButton(pluginFlyout_);
        entry->setObjectName(QStringLiteral("plugin:") + Binding::ToQt(plugin.Id));
        entry->setProperty("class", QStringLiteral("subtool"));
        entry->setMinimumWidth(120);
        entry->setFixedHeight(ToolButtonSize);
        entry->setStyleSheet(
            QStringLiteral("QToolButton { border: none; text-align: left; font-size: 11px; font-weight: 600; }"));
        // A button's text is never read as markup, whatever the plugin wrote.
        entry->setText(Binding::ToQt(plugin.Icon) + QStringLiteral("  ") + Binding::ToQt(plugin.Label));
        QObject::connect(entry, &QToolButton::clicked, pluginFlyout_, &QWidget::hide);
        // Bound after the hide above, so here too the flyout closes before the command runs.
        Binding::BindCommand(entry, viewModel_, "SelectPluginToolCommand", plugin.Id);
        pluginFlyout_->layout()->addWidget(entry);
    }
}

// Arranges each section's buttons row by row in the dock's column count, which must be at least 1
// because it is used as a divisor. In two columns the button with index 5 goes to row 5 / 2 = 2,
// column 5 % 2 = 1.
void ToolboxPanel::relayoutGrids() {
    const int columns = dock_.ToolboxColumn().ToolboxColumns();
    for (Section& section : sections_) {
        // A grid layout never drops columns, so each column count gets a fresh one.
        delete section.Layout;
        // A widget accepts a new layout only once the old one is gone. The buttons survive the
        // deletion because they belong to the grid widget, not to the layout.
        section.Layout = new QGridLayout(section.Grid);
        section.Layout->setContentsMargins(0, 0, 0, 0);
        section.Layout->setSpacing(2);
        for (size_t i = 0; i < section.Buttons.size(); ++i)
            section.Layout->addWidget(section.Buttons[i], static_cast<int>(i) / columns, static_cast<int>(i) % columns);
    }
}

// Brings every recorded button in line with the current tool. Rows built later are missed by
// earlier runs, which is why flyoutOf calls this again.
void ToolboxPanel::refreshHighlights() {
    const ToolKind current = tools_.CurrentTool();
    for (const Highlight& h : highlights_) {
        const bool active = MatchesTool(h.ActiveList, current);
        // Written only on a real change, which spares the button a property change event.
        if (h.Button->property("active") != QVariant(active)) h.Button->setProperty("active", active);
        QString text;
        // Only entries recorded with an icon are recoloured. A flyout row gives its label the same
        // colour; a grid button has no label to colour.
        if (h.AiIcon != nullptr) {
            const QColor colour = QColor::fromRgba(ToolConverters::AiToolForeground(current, h.ActiveList).ToArgb());
            h.AiIcon->setForeground(colour);
            if (h.SubTool) text = colour.name();
        }
        // Setting a style sheet polishes the button again, even an equal one.
        const QString style = ActiveStyle(active && h.ActiveBackground, h.SubTool, text);
        if (h.Button->styleSheet() != style) h.Button->setStyleSheet(style);
    }
}

// The lookups below search by flag; the plugin and SVG grids answer to "PluginTools" and
// "SvgToolGrid". An unknown flag gives null.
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

// Returns a copy of the list, empty for an unknown flag; the buttons themselves still belong to
// the panel.
std::vector<QToolButton*> ToolboxPanel::gridButtons(const std::string& flag) const {
    for (const Section& s : sections_)
        if (s.Flag == flag) return s.Buttons;
    return {};
}

}  // namespace zamo
