#pragma once

#include "app/channel/ChannelMgrOf.h"
#include "chart/viewcmd/ChannelFrequencies.h"
#include "engine/line/Line.h"
#include "engine/line/LineArchive.h"
#include "engine/line/LineHandOver.h"

#include <vector>

// How the manager reaches a transmission-line channel: CLine keeps its instrument pointer and
// frequency list as public fields.
template <> struct ChannelTraits<CLine> : ChannelTraitsByMember<CLine> {
    // The document is its channels' host.
    using Document = LineHost;
    static void SetDocument(CLine& c, LineHost* document) { c.SetHost(document); }
    static IMeas* GetInstrument(const CLine& c) { return c.instrument; }
    static void Serialize(CLine& c, CArchive& ar) { SerializeLine(c, ar); }

    static void ForgetInstrument(CLine& c) { c.instrument = nullptr; }
    // A set-up that fails has told the operator; the hand-over itself stands.
    static void ActivateInstrument(CLine& c, const CLine* previous) {
        ActivateLineAfter(c, previous);
    }

    static void SetFrequencies(CLine& c, const std::vector<double>& f, int sweepType) {
        c.SetStartFrequency(f.front());
        c.SetStopFrequency(f.back());
        c.SetNumPoints(static_cast<int>(f.size()));
        c.SetSweepType(sweepType);
        c.sweep.frequencyList.SetSize(static_cast<int>(f.size()));
        for (int i = 0; i < c.sweep.frequencyList.GetSize(); ++i)
            c.sweep.frequencyList[i] = f[static_cast<std::size_t>(i)];
    }
};

// The channels of the transmission-line document; the trace commands ask them for a sweep.
class CChannelMgr : public CChannelMgrOf<CLine>, public IChannelFrequencies {
public:
    using CChannelMgrOf<CLine>::CChannelMgrOf;
    bool GetChannelFrequencies(int channel, std::vector<double>& hertz) const override {
        const CLine* line = GetChannel(channel);
        if (line == nullptr)
            return false;
        const CFreqList& f = line->sweep.frequencyList;
        hertz.assign(f.GetData(), f.GetData() + f.GetSize());
        return true;
    }
};
