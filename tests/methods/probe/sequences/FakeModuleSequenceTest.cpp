// The probe sequences that switch a calibration module, against the recording analyzer and a
// recording switch-state library: the exact order of switches and analyzer calls of the module
// measurements after a calibration, of the refresh from the module, and of the direction test.

#include "instruments/core/ModuleClassIds.h"
#include "instruments/fake/FakeMeas.h"
#include "methods/probe/channel/Probe.h"
#include "methods/probe/channel/VexaSwitchState.h"
#include "tests/methods/probe/support/ProbeOperator.h"
#include "tests/methods/probe/support/SimulatedModules.h"

#include <cstdio>
#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

namespace {

using probetest::Names;
using velloran::instruments::FakeMeas;

// One module; every switch is logged with the number of analyzer calls made before it, so
// that switches and analyzer calls read back in one order.
class RecordingLibrary : public velloran::probe::VexaSwitchState {
public:
    explicit RecordingLibrary(const FakeMeas& meas) : meas_(meas) {}

    int GetNumberOfVexaModules() override { return 1; }
    int GetVexaModuleModelSerialNumbers(char* model, char* serial, int index) override {
        std::snprintf(model, kTextSize, "VX4420");
        std::snprintf(serial, kTextSize, "SN%06d", index + 1);
        return 0;
    }
    int SetVexaOnePortState(int port, int standard, int index) override {
        static const char* const names[] = {"open", "short", "load"};
        Log(std::string(names[standard]) + (port == 0 ? " A" : " B") + " #" +
            std::to_string(index));
        return 0;
    }
    int SetVexaThruState(int a, int b, int index) override {
        Log("thru " + std::to_string(a) + " " + std::to_string(b) + " #" + std::to_string(index));
        return 0;
    }
    void SetCancelCheck(CancelCheck) override {} // answers at once

    // Analyzer calls and switches (in brackets) as they came.
    Names Merged() const {
        const Names calls = meas_.callNames();
        Names out;
        std::size_t next = 0;
        for (const auto& [before, what] : switches_) {
            for (; next < before && next < calls.size(); ++next)
                out.push_back(calls[next]);
            out.push_back("[" + what + "]");
        }
        for (; next < calls.size(); ++next)
            out.push_back(calls[next]);
        return out;
    }
    void Clear() { switches_.clear(); }

private:
    void Log(std::string what) {
        switches_.emplace_back(meas_.callNames().size(), std::move(what));
    }

    const FakeMeas& meas_;
    std::vector<std::pair<std::size_t, std::string>> switches_;
};

const auto concat = probetest::Concat;

// The module's three states, each measured, then back to thru.
Names ModuleStates(const std::string& side) {
    return {"[open " + side + " #0]",
            "MeasStd",
            "[short " + side + " #0]",
            "MeasStd",
            "[load " + side + " #0]",
            "MeasStd",
            "Continous",
            "[thru 0 1 #0]"};
}

// A channel on an analyzer whose module is outside it (no built-in standards), its module
// chosen and its side known.
class ModuleSequence : public ::testing::Test {
protected:
    void SetUp() override {
        meas->setIdentification("Dalq,DQ8,SIM,1.0");
        probetest::ThreePointChannel(probe, host, 1, meas.get());
        ASSERT_TRUE(probe.m_module.Detect({}));
        probe.m_bModuleDirKnown = true;
        probe.m_bModuleSideA = true;
        meas->clearCalls();
        library.Clear();
    }
    // A calibration with module references that name themselves.
    void Calibrated() {
        auto fill = [](CData& d, double tag) {
            d.RemoveAll();
            for (int i = 0; i < 3; ++i)
                d.Add(CComplex(tag + 0.01 * i, 0.1 * tag));
        };
        fill(probe.m_moduleOpen, 0.9);
        fill(probe.m_moduleShort, -0.9);
        fill(probe.m_moduleLoad, 0.05);
        fill(probe.m_ed, 0.01);
        fill(probe.m_es, 0.02);
        fill(probe.m_er, 0.98);
        probe.m_bCalibrated = true;
        // Each standard the module switches in reads as itself: a refresh refuses two that
        // read the same, as a module that did not switch would give.
        meas->setHook("MeasStd", [this] {
            const double tag = 0.1 * static_cast<double>(++stdReads);
            const std::vector<CComplex> points(3, CComplex(tag, -tag));
            for (const char* parameter : {"S11", "S22"})
                meas->setTrace(parameter, points);
        });
    }

    probetest::ProbeOperator who;
    probetest::TestProbeHost host{std::string(velloran::instruments::kDalqmodClsid)};
    velloran::com::ComPtr<FakeMeas> meas = FakeMeas::create();
    RecordingLibrary library{*meas.get()};
    int stdReads = 0;
    probetest::UseLibrary use{library};
    CProbe probe;
};

TEST_F(ModuleSequence, ACalibrationMeasuresTheModuleStatesAfterTheDownload) {
    for (int i = 0; i < 4; ++i)
        who.Measure();
    ASSERT_TRUE(probe.Calibrate());
    EXPECT_EQ(library.Merged(),
              concat({{"Continous", "[thru 0 1 #0]"}, // the module out of the way first
                      probetest::kAirShortWaterUntilDownload,
                      {"DownloadCal", "KillModelessBox", "GetLearnStr"},
                      ModuleStates("A"),
                      {"Continous"}}));
    for (const CData* d : {&probe.m_moduleOpen, &probe.m_moduleShort, &probe.m_moduleLoad})
        EXPECT_EQ(d->GetSize(), 3);
}

TEST_F(ModuleSequence, TheAutomationsThirdStepMeasuresTheModuleStatesOnItsOtherSide) {
    probe.m_bModuleSideA = false;
    for (CData* d : {&probe.m_std1Meas, &probe.m_std2Meas, &probe.m_std3Meas})
        d->SetSize(3);
    probe.m_nStdsDone = 3;
    ASSERT_TRUE(probe.CalibrateStandard3());
    EXPECT_EQ(library.Merged(),
              concat({{"DisplayData", "MeasStd", "ClearLabels", "LabelInst", "LabelInst",
                       "DownloadCal", "KillModelessBox", "GetLearnStr"},
                      ModuleStates("B"),
                      {"Continous"}}));
}

TEST_F(ModuleSequence, ARefreshFromTheModuleInItsExactOrder) {
    Calibrated();
    probe.m_nRefreshStd = 3;
    for (bool sideA : {true, false}) {
        SCOPED_TRACE(sideA);
        probe.m_bModuleSideA = sideA;
        meas->clearCalls();
        library.Clear();
        // Through the menu's refresh: the module needs no prompt.
        ASSERT_TRUE(probe.RefreshCalibration());
        EXPECT_EQ(library.Merged(), concat({{"Continous", "[thru 0 1 #0]", "CorrectionOff"},
                                            ModuleStates(sideA ? "A" : "B"),
                                            {"DownloadCal", "GetLearnStr", "Continous"}}));
        EXPECT_TRUE(probe.m_bCalibrated);
        EXPECT_TRUE(who.prompts.empty());
    }
}

TEST_F(ModuleSequence, AnAutoRefreshPrecedesEveryMeasurementOnlyWithTheModule) {
    Calibrated();
    probe.m_bAutoRefresh = true;
    struct Case {
        int refreshStd;
        bool refreshed;
    };
    for (const Case c : {Case{3, true}, Case{0, false}, Case{2, false}}) {
        SCOPED_TRACE(c.refreshStd);
        probe.m_nRefreshStd = c.refreshStd;
        meas->clearCalls();
        library.Clear();
        ASSERT_TRUE(probe.Measure(false));
        const Names released = {"Continous", "[thru 0 1 #0]"};
        const Names measured = {"MeasStd", "LabelInst", "ClearLabels", "KillModelessBox"};
        EXPECT_EQ(library.Merged(), c.refreshed
                                        ? concat({released,
                                                  released,
                                                  {"CorrectionOff"},
                                                  ModuleStates("A"),
                                                  {"DownloadCal", "GetLearnStr", "Continous"},
                                                  measured})
                                        : concat({released, measured}));
    }
}

TEST_F(ModuleSequence, TheDirectionTestMeasuresBothSidesAndTakesTheLargerContrast) {
    struct Case {
        double contrastA, contrastB; // |short - open| at the first point
        bool sideA;
    };
    for (const Case c : {Case{1.0, 0.5, true}, Case{0.5, 1.0, false}, Case{0.7, 0.7, false}}) {
        SCOPED_TRACE(testing::Message() << c.contrastA << " " << c.contrastB);
        probe.m_bModuleDirKnown = false;
        probe.m_bModuleSideA = true;
        // A-open, A-short, B-open, B-short: the opens read 0, the shorts their contrast.
        const double reads[] = {0.0, c.contrastA, 0.0, c.contrastB};
        int read = 0;
        meas->setHook("MeasStd", [&] {
            const double v = read < 4 ? reads[read] : 0.0;
            ++read;
            meas->setTrace("S11", {CComplex(v, 0.0), CComplex(0.0, 0.0), CComplex(0.0, 0.0)});
        });
        meas->clearCalls();
        library.Clear();
        ASSERT_TRUE(probe.DetermineModuleDirection());
        const Names setUp = {"Setup_inst", "SetDisplayFormat", "SetS11", "SetAverageCount"};
        // The analyzer sweeps the first (up to 11) points of the list for the test, then the
        // channel's sweep again, which ends with the module at thru.
        EXPECT_EQ(library.Merged(),
                  concat({setUp,
                          {"ReadNumPoints", "SetS11", "Setup_inst", "SetDisplayFormat",
                           "[open A #0]", "MeasStd", "[short A #0]", "MeasStd", "[open B #0]",
                           "MeasStd", "[short B #0]", "MeasStd"},
                          setUp,
                          {"Continous", "[thru 0 1 #0]"}}));
        EXPECT_EQ(probe.m_bModuleSideA, c.sideA);
        EXPECT_TRUE(probe.m_bModuleDirKnown);
        EXPECT_FALSE(probe.StatusDialogOpen());
        meas->setHook("MeasStd", {});
    }
    // Known already: nothing is measured.
    meas->clearCalls();
    library.Clear();
    EXPECT_TRUE(probe.DetermineModuleDirection());
    EXPECT_TRUE(library.Merged().empty());
}

} // namespace
