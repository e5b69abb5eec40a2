// The shared channel manager over arch channels: CArch answers every call of the channel
// protocol. The arch document's traits differ from the defaults only in the document type; the
// analyzer set-up on activation runs for real against the recording analyzer.

#include "TestArchHost.h"

#include "app/channel/ChannelMgrOf.h"
#include "instruments/fake/FakeMeas.h"
#include "methods/arch/channel/Arch.h"
#include "model/archive/Archive.h"
#include "platform/operator/ScriptedOperator.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <vector>

namespace {

// Runs the shared manager template with CArch as its channel type, through traits that name the
// document type and attach it. One test takes channels through creation, copying, activation and a
// list of frequencies, with a fake analyzer recording the calls. The other writes a manager to a
// byte vector and reads it back into a second manager, first whole and then cut short. Channel
// numbers start at 1.
struct ArchTraits : ChannelTraitsByMember<CArch> {
    using Document = ArchHost;
    static void SetDocument(CArch& c, ArchHost* host) { c.SetDocument(host); }
};

using ArchChannels = CChannelMgrOf<CArch, ArchTraits>;

TEST(ArchChannelMgr, NewCopiedAndActivatedChannels) {
    velloran::op::ScriptedOperator op;
    velloran::op::ScopedOperator use(op);
    auto fake = velloran::instruments::FakeMeas::create();
    fake->setNumber("GetMaxPoints", 1601);
    fake->setNumber("GetMinFreq", 1e6);
    fake->setNumber("GetMaxFreq", 2e10);
    // The fake answers with the sweep a new channel has once its list is built: 2e8 to 2e10 Hz at
    // 51 points.
    fake->setNumber("ReadStartFrequency", 2e8);
    fake->setNumber("ReadStopFrequency", 2e10);
    fake->setNumber("ReadNumPoints", 51);
    TestArchHost host;
    host.instrument = fake.get();

    ArchChannels m(&host);
    m.Reset();
    ASSERT_EQ(m.GetChannelCount(), 1);
    CArch* first = m.GetChannel(1);
    EXPECT_EQ(first->GetChannelNumber(), 1);
    EXPECT_EQ(first->m_frequencies.GetSize(), 51);
    EXPECT_EQ(first->m_document, &host);

    first->SetInstrument(fake.get());
    first->SetDescription("plate");
    first->m_gateSpanNs = 1.1;
    const int copy = m.CopyChannel(1);
    ASSERT_EQ(copy, 2);
    CArch* second = m.GetChannel(2);
    EXPECT_EQ(second->m_gateSpanNs, 1.1);
    EXPECT_EQ(second->GetDescription(), "");
    EXPECT_EQ(second->GetInstrument(), nullptr);

    // Cleared here so that the counts of 1 below belong to the activation alone.
    fake->clearCalls();
    ASSERT_TRUE(m.SetActiveChannel(2));
    EXPECT_EQ(first->GetInstrument(), nullptr);
    EXPECT_EQ(second->GetInstrument(), fake.get());
    // Activation: initialised, preset, limits read, set up.
    EXPECT_EQ(fake->count("Init"), 1);
    EXPECT_EQ(fake->count("Preset"), 1);
    EXPECT_EQ(fake->count("Setup_inst"), 1);
    EXPECT_EQ(second->m_minFrequency, 1e6);

    // The list is stored as given. Rebuilding it as a log sweep of 3 points would leave a single
    // frequency, because (3 - 1) / 10 is 0 in integers.
    m.SetChannelFrequencies(*second, {1e9, 2e9, 4e9});
    EXPECT_EQ(second->m_sweepType, 1);
    EXPECT_EQ(second->m_numPoints, 3);
    ASSERT_EQ(second->m_frequencies.GetSize(), 3);
    EXPECT_EQ(second->m_frequencies[1], 2e9);
}

TEST(ArchChannelMgr, RecordRoundTripAndRefusal) {
    TestArchHost host;
    ArchChannels m(&host);
    m.Reset();
    m.AddChannel();
    m.GetChannel(1)->SetDescription("first");
    m.GetChannel(2)->SetDescription("second");
    m.GetChannel(2)->m_gateShape = 1;
    std::vector<std::uint8_t> record;
    {
        CArchive ar(record);
        m.Serialize(ar);
        ar.Flush();
    }
    ArchChannels loaded(&host);
    // Leaves one channel in place, so the count of 2 after loading shows that the record replaces
    // the channels; appending would give 3.
    loaded.Reset();
    {
        CArchive ar(record.data(), record.size());
        loaded.Serialize(ar);
    }
    ASSERT_EQ(loaded.GetChannelCount(), 2);
    EXPECT_EQ(loaded.GetChannel(1)->GetDescription(), "first");
    EXPECT_EQ(loaded.GetChannel(2)->GetDescription(), "second");
    EXPECT_EQ(loaded.GetChannel(2)->m_gateShape, 1);
    EXPECT_EQ(loaded.GetChannel(2)->m_document, &host);

    // With its last 50 bytes gone the record ends early. Loading must throw and still leave two
    // channels in the manager, so a failed read cannot leave it half filled.
    std::vector<std::uint8_t> cut(record.begin(), record.end() - 50);
    CArchive ar(cut.data(), cut.size());
    EXPECT_THROW(loaded.Serialize(ar), CArchiveException);
    EXPECT_EQ(loaded.GetChannelCount(), 2);
    EXPECT_EQ(loaded.GetChannel(2)->GetDescription(), "second");
}

} // namespace
