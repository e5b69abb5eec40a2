// The menu walk of the resonant-cavity window (tests/programs/menus/MenuWalk.h).

#include "methods/cavity/shell/CavityShellIds.h"
#include "methods/cavity/shell/ui/CavityApp.h"
#include "platform/ui/core/Application.h"
#include "tests/programs/menus/MenuWalk.h"

#include <gtest/gtest.h>

namespace {

using menuwalk::ExpectEveryItemHandled;
using menuwalk::MenuWalk;
using menuwalk::Unhandled;
using menuwalk::Wait;
using velloran::ui::CommandId;

TEST_F(MenuWalk, Cavity) {
    velloran::ui::MemoryProfile memory;
    cavity::CavityApp app(memory, *store, false);
    // The engine's first idle step asks for the analyzer.
    menuwalk::Walker startup;
    app.Start();
    Wait(200);
    const Unhandled listed{};
    ExpectEveryItemHandled("Cavity", app.Frame(),
                           [&app](CommandId id) { return app.Router().Execute(id); }, listed,
                           {cavity::kCmdExit});
}

} // namespace
