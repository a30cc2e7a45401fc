/*
 * Builds a popup menu over the canvas from a list of entries: separators, bold disabled headings,
 * and actions that run a bound command or a plain callback. Clicks run inside the dispatcher's
 * guard. The popup does not block, so whatever an action captures by reference has to stay alive
 * until the menu is gone.
 */
#include "app/canvas/CanvasContextMenu.h"

#include <QAction>
#include <QMenu>

#include "app/menus/MenuBuilder.h"
#include "app/mvvm/QtUiDispatcher.h"
#include "app/mvvm/ViewModelBinding.h"
#include "shell/mvvm/ICommand.h"

namespace zamo {

namespace {

// Enabled as the command can run when the menu opens: the menu lives only
// while it shows, and holds no subscription that could outlive the command.
void BindToCommand(QAction* action, ICommand& command) {
    action->setEnabled(command.CanExecute({}));
    // The action is sender and context alike, so the connection ends when the menu deletes it.
    QObject::connect(action, &QAction::triggered, action, [&command] {
        QtUiDispatcher::Guard(
            [&command] {
                // Asked again at the click, as the answer may have changed while the menu stood
                // open.
                if (command.CanExecute({})) command.Execute({});
            },
            nullptr);
    });
}

}  // namespace

QMenu* OpenCanvasContextMenu(QWidget& canvas, std::vector<CanvasMenuItem> items, QPoint at) {
    auto* menu = new QMenu(&canvas);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    for (CanvasMenuItem& item : items) {
        if (item.Type == CanvasMenuItem::Kind::Separator) {
            menu->addSeparator();
            continue;
        }
        QString text = item.TextKey.empty() ? Binding::ToQt(item.Text) : Binding::Localised(item.TextKey);
        // Qt shows the part after a tab in the shortcut column, without registering a shortcut.
        if (!item.Gesture.empty()) text += QLatin1Char('\t') + MenuBuilder::GestureDisplay(item.Gesture);
        // A single ampersand would mark a mnemonic; doubled, it shows as itself.
        QAction* action = menu->addAction(text.replace(QLatin1Char('&'), QStringLiteral("&&")));
        if (item.Type == CanvasMenuItem::Kind::Header) {
            QFont bold = action->font();
            bold.setBold(true);
            action->setFont(bold);
            action->setEnabled(false);
            continue;
        }
        if (item.Checked) {
            action->setCheckable(true);
            action->setChecked(true);
        }
        // A command takes precedence when an entry also has a callback.
        if (item.Command) {
            BindToCommand(action, *item.Command);
        } else if (item.Run) {
            QObject::connect(action, &QAction::triggered, action, [run = std::move(item.Run), &canvas] {
                QtUiDispatcher::Guard(run, nullptr);
                canvas.update();
            });
        } else {
            // A command the workspace does not have.
            action->setEnabled(false);
        }
    }
    menu->popup(canvas.mapToGlobal(at));
    return menu;
}

}  // namespace zamo
