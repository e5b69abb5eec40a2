// The menu walk of the coaxial-probe window (tests/programs/menus/MenuWalk.h).

#include "platform/ui/core/Application.h"
#include "programs/vovur/VovurApp.h"
#include "programs/vovur/VovurResources.h"
#include "tests/programs/menus/MenuWalk.h"

#include <gtest/gtest.h>

namespace {

using menuwalk::MenuWalk;

TEST_F(MenuWalk, Vovur) {
    WalkFrameApplication<vovur::VovurApp>("Vovur", vovur::kAppTitle, {});
}

} // namespace
