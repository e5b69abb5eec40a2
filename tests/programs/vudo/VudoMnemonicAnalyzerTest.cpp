// vudo's reflection/transmission model (NRW, model 0) end to end on the mnemonic analyzer: the
// application in this process (offscreen Qt) with the Dalqmod or the Osselmod module loaded by
// class id as the program loads it, and `vna-sim --personality mnemonic --fixture line` as its
// own process, reached over VXI-11 or HiSLIP on loopback. The test is the operator: it defines
// the measurement, calibrates at the analyzer's front panel (the simulator's control line) and
// triggers the measurement. Every point's result is the simulated sample's e and u, which the
// test gave the simulator.

#include "app/document/TamrixDoc.h"
#include "engine/line/LineEnums.h"
#include "tests/programs/vudo/VudoOnSimulator.h"

#include <QMessageBox>
#include <QStringList>
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <vector>

namespace {

// One module on the analyzer of its family, over one of the simulator's links.
struct LegacyCase {
    const char* module;
    const char* clsid;
    const char* identification; // the analyzer's answer to "OUTPIDEN;"; null: its own
    const char* link;           // "HISLIP" or "VXI11": the port line the address is made from
};

std::ostream& operator<<(std::ostream& out, const LegacyCase& c) {
    return out << c.module << " over " << c.link;
}

class VudoMnemonicAnalyzer : public vudotest::VudoOnSimulator,
                             public ::testing::WithParamInterface<LegacyCase> {
protected:
    void Start(QStringList simArguments) {
        const LegacyCase& c = GetParam();
        simArguments << QStringLiteral("--personality") << QStringLiteral("mnemonic");
        if (c.identification)
            simArguments << QStringLiteral("--identification")
                         << QString::fromUtf8(c.identification);
        // The legacy modules' preset and set-up wait seconds of their own.
        VudoOnSimulator::Start({.folder = "velloran-vudo-mnemonic-",
                                .clsid = c.clsid,
                                .link = c.link,
                                .connectPolls = 400},
                               simArguments);
    }
};

// 10 mm of a magnetic, lossy sample 10 mm from port 1 of a 50 mm coaxial holder, swept from 1
// to 4 GHz: the sample is a half wavelength thick only near 6.1 GHz, far above the sweep.
TEST_P(VudoMnemonicAnalyzer, NrwGivesTheSamplesPermittivityAndPermeability) {
    Start(MagneticSampleInCoax());
    if (HasFatalFailure())
        return;
    const int points = 31;
    DefineChannel(MagneticSampleChannel(1e9, 4e9, points));
    // The set-up turns the correction off: the panel's calibration comes after it.
    ASSERT_EQ(Control("analyzer calibrate"), "OK");
    ASSERT_EQ(app->Document().TriggerMeasurement(), 0);

    ExpectSlotMaterial(points, 4.0, 0.2, 1.5, 0.05);
}

// The analyzer gone before a measurement: its calibration check cannot ask it, and the operator
// is told the connection was lost, neither offered a cal set nor told a calibration is off.
TEST_P(VudoMnemonicAnalyzer, AMeasurementOfAGoneAnalyzerTellsTheLostConnection) {
    Start(MagneticSampleInCoax());
    if (HasFatalFailure())
        return;
    DefineChannel(MagneticSampleChannel(1e9, 4e9, 31));
    ASSERT_EQ(Control("analyzer calibrate"), "OK");
    sim.kill();
    ASSERT_TRUE(sim.waitForFinished(10000));
    std::vector<std::string> shown;
    AnswerMessageBoxes(shown);
    EXPECT_EQ(app->Document().TriggerMeasurement(), 1);
    operate = nullptr;
    ASSERT_EQ(shown.size(), 1u) << shown.front();
    EXPECT_NE(shown[0].find(std::string("The connection to the analyzer at ") +
                            app->Document().instrumentAddress + " was lost"),
              std::string::npos)
        << shown[0];
    EXPECT_EQ(shown[0].find("calibration"), std::string::npos) << shown[0];
    EXPECT_EQ(app->Document().instrument, nullptr);
}

// The GRL starts from a copy of the calibration at the analyzer's ports: without one on, or on
// a module that cannot store calibrations (Osselmod), the step says why it was not done.
TEST_P(VudoMnemonicAnalyzer, TheGrlsCopyOfTheCalibrationSaysWhyItWasNotMade) {
    Start(MagneticSampleInCoax());
    if (HasFatalFailure())
        return;
    DefineChannel(MagneticSampleChannel(1e9, 4e9, 31));
    std::string why;
    EXPECT_FALSE(Line().GetCalForGrl(&why));
    EXPECT_NE(why.find("a full two-port calibration at the analyzer's ports, and none is on"),
              std::string::npos)
        << why;
    ASSERT_EQ(Control("analyzer calibrate"), "OK");
    why.clear();
    const bool stores = std::string(GetParam().module) != "Osselmod";
    EXPECT_EQ(Line().GetCalForGrl(&why), stores);
    if (stores) {
        EXPECT_EQ(why, "");
    } else {
        EXPECT_NE(why.find("cannot store calibrations"), std::string::npos) << why;
    }
}

INSTANTIATE_TEST_SUITE_P(
    LegacyModules, VudoMnemonicAnalyzer,
    ::testing::Values(LegacyCase{"Dalqmod", "{F6C91E5E-EFF4-11D2-9508-E759F1224F5B}", nullptr,
                                 "VXI11"},
                      LegacyCase{"Osselmod", "{F6C91E5E-EFF4-11D2-9508-E759F1224F5E}",
                                 "VELLORAN,Q338,SIM0002,1.0", "HISLIP"}),
    [](const ::testing::TestParamInfo<LegacyCase>& info) {
        return std::string(info.param.module);
    });

} // namespace
