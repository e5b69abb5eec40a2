#pragma once
// A context menu built from menu entries, its items' states asked of a command target right
// before it opens; the chosen command comes back instead of being run.

#include "platform/ui/core/CommandTarget.h"
#include "platform/ui/core/MenuTable.h"

#include <QPoint>
#include <vector>

class QMenu;
class QWidget;

// Fills menu with the entries; each command action carries its identifier as data.
void FillContextMenu(QMenu& menu, const std::vector<velloran::ui::MenuItem>& items,
                     velloran::ui::CommandTarget& target);
// Shows the menu at a screen point and answers the chosen command, 0 when none.
velloran::ui::CommandId TrackContextMenu(const std::vector<velloran::ui::MenuItem>& items,
                                         velloran::ui::CommandTarget& target, QPoint screen,
                                         QWidget* parent);
