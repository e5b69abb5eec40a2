// The menu walk of the arch window (tests/programs/menus/MenuWalk.h).

#include "methods/arch/document/DeraIdentity.h"
#include "platform/ui/core/Application.h"
#include "programs/dera/DeraApp.h"
#include "tests/programs/menus/MenuWalk.h"

#include <gtest/gtest.h>

namespace {

using menuwalk::MenuWalk;

TEST_F(MenuWalk, Dera) {
    WalkFrameApplication<dera::DeraApp>("Dera", dera::kAppTitle, {});
}

} // namespace
