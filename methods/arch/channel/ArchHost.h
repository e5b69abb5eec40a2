#pragma once
// What an arch channel needs of the document that owns it. The channel's floor owns this
// contract and never includes a document; the arch document implements it, tests give a
// channel a host of their own, and a channel without a host sees NoArchHost.
//
// To add a need of the channel: add a virtual here with the behaviour of a host that has
// nothing to offer in NoArchHost, then implement it in the document.

#include <string>

class CArch;
class CMyTrace;
class IMeas;

class ArchHost {
public:
    virtual ~ArchHost() = default;

    // The document's analyzer (null when none is connected). The calibration and the sweep
    // and gate steps of a measurement talk to it; it is the active channel's own.
    virtual IMeas* Instrument() const = 0;
    // The selected instrument module's class-id text ("{F6C9...}"), empty when none.
    virtual std::string ModuleClsid() const = 0;
    // The analyzer's port count as read on connection (0 until then).
    virtual int PortCount() const = 0;
    // The result slot 0 ("< Data"); null when the document has none.
    virtual CMyTrace* DataRecord() = 0;
    // Clears both flags of the result slot and of memories 1 to 3.
    virtual void ClearTraceSlots() = 0;
    // Every view redraws.
    virtual void UpdateAllViews() = 0;
    // The first view re-reads the channel (its recompute message).
    virtual void RefreshView() = 0;
    // After a set-up: the channel's result data takes the new frequency list unless it holds
    // data, and the channel's traces are refreshed.
    virtual void RefreshChannelResults(CArch& arch) = 0;
};

// A host without a document: no analyzer, no module, no result slots.
class NoArchHost : public ArchHost {
public:
    IMeas* Instrument() const override { return nullptr; }
    std::string ModuleClsid() const override { return {}; }
    int PortCount() const override { return 0; }
    CMyTrace* DataRecord() override { return nullptr; }
    void ClearTraceSlots() override {}
    void UpdateAllViews() override {}
    void RefreshView() override {}
    void RefreshChannelResults(CArch&) override {}

    static NoArchHost& Instance();
};
