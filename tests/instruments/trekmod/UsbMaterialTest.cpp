// The Trekmod module measuring the simulated slab through a USB INSTR resource: the
// analyzer simulator as a USBTMC device behind the kusbtmc driver, one virtual clock for all.
#include "instruments/core/KnownModules.h"
#include "instruments/core/Meas.h"
#include "instruments/trekmod/Q36x.h"
#include "platform/com/BStr.h"
#include "platform/registry/InstrumentKey.h"
#include "tests/instruments/trekmod/MaterialAnalyzer.h"
#include "tests/instruments/trekmod/TrekmodPeer.h"
#include "tests/platform/registry/TempDir.h"
#include "tests/sim/usbtmc/UsbtmcPeer.h"

using namespace trektest;
using cplx = std::complex<double>;

namespace {

struct UsbTrekmod {
    UsbTrekmod() : peer(materialAnalyzer()) {
        auto owned = std::make_unique<CQ36x>(peer.clock,
                                             velloran::trekmod::TrekmodSettings(store, profile()));
        meas = new CMeas(velloran::instruments::TrekmodModuleInfo(), std::move(owned));
        std::string address = peer.analyzer.resource();
        char card[] = "";
        meas->SetCardInst(card, address.data());
        opened = meas->OpenCardInst();
    }
    ~UsbTrekmod() { meas->Release(); }
    velloran::registry::Profile profile() const {
        return velloran::registry::Profile("Brisdel", "Brisdel Technologies Lumex", store);
    }

    TempDir dir;
    velloran::registry::Store store{dir.path() / "registry.txt"};
    velloran::testing::UsbtmcPeer peer;
    CMeas* meas = nullptr;
    int opened = -1;
};

} // namespace

TEST(TrekmodUsb, ACorrectedMeasurementOverUsbReturnsTheSlab) {
    UsbTrekmod t;
    ASSERT_EQ(t.peer.started, velloran::kernel::STATUS_SUCCESS);
    ASSERT_EQ(t.opened, 0);
    IMeas& m = *t.meas;
    const int n = 21;
    std::vector<double> freqs(n);
    for (int i = 0; i < n; ++i)
        freqs[static_cast<std::size_t>(i)] = 1e9 + 2e9 * i / (n - 1);
    EXPECT_EQ(m.Setup_inst(freqs.data(), n, 0), 0);
    EXPECT_EQ(m.SetPorts(1, 2), 0);
    EXPECT_EQ(m.SetAverageCount(1), 0);
    velloran::com::BStr name("slab-cal.sta");
    EXPECT_EQ(m.RecallCalSet(name.put()), 0);
    EXPECT_EQ(m.TwoPortOn(), 0);

    std::vector<cplx> s11, s21;
    for (double f : freqs) {
        const auto [r, tr] = slabReflectionTransmission(kEps, kMu, kThickness, f);
        s11.push_back(r);
        s21.push_back(tr);
    }
    CData d11 = sentinel(n), d21 = sentinel(n);
    EXPECT_EQ(m.SetS11(), 0);
    EXPECT_EQ(m.MeasStd(&d11), 0);
    EXPECT_EQ(m.SetS21(), 0);
    EXPECT_EQ(m.TriggerSweep(), 0);
    EXPECT_EQ(m.RetMeas(&d21), 0);
    expectPoints(d11, s11, 1e-9);
    expectPoints(d21, s21, 1e-9);
    const auto errors = t.peer.analyzer.withAnalyzer(
        [](velloran::sim::Analyzer& a) { return a.state().errors.size(); });
    EXPECT_EQ(errors, 0u);
    // Every command went through the device's bulk pipe in USBTMC messages.
    const auto sent = t.peer.analyzer.messages();
    EXPECT_NE(std::find(sent.begin(), sent.end(), "INIT:IMM"), sent.end());
}

TEST(TrekmodUsb, GoToLocalReachesTheDeviceAsAUsb488Request) {
    UsbTrekmod t;
    ASSERT_EQ(t.opened, 0);
    EXPECT_EQ(t.meas->Local(), 0);
    const auto c = t.peer.analyzer.controls();
    EXPECT_NE(std::find(c.begin(), c.end(), "local"), c.end());
}
