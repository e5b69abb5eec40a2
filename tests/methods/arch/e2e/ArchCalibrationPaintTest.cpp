// The arch calibration's computation after Finish is some forty seconds of the analyzer's
// pauses: against the simulator's arch on the virtual clock, the windows are served all
// through it while the status window "Calculating calibration coefficients..." is up, never
// further apart than the longest run of pauses a parameter selection makes without a wait of
// the analyzer's in between: a completion poll's 100 ms, the 500 ms before "INIT:CONT?", the
// sweep's 100 ms and the 500 ms before "INIT:IMM", 1.2 s, and the simulated sweep.

#include "methods/arch/channel/Arch.h"
#include "methods/arch/wizard/ArchCalibrationWizard.h"
#include "platform/operator/ScriptedOperator.h"
#include "sim/vna/ArchControl.h"
#include "sim/vna/ArchOptions.h"
#include "tests/instruments/trekmod/TrekmodPeer.h"
#include "tests/methods/arch/channel/TestArchHost.h"
#include "tests/methods/arch/wizard/ScriptedArchWizard.h"

#include <algorithm>
#include <chrono>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using std::chrono::duration_cast;
using std::chrono::milliseconds;

constexpr const char* kStatusText = "Calculating calibration coefficients...";

// Moves the arch when asked, and notes the analyzer's time of every pump with whether the
// calibration's status window stood then.
class PaintingOperator : public velloran::op::ScriptedOperator {
public:
    explicit PaintingOperator(trektest::TrekmodPeer& peer) : peer_(peer) {}
    int MessageBox(std::string_view text, std::string_view caption, unsigned style) override {
        if (text == "Switch the arch to the TE position.")
            Control("arch position te");
        else if (text == "Switch the arch to the TM position.")
            Control("arch position tm");
        return ScriptedOperator::MessageBox(text, caption, style);
    }
    bool PumpMessages() override {
        bool up = false;
        for (int w = 0; w < WindowCount(); ++w)
            up = up || (Window(w).alive && Window(w).visible && Window(w).text == kStatusText);
        if (up)
            served.push_back(duration_cast<milliseconds>(peer_.sim.clock.now()));
        return ScriptedOperator::PumpMessages();
    }
    void Control(const std::string& line) {
        const std::string answer = peer_.analyzer(
            [&line](velloran::sim::Analyzer& a) { return velloran::sim::archControl(a, line); });
        EXPECT_EQ(answer, "OK") << line;
    }
    std::vector<milliseconds> served;

private:
    trektest::TrekmodPeer& peer_;
};

TEST(ArchCalibrationPaint, TheStatusWindowIsServedThroughTheGating) {
    velloran::sim::AnalyzerConfig config;
    velloran::sim::fitArch(config);
    trektest::TrekmodPeer peer(config);
    ASSERT_EQ(peer.opened, 0);
    PaintingOperator op(peer);
    velloran::op::ScopedOperator use(op);

    TestArchHost host;
    host.instrument = peer.meas;
    CArch arch;
    arch.SetDocument(&host);
    arch.SetChannelNumber(1);
    arch.SetInstrument(peer.meas);
    arch.SetStartFrequency(2e9);
    arch.SetStopFrequency(18e9);
    arch.m_numPoints = 201;
    arch.m_teAndTm = true;
    arch.ActivateInstrument();

    archtest::ScriptedArchWizard wizard;
    wizard.StandardWalk();
    wizard.steps.insert(wizard.steps.begin() + 2, [&op](auto&) {
        op.Control("arch load empty");
        return true;
    });
    wizard.steps.insert(wizard.steps.begin() + 4, [&op](auto&) {
        op.Control("arch load plate");
        return true;
    });
    ASSERT_TRUE(velloran::arch::PerformArchCalibration(arch, wizard));
    ASSERT_TRUE(arch.m_archCalibrated);

    // Both positions gated: 26 parameter selections of some 1.45 s each.
    ASSERT_GE(op.served.size(), 2u);
    const milliseconds span = op.served.back() - op.served.front();
    EXPECT_GT(span, milliseconds(30000));
    milliseconds longest{0};
    for (std::size_t k = 1; k < op.served.size(); ++k)
        longest = std::max(longest, op.served[k] - op.served[k - 1]);
    EXPECT_LE(longest, milliseconds(1250))
        << op.served.size() << " pumps over " << span.count() << " ms";
    EXPECT_GE(op.served.size(), static_cast<std::size_t>(span / milliseconds(1250)));
}

} // namespace
