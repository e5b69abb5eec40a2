#pragma once
// A channel's host for engine tests: four result slots, the module and hardware facts set by
// the test, and the dialogs as hooks that record what the channel asked.

#include "chart/results/MyTrace.h"
#include "engine/line/Line.h"
#include "engine/line/LineHost.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class TestLineHost : public NoLineHost {
public:
    CMyTrace slots[4] = {CMyTrace(CMyTrace::kDataCaptionId), CMyTrace(CMyTrace::kMemory1CaptionId),
                         CMyTrace(CMyTrace::kMemory2CaptionId),
                         CMyTrace(CMyTrace::kMemory3CaptionId)};
    std::string clsid;
    int ports = 0;
    bool forwardOnly = false;
    bool pause = false;
    std::vector<int> sheetPages;      // every page the channel asked the sheet for
    std::vector<std::string> reports; // fit reports, instead of a message box when captured
    bool captureReports = false;
    std::function<std::unique_ptr<BackingStepDialog>()> backingDialog;
    std::function<bool(bool, std::string&)> calSet;
    std::function<bool(CLine&, StackSettings&)> stack;

    CMyTrace* ResultSlot(int slot) override {
        return slot >= 0 && slot <= 3 ? &slots[slot] : nullptr;
    }
    std::string InstrumentClsid() const override { return clsid; }
    int PortCount() const override { return ports; }
    bool ForwardOnlyHardware() const override { return forwardOnly; }
    bool RetrieveWithPause() const override { return pause; }
    void ShowSetupSheet(CLine&, int page) override { sheetPages.push_back(page); }
    void ShowFitStatistics(CLine& line, const std::string& report, int model) override {
        reports.push_back(report);
        if (!captureReports) {
            NoLineHost::ShowFitStatistics(line, report, model);
        }
    }
    std::unique_ptr<BackingStepDialog> CreateBackingStepDialog() override {
        return backingDialog ? backingDialog() : nullptr;
    }
    bool AskCalSetLocation(bool freeText, std::string& chosen) override {
        return calSet && calSet(freeText, chosen);
    }
    bool RunStackDialog(CLine& line, StackSettings& settings) override {
        return stack && stack(line, settings);
    }
};
