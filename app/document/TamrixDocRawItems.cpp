/*
 * Holds the fixed table of data sets that can be shown as traces and turns an entry into a trace
 * request for the chart view. The table is joined once from two literal lists and a generated
 * block of S-parameters. A caller picks an entry by position or through FindRawItem, and
 * ShowRawItem names it with the channel's ports and passes it to the host as a new active trace.
 */
#include "app/document/TamrixDocRawItems.h"

#include "app/document/TamrixDoc.h"
#include "model/format/PlotFormat.h"

#include <iterator>
#include <vector>

namespace {

using P = RawItemPorts;
constexpr int kLogMag = kPlotLogMag;

// Row order is the dialog's order. Kinds 3 and 4 reuse the same data types, so ED and GRL ED
// differ only by kind, and the two "Data" rows differ only by plot format.
constexpr RawItem kBeforeSParameters[] = {
    {"Data", P::Fixed, "", 0, 8, kPlotEpsReal}, {"Data", P::Fixed, "", 0, 8, kPlotMuReal},
    {"ED", P::P1P1, "", 3, 9, kLogMag},         {"ED", P::P2P2, "", 3, 10, kLogMag},
    {"ER", P::P1P1, "", 3, 11, kLogMag},        {"ER", P::P2P2, "", 3, 12, kLogMag},
    {"ES", P::P1P1, "", 3, 13, kLogMag},        {"ES", P::P2P2, "", 3, 14, kLogMag},
    {"ET", P::P2P1, "", 3, 15, kLogMag},        {"ET", P::P1P2, "", 3, 16, kLogMag},
    {"EL", P::P2P1, "", 3, 17, kLogMag},        {"EL", P::P1P2, "", 3, 18, kLogMag},
    {"EX", P::P2P1, "", 3, 19, kLogMag},        {"EX", P::P1P2, "", 3, 20, kLogMag},
    {"GRL ED", P::P1P1, "", 4, 9, kLogMag},     {"GRL ED", P::P2P2, "", 4, 10, kLogMag},
    {"GRL ER", P::P1P1, "", 4, 11, kLogMag},    {"GRL ER", P::P2P2, "", 4, 12, kLogMag},
    {"GLR ET", P::P2P1, "", 4, 15, kLogMag}, // "GLR": the name the program has always shown
    {"GRL ET", P::P1P2, "", 4, 16, kLogMag},    {"GRL EX", P::P2P1, "", 4, 19, kLogMag},
    {"GRL EX", P::P1P2, "", 4, 20, kLogMag},
};

// The S-parameter groups: S11, S21, S12, S22 of the channel's ports, named with the suffix.
struct SParameterGroup {
    const char* suffix;
    int kind;
};
// Each group becomes four rows in Items, so the total is 22 rows before, 8 x 4 = 32 here and 7
// after, which makes 61.
constexpr SParameterGroup kSParameterGroups[] = {
    {"", 5},       {"(R)", 6},    {"(D)", 7},         {"(Ave)", 33},
    {"(Fwd)", 34}, {"(Rev)", 35}, {"(GRL plate)", 9}, {"(GRL empty)", 8},
};

constexpr RawItem kAfterSParameters[] = {
    {"Short backed", P::Fixed, "", 10, 21, kLogMag},
    {"ARB Sample", P::Fixed, "", 11, 21, kLogMag},
    {"ARB Backing", P::Fixed, "", 12, 24, kLogMag},
    {"Single thickness", P::Fixed, "", 13, 21, kLogMag},
    {"Double thickness", P::Fixed, "", 14, 24, kLogMag},
    {"Stack sample/backing", P::Fixed, "", 15, 22, kLogMag},
    {"Stack sample/backing/dielectric", P::Fixed, "", 16, 23, kLogMag},
};

// Built on the first call and never changed afterwards, so the spans and item pointers handed out
// stay valid until the program ends.
const std::vector<RawItem>& Items() {
    static const std::vector<RawItem> items = [] {
        std::vector<RawItem> all(std::begin(kBeforeSParameters), std::end(kBeforeSParameters));
        for (const SParameterGroup& g : kSParameterGroups) {
            all.push_back({"S", P::P1P1, g.suffix, g.kind, 21, kLogMag});
            all.push_back({"S", P::P2P1, g.suffix, g.kind, 22, kLogMag});
            all.push_back({"S", P::P1P2, g.suffix, g.kind, 23, kLogMag});
            all.push_back({"S", P::P2P2, g.suffix, g.kind, 24, kLogMag});
        }
        all.insert(all.end(), std::begin(kAfterSParameters), std::end(kAfterSParameters));
        return all;
    }();
    return items;
}

} // namespace

std::span<const RawItem> RawItems() {
    return Items();
}

// All three values must match, and the first match in table order wins. The pointer refers to the
// shared table and must not be freed.
const RawItem* FindRawItem(int kind, int dataType, int plotFormat) {
    for (const RawItem& item : Items()) {
        if (item.kind == kind && item.dataType == dataType && item.plotFormat == plotFormat) {
            return &item;
        }
    }
    return nullptr;
}

// Port order matters in the label: with port1 = 1 and port2 = 2, a P2P1 row passes 2 and then 1 to
// FormatPortLabel.
RawItemTrace MakeRawItemTrace(const RawItem& item, const CLine& channel) {
    RawItemTrace trace;
    const int p1 = channel.sweep.port1;
    const int p2 = channel.sweep.port2;
    switch (item.ports) {
    case P::Fixed:
        trace.name = item.prefix;
        break;
    case P::P1P1:
        trace.name = FormatPortLabel(item.prefix, p1, p1, item.suffix);
        break;
    case P::P2P1:
        trace.name = FormatPortLabel(item.prefix, p2, p1, item.suffix);
        break;
    case P::P1P2:
        trace.name = FormatPortLabel(item.prefix, p1, p2, item.suffix);
        break;
    case P::P2P2:
        trace.name = FormatPortLabel(item.prefix, p2, p2, item.suffix);
        break;
    }
    trace.id = CMeasDataId(channel.GetChannelNumber(), item.kind);
    trace.dataType = item.dataType;
    trace.plotFormat = item.plotFormat;
    return trace;
}

void CTamrixDoc::ShowRawItem(const RawItem& item, int channel) {
    if (!host_->HasView()) {
        return;
    }
    RawItemTrace trace;
    // A fixed name needs no ports, so these items are requested without looking the channel up.
    if (item.ports == RawItemPorts::Fixed) {
        trace.name = item.prefix;
        trace.id = CMeasDataId(channel, item.kind);
        trace.dataType = item.dataType;
        trace.plotFormat = item.plotFormat;
    } else {
        // The dialog offers only the channels there are; a stale number names no ports.
        const CLine* line = channels.GetChannel(channel);
        if (!line) {
            return;
        }
        trace = MakeRawItemTrace(item, *line);
        // The identifier carries the number the caller asked for, replacing the one
        // MakeRawItemTrace took from the channel.
        trace.id = CMeasDataId(channel, item.kind);
    }
    host_->ExecuteNewActiveTrace(trace);
}
