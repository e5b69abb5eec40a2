#pragma once
// What a probe channel needs of the document that owns it. The channel's floor owns this
// contract and never includes a document; the probe document implements it, tests give a
// channel a host of their own, and a channel without a host sees NoProbeHost.
//
// To add a need of the channel: add a virtual here with the behaviour of a host that has
// nothing to offer in NoProbeHost, then implement it in the document.

class CProbe;

class ProbeHost {
public:
    virtual ~ProbeHost() = default;

    // A loaded channel whose refresh standard is the calibration module: its module choice is
    // renewed (the module forgotten, the connected modules counted and one chosen, its
    // direction found). Called once the channel's record has been read in full.
    virtual void RenewModule(CProbe& probe) = 0;
    // True when the channel's calibration module is present and selected.
    virtual bool ModuleSelected(const CProbe& probe) const = 0;
};

// A host without a document: no calibration modules.
class NoProbeHost : public ProbeHost {
public:
    void RenewModule(CProbe&) override {}
    bool ModuleSelected(const CProbe&) const override { return false; }

    static NoProbeHost& Instance();
};
