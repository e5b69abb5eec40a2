// The menu walk of the transmission-line window (tests/programs/menus/MenuWalk.h).

#include "platform/ui/core/Application.h"
#include "programs/vudo/VudoApp.h"
#include "programs/vudo/VudoResources.h"
#include "tests/programs/menus/MenuWalk.h"

#include <gtest/gtest.h>

namespace {

using menuwalk::MenuWalk;
using menuwalk::Unhandled;

TEST_F(MenuWalk, Vudo) {
    // The platform's editing and pane keys of the window's accelerator table: no menu item
    // offers them and nothing in the window cuts, pastes or steps between panes.
    const Unhandled listed{
        {vudo::id::kEditCut, "Ctrl+X and Shift+Del: nothing in the window can be cut"},
        {vudo::id::kEditPaste, "Ctrl+V and Shift+Ins: nothing in the window takes a paste"},
        {vudo::id::kNextPane, "F6: the window has no split panes to step through"},
        {vudo::id::kPrevPane, "Shift+F6: the window has no split panes to step through"},
    };
    WalkFrameApplication<vudo::VudoApp>("vudo", vudo::kAppTitle, listed);
}

} // namespace
