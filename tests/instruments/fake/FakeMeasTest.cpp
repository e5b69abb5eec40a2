/*
 * Checks the scripted measurement object that other code can be tested against. A test sets
 * traces, numbers, texts, results or hooks by name, calls the interface methods, then inspects the
 * outputs and the recorded calls. Selecting an S-parameter decides which trace the later reads
 * return.
 */
#include "instruments/fake/FakeMeas.h"

#include "model/data/Data.h"

#include <gtest/gtest.h>

using velloran::instruments::FakeMeas;

namespace {

// The fill value differs from the traces used here, so a point that was never written can be told
// apart.
CData sized(int n, CComplex fill = CComplex(-7, -7)) {
    CData d;
    d.SetSize(n);
    for (auto& p : d)
        p = fill;
    return d;
}

} // namespace

TEST(FakeMeas, ReadsTheSelectedParametersTrace) {
    auto meas = FakeMeas::create();
    meas->setTrace("S21", {{1, 2}, {3, 4}, {5, 6}});
    meas->setTrace("S11", {{9, 9}});
    CData data = sized(3);
    EXPECT_EQ(meas->SetS21(), 0);
    EXPECT_EQ(meas->MeasStd(&data), 0);
    EXPECT_EQ(data[2].GetReal(), 5);
    EXPECT_EQ(data[2].GetImag(), 6);

    // A size that differs from the trace fails and leaves the array alone.
    EXPECT_EQ(meas->SetS11(), 0);
    // S11 has one point and the array three. The 1 checked next is left from the S21 read.
    EXPECT_EQ(meas->RetMeas(&data), 1);
    EXPECT_EQ(data[0].GetReal(), 1);

    // A parameter without a trace reads zeros.
    EXPECT_EQ(meas->SetS22(), 0);
    // The array still holds the S21 values, so a zero proves that the read wrote it.
    EXPECT_EQ(meas->MeasRaw(&data), 0);
    EXPECT_EQ(data[1].GetReal(), 0);

    EXPECT_EQ(meas->callNames(), (std::vector<std::string>{"SetS21", "MeasStd", "SetS11", "RetMeas",
                                                           "SetS22", "MeasRaw"}));
    // An array argument is recorded as its type and size; its points are not in the text.
    EXPECT_EQ(meas->calls()[1].args, std::vector<std::string>{"CData[3]"});
}

TEST(FakeMeas, ScriptedResultsAndUntouchedOutputs) {
    auto meas = FakeMeas::create();
    meas->setNumber("GetMaxFreq", 6e9);
    meas->setResult("GetMinFreq", 1);
    // Queued results are used up first, then the fixed one applies, although it is set later:
    // three calls give 1, 0 and 5.
    meas->queueResults("TriggerSweep", {1, 0});
    meas->setResult("TriggerSweep", 5);

    double hz = 123.0;
    // A scripted failure must leave the caller's 123 in place.
    EXPECT_EQ(meas->GetMinFreq(&hz), 1);
    EXPECT_EQ(hz, 123.0);
    EXPECT_EQ(meas->GetMaxFreq(&hz), 0);
    EXPECT_EQ(hz, 6e9);
    EXPECT_EQ(meas->TriggerSweep(), 1);
    EXPECT_EQ(meas->TriggerSweep(), 0);
    EXPECT_EQ(meas->TriggerSweep(), 5);
    EXPECT_EQ(meas->count("TriggerSweep"), 3);

    int ports = 0;
    EXPECT_EQ(meas->GetPortCount(&ports), 0);
    EXPECT_EQ(ports, 2);
    char mode[12] = "unchanged";
    meas->setResult("SweepMode", 1);
    EXPECT_EQ(meas->SweepMode(mode), 1);
    EXPECT_STREQ(mode, "unchanged");
}

TEST(FakeMeas, RecordsArgumentsAndDownloadedArrays) {
    auto meas = FakeMeas::create();
    double freqs[] = {1e9, 1.5e9, 2e9};
    CData plate = sized(2, CComplex(0.5, -0.25));
    char card[] = "GPIB0", inst[] = "TCPIP::127.0.0.1::5025::SOCKET";
    meas->Setup_inst(freqs, 3, 1);
    meas->SetGate(1.5e-9, 2e-10, 2);
    meas->SetCardInst(card, inst);
    meas->DownloadData(&plate);
    meas->SaveCalSet("Perfect");

    auto calls = meas->calls();
    ASSERT_EQ(calls.size(), 5u);
    // A frequency array is logged as its first and last value, so the 1.5e9 between them does not
    // show.
    EXPECT_EQ(calls[0].args, (std::vector<std::string>{"1e+09..2e+09", "3", "1"}));
    EXPECT_EQ(calls[1].args, (std::vector<std::string>{"1.5e-09", "2e-10", "2"}));
    EXPECT_EQ(calls[2].args, (std::vector<std::string>{"GPIB0", inst}));
    // Downloaded arrays are kept with the call, point by point, apart from its text arguments.
    ASSERT_EQ(calls[3].arrays.size(), 1u);
    EXPECT_EQ(calls[3].arrays[0][1].GetImag(), -0.25);
    EXPECT_EQ(calls[4].args, std::vector<std::string>{"Perfect"});

    char cardBack[260] = {}, instBack[260] = {};
    EXPECT_EQ(meas->GetCardInst(cardBack, instBack), 0);
    EXPECT_STREQ(instBack, inst);
}

TEST(FakeMeas, CalSetListReplacesTheCallersString) {
    auto meas = FakeMeas::create();
    meas->setText("GetCalSetList", "STATE :a,STATE :b,");
    // Starts with a text of its own, to show that the call replaces it instead of appending.
    velloran::com::BStr list("old");
    EXPECT_EQ(meas->GetCalSetList(list.put()), 0);
    EXPECT_EQ(list.ansi(), "STATE :a,STATE :b,");
}

TEST(FakeMeas, ReferenceCountAndHooks) {
    auto meas = FakeMeas::create();
    EXPECT_EQ(meas->refCount(), 1u);
    {
        // The second interface pointer holds a reference of its own until the scope ends, so the
        // count goes from 1 to 2 and back.
        auto as = meas.as<IMeas>();
        ASSERT_TRUE(as);
        EXPECT_EQ(meas->refCount(), 2u);
    }
    EXPECT_EQ(meas->refCount(), 1u);
    int opened = 0;
    meas->setHook("OpenCardInst", [&] { ++opened; });
    meas->OpenCardInst();
    EXPECT_EQ(opened, 1);

    const char* names[] = {"TriggerSweep", "sweepmode", "SetPorts"};
    std::int32_t ids[3];
    // One unknown name fails the whole call, yet the ids are still filled: -1 for the unknown
    // names and the real id for "sweepmode", which matches despite its lower case.
    EXPECT_EQ(meas->GetIDsOfNames(velloran::com::kNullGuid, names, 3, 0, ids),
              velloran::com::DISP_E_UNKNOWNNAME);
    EXPECT_EQ(ids[0], -1); // slot 66: no DISPID
    EXPECT_EQ(ids[1], 48); // slot 54
    EXPECT_EQ(ids[2], -1);
}
