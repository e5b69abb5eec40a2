// The menu walk of the arch window (tests/programs/menus/MenuWalk.h).

#include "methods/arch/document/DeraIdentity.h"
#include "platform/ui/core/Application.h"
#include "programs/dera/DeraApp.h"
#include "tests/programs/menus/MenuWalk.h"

#include <gtest/gtest.h>

namespace {

using menuwalk::ExpectEveryItemHandled;
using menuwalk::MenuWalk;
using menuwalk::Unhandled;
using menuwalk::Wait;
using velloran::ui::CommandId;

TEST_F(MenuWalk, Dera) {
    dera::DeraApp app(Profile(dera::kAppTitle), *store);
    app.Document().SetDocumentsFolder(dir / "Documents");
    app.Show(true);
    Wait(200);
    const Unhandled listed{};
    ExpectEveryItemHandled(
        "Dera", app.Frame(), [&app](CommandId id) { return app.Router().Execute(id); }, listed,
        {velloran::ui::kAppExit});
}

} // namespace
