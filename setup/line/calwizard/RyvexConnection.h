#pragma once
// Stand-in for the outside connection library's platform question: whether the program runs
// on an analyzer of the Ryvex family. This build never does.

namespace velloran::calwizard {

bool IsRunningOnRyvex();

} // namespace velloran::calwizard
