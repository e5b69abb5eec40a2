#pragma once
// An arch channel on the simulator's arch fixture over loopback, the Trekmod module and the
// simulator on one virtual clock (trektest::TrekmodPeer): the analyzer's configuration, the
// channel's activation on it, the operator's hands at the fixture (its control lines) and the
// usual walk through the wizard with the fixture emptied and loaded on the way.

#include "methods/arch/channel/Arch.h"
#include "methods/arch/wizard/ArchCalibrationWizard.h"
#include "sim/vna/ArchControl.h"
#include "sim/vna/ArchOptions.h"
#include "tests/instruments/trekmod/TrekmodPeer.h"
#include "tests/methods/arch/channel/TestArchHost.h"
#include "tests/methods/arch/wizard/ScriptedArchWizard.h"

#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <string_view>

namespace archtest {

// The simulator's analyzer fitted with the arch fixture.
inline velloran::sim::AnalyzerConfig ArchFixtureConfig() {
    velloran::sim::AnalyzerConfig config;
    velloran::sim::fitArch(config);
    return config;
}

// The channel on the peer's analyzer, which its host lends, from 2 to 18 GHz in both
// positions, activated.
inline void ActivateOnPeer(CArch& arch, TestArchHost& host, trektest::TrekmodPeer& peer,
                           int points) {
    host.instrument = peer.meas;
    arch.SetDocument(&host);
    arch.SetChannelNumber(1);
    arch.SetInstrument(peer.meas);
    arch.SetStartFrequency(2e9);
    arch.SetStopFrequency(18e9);
    arch.m_numPoints = points;
    arch.m_teAndTm = true;
    arch.ActivateInstrument();
}

// The operator `Base` with its hands at the fixture: a prompt to move the arch is carried out
// on the simulator before it is answered, and every control line is expected to be done.
template <class Base> class AtTheArch : public Base {
public:
    explicit AtTheArch(trektest::TrekmodPeer& peer) : peer_(peer) {}

    int MessageBox(std::string_view text, std::string_view caption, unsigned style) override {
        MoveIfAsked(text);
        return Base::MessageBox(text, caption, style);
    }
    void Control(const std::string& line) {
        const std::string answer = peer_.analyzer(
            [&line](velloran::sim::Analyzer& a) { return velloran::sim::archControl(a, line); });
        EXPECT_EQ(answer, "OK") << line;
    }

protected:
    // False for a prompt that does not ask to move the arch.
    bool MoveIfAsked(std::string_view text) {
        if (text == "Switch the arch to the TE position.")
            Control("arch position te");
        else if (text == "Switch the arch to the TM position.")
            Control("arch position tm");
        else
            return false;
        return true;
    }
    trektest::TrekmodPeer& peer_;
};

// The usual walk through the whole wizard; `control` empties the arch before the empty page
// and loads the plate before the plate page.
inline bool CalibrateEmptyThenPlate(CArch& arch,
                                    const std::function<void(const std::string&)>& control) {
    ScriptedArchWizard wizard;
    wizard.StandardWalk();
    wizard.steps.insert(wizard.steps.begin() + 2, [&control](auto&) {
        control("arch load empty");
        return true;
    });
    wizard.steps.insert(wizard.steps.begin() + 4, [&control](auto&) {
        control("arch load plate");
        return true;
    });
    return velloran::arch::PerformArchCalibration(arch, wizard);
}

} // namespace archtest
