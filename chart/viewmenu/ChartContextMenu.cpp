/*
 * Turns menu entries into a Qt menu, asks the command target for the state of each command while
 * filling, and hands back the identifier of the chosen one. The identifier travels as the action's
 * data, so no signal is connected and running the command is left to the caller. States are read
 * once, before the menu opens.
 */
#include "chart/viewmenu/ChartContextMenu.h"

#include <QAction>
#include <QMenu>

using velloran::ui::CommandId;
using velloran::ui::CommandUi;
using velloran::ui::MenuItem;
using velloran::ui::UpdateResult;

void FillContextMenu(QMenu& menu, const std::vector<MenuItem>& items,
                     velloran::ui::CommandTarget& target) {
    for (const MenuItem& item : items) {
        switch (item.kind) {
        case MenuItem::Kind::Separator:
            menu.addSeparator();
            break;
        case MenuItem::Kind::Popup: {
            QMenu* sub = menu.addMenu(QString::fromStdString(item.text));
            // Submenus are filled by the same function, so nesting may go to any depth; the pop-up
            // entry itself is not put to the target.
            FillContextMenu(*sub, item.items, target);
            break;
        }
        case MenuItem::Kind::Command: {
            QAction* action = menu.addAction(QString::fromStdString(item.text));
            action->setData(static_cast<qulonglong>(item.id));
            CommandUi ui(item.id);
            const UpdateResult result = target.UpdateCommand(ui);
            // An entry nobody serves is never offered.
            action->setEnabled(
                result == UpdateResult::CommandOnly ||
                (result == UpdateResult::Updated && (!ui.EnableSet() || ui.IsEnabled())));
            // An item becomes checkable only if its handler set a check state, so plain commands
            // get no check mark.
            if (ui.CheckSet()) {
                action->setCheckable(true);
                action->setChecked(ui.IsChecked());
            }
            break;
        }
        }
    }
}

CommandId TrackContextMenu(const std::vector<MenuItem>& items, velloran::ui::CommandTarget& target,
                           QPoint screen, QWidget* parent) {
    QMenu menu(parent);
    menu.setObjectName(QStringLiteral("chartContextMenu"));
    FillContextMenu(menu, items, target);
    // exec blocks until the menu closes. The chosen action belongs to the local menu, so its
    // identifier has to be read before this function returns.
    QAction* chosen = menu.exec(screen);
    return chosen != nullptr ? static_cast<CommandId>(chosen->data().toULongLong()) : 0;
}
