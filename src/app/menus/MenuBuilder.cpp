/*
 * Turns the declarative menu entries into Qt menus and keeps texts, marks and lists in step with
 * the view model. BuildMenuBar passes the children of each top menu to Populate, which adds them
 * one by one through AddEntry; submenus lead back to Populate. Lists such as recent files are
 * refilled by the Fill functions when their property changes, the workspace presets at each
 * opening. Command, parameter and gestures are kept as dynamic properties on the actions, from
 * which ShowCustomShortcuts later rewrites the shown gesture. The handlers hold a reference to the
 * view model, so it must outlive the menus.
 */
#include "app/menus/MenuBuilder.h"

#include <algorithm>

#include <QAction>
#include <QIcon>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>

#include "app/mvvm/ViewModelBinding.h"
#include "app/widgets/SvgIcon.h"
#include "shell/documents/RecentFileItem.h"
#include "shell/filters/RecentFilterItem.h"
#include "shell/i18n/I18nService.h"
#include "shell/i18n/PanelTitles.h"
#include "shell/menus/CustomShortcuts.h"
#include "shell/plugins/PluginMenuHost.h"

namespace zamo::MenuBuilder {

namespace {

// Picks the first source the entry offers: a table key, then a bound property, then its literal
// text. Whichever it is, the text passes through compose, which appends the gesture after a tab.
void BindHeader(QAction* action, const MenuEntry& entry, IBindingSource& viewModel) {
    // Named again at every change of language, as the header is.
    auto compose = [action, own = entry.Gesture](const QString& header) {
        // Read at each call and not captured, so a custom gesture set after the menu was built
        // survives the next change of language. With own "Ctrl+S" and custom "F5", the header
        // "Save" becomes "Save", a tab and "F5".
        const QString custom = action->property(CustomGestureProperty).toString();
        const QString gesture = GestureDisplay(custom.isEmpty() ? own : custom.toStdString());
        return gesture.isEmpty() ? header : header + '\t' + gesture;
    };
    if (!entry.HeaderKey.empty()) {
        action->setProperty(KeyProperty, Binding::ToQt(entry.HeaderKey));
        std::string key = entry.HeaderKey;
        Binding::FollowLanguage(action, [action, key, compose] {
            action->setText(compose(Binding::MenuText(I18nService::Instance().GetString(key))));
        });
    } else if (!entry.BoundHeader.empty()) {
        // Copied, as the handlers run long after this call and must not refer to the entry.
        std::string property = entry.BoundHeader;
        std::string fallback = entry.Literal;
        auto apply = [action, property, fallback, compose, &viewModel] {
            const std::string text = Binding::ReadText(viewModel, property);
            action->setText(compose(Binding::MenuText(text.empty() ? fallback : text)));
        };
        // A bound header may be made in the user's language: read again when it changes.
        Binding::FollowLanguage(action, apply);
        // Moved only here, at its last use; the call before it still needs the closure whole.
        Binding::Follow(action, viewModel, property, std::move(apply));
    } else if (entry.Kind == MenuEntryKind::Command) {
        // A command's fixed text is an English text of the tables; the
        // language items keep their own names.
        std::string english = entry.Literal;
        Binding::FollowLanguage(action, [action, english, compose] {
            action->setText(compose(Binding::MenuText(I18nService::Instance().Translate(english))));
        });
    } else {
        // Other kinds with neither key nor binding, such as radio items, get their literal once
        // and keep it in every language.
        action->setText(compose(Binding::MenuText(entry.Literal)));
    }
    // Stored as the model writes it, not as displayed, so that it can be turned into display or
    // portable text later.
    if (!entry.Gesture.empty()) action->setProperty(GestureProperty, Binding::ToQt(entry.Gesture));
}

// The two tests are joined: an entry shows only when the host has the capability and the condition
// holds. A missing capability returns before the condition is followed, so no later change of the
// flag can bring the entry back.
void BindVisibility(QAction* action, const MenuEntry& entry, IBindingSource& viewModel) {
    if (entry.Capability != HostCapability::None) {
        // Capabilities are settled when the host is made; no change is
        // announced. A view model without the flag grants it, as the desktop
        // grants them all.
        if (!Binding::ReadOptionalFlag(viewModel, HostCapabilityFlag(entry.Capability)).value_or(true)) {
            action->setVisible(false);
            return;
        }
    }
    if (entry.VisibleWhen == Condition::Always) return;
    // Here a flag that cannot be read counts as false and hides the entry, the opposite of the
    // capability test above.
    std::string flag(Conditions::Name(entry.VisibleWhen));
    Binding::Follow(action, viewModel, flag,
                    [action, flag, &viewModel] { action->setVisible(Binding::ReadFlag(viewModel, flag, false)); });
}

// The name is used twice: translated for the label, and as it is for the command's parameter, so
// the command gets the same name in every language.
QAction* PresetItem(QMenu* menu, const std::string& name, const std::string& command, IBindingSource& viewModel) {
    QAction* item = menu->addAction(QString());
    // A built-in preset is named in the language shown, also in the command
    // search, which reads the menus without opening them.
    Binding::FollowLanguage(item,
                            [item, name] { item->setText(Binding::MenuText(PanelTitles::WorkspacePreset(name))); });
    Binding::BindCommand(item, viewModel, command, CommandParameter(name));
    item->setProperty(CommandProperty, Binding::ToQt(command));
    item->setProperty("zamoParameter", Binding::ToQt(name));
    return item;
}

// The presets, a separator, "Save Current As…" and, when the user has
// presets of their own, a "Delete" submenu of them; read at every opening.
void FillWorkspaceMenu(QMenu* menu, IBindingSource& viewModel) {
    // The menu is filled again at each opening; without this the entries would pile up.
    menu->clear();
    for (const std::string& name : Binding::ReadList(viewModel, "WorkspacePresetNames"))
        PresetItem(menu, name, "ApplyWorkspacePresetCommand", viewModel);
    menu->addSeparator();
    QAction* save = menu->addAction(QString());
    Binding::FollowLanguage(save, [save] { save->setText(Binding::Localised("Ui.SaveCurrentAs")); });
    Binding::BindCommand(save, viewModel, "SaveWorkspacePresetAsCommand");
    save->setProperty(CommandProperty, QStringLiteral("SaveWorkspacePresetAsCommand"));
    const std::vector<std::string> deletable = Binding::ReadList(viewModel, "DeletableWorkspacePresetNames");
    if (deletable.empty()) return;
    QMenu* remove = menu->addMenu(QString());
    Binding::FollowLanguage(remove, [remove] { remove->setTitle(Binding::Localised("Ui.Delete")); });
    for (const std::string& name : deletable) PresetItem(remove, name, "DeleteWorkspacePresetCommand", viewModel);
}

// The recent files, their pin and unpin submenus and "Clear Recent Files",
// as the view model lists them; file names are shown as they are.
void FillRecentFiles(QMenu* menu, const std::vector<RecentFileItem>& items, IBindingSource& viewModel) {
    // Appends without clearing, because it calls itself for submenus. The caller empties the top
    // menu first, and each submenu starts out new.
    for (const RecentFileItem& item : items) {
        if (item.IsSeparator()) {
            menu->addSeparator();
            continue;
        }
        // Qt takes a single ampersand as the mark of an access key, so it is doubled: "R&D.txt" is
        // passed as "R&&D.txt" and shown with one.
        const QString text = Binding::ToQt(I18n::Text(item.DisplayName)).replace('&', QStringLiteral("&&"));
        // Pinned entries and the pin actions carry the pin.
        const QIcon pin = item.HasPinIcon ? ThemedIcon(QStringLiteral(":/Assets/Icons/panel-pin.svg")) : QIcon();
        // Sub-items take precedence: an item that has them becomes a submenu, and its command and
        // parameter are not read.
        if (item.SubItems) {
            QMenu* submenu = menu->addMenu(text);
            submenu->menuAction()->setIcon(pin);
            submenu->menuAction()->setEnabled(item.IsEnabled);
            FillRecentFiles(submenu, *item.SubItems, viewModel);
            continue;
        }
        QAction* action = menu->addAction(pin, text);
        action->setObjectName(QStringLiteral("RecentFileItem"));
        if (item.CommandParameter) {
            action->setToolTip(Binding::ToQt(*item.CommandParameter));
            action->setProperty("zamoParameter", Binding::ToQt(*item.CommandParameter));
        }
        // The item's own enabled flag counts only here and for submenus; with a command, the state
        // is left to the command binding.
        if (item.Command.empty()) {
            action->setEnabled(item.IsEnabled);
            continue;
        }
        action->setProperty(CommandProperty, Binding::ToQt(item.Command));
        Binding::BindCommand(action, viewModel, item.Command,
                             item.CommandParameter ? CommandParameter(*item.CommandParameter) : CommandParameter());
    }
}

// The recent filters, most recent first, each running its own command.
void FillRecentFilters(QMenu* menu, IBindingSource& viewModel) {
    menu->clear();
    // No such list in the view model gives null, and the menu stays empty.
    const auto* items = viewModel.FindProperty<std::vector<RecentFilterItem>>("RecentFilters");
    if (!items) return;
    for (const RecentFilterItem& item : *items) {
        QAction* action = menu->addAction(Binding::ToQt(item.DisplayName).replace('&', QStringLiteral("&&")));
        action->setObjectName(QStringLiteral("RecentFilterItem"));
        action->setProperty(CommandProperty, Binding::ToQt(item.CommandName));
        action->setProperty("zamoParameter", Binding::ToQt(item.CommandParameter));
        Binding::BindCommand(action, viewModel, item.CommandName, CommandParameter(item.CommandParameter));
    }
}

// The entries plugins put in a list, each running the list's command with
// its id.
void FillPluginItems(QMenu* menu, std::string_view list, const std::string& command, IBindingSource& viewModel) {
    menu->clear();
    for (const PluginMenuItem& item : PluginMenuHost::Items(list)) {
        QAction* action = menu->addAction(QString());
        // A plugin's own label is shown as it is; the bundled plugins' are in the tables.
        Binding::FollowLanguage(action, [action, label = item.Label] {
            action->setText(Binding::ToQt(I18n::Text(label)).replace('&', QStringLiteral("&&")));
        });
        action->setObjectName(QStringLiteral("PluginItem"));
        action->setProperty(CommandProperty, Binding::ToQt(command));
        action->setProperty("zamoParameter", Binding::ToQt(item.Id));
        Binding::BindCommand(action, viewModel, command, CommandParameter(item.Id));
    }
}

// Guards the plugin branch of AddEntry: an entry of that kind whose source the plugin host does
// not list gets no plugin items.
bool IsPluginList(std::string_view name) {
    const auto lists = PluginMenuHost::Lists();
    return std::find(lists.begin(), lists.end(), name) != lists.end();
}

// Each case creates the action and binds what is special to its kind. The object name and the
// visibility are handled once after the switch, so they work for separators and submenus too.
QAction* AddEntry(QMenu* menu, const MenuEntry& entry, IBindingSource& viewModel) {
    QAction* action = nullptr;
    switch (entry.Kind) {
        case MenuEntryKind::Separator: action = menu->addSeparator(); break;
        case MenuEntryKind::Submenu:
        case MenuEntryKind::PluginItems:
        case MenuEntryKind::RecentFiles: {
            auto* submenu = new QMenu(menu);
            // Generated submenus list view-model collections; their items
            // are not part of the command search.
            if (entry.Kind != MenuEntryKind::Submenu) submenu->setProperty(GeneratedProperty, true);
            // Fixed children go in first. The recent filters, plugin and recent files fills below
            // clear the menu, so children given to those entries last only until the first fill.
            Populate(submenu, entry.Children, viewModel);
            // Chosen by source and not by kind, unlike the recent files below, so a plain submenu
            // can show this list as well.
            if (entry.ItemsSource == "RecentFilters") {
                submenu->setObjectName(QStringLiteral("RecentFiltersMenu"));
                Binding::Follow(submenu, viewModel, "RecentFilters",
                                [submenu, &viewModel] { FillRecentFilters(submenu, viewModel); });
            }
            if (entry.Kind == MenuEntryKind::PluginItems && IsPluginList(entry.ItemsSource)) {
                const std::string list = entry.ItemsSource;
                const std::string command = entry.Command;
                submenu->setObjectName(Binding::ToQt(list) + QStringLiteral("Menu"));
                Binding::Follow(submenu, viewModel, list, [submenu, list, command, &viewModel] {
                    FillPluginItems(submenu, list, command, viewModel);
                });
            }
            if (entry.Kind == MenuEntryKind::RecentFiles) {
                submenu->setObjectName(QStringLiteral("RecentFilesMenu"));
                Binding::Follow(submenu, viewModel, "RecentFiles", [submenu, &viewModel] {
                    submenu->clear();
                    if (const auto* items = viewModel.FindProperty<std::vector<RecentFileItem>>("RecentFiles"))
                        FillRecentFiles(submenu, *items, viewModel);
                });
            }
            action = menu->addMenu(submenu);
            BindHeader(action, entry, viewModel);
            // Asked for whatever the source is, also when no branch above fills the menu from it,
            // so that the bound-names check learns of the name.
            if (!entry.ItemsSource.empty()) viewModel.Bindings().Ask(entry.ItemsSource);
            if (entry.EnabledWhen != Condition::Always) {
                std::string flag(Conditions::Name(entry.EnabledWhen));
                Binding::Follow(action, viewModel, flag, [action, flag, &viewModel] {
                    action->setEnabled(Binding::ReadFlag(viewModel, flag, false));
                });
            }
            break;
        }
        case MenuEntryKind::WorkspacePresets: {
            auto* submenu = new QMenu(menu);
            // Filled once now as well as at each opening, because the command search walks the
            // menus without opening them.
            FillWorkspaceMenu(submenu, viewModel);
            // Only this menu's own opening refills it, not its Delete submenu's.
            QObject::connect(submenu, &QMenu::aboutToShow, submenu,
                             [submenu, &viewModel] { FillWorkspaceMenu(submenu, viewModel); });
            action = menu->addMenu(submenu);
            BindHeader(action, entry, viewModel);
            break;
        }
        case MenuEntryKind::Check: {
            action = menu->addAction(QString());
            BindHeader(action, entry, viewModel);
            action->setCheckable(true);
            std::string flag = entry.CheckedWhen;
            // A flag that is unknown or not a bool leaves the entry greyed, without handlers, so
            // nothing is ever written to it.
            if (!viewModel.Bindings().Ask(flag) || !viewModel.FindProperty<bool>(flag)) {
                action->setEnabled(false);
                break;
            }
            Binding::Follow(action, viewModel, flag, [action, flag, &viewModel] {
                // Setting the mark would emit toggled, whose handler writes the flag. Blocked, a
                // change that comes from the view model is shown without being written back.
                QSignalBlocker block(action);
                action->setChecked(Binding::ReadFlag(viewModel, flag, false));
            });
            // On a click Qt has already flipped the mark. If the flag was false, true is written
            // and the flag read again; should it still be false, the mark goes back to unchecked.
            QObject::connect(action, &QAction::toggled, action, [action, flag, &viewModel](bool checked) {
                Binding::Guarded(viewModel, [&] { viewModel.SetPropertyByName<bool>(flag, checked); });
                // A write the view model refused announces nothing; the mark
                // shows what it holds, not what was clicked.
                QSignalBlocker block(action);
                action->setChecked(Binding::ReadFlag(viewModel, flag, false));
            });
            break;
        }
        case MenuEntryKind::Radio:
        case MenuEntryKind::Command: {
            action = menu->addAction(QString());
            BindHeader(action, entry, viewModel);
            CommandParameter parameter;
            if (!entry.Parameter.empty()) parameter = CommandParameter(entry.Parameter);
            if (entry.Command.empty()) {
                // A line of text such as the build label.
                action->setEnabled(false);
            } else if (!viewModel.FindCommand(entry.Command)) {
                // A name the view model does not know: asked for, so the
                // bound-names check reports it, and never enabled.
                viewModel.Bindings().Ask(entry.Command);
                action->setEnabled(false);
            } else {
                // The condition's name goes along with the command, so the binding is given both
                // things that decide whether the entry can be used.
                Binding::BindCommand(action, viewModel, entry.Command, parameter,
                                     std::string(Conditions::Name(entry.EnabledWhen)));
            }
            // Set also when the command is empty or unknown to the view model. ShowCustomShortcuts
            // skips an empty one.
            action->setProperty(CommandProperty, Binding::ToQt(entry.Command));
            if (!entry.Parameter.empty()) action->setProperty("zamoParameter", Binding::ToQt(entry.Parameter));
            if (entry.Kind == MenuEntryKind::Radio) {
                action->setCheckable(true);
                std::string flag = entry.CheckedWhen;
                // The mark always comes back from the view model, also after
                // Qt's own toggle on a click.
                auto sync = [action, flag, &viewModel] {
                    QSignalBlocker block(action);
                    action->setChecked(Binding::ReadFlag(viewModel, flag, false));
                };
                Binding::Follow(action, viewModel, flag, sync);
                // Clicking the radio item that is already marked makes Qt uncheck it. The
                // triggered signal comes after that flip, so reading the flag here puts the mark
                // back.
                QObject::connect(action, &QAction::triggered, action, sync);
            }
            break;
        }
    }
    // This names the action. The names given to the submenus above belong to the menu objects and
    // stay as they are.
    if (!entry.AutomationId.empty()) action->setObjectName(Binding::ToQt(entry.AutomationId));
    BindVisibility(action, entry, viewModel);
    return action;
}

}  // namespace

// Appends in the order of the entries and does not clear, so calling it twice on one menu doubles
// them.
void Populate(QMenu* menu, const std::vector<MenuEntry>& entries, IBindingSource& viewModel) {
    for (const MenuEntry& entry : entries) AddEntry(menu, entry, viewModel);
}

namespace {

// Visits submenus first, then looks up the action's own command. Separators, submenu headers and
// plain text lines carry no command and are passed over.
void ShowCustomShortcuts(QMenu* menu, const CustomGestureLookup& findCustom) {
    for (QAction* action : menu->actions()) {
        if (QMenu* sub = action->menu()) ShowCustomShortcuts(sub, findCustom);
        const QString command = action->property(CommandProperty).toString();
        if (command.isEmpty()) continue;
        CommandSearchEntry entry;
        // Command and parameter both go into the lookup entry, so that entries sharing a command
        // but differing in parameter can be told apart.
        entry.Command = command.toStdString();
        entry.Parameter = action->property("zamoParameter").toString().toStdString();
        const std::optional<std::string> found = findCustom(CustomShortcutTable::EntryKey(entry));
        const QString custom = found ? Binding::ToQt(*found) : QString();
        // A property never set reads as an empty string, just like having no custom shortcut, so
        // untouched entries are left alone and only real changes rewrite the text.
        if (custom == action->property(CustomGestureProperty).toString()) continue;
        // Kept on the action, because the header is composed anew at a change of language and
        // reads the custom gesture from here.
        action->setProperty(CustomGestureProperty, custom);
        const QString gesture =
            GestureDisplay((custom.isEmpty() ? action->property(GestureProperty).toString() : custom).toStdString());
        // The old gesture is cut off at the tab before the new one is added; otherwise they would
        // line up one after another. When the custom gesture is removed, the menu's own comes
        // back, or the bare header if there is none.
        const QString header = action->text().section('\t', 0, 0);
        action->setText(gesture.isEmpty() ? header : header + '\t' + gesture);
    }
}

}  // namespace

namespace {

// Goes through a Qt key sequence, so "Ctrl+D0" first becomes "Ctrl+0" and is then written in the
// wanted format. Text that Qt cannot turn into keys is returned as written, and an empty gesture
// stays empty, which makes the headers leave out the tab.
QString GestureText(const std::string& gesture, QKeySequence::SequenceFormat format) {
    if (gesture.empty()) return {};
    const QKeySequence sequence = QKeySequence::fromString(Binding::ToQt(GestureToPortableText(gesture)));
    const QString text = sequence.toString(format);
    return text.isEmpty() ? Binding::ToQt(gesture) : text;
}

}  // namespace

QString GestureDisplay(const std::string& gesture) {
    // Qt names the keys through its translator, which answers from the
    // tables' "Qt.Keys" texts ("Strg+Umschalt+S" in German).
    return GestureText(gesture, QKeySequence::NativeText);
}

QString PortableGesture(const std::string& gesture) { return GestureText(gesture, QKeySequence::PortableText); }

void ShowCustomShortcuts(QMenuBar* bar, const CustomGestureLookup& findCustom) {
    // A missing bar is accepted and nothing happens. Top-level titles get no gesture; only the
    // entries inside their menus do.
    if (!bar) return;
    for (QAction* action : bar->actions())
        if (QMenu* menu = action->menu()) ShowCustomShortcuts(menu, findCustom);
}

QMenuBar* BuildMenuBar(IBindingSource& viewModel, MenuHost host, QWidget* parent) {
    auto* bar = new QMenuBar(parent);
    bar->setObjectName(QStringLiteral("TitleMenu"));
    // Keeps the bar inside the window on platforms such as macOS, where Qt would otherwise move it
    // to the system's menu bar.
    bar->setNativeMenuBar(false);
    for (const MenuEntry& top : MainMenus::Build(host)) {
        auto* menu = new QMenu(bar);
        Populate(menu, top.Children, viewModel);
        QAction* action = bar->addMenu(menu);
        // The header and visibility are bound to the menu's own action in the bar, so a change of
        // language renames the title and a false condition hides the whole menu.
        BindHeader(action, top, viewModel);
        BindVisibility(action, top, viewModel);
    }
    return bar;
}

}  // namespace zamo::MenuBuilder
