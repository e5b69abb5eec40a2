// The pauses the driver makes for the analyzer, on the virtual time line both share.
#include "tests/instruments/trekmod/TrekmodPeer.h"

#include <chrono>

using namespace trektest;
using std::chrono::microseconds;
using std::chrono::milliseconds;
using Stamped = std::vector<std::pair<std::string, velloran::clock::Duration>>;

namespace {

Stamped stamped(TrekmodPeer& p, velloran::clock::Duration t0) {
    p.sim.server.waitUntilIdle();
    Stamped out;
    for (const auto& e : p.sim.server.log().entries())
        if (e.kind == velloran::sim::LogEntry::Kind::Message)
            out.emplace_back(e.text, e.time - t0);
    return out;
}

} // namespace

TEST(TrekmodWaits, TriggeredSweep) {
    TrekmodPeer p;
    p.analyzer(threePoints);
    const auto t0 = p.sim.clock.now();
    ASSERT_EQ(p.meas->TriggerSweep(), 0);
    // Every command holding "INIT:" waits 500 ms first; 100 ms after the hold; the analyzer
    // sweeps 3 points of 50 us; one completion poll of 150 ms.
    const Stamped expected = {
        {"AVER:COUN?", milliseconds(0)},
        {"INIT:CONT?", milliseconds(500)},
        {"INIT:CONT 0", milliseconds(1000)},
        {"INIT:IMM", milliseconds(1600)},
        {"*OPC?", milliseconds(1600) + microseconds(150)},
    };
    EXPECT_EQ(stamped(p, t0), expected);
    EXPECT_EQ(p.sim.clock.now() - t0, milliseconds(1750) + microseconds(150));
}

TEST(TrekmodWaits, SweepSetUpWaitsForEachCompletion) {
    TrekmodPeer p;
    const auto t0 = p.sim.clock.now();
    double list[] = {1e9, 2e9};
    p.meas->Setup_inst(list, 2, 0);
    const Stamped expected = {
        {"INST 'NA'", milliseconds(0)},
        {":SENS:CORR OFF", milliseconds(0)},
        {"INIT:CONT?", milliseconds(500)},
        {"INIT:CONT 0", milliseconds(1000)},
        {"SENS:FREQ:STAR 1000000000.;*OPC?", milliseconds(1000)},
        {"SENS:FREQ:STOP 2000000000.;*OPC?", milliseconds(1100)},
        {"SENS:SWE:POIN 2;*OPC?", milliseconds(1200)},
        {"*CLS;*OPC?", milliseconds(1300)},
        {"INIT:CONT?", milliseconds(1900)},
        {"INIT:CONT 1", milliseconds(2400)},
        {"DIAG:SPM OFF", milliseconds(2400)},
        {"SENS:BWID 300", milliseconds(2400)},
    };
    EXPECT_EQ(stamped(p, t0), expected);
}

TEST(TrekmodWaits, MeasStdWaitsBeforeItsSweep) {
    TrekmodPeer p;
    p.analyzer(threePoints);
    const auto t0 = p.sim.clock.now();
    CData d = sentinel(3);
    ASSERT_EQ(p.meas->MeasStd(&d), 0);
    const Stamped s = stamped(p, t0);
    ASSERT_GE(s.size(), 2u);
    EXPECT_EQ(s[0],
              (std::pair<std::string, velloran::clock::Duration>("INIT:CONT?", milliseconds(500))));
    EXPECT_EQ(s[1],
              (std::pair<std::string, velloran::clock::Duration>("AVER:COUN?", milliseconds(600))));
}

TEST(TrekmodWaits, ReleasingTheObjectHandsTheDisplayBack) {
    TrekmodPeer p;
    p.meas->Release();
    p.meas = nullptr;
    EXPECT_EQ(p.messages(), Messages{"DIAG:SPM ON"});
}
