#pragma once
// What a probe channel needs of the document that owns it. The channel's floor owns this
// contract and never includes a document; the probe document implements it, tests give a
// channel a host of their own, and a channel without a host sees NoProbeHost.
//
// To add a need of the channel: add a pure virtual here, the behaviour of a host that has
// nothing to offer in NoProbeHost, then implement it in the document.

#include <string>
#include <vector>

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

    // The selected instrument module's "INSTRUMENT CLSID" text (empty: none).
    virtual std::string InstrumentModuleClsid() const = 0;
    // The document's four result slots lose their data (the sweep changed).
    virtual void ClearTraceSlots() = 0;
    // The first view recomputes and redraws its charts.
    virtual void NotifyView() = 0;
    // The active chart view gives a results container without valid data the frequency list
    // and refreshes the channel's traces.
    virtual void RefreshActiveChannel(CProbe& probe) = 0;
    // After a calibration or a refresh: the view stores the channel's intermediate arrays
    // (stamped with the local time) and refreshes the channel's traces.
    virtual void CalibrationStored(CProbe& probe) = 0;
    // The document's data folder (the default user-standard tables lie there).
    virtual std::string DataFolder() const = 0;
    // The probe's analyzer port changed (the status bar shows it).
    virtual void PortChanged(CProbe& probe) = 0;
    // The document's data changed and wants saving.
    virtual void DocumentModified() = 0;
    // A measurement's frequencies (Hz) and permittivities (e', e'') for the first result slot.
    virtual void StoreResult(CProbe& probe) = 0;
    // Several calibration modules: the operator chooses one of texts (module order), the one
    // equal to current preselected. True with chosen set after OK; false after Cancel.
    virtual bool ChooseVexaModule(const std::vector<std::string>& texts,
                                  const std::string& current, int& chosen) = 0;
};

// A host without a document: no calibration modules, no views.
class NoProbeHost : public ProbeHost {
public:
    void RenewModule(CProbe&) override {}
    bool ModuleSelected(const CProbe&) const override { return false; }
    std::string InstrumentModuleClsid() const override { return {}; }
    // No slots, views, status bar or file: nothing to update.
    void ClearTraceSlots() override {}
    void NotifyView() override {}
    void RefreshActiveChannel(CProbe&) override {}
    void CalibrationStored(CProbe&) override {}
    // No data folder: the default tables are looked for in the working folder.
    std::string DataFolder() const override { return {}; }
    void PortChanged(CProbe&) override {}
    void DocumentModified() override {}
    void StoreResult(CProbe&) override {}
    // Nobody to choose: no module is chosen.
    bool ChooseVexaModule(const std::vector<std::string>&, const std::string&, int&) override {
        return false;
    }

    static NoProbeHost& Instance();
};
