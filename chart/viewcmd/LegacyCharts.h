#pragma once
// The charts of a setup file older than the chart section, rebuilt from the document's four
// result slots: one chart with the document's titles; when slot 0 holds data, the active
// channel's results container filled from it and a "Data" trace of it in e' (named after the
// slot's label), memory k of that trace holding slot k, and a memory trace for each shown
// memory slot, named after its label or "MEM<k>(Tr<number>)". Every method application's
// document runs the same rebuild; what it stores besides (its channel's other arrays) and how
// a slot's arrays become a container stay the application's.

#include "chart/results/MyTrace.h"
#include "model/data/FreqList.h"
#include "model/data/PortPair.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>

class CChartDocument;
class CDataContainer;
class IChannelFrequencies;

// What the rebuild reads of the application's document.
struct LegacyChartSource {
    std::array<const CMyTrace*, 4> resultSlots{}; // result slot 0 and memories 1 to 3; none null
    std::string title;                            // the document's chart title and subtitle
    std::string subtitle;
    int channel = -1;           // the active channel's number; below 1: none, no traces
    CPortPair ports;            // the port pair the result containers carry
    std::int64_t timeStamp = 0; // the file's result time, seconds since 1970
    const IChannelFrequencies* channels = nullptr; // the channels' sweeps (may be null)
    // A slot's arrays into a type-8 container of the channel, at the channel's frequencies;
    // the container is then valid.
    std::function<void(const CMyTrace& slot, CDataContainer& container)> copyResults;
};

// Resets charts (every chart, the data managers) and rebuilds them from source. May throw;
// the caller then resets the view.
void ConvertLegacyTraces(CChartDocument& charts, const LegacyChartSource& source);
