#pragma once
// The arch document's channels: the shared channel manager over CArch, whose channels know
// their document only as an ArchHost. The trace commands read a channel's sweep through it.

#include "app/channel/ChannelMgrOf.h"
#include "chart/viewcmd/ChannelFrequencies.h"
#include "methods/arch/channel/Arch.h"

struct ArchChannelTraits : ChannelTraitsByMember<CArch> {
    using Document = ArchHost;
    static void SetDocument(CArch& c, ArchHost* host) { c.SetDocument(host); }
    static void ForgetInstrument(CArch& c) { c.DetachInstrument(); }
};

class CArchChannelMgr : public CChannelMgrOf<CArch, ArchChannelTraits>, public IChannelFrequencies {
public:
    using CChannelMgrOf::CChannelMgrOf;
    bool GetChannelFrequencies(int channel, std::vector<double>& hertz) const override {
        const CArch* arch = GetChannel(channel);
        if (arch == nullptr)
            return false;
        hertz.assign(arch->m_frequencies.GetData(),
                     arch->m_frequencies.GetData() + arch->m_frequencies.GetSize());
        return true;
    }
};
