#pragma once
// A document for arch channels under test: the analyzer it lends, the module class id, the
// result slot, and counts of what the channel asked of it.

#include "chart/results/MyTrace.h"
#include "methods/arch/channel/Arch.h"
#include "methods/arch/channel/ArchHost.h"

#include <string>

struct TestArchHost : ArchHost {
    IMeas* instrument = nullptr;
    std::string clsid;
    int ports = 2;
    CMyTrace record{CMyTrace::kDataCaptionId};
    int clearedSlots = 0, viewUpdates = 0, viewRefreshes = 0, resultRefreshes = 0;

    IMeas* Instrument() const override { return instrument; }
    std::string ModuleClsid() const override { return clsid; }
    int PortCount() const override { return ports; }
    CMyTrace* DataRecord() override { return &record; }
    void ClearTraceSlots() override { ++clearedSlots; }
    void UpdateAllViews() override { ++viewUpdates; }
    void RefreshView() override { ++viewRefreshes; }
    void RefreshChannelResults(CArch&) override { ++resultRefreshes; }
};
