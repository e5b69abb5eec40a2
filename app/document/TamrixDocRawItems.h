#pragma once
// The "show" callbacks of the Measurements dialog: each puts one data set of a channel on the
// active chart as a new trace, through the undoable "New Trace" command of the chart view.

#include "model/data/MeasDataId.h"

#include <span>
#include <string>

class CLine;

// Which of the channel's ports the trace name carries, in order; Fixed: the name has none.
enum class RawItemPorts { Fixed, P1P1, P2P1, P1P2, P2P2 };

struct RawItem {
    const char* prefix; // the whole name when ports is Fixed
    RawItemPorts ports;
    const char* suffix;
    int kind;       // of the data identifier
    int dataType;   // of the data container: 8 material, 9-20 error terms, 21-24 S-parameters
    int plotFormat; // of the new trace
};

// The new trace a raw item asks the chart view for.
struct RawItemTrace {
    std::string name;
    CMeasDataId id; // setup id = the channel number, ports unset
    int dataType = 0;
    int plotFormat = 0;
};

// The 61 items in the dialog's order: results, calibration and GRL error terms, the measured,
// rotated, de-embedded, averaged, forward and reverse S-parameters, the GRL standards and the
// per-model measurements.
std::span<const RawItem> RawItems();
// The item of a data set; plotFormat tells the two result items apart. Null when none.
const RawItem* FindRawItem(int kind, int dataType, int plotFormat = 9);
// The trace of item for the channel (its ports name the trace).
RawItemTrace MakeRawItemTrace(const RawItem& item, const CLine& channel);
