#include "app/channel/ChannelMgrOf.h"

#include "model/archive/Archive.h"
#include "model/archive/ArchiveException.h"
#include "tests/app/channel/TestChannel.h"

#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using Journal = std::vector<std::string>;
using Manager = CChannelMgrOf<TestChannel>;

// Distinct instrument pointers; never dereferenced.
alignas(256) unsigned char analyzers[4 * 256];
IMeas* Analyzer(int i) {
    return reinterpret_cast<IMeas*>(analyzers + 256 * i + i);
}

CTamrixDoc* const kDocument = reinterpret_cast<CTamrixDoc*>(analyzers + 7);

class ChannelMgrTest : public ::testing::Test {
protected:
    void SetUp() override { TestChannel::Journal().clear(); }
    Journal Take() {
        Journal out = TestChannel::Journal();
        TestChannel::Journal().clear();
        return out;
    }
    // Channels 1 .. n, channel 1 active and holding analyzer 1, journal empty.
    void Fill(Manager& m, int n) {
        m.Reset();
        m.GetActiveChannel()->SetInstrument(Analyzer(1)); // the document connects
        for (int i = 1; i < n; ++i)
            m.AddChannel();
        Take();
    }
};

TEST_F(ChannelMgrTest, ANewManagerIsEmpty) {
    Manager m(kDocument);
    EXPECT_EQ(m.GetActiveChannelNumber(), -1);
    EXPECT_EQ(m.GetActiveChannel(), nullptr);
    EXPECT_EQ(m.GetChannel(1), nullptr);
    EXPECT_EQ(m.GetTriggerScope(), 0);
    m.SetTriggerScope(1);
    EXPECT_EQ(m.GetTriggerScope(), 1);
    m.ResetIterator();
    EXPECT_FALSE(m.MoveNext());
}

TEST_F(ChannelMgrTest, ResetMakesOneActiveChannelWithoutAnInstrument) {
    Manager m(kDocument);
    m.Reset();
    EXPECT_EQ(m.GetChannelCount(), 1);
    EXPECT_EQ(m.GetActiveChannelNumber(), 1);
    const TestChannel* line = m.GetActiveChannel();
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->GetChannelNumber(), 1);
    EXPECT_EQ(line->document, kDocument);
    EXPECT_EQ(line->frequencyBuilds, 1);
    EXPECT_EQ(Take(), (Journal{"ch1: set null", "ch1: activate with null"}));
}

TEST_F(ChannelMgrTest, SlotsKeepTheirNumbersAndEmptySlotsAreReused) {
    Manager m(kDocument);
    Fill(m, 3);
    const TestChannel* third = m.GetChannel(3);

    std::unique_ptr<TestChannel> removed = m.RemoveChannel(2);
    ASSERT_NE(removed, nullptr);
    EXPECT_EQ(removed->GetChannelNumber(), 2);
    EXPECT_EQ(m.GetChannel(2), nullptr);
    EXPECT_EQ(m.GetChannel(3), third);
    EXPECT_EQ(m.GetChannelCount(), 2);
    EXPECT_EQ(m.GetSlotCount(), 3);

    EXPECT_EQ(m.AddChannel(), 2);
    ASSERT_NE(m.GetChannel(2), nullptr);
    EXPECT_NE(m.GetChannel(2), removed.get());
    EXPECT_EQ(m.AddChannel(), 4);
    for (int n = 1; n <= 4; ++n)
        EXPECT_EQ(m.GetChannel(n)->GetChannelNumber(), n);
    for (int n : {-1, 0, 5})
        EXPECT_EQ(m.GetChannel(n), nullptr) << n;
}

TEST_F(ChannelMgrTest, RemovalRefusesTheLastChannelAndNumbersThatNameNone) {
    Manager m(kDocument);
    Fill(m, 1);
    EXPECT_EQ(m.RemoveChannel(1), nullptr);
    EXPECT_EQ(m.GetActiveChannelNumber(), 1);

    m.AddChannel();
    m.AddChannel();
    ASSERT_NE(m.RemoveChannel(2), nullptr);
    for (int n : {-1, 0, 2, 4})
        EXPECT_EQ(m.RemoveChannel(n), nullptr) << n;
    EXPECT_EQ(m.GetChannelCount(), 2);
    EXPECT_TRUE(Take().empty());
}

TEST_F(ChannelMgrTest, InsertPutsAChannelBackOnlyIntoAnEmptySlot) {
    Manager m(kDocument);
    Fill(m, 3);
    std::unique_ptr<TestChannel> two = m.RemoveChannel(2);
    TestChannel* raw = two.get();
    raw->SetChannelNumber(99);

    std::unique_ptr<TestChannel> stranger = std::make_unique<TestChannel>();
    const TestChannel* occupant = m.GetChannel(3);
    EXPECT_EQ(m.InsertChannel(3, stranger), 0);
    EXPECT_NE(stranger, nullptr); // still the caller's
    EXPECT_EQ(m.GetChannel(3), occupant);

    EXPECT_THROW(m.InsertChannel(0, two), std::invalid_argument);
    EXPECT_THROW(m.InsertChannel(4, two), std::invalid_argument);
    EXPECT_EQ(m.InsertChannel(2, two), 1);
    EXPECT_EQ(two, nullptr);
    EXPECT_EQ(m.GetChannel(2), raw);
    EXPECT_EQ(raw->GetChannelNumber(), 2);
}

TEST_F(ChannelMgrTest, IterationVisitsFilledSlotsInOrder) {
    Manager m(kDocument);
    Fill(m, 6);
    m.RemoveChannel(2);
    m.RemoveChannel(4);
    m.RemoveChannel(6); // trailing empty slot

    std::vector<int> seen;
    m.ResetIterator();
    while (m.MoveNext()) {
        seen.push_back(m.GetCurrentNumber());
        EXPECT_EQ(m.GetChannel(m.GetCurrentNumber())->GetChannelNumber(), m.GetCurrentNumber());
    }
    EXPECT_EQ(seen, (std::vector<int>{1, 3, 5}));
    EXPECT_EQ(m.GetCurrentNumber(), 6); // left on the last slot examined
    EXPECT_FALSE(m.MoveNext());
    EXPECT_EQ(m.GetCurrentNumber(), 6);
}

TEST_F(ChannelMgrTest, ActivationMovesTheInstrumentFromTheOldChannelToTheNew) {
    Manager m(kDocument);
    std::vector<int> refreshed;
    m.SetActiveChangedHandler([&](int n) { refreshed.push_back(n); });
    Fill(m, 3);
    refreshed.clear();

    EXPECT_TRUE(m.SetActiveChannel(3));
    EXPECT_EQ(Take(), (Journal{"ch1: read back calibration of analyzer1", "ch3: set analyzer1",
                               "ch3: activate with analyzer1"}));
    EXPECT_EQ(m.GetActiveChannelNumber(), 3);
    EXPECT_EQ(m.GetChannel(1)->instrument, nullptr);
    EXPECT_EQ(m.GetChannel(3)->instrument, Analyzer(1));
    EXPECT_EQ(refreshed, (std::vector<int>{3}));

    // The active channel again, and numbers naming no channel, touch nothing.
    EXPECT_TRUE(m.SetActiveChannel(3));
    m.RemoveChannel(2);
    for (int n : {-1, 0, 2, 4})
        EXPECT_FALSE(m.SetActiveChannel(n)) << n;
    EXPECT_TRUE(Take().empty());
    EXPECT_EQ(refreshed, (std::vector<int>{3}));
    EXPECT_EQ(m.GetActiveChannelNumber(), 3);
}

TEST_F(ChannelMgrTest, ACopyTakesTheSettingsButNeverTheInstrument) {
    Manager m(kDocument);
    Fill(m, 1);
    TestChannel* source = m.GetChannel(1);
    source->setting = 42;
    source->description = "source";

    const int copy = m.CopyChannel(1);
    EXPECT_EQ(copy, 2);
    const TestChannel* line = m.GetChannel(copy);
    EXPECT_EQ(line->setting, 42);
    EXPECT_EQ(line->description, "");
    EXPECT_EQ(line->GetChannelNumber(), 2);
    EXPECT_EQ(line->document, kDocument);
    EXPECT_EQ(line->instrument, nullptr);
    EXPECT_EQ(source->instrument, Analyzer(1));
    EXPECT_EQ(m.GetActiveChannelNumber(), 1);

    EXPECT_EQ(m.CopyChannel(5), -1);
    EXPECT_EQ(m.CopyChannel(0), -1);
    EXPECT_EQ(m.GetChannelCount(), 2);
}

TEST_F(ChannelMgrTest, RemovingTheActiveChannelActivatesItsNeighbourFirst) {
    struct Case {
        int channels;
        int active;
        int expectedActive;
    };
    const Case cases[] = {{3, 2, 3}, {3, 3, 2}, {3, 1, 2}, {2, 2, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE("active " + std::to_string(c.active) + " of " + std::to_string(c.channels));
        Manager m(kDocument);
        Fill(m, c.channels);
        m.SetActiveChannel(c.active);
        Take();

        std::unique_ptr<TestChannel> removed = m.RemoveChannel(c.active);
        ASSERT_NE(removed, nullptr);
        EXPECT_EQ(m.GetActiveChannelNumber(), c.expectedActive);
        EXPECT_EQ(removed->instrument, nullptr);
        EXPECT_EQ(m.GetActiveChannel()->instrument, Analyzer(1));
        const std::string from = "ch" + std::to_string(c.active);
        const std::string to = "ch" + std::to_string(c.expectedActive);
        EXPECT_EQ(Take(), (Journal{from + ": read back calibration of analyzer1",
                                   to + ": set analyzer1", to + ": activate with analyzer1"}));
    }
}

TEST_F(ChannelMgrTest, AnExplicitFrequencyListSetsTheSweep) {
    struct Case {
        const char* title;
        std::vector<double> f;
        int sweepType;
    };
    const Case cases[] = {
        {"one point", {5e9}, 0},
        {"two points are always linear", {1e9, 7e9}, 0},
        {"steps 1 and 4 GHz", {1e9, 2e9, 4e9, 8e9}, 1},
        {"even steps", {1e9, 2e9, 3e9}, 0},
        {"steps differing by 0.5 Hz", {0.0, 1000.0, 2000.5}, 0},
        {"steps differing by exactly 1 Hz", {0.0, 1000.0, 2001.0}, 1},
        {"last step shorter", {0.0, 1000.0, 1500.0, 1998.0}, 1},
    };
    Manager m(kDocument);
    Fill(m, 1);
    TestChannel& line = *m.GetChannel(1);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        m.SetChannelFrequencies(line, c.f);
        EXPECT_EQ(line.sweepType, c.sweepType);
        EXPECT_EQ(line.start, c.f.front());
        EXPECT_EQ(line.stop, c.f.back());
        EXPECT_EQ(line.points, static_cast<int>(c.f.size()));
        EXPECT_EQ(line.frequencies, c.f);
    }
    line.points = 17;
    EXPECT_THROW(m.SetChannelFrequencies(line, {}), std::invalid_argument);
    EXPECT_EQ(line.points, 17);
}

// The record written for channels in slots 0 and 2 of three, read back independently.
struct Reader {
    const std::vector<std::uint8_t>& bytes;
    std::size_t at = 0;
    std::int32_t Int() {
        std::int32_t v = 0;
        for (int i = 0; i < 4; ++i)
            v |= static_cast<std::int32_t>(static_cast<std::uint32_t>(bytes.at(at++)) << (8 * i));
        return v;
    }
    std::string Str() { // counted string, byte length below 255
        const std::size_t n = bytes.at(at++);
        std::string s(bytes.begin() + static_cast<long>(at),
                      bytes.begin() + static_cast<long>(at + n));
        at += n;
        return s;
    }
};

std::vector<std::uint8_t> Store(Manager& m) {
    std::vector<std::uint8_t> bytes;
    CArchive ar(bytes);
    m.Serialize(ar);
    ar.Flush();
    return bytes;
}

TEST_F(ChannelMgrTest, TheRecordKeepsSlotsAndTheActiveIndex) {
    Manager m(kDocument);
    Fill(m, 3);
    m.GetChannel(1)->setting = 11;
    m.GetChannel(1)->description = "first";
    m.GetChannel(3)->setting = 33;
    m.GetChannel(3)->description = "third";
    m.SetActiveChannel(3);
    m.RemoveChannel(2);
    const std::vector<std::uint8_t> bytes = Store(m);

    Reader r{bytes};
    EXPECT_EQ(r.Int(), 1); // schema
    EXPECT_EQ(r.Int(), 3); // slots
    EXPECT_EQ(r.Int(), 2); // channels
    EXPECT_EQ(r.Int(), 0); // slot index, then the channel's own record
    EXPECT_EQ(r.Int(), 1);
    EXPECT_EQ(r.Int(), 11);
    EXPECT_EQ(r.Str(), "first");
    EXPECT_EQ(r.Int(), 2);
    EXPECT_EQ(r.Int(), 3);
    EXPECT_EQ(r.Int(), 33);
    EXPECT_EQ(r.Str(), "third");
    EXPECT_EQ(r.Int(), 2);  // active slot
    EXPECT_EQ(r.Int(), -1); // reserved
    EXPECT_EQ(r.at, bytes.size());

    Take();
    Manager loaded(kDocument);
    loaded.Reset();
    Take();
    CArchive in(bytes.data(), bytes.size());
    loaded.Serialize(in);
    EXPECT_EQ(loaded.GetSlotCount(), 3);
    EXPECT_EQ(loaded.GetChannelCount(), 2);
    EXPECT_EQ(loaded.GetChannel(2), nullptr);
    ASSERT_NE(loaded.GetChannel(1), nullptr);
    ASSERT_NE(loaded.GetChannel(3), nullptr);
    EXPECT_EQ(loaded.GetChannel(1)->setting, 11);
    EXPECT_EQ(loaded.GetChannel(3)->description, "third");
    EXPECT_EQ(loaded.GetChannel(3)->document, kDocument);
    EXPECT_EQ(loaded.GetActiveChannelNumber(), 3);
    EXPECT_TRUE(Take().empty()); // no hand-over while loading
    EXPECT_EQ(Store(loaded), bytes);
    EXPECT_EQ(loaded.AddChannel(), 2);
}

std::vector<std::uint8_t> Record(std::initializer_list<std::int32_t> head,
                                 std::initializer_list<std::int32_t> tail = {}) {
    std::vector<std::uint8_t> bytes;
    CArchive ar(bytes);
    for (std::int32_t v : head)
        ar.WriteInt32(v);
    for (std::int32_t v : tail)
        ar.WriteInt32(v);
    ar.Flush();
    return bytes;
}

// A channel record of the test channel: number, setting, empty description.
std::vector<std::uint8_t> ChannelRecord(std::int32_t slot, std::int32_t number,
                                        std::int32_t setting) {
    std::vector<std::uint8_t> bytes;
    CArchive ar(bytes);
    ar << slot << number << setting << std::string();
    ar.Flush();
    return bytes;
}

std::vector<std::uint8_t> Join(std::initializer_list<std::vector<std::uint8_t>> parts) {
    std::vector<std::uint8_t> out;
    for (const auto& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

void Load(Manager& m, const std::vector<std::uint8_t>& bytes) {
    CArchive ar(bytes.data(), bytes.size());
    m.Serialize(ar);
}

TEST_F(ChannelMgrTest, ALoadedChannelTakesTheNumberOfItsSlot) {
    Manager m(kDocument);
    Load(m, Join({Record({1, 4, 2}), ChannelRecord(3, 1, 30), ChannelRecord(1, 7, 10),
                  Record({1, -1})}));
    EXPECT_EQ(m.GetChannel(2)->GetChannelNumber(), 2);
    EXPECT_EQ(m.GetChannel(2)->setting, 10);
    EXPECT_EQ(m.GetChannel(4)->GetChannelNumber(), 4);
    EXPECT_EQ(m.GetActiveChannelNumber(), 2);
}

TEST_F(ChannelMgrTest, AnActiveIndexNamingNoChannelFallsBackToTheFirstChannel) {
    for (std::int32_t active : {-1, 0, 2, 9}) {
        SCOPED_TRACE(active);
        Manager m(kDocument);
        Load(m, Join({Record({1, 4, 2}), ChannelRecord(1, 2, 0), ChannelRecord(3, 4, 0),
                      Record({active, -1})}));
        EXPECT_EQ(m.GetActiveChannelNumber(), 2);
    }
}

TEST_F(ChannelMgrTest, ABadRecordIsRefusedAndLeavesTheChannelsAsTheyWere) {
    struct Case {
        const char* title;
        std::vector<std::uint8_t> bytes;
        int cause; // 0: invalid argument
    };
    const Case cases[] = {
        {"schema 2", Join({Record({2, 1, 1}), ChannelRecord(0, 1, 0), Record({0, -1})}),
         CArchiveException::badSchema},
        {"schema 0", Record({0}), CArchiveException::badSchema},
        {"slot index beyond the slots",
         Join({Record({1, 2, 1}), ChannelRecord(2, 3, 0), Record({0, -1})}), 0},
        {"negative slot index", Join({Record({1, 2, 1}), ChannelRecord(-1, 0, 0), Record({0, -1})}),
         0},
        {"one slot twice",
         Join({Record({1, 2, 2}), ChannelRecord(0, 1, 0), ChannelRecord(0, 1, 0), Record({0, -1})}),
         0},
        {"no channel", Record({1, 0, 0}, {-1, -1}), CArchiveException::badCount},
        {"more channels than slots", Record({1, 1, 2}), CArchiveException::badCount},
        {"negative slot count", Record({1, -5, 1}), CArchiveException::badCount},
        {"cut short", Join({Record({1, 2, 2}), ChannelRecord(0, 1, 0)}),
         CArchiveException::endOfFile},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        Manager m(kDocument);
        Fill(m, 2);
        try {
            Load(m, c.bytes);
            ADD_FAILURE() << "loaded";
        } catch (const CArchiveException& e) {
            EXPECT_EQ(e.GetCause(), c.cause);
            if (c.cause == CArchiveException::badSchema) {
                EXPECT_EQ(e.GetFileName(), "Tamrix Archive Name");
            }
        } catch (const std::invalid_argument&) {
            EXPECT_EQ(c.cause, 0);
        }
        // Nothing of the refused record is left; the old channels are untouched.
        EXPECT_EQ(m.GetSlotCount(), 2);
        EXPECT_EQ(m.GetChannelCount(), 2);
        EXPECT_EQ(m.GetActiveChannelNumber(), 1);
        EXPECT_EQ(m.GetActiveChannel()->instrument, Analyzer(1));
        EXPECT_EQ(m.GetChannel(2)->GetChannelNumber(), 2);
    }
}

TEST_F(ChannelMgrTest, AHugeSlotCountCostsNoMemory) {
    Manager m(kDocument);
    Load(m, Join({Record({1, 2147483647, 1}), ChannelRecord(2147483646, 0, 5),
                  Record({2147483646, -1})}));
    EXPECT_EQ(m.GetSlotCount(), 2147483647);
    EXPECT_EQ(m.GetActiveChannelNumber(), 2147483647);
    EXPECT_EQ(m.AddChannel(), 1);
    m.ResetIterator();
    ASSERT_TRUE(m.MoveNext());
    EXPECT_EQ(m.GetCurrentNumber(), 1);
    ASSERT_TRUE(m.MoveNext());
    EXPECT_EQ(m.GetCurrentNumber(), 2147483647);
    EXPECT_FALSE(m.MoveNext());
}

TEST_F(ChannelMgrTest, AChannelTypeWithOtherMemberNamesUsesTheSameManager) {
    CChannelMgrOf<ForgetfulChannel> m(kDocument);
    m.Reset();
    m.GetActiveChannel()->SetInstrument(Analyzer(2));
    m.AddChannel();
    Take();
    EXPECT_TRUE(m.SetActiveChannel(2));
    EXPECT_EQ(Take(), (Journal{"ch2: set analyzer2", "ch2: activate with analyzer2"}));
    EXPECT_EQ(m.GetChannel(1)->instrument, nullptr);
    EXPECT_EQ(m.GetChannel(2)->instrument, Analyzer(2));
}

} // namespace
