#pragma once
// The arch document's channels: the shared channel manager over CArch, whose channels know
// their document only as an ArchHost.

#include "app/channel/ChannelMgrOf.h"
#include "methods/arch/channel/Arch.h"

struct ArchChannelTraits : ChannelTraitsByMember<CArch> {
    using Document = ArchHost;
    static void SetDocument(CArch& c, ArchHost* host) { c.SetDocument(host); }
    static void ForgetInstrument(CArch& c) { c.DetachInstrument(); }
};

using CArchChannelMgr = CChannelMgrOf<CArch, ArchChannelTraits>;
