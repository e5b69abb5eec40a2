#pragma once
// What the Define Measurement sheet holds between binding and Apply: the bound channel's own
// setting groups, by value, in the channel's units, and what the channel's analyzer offers.
// The pages show these groups and write back into them; Apply hands the groups to the
// channel. A setting therefore has one name from the page to the channel.

#include "engine/line/LineOptions.h"
#include "engine/line/LineSweep.h"
#include "engine/line/SampleHolder.h"

struct LineSetupSettings {
    LineSweep sweep; // without its frequency list, which stays the channel's
    SampleHolder holder;
    ModelOptions options;
    Corrections corrections;

    // What the analyzer offers, read when the sheet is bound.
    bool logSweepAllowed = true;
    bool ifbwPowerSupported = false;
    int portCount = 0;

    // Sheet state handed to the channel.
    bool instrumentSettingsChanged = false;
    int lastActivePage = -1;
};
