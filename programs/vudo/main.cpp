// The transmission-line application.
//   vudo [file]            the window (after the splash), opening file
//   vudo -Embedding|-Automation   started for automation: hidden, no splash
// A second start hands its file over to the instance that runs and ends.

#include "app/frame/ui/FrameMain.h"
#include "programs/vudo/VudoApp.h"
#include "programs/vudo/VudoResources.h"

int main(int argc, char** argv) {
    return frame::RunFrameMain(argc, argv, vudo::Identity(),
                               [](velloran::ui::Profile& profile, velloran::registry::Store store) {
                                   return std::make_unique<vudo::VudoApp>(profile,
                                                                          std::move(store));
                               });
}
