#pragma once
// What a channel needs of the document that owns it: where its results go, which analyzer
// module and hardware it works with, and the dialogs it opens. The engine owns this contract
// and never includes a document; the transmission-line document implements it, tests give a
// channel a host of their own, and a channel without a host sees NoLineHost.
//
// To add a need of the channel: add a pure virtual here, the behaviour of a host that has
// nothing to offer in NoLineHost, then implement it in the document.

#include "engine/line/BackingStepDialog.h"
#include "engine/line/StackSettings.h"

#include <memory>
#include <string>

class CLine;
class CMyTrace;

class LineHost {
public:
    virtual ~LineHost() = default;

    // Result slot 0 ("Data") to 3 ("Memory 3") the calculation writes into; null: the host
    // keeps no slot of that number (the calculation then works on a scratch slot).
    virtual CMyTrace* ResultSlot(int slot) = 0;
    // The selected module's "INSTRUMENT CLSID" text, which the channel's module identity
    // (instruments/core/ModuleIdentity.h) is made from.
    virtual std::string InstrumentClsid() const = 0;
    // Ports of the connected analyzer; 0 when unknown.
    virtual int PortCount() const = 0;
    // The analyzer answered that its test set measures forward only.
    virtual bool ForwardOnlyHardware() const = 0;
    // "Retrieve with Pause" is running: each retrieve step asks before it reads.
    virtual bool RetrieveWithPause() const = 0;

    // The Define Measurement sheet on page (-1: the sheet's own choice).
    virtual void ShowSetupSheet(CLine& line, int page) = 0;
    // The polynomial fit's report of the model's figures.
    virtual void ShowFitStatistics(CLine& line, const std::string& report, int model) = 0;
    // A new step dialog of the arbitrary-backed retrieve; null when the program has none.
    virtual std::unique_ptr<BackingStepDialog> CreateBackingStepDialog() = 0;
    // The cal set to upload into: freeText asks for a typed description, otherwise one of
    // "Cal Set :1" .. "Cal Set :8" (chosen may be the whole name or its number); false after
    // Cancel.
    virtual bool AskCalSetLocation(bool freeText, std::string& chosen) = 0;
    // The "Measure Stacked Model" dialog, modal; true after Calculate.
    virtual bool RunStackDialog(CLine& line, StackSettings& settings) = 0;

    // The document's side of the analyzer set-up.
    // Empties the result slots so that the next calculation refills them.
    virtual void ClearTraceSlots() = 0;
    // Redraws every view of the document.
    virtual void UpdateAllViews() = 0;
    // The chart view takes the active channel's new sweep.
    virtual void RefreshActiveChannel() = 0;
    // Brings the main window back on top after the analyzer took the focus.
    virtual void BringMainWindowToTop() = 0;
    // The "Select Cal Set" sheet with one cal-set page showing prompt; true after OK (the page
    // has then put the chosen cal set into effect); false after Cancel or without the sheet.
    virtual bool RunCalSetSelection(CLine& line, const std::string& prompt) = 0;
};

// A host without a document: no result slots, no module, no dialogs; the fit report goes to
// a message box.
class NoLineHost : public LineHost {
public:
    CMyTrace* ResultSlot(int) override { return nullptr; }
    std::string InstrumentClsid() const override { return {}; }
    int PortCount() const override { return 0; }
    bool ForwardOnlyHardware() const override { return false; }
    bool RetrieveWithPause() const override { return false; }
    void RefreshActiveChannel() override {}
    void ShowSetupSheet(CLine&, int) override {}
    void ShowFitStatistics(CLine& line, const std::string& report, int model) override;
    std::unique_ptr<BackingStepDialog> CreateBackingStepDialog() override { return nullptr; }
    bool AskCalSetLocation(bool, std::string&) override { return false; }
    bool RunStackDialog(CLine&, StackSettings&) override { return false; }
    // No slots, no views and no window: the set-up has nothing of the document to renew.
    void ClearTraceSlots() override {}
    void UpdateAllViews() override {}
    void BringMainWindowToTop() override {}
    // No sheet to choose in: the calibration stays as the analyzer has it.
    bool RunCalSetSelection(CLine&, const std::string&) override { return false; }

    static NoLineHost& Instance();
};
