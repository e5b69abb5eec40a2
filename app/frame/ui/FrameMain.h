#pragma once
// The main() of a method application:
//   <program> [file]                      the window (after the splash), opening file
//   <program> -Embedding|-Automation      started for automation: hidden, no splash
// Owning the document class's bus name is the single-instance check: a second start hands
// its file over to the instance that runs (the identity's Show and OpenSetupFile) and ends.
// Without a bus the program runs without automation.

#include "app/frame/FrameIdentity.h"
#include "platform/registry/Store.h"

#include <functional>
#include <memory>

namespace velloran::ui {
class Profile;
}

namespace frame {

class FrameApp;

using MakeFrameApp =
    std::function<std::unique_ptr<FrameApp>(velloran::ui::Profile&, velloran::registry::Store)>;

int RunFrameMain(int argc, char** argv, const FrameIdentity& identity, const MakeFrameApp& make);

} // namespace frame
