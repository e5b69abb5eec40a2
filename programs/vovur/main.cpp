// The coaxial-probe application.
//   vovur [file]                  the window (after the splash), opening file
//   vovur -Embedding|-Automation  started for automation: hidden, no splash
// A second start hands its file over to the instance that runs and ends.

#include "app/frame/ui/FrameMain.h"
#include "programs/vovur/VovurApp.h"
#include "programs/vovur/VovurResources.h"

int main(int argc, char** argv) {
    return frame::RunFrameMain(argc, argv, vovur::Identity(),
                               [](velloran::ui::Profile& profile, velloran::registry::Store store) {
                                   return std::make_unique<vovur::VovurApp>(profile,
                                                                            std::move(store));
                               });
}
