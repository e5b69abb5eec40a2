// The menu walk of the coaxial-probe window (tests/programs/menus/MenuWalk.h).

#include "platform/ui/core/Application.h"
#include "programs/vovur/VovurApp.h"
#include "programs/vovur/VovurResources.h"
#include "tests/programs/menus/MenuWalk.h"

#include <gtest/gtest.h>

namespace {

using menuwalk::ExpectEveryItemHandled;
using menuwalk::MenuWalk;
using menuwalk::Unhandled;
using menuwalk::Wait;
using velloran::ui::CommandId;

TEST_F(MenuWalk, Vovur) {
    vovur::VovurApp app(Profile(vovur::kAppTitle), *store);
    app.Document().SetDocumentsFolder(dir / "Documents");
    app.Show(true);
    Wait(200);
    const Unhandled listed{};
    ExpectEveryItemHandled(
        "Vovur", app.Frame(), [&app](CommandId id) { return app.Router().Execute(id); }, listed,
        {velloran::ui::kAppExit});
}

} // namespace
