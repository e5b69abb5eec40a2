#pragma once
// The probe document's channels: the shared channel manager over CProbe. The hand-over on a
// change of the active channel differs from the transmission line's: the old channel only
// forgets the instrument (the probe keeps its calibration itself), and the new one sets the
// analyzer up for its own sweep.

#include "app/channel/ChannelMgrOf.h"
#include "chart/viewcmd/ChannelFrequencies.h"
#include "methods/probe/channel/Probe.h"

struct ProbeChannelTraits : ChannelTraitsByMember<CProbe> {
    using Document = ProbeHost;
    static void SetDocument(CProbe& c, ProbeHost* host) { c.SetDocument(host); }
    static void DetachInstrument(CProbe& c) { c.ClearInstrument(); }
};

class CProbeChannelMgr : public CChannelMgrOf<CProbe, ProbeChannelTraits>,
                         public IChannelFrequencies {
public:
    explicit CProbeChannelMgr(ProbeHost* host) : CChannelMgrOf(host) {}
    bool GetChannelFrequencies(int channel, std::vector<double>& hertz) const override {
        const CProbe* probe = GetChannel(channel);
        if (probe == nullptr)
            return false;
        hertz.assign(probe->m_freqs.GetData(), probe->m_freqs.GetData() + probe->m_freqs.GetSize());
        return true;
    }
};
