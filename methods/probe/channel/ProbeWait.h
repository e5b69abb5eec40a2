#pragma once
// The one observer of the probe channels' waits on their analyzer: the channel that takes the
// instrument gives it to the module, and a channel's status window, while it is up, takes the
// wait's Cancel. The operation that waited asks it what failed (AnalyzerWait::End).

#include "instruments/wait/AnalyzerWait.h"

AnalyzerWait& ProbeAnalyzerWait();
