#pragma once
// The tables of one method application as the frame reads them: identity, the commands the
// frame serves, main menu, tool bar, accelerators, string table and status-bar panes.

#include "app/frame/FrameCommandIds.h"
#include "app/frame/FrameIdentity.h"
#include "platform/ui/core/MenuTable.h"
#include "platform/ui/core/StringTable.h"

#include <string>
#include <vector>

namespace frame {

// One status-bar pane: its string resource and the text that sizes it.
struct StatusPaneRow {
    CommandId id;
    std::string sizingText;
};

class FrameResources {
public:
    virtual ~FrameResources() = default;
    virtual const FrameIdentity& Identity() const = 0;
    virtual const FrameCommandIds& Commands() const = 0;
    virtual velloran::ui::MenuTable MainMenu() const = 0;
    virtual velloran::ui::ToolBarTable MainToolBar() const = 0;
    virtual velloran::ui::AcceleratorTable MainAccelerators() const = 0;
    virtual velloran::ui::StringTable Strings() const = 0;
    virtual std::vector<StatusPaneRow> StatusPanes() const = 0;
};

} // namespace frame
