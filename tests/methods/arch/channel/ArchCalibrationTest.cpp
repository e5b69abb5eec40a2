// The arch calibration's computation against the recording analyzer: the raw references go
// back into the analyzer's traces, are gated there around the peaks it finds and read back,
// in the exact order of the calls, TE and then TM.

#include "TestArchHost.h"
#include "instruments/fake/FakeMeas.h"
#include "methods/arch/channel/Arch.h"
#include "platform/operator/ScriptedOperator.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using Names = std::vector<std::string>;
using velloran::instruments::FakeMeas;

constexpr int kPoints = 5;

Names Concat(std::initializer_list<Names> parts) {
    Names out;
    for (const Names& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

// One position: the plate written back and gated on the peaks found on it, then the empty
// fixture written back and gated with the same centres.
Names Position() {
    const Names plate = {"SetS21",       "DownloadData", "SetS12",       "DownloadData", "SetS22",
                         "DownloadData", "SetS11",       "DownloadData", "SetS21"};
    const Names empty = {"SetS22",       "DownloadData", "SetS11",       "DownloadData", "SetS12",
                         "DownloadData", "SetS21",       "DownloadData", "SetS22"};
    const Names search21 = {
        "SetS21", "SetTimeDomainRange", "FindTimeDomainPeak", "SetGate", "GateOn", "RetMeas",
        "GateOff"};
    const Names search12 = {"SetS12", "FindTimeDomainPeak", "SetGate", "GateOn", "RetMeas",
                            "GateOff"};
    const Names gated21 = {"SetS21", "SetGate", "GateOn", "RetMeas", "GateOff"};
    const Names gated12 = {"SetS12", "SetGate", "GateOn", "RetMeas"};
    return Concat({plate, search21, search12, empty, gated21, gated12});
}

const Names kEnd = {"GateOff", "GateOff", "SetS21", "Continous"};

class ArchCalibration : public ::testing::Test {
protected:
    void SetUp() override {
        host.instrument = fake.get();
        arch.SetDocument(&host);
        arch.SetChannelNumber(3);
        arch.SetInstrument(fake.get());
        arch.ResizeReferences(kPoints);
        // The peaks the analyzer finds: TE S21, TE S12, TM S21, TM S12.
        fake->setHook("FindTimeDomainPeak", [this] {
            const double peaks[] = {5.0e-9, 5.1e-9, 6.0e-9, 6.1e-9};
            fake->setNumber("FindTimeDomainPeak", peaks[found++ % 4]);
        });
        fake->clearCalls();
    }
    // The centre of each gate set, in order.
    std::vector<std::string> GateCentres() const {
        std::vector<std::string> out;
        for (const auto& c : fake->calls())
            if (c.op == "SetGate")
                out.push_back(c.args.at(0));
        return out;
    }

    velloran::com::ComPtr<FakeMeas> fake = FakeMeas::create();
    TestArchHost host;
    CArch arch;
    velloran::op::ScriptedOperator op;
    velloran::op::ScopedOperator use{op};
    int found = 0;
};

TEST_F(ArchCalibration, TeAndTmAreGatedInTheirExactOrder) {
    ASSERT_TRUE(arch.ComputeCalibration());
    EXPECT_EQ(fake->callNames(), Concat({Position(), Position(), kEnd}));
    EXPECT_EQ(GateCentres(), (Names{"5e-09", "5.1e-09", "5e-09", "5.1e-09", "6e-09", "6.1e-09",
                                    "6e-09", "6.1e-09"}));
    // The gates have the channel's span and shape; the search runs over its window.
    for (const auto& c : fake->calls()) {
        if (c.op == "SetGate") {
            EXPECT_EQ(c.args.at(1) + " " + c.args.at(2), "7e-10 3");
        } else if (c.op == "SetTimeDomainRange") {
            EXPECT_EQ(c.args, (Names{"4e-09", "8e-09"}));
        }
    }
    // The centres belong to the last position calibrated.
    EXPECT_EQ(arch.m_gateCentreS21, 6.0e-9);
    EXPECT_EQ(arch.m_gateCentreS12, 6.1e-9);
    EXPECT_TRUE(arch.m_archCalibrated);
    EXPECT_FALSE(arch.HasStatusDialog());
    ASSERT_GE(op.WindowCount(), 1);
    EXPECT_EQ(op.Window(0).text, "Calculating calibration coefficients...");
    EXPECT_EQ(op.Window(0).title, "Dera calibration - Channel 3");
}

TEST_F(ArchCalibration, TeOnlyGatesOnePosition) {
    arch.m_teAndTm = false;
    ASSERT_TRUE(arch.ComputeCalibration());
    EXPECT_EQ(fake->callNames(), Concat({Position(), kEnd}));
    EXPECT_EQ(arch.m_gateCentreS21, 5.0e-9);
    EXPECT_EQ(arch.m_gateCentreS12, 5.1e-9);
}

} // namespace
