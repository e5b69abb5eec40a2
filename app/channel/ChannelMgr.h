#pragma once

#include "app/channel/ChannelMgrOf.h"
#include "engine/line/Line.h"

#include <vector>

// How the manager reaches a transmission-line channel. CLine keeps its instrument pointer and
// frequency list as public fields. Where CLine has no instrument operation of its own yet,
// the manager still moves the pointer, so that only the active channel ever holds it; the
// channel's own operation takes over as soon as it exists.
template <> struct ChannelTraits<CLine> : ChannelTraitsByMember<CLine> {
    // The document is its channels' host.
    using Document = LineHost;
    static void SetDocument(CLine& c, LineHost* document) { c.SetHost(document); }
    static IMeas* GetInstrument(const CLine& c) { return c.instrument; }

    template <class L> static void SetInstrument(L& c, IMeas* p) {
        if constexpr (requires { c.SetInstrument(p); })
            c.SetInstrument(p);
        else
            c.instrument = p;
    }
    template <class L> static void DetachInstrument(L& c) {
        if constexpr (requires { c.DetachInstrument(); })
            c.DetachInstrument();
        else
            c.instrument = nullptr;
    }
    template <class L> static void ForgetInstrument(L& c) { c.instrument = nullptr; }
    template <class L> static void ActivateInstrument(L& c) {
        if constexpr (requires { c.ActivateInstrument(); })
            c.ActivateInstrument();
    }
    template <class L> static void BuildFrequencyList(L& c) {
        if constexpr (requires { c.BuildFrequencyList(); })
            c.BuildFrequencyList();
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

// The channels of the transmission-line document.
class CChannelMgr : public CChannelMgrOf<CLine> {
public:
    using CChannelMgrOf<CLine>::CChannelMgrOf;
};
