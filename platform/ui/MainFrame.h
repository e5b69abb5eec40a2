#pragma once
// The main window of an application: menu bar, tool bar, accelerators and status bar built
// from tables, every item routed by its command identifier through a CommandRouter. Menu items
// are updated by the router right before their menu opens; tool-bar buttons whenever the
// application goes idle.

#include "platform/ui/core/CommandRouter.h"
#include "platform/ui/core/MenuTable.h"
#include "platform/ui/core/StringTable.h"

#include <QMainWindow>
#include <map>

class QAction;
class QLabel;
class QMenu;
class QShortcut;
class QToolBar;

namespace velloran::ui {

class MainFrame : public QMainWindow {
public:
    MainFrame(const CommandRouter& router, const StringTable& strings, QWidget* parent = nullptr);
    ~MainFrame() override;

    // Replaces the menu bar.
    void SetMenu(const MenuTable& menu);
    const MenuTable& Menu() const { return menu_; }
    // Replaces the tool bar; 0 is a separator; tool tips from the second half of the command's
    // string resource, status prompts from its first half.
    void SetToolBar(const ToolBarTable& buttons);
    // Window-wide shortcuts; a key text Qt cannot read is skipped.
    void SetAccelerators(const AcceleratorTable& accelerators);
    // Status-bar panes after the message area, by string resource (initial text).
    void AddStatusPane(std::uint32_t id, const QString& text);
    void SetStatusPaneText(std::uint32_t id, const QString& text);
    QLabel* StatusPane(std::uint32_t id) const;

    // Removes the menu items of a command from the menu bar (and from the table).
    void RemoveMenuItem(CommandId id);
    // The menu action of a command (the first one), null when the menu has none.
    QAction* MenuAction(CommandId id) const;
    QAction* ToolAction(CommandId id) const;
    QToolBar* ToolBar() const { return toolBar_; }
    // Runs the update handlers of every item of that menu, as before it is shown.
    void UpdateMenu(QMenu* menu);
    // Updates every menu item and tool-bar button.
    void UpdateAll();
    void UpdateToolBar();

    // Keeps the window above all others (position and size unchanged) or not.
    void SetTopmost(bool on);
    bool IsTopmost() const;

    // Runs a command through the router (what a menu item, button or accelerator does).
    bool RunCommand(CommandId id);

private:
    QMenu* BuildMenu(const MenuItem& popup, QWidget* parent);
    void ApplyState(QAction* action, CommandId id);

    const CommandRouter& router_;
    const StringTable& strings_;
    MenuTable menu_;
    std::multimap<CommandId, QAction*> menuActions_;
    std::multimap<CommandId, QAction*> toolActions_;
    std::vector<QShortcut*> shortcuts_;
    std::map<std::uint32_t, QLabel*> panes_;
    QToolBar* toolBar_ = nullptr;
};

} // namespace velloran::ui
