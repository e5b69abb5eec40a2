// The arch reflectivity application.
//   dera [file.arc]               the window (after the splash), opening file
//   dera -Embedding|-Automation   started for automation: hidden, no splash
// A second start hands its file over to the instance that runs (Dera.Document's Show and
// OpenSetupFile) and ends.

#include "app/frame/ui/FrameMain.h"
#include "programs/dera/DeraApp.h"
#include "programs/dera/DeraResources.h"

int main(int argc, char** argv) {
    return frame::RunFrameMain(argc, argv, dera::Identity(),
                               [](velloran::ui::Profile& profile, velloran::registry::Store store) {
                                   return std::make_unique<dera::DeraApp>(profile,
                                                                          std::move(store));
                               });
}
