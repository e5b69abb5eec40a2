// The shared channel manager over probe channels: CProbe answers every call of the channel
// protocol. The probe document's traits differ from the defaults in the document type and in
// the hand-over (the old channel only forgets the instrument); the analyzer set-up on
// activation is recorded here.

#include "app/channel/ChannelMgrOf.h"
#include "instruments/fake/FakeMeas.h"
#include "methods/probe/channel/Probe.h"
#include "model/archive/Archive.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <vector>

namespace {

std::vector<int>& Activations() {
    static std::vector<int> list;
    return list;
}

struct ProbeTraits : ChannelTraitsByMember<CProbe> {
    using Document = ProbeHost;
    static void SetDocument(CProbe& c, ProbeHost* host) { c.SetDocument(host); }
    static void DetachInstrument(CProbe& c) { c.ClearInstrument(); }
    static void ActivateInstrument(CProbe& c, const CProbe*) {
        Activations().push_back(c.GetChannelNumber());
    }
};

using ProbeChannels = CChannelMgrOf<CProbe, ProbeTraits>;

// A recording analyzer: lending it initialises it and reads its identification.
IMeas* Analyzer() {
    static auto meas = velloran::instruments::FakeMeas::create();
    return meas.get();
}

class ProbeChannelMgr : public ::testing::Test {
protected:
    void SetUp() override {
        CProbe::Limits() = ProbeAnalyzerLimits{};
        Activations().clear();
    }
    NoProbeHost host;
};

TEST_F(ProbeChannelMgr, NewCopiedAndActivatedChannels) {
    ProbeChannels m(&host);
    m.Reset();
    ASSERT_EQ(m.GetChannelCount(), 1);
    CProbe* first = m.GetChannel(1);
    EXPECT_EQ(first->GetChannelNumber(), 1);
    EXPECT_EQ(first->m_freqs.GetSize(), 101);
    EXPECT_EQ(first->m_pDoc.get(), &host);
    EXPECT_EQ(Activations(), std::vector<int>{1});

    first->SetInstrument(Analyzer());
    first->SetDescription("water");
    first->m_nProbeType = 3;
    first->SetChannelSelected(true);
    const int copy = m.CopyChannel(1);
    ASSERT_EQ(copy, 2);
    CProbe* second = m.GetChannel(2);
    EXPECT_EQ(second->m_nProbeType, 3);
    EXPECT_EQ(second->GetDescription(), "");
    EXPECT_EQ(second->GetChannelNumber(), 2);
    EXPECT_EQ(second->GetInstrument(), nullptr);

    ASSERT_TRUE(m.SetActiveChannel(2));
    EXPECT_EQ(first->GetInstrument(), nullptr);
    EXPECT_EQ(second->GetInstrument(), Analyzer());
    EXPECT_EQ(Activations(), (std::vector<int>{1, 2}));

    m.SetChannelFrequencies(*second, {1e9, 2e9, 4e9});
    EXPECT_EQ(second->m_nSweepType, 1);
    EXPECT_EQ(second->m_nPoints, 3);
    EXPECT_EQ(second->GetStopFrequency(), 4e9);
    ASSERT_EQ(second->m_freqs.GetSize(), 3);
    EXPECT_EQ(second->m_freqs[1], 2e9);
}

TEST_F(ProbeChannelMgr, RecordRoundTripAndRefusal) {
    ProbeChannels m(&host);
    m.Reset();
    m.AddChannel();
    m.GetChannel(1)->SetDescription("first");
    m.GetChannel(2)->SetDescription("second");
    m.GetChannel(2)->m_dWaterTemp = 30.0;
    std::vector<std::uint8_t> record;
    {
        CArchive ar(record);
        m.Serialize(ar);
        ar.Flush();
    }
    ProbeChannels loaded(&host);
    loaded.Reset();
    {
        CArchive ar(record.data(), record.size());
        loaded.Serialize(ar);
    }
    ASSERT_EQ(loaded.GetChannelCount(), 2);
    EXPECT_EQ(loaded.GetChannel(1)->GetDescription(), "first");
    EXPECT_EQ(loaded.GetChannel(2)->GetDescription(), "second");
    EXPECT_EQ(loaded.GetChannel(2)->m_dWaterTemp, 30.0);
    EXPECT_EQ(loaded.GetChannel(2)->m_pDoc.get(), &host);

    // A record cut inside the second channel leaves the manager as it was.
    std::vector<std::uint8_t> cut(record.begin(), record.end() - 100);
    CArchive ar(cut.data(), cut.size());
    EXPECT_THROW(loaded.Serialize(ar), CArchiveException);
    EXPECT_EQ(loaded.GetChannelCount(), 2);
    EXPECT_EQ(loaded.GetChannel(2)->GetDescription(), "second");
}

} // namespace
