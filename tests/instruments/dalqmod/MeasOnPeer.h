#pragma once
// A mnemonic driver inside the suite's Meas object, connected to the simulator's mnemonic
// language over HiSLIP (or another link), both on one virtual clock. The Meas object is the one
// every module serves (CMeas with the module's identity); only the driver's clock differs from the
// module library's.

#include "instruments/core/Meas.h"
#include "model/data/Data.h"
#include "tests/sim/mnemonic/MnemonicPeer.h"

namespace velloran::testing {

template <class Driver> struct MeasOnPeer {
    MeasOnPeer(const instruments::MeasModuleInfo& info, sim::AnalyzerConfig config,
               sim::MnemonicPersonality::Options options = {}, Link link = Link::Hislip)
        : sim(std::move(config), std::move(options), link) {
        auto owned = std::make_unique<Driver>(sim.peer.clock);
        driver = owned.get();
        meas = new CMeas(info, std::move(owned));
        char card[260] = "";
        std::string address = sim.resource();
        meas->SetCardInst(card, address.data());
    }
    ~MeasOnPeer() { meas->Release(); }
    MeasOnPeer(const MeasOnPeer&) = delete;
    MeasOnPeer& operator=(const MeasOnPeer&) = delete;

    MnemonicPeer sim;
    Driver* driver = nullptr;
    IMeas* meas = nullptr;
};

inline CData sized(int n, CComplex value = CComplex(-99.0, 99.0)) {
    CData d;
    d.SetSize(n);
    for (int i = 0; i < n; ++i)
        d[i] = value;
    return d;
}

inline bool untouched(const CData& d, CComplex value = CComplex(-99.0, 99.0)) {
    for (int i = 0; i < d.GetSize(); ++i)
        if (d[i].GetReal() != value.GetReal() || d[i].GetImag() != value.GetImag())
            return false;
    return true;
}

using Log = std::vector<std::string>;

inline Log operator+(Log a, const Log& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

} // namespace velloran::testing
