#pragma once
// The operator at the probe, for tests: answers each prompt of a probe sequence in turn (the
// first button, or the second), first doing what the prompt asked (the action, e.g. telling
// the simulator what is under the probe now), and records every prompt text it answered. A
// prompt the script has no answer for is aborted and listed in unscripted.

#include "instruments/core/ModuleClassIds.h"
#include "methods/probe/channel/Probe.h"
#include "methods/probe/channel/ProbeHost.h"
#include "platform/operator/ScriptedOperator.h"

#include <deque>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

namespace probetest {

// The scripted operator that also acts when a message box is shown (connects the short the
// box asks for, say), before the box is answered.
class ActingOperator : public velloran::op::ScriptedOperator {
public:
    int MessageBox(std::string_view text, std::string_view caption, unsigned style) override {
        if (onMessage)
            onMessage(std::string(text));
        return ScriptedOperator::MessageBox(text, caption, style);
    }
    std::function<void(const std::string&)> onMessage;
};

class ProbeOperator {
public:
    struct Answer {
        bool first = true;            // the first button ("Measure", "Yes")
        std::function<void()> action; // done before the button is pressed
    };

    ProbeOperator() : use_(op) { Arm(); }

    // The next prompts get these answers.
    void Press(bool first = true, std::function<void()> action = {}) {
        answers_.push_back({first, std::move(action)});
    }
    void Measure(std::function<void()> action = {}) { Press(true, std::move(action)); }
    void Abort() { Press(false); }

    ActingOperator op;
    std::vector<std::string> prompts;     // prompt texts answered, in order
    std::vector<std::string> unscripted;  // prompts found without an answer
    std::size_t Left() const { return answers_.size(); }

private:
    void Arm() {
        op.OnPump([this] {
            Respond();
            Arm();
        });
    }
    // A prompt waits when its window is alive and shown with the first button enabled.
    void Respond() {
        for (int i = op.WindowCount() - 1; i >= 0; --i) {
            const auto& w = op.Window(i);
            if (w.kind != velloran::op::WindowState::Kind::Progress || !w.alive || !w.visible ||
                !w.okEnabled || w.okPressed || w.abortPressed)
                continue;
            if (answers_.empty()) {
                unscripted.push_back(w.text);
                op.PressAbort(i);
                return;
            }
            ProbeOperator::Answer a = std::move(answers_.front());
            answers_.pop_front();
            prompts.push_back(w.text);
            if (a.action)
                a.action();
            if (a.first)
                op.PressOk(i);
            else
                op.PressAbort(i);
            return;
        }
    }

    velloran::op::ScopedOperator use_;
    std::deque<ProbeOperator::Answer> answers_;
};

using Names = std::vector<std::string>;

inline Names Concat(std::initializer_list<Names> parts) {
    Names out;
    for (const Names& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

// The analyzer's calls of a prompt the operator answered with its first button.
inline const Names kAnsweredPrompt = {"LabelOkCancel", "LabelInst", "SetOkCancel", "LabelOk"};

// The analyzer's calls of an air/short/water calibration whose prompts were all answered with
// the first button, up to the download.
inline const Names kAirShortWaterUntilDownload =
    Concat({{"Continous", "CorrectionOff", "DisplayData", "SetDisplayFormat"},
            kAnsweredPrompt,
            {"MeasStd", "DataToMemory", "DataDivMemory", "Continous"},
            kAnsweredPrompt,
            {"DisplayData", "MeasStd", "DataDivMemory", "DataDivMemory", "Continous"},
            kAnsweredPrompt,
            {"DisplayData", "MeasStd", "ClearLabels", "LabelInst", "Continous"},
            kAnsweredPrompt});

// A channel of the document host on the analyzer, with a sweep of three points from 1 to
// 3 GHz under the limits of no analyzer.
inline void ThreePointChannel(CProbe& probe, ProbeHost& host, int channel, IMeas* meas) {
    CProbe::Limits() = ProbeAnalyzerLimits{};
    probe.SetDocument(&host);
    probe.SetChannelNumber(channel);
    probe.SetNumPoints(3);
    probe.SetStartFrequency(1e9);
    probe.SetStopFrequency(3e9);
    probe.SetInstrument(meas);
    probe.BuildFrequencyList();
}

// A document of the test's own: the instrument module's class id, and what the channel told it.
class TestProbeHost : public NoProbeHost {
public:
    explicit TestProbeHost(std::string clsid = std::string(velloran::instruments::kTrekmodClsid))
        : clsid_(std::move(clsid)) {}
    void RenewModule(CProbe& probe) override { probe.ResetModule(); }
    bool ModuleSelected(const CProbe& probe) const override { return probe.m_module.IsSelected(); }
    std::string InstrumentModuleClsid() const override { return clsid_; }
    void ClearTraceSlots() override { ++cleared; }
    void NotifyView() override { ++notified; }
    void RefreshActiveChannel(CProbe&) override { ++refreshed; }
    void CalibrationStored(CProbe&) override { ++stored; }
    void StoreResult(CProbe& probe) override {
        ++results;
        lastResult = probe.m_result;
    }
    bool ChooseVexaModule(const std::vector<std::string>& texts, const std::string& current,
                          int& chosen) override {
        offered = texts;
        preselected = current;
        chosen = choice;
        return choice >= 0;
    }

    int cleared = 0, notified = 0, refreshed = 0, stored = 0, results = 0;
    CData lastResult;
    std::vector<std::string> offered;
    std::string preselected;
    int choice = -1; // the operator's choice among several modules; -1 cancels

private:
    std::string clsid_;
};

} // namespace probetest
