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
        // Gated through the analyzer, the plate reflects (0.35) and the empty fixture little
        // (0.01): each position gates the plate's S21 and S12, then the empty fixture's.
        fake->setHook("GateOn", [this] {
            const bool plate = (gates++ / 2) % 2 == 0;
            for (const char* p : {"S21", "S12"})
                fake->setTrace(p, std::vector<CComplex>(
                                      kPoints, CComplex(plate ? plateLevel : emptyLevel, 0.0)));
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
    int gates = 0;
    double plateLevel = 0.35, emptyLevel = 0.01;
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

// Gated references whose plate does not stand out from the empty fixture would read every
// sample as no reflection (-200 dB): such a calibration is refused with its reason, and the
// channel keeps the references and the state it had.
TEST_F(ArchCalibration, APlateThatDoesNotStandOutIsRefusedWithTheReason) {
    struct Case {
        const char* what;
        double plate, empty;
        bool accepted;
    };
    const Case cases[] = {
        {"plate reflects nothing", 0.0, 0.0, false},
        {"plate as the empty fixture", 0.02, 0.02, false},
        {"plate 1.5 times the empty fixture", 0.03, 0.02, false},
        {"plate well above the empty fixture", 0.35, 0.01, true},
        {"plate with the empty page skipped", 0.35, 0.0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CArch channel;
        channel.SetDocument(&host);
        channel.SetInstrument(fake.get());
        channel.m_teAndTm = false;
        channel.m_numPoints = kPoints;
        channel.ResizeReferences(kPoints);
        channel.m_tePlate[CArch::kS21][0] = CComplex(0.123, 0.0); // the previous references
        plateLevel = c.plate;
        emptyLevel = c.empty;
        gates = 0;
        const std::size_t before = op.Messages().size();
        EXPECT_EQ(channel.ComputeCalibration(), c.accepted);
        EXPECT_EQ(channel.m_archCalibrated, c.accepted);
        if (c.accepted) {
            EXPECT_EQ(op.Messages().size(), before);
            EXPECT_EQ(channel.m_tePlate[CArch::kS21][0].re, c.plate);
            continue;
        }
        ASSERT_EQ(op.Messages().size(), before + 1);
        const std::string& text = op.Messages().back().text;
        EXPECT_NE(text.find("(S21, TE position) does not stand out from the empty fixture's"),
                  std::string::npos)
            << text;
        EXPECT_NE(text.find("The previous calibration is kept."), std::string::npos);
        EXPECT_EQ(op.Messages().back().caption, "Dera Calibration");
        EXPECT_EQ(channel.m_tePlate[CArch::kS21][0].re, 0.123);
    }
}

} // namespace
