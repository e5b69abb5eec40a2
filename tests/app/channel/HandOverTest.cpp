#include "app/channel/ChannelMgrOf.h"
#include "instruments/fake/FakeMeas.h"
#include "tests/app/channel/AnalyzerChannel.h"

#include <array>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using velloran::instruments::FakeMeas;
using Names = std::vector<std::string>;
using Manager = CChannelMgrOf<AnalyzerChannel>;

constexpr const char* kIdentification = "T441,Trekla,1234,1.0";

// Term k, point i holds (k + 1) + j (i + 1): every value names its place.
std::array<std::vector<CComplex>, 12> NumberedTerms() {
    std::array<std::vector<CComplex>, 12> terms;
    for (int k = 0; k < 12; ++k)
        for (int i = 0; i < 3; ++i)
            terms[static_cast<std::size_t>(k)].push_back(CComplex(k + 1.0, i + 1.0));
    return terms;
}

class HandOverTest : public ::testing::Test {
protected:
    void SetUp() override {
        meas = FakeMeas::create();
        meas->setIdentification(kIdentification);
        meas->setErrorTerms(NumberedTerms());
        m.Reset();
        m.GetActiveChannel()->SetInstrument(meas.get()); // the document connects
        m.AddChannel();
        m.AddChannel();
        meas->clearCalls();
    }
    velloran::com::ComPtr<FakeMeas> meas;
    Manager m{nullptr};
};

TEST_F(HandOverTest, TheOldChannelReadsTheCalibrationBackAndTheNewOneSetsTheAnalyzerUp) {
    struct Case {
        const char* title;
        int twoPortOn; // 0 = on
        int onePortOn;
        Names calls;
        int kind;
        int termsRead;
    };
    const Case cases[] = {
        {"two-port calibration on",
         0,
         0,
         {"TwoPortOn", "UploadTwoPortCal", "Init", "GetInstrumentId", "Preset"},
         2,
         12},
        {"one-port calibration on",
         1,
         0,
         {"TwoPortOn", "OnePortOn", "UploadOnePortCal", "Init", "GetInstrumentId", "Preset"},
         1,
         3},
        {"no calibration",
         1,
         1,
         {"TwoPortOn", "OnePortOn", "Init", "GetInstrumentId", "Preset"},
         0,
         0},
    };
    int from = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        const int to = from % 3 + 1;
        meas->setResult("TwoPortOn", c.twoPortOn);
        meas->setResult("OnePortOn", c.onePortOn);
        const std::uint32_t refs = meas->refCount();
        meas->clearCalls();

        ASSERT_TRUE(m.SetActiveChannel(to));
        EXPECT_EQ(meas->callNames(), c.calls);
        EXPECT_EQ(meas->refCount(), refs); // lent, never taken or released

        const AnalyzerChannel& old = *m.GetChannel(from);
        const AnalyzerChannel& now = *m.GetChannel(to);
        EXPECT_EQ(old.instrument, nullptr);
        EXPECT_EQ(now.instrument, meas.get());
        EXPECT_EQ(now.identification, kIdentification);
        EXPECT_EQ(old.errorTermKind, c.kind);
        for (int k = 0; k < 12; ++k) {
            SCOPED_TRACE(k);
            if (k < c.termsRead) {
                ASSERT_EQ(old.errorTerms[k].GetSize(), 3);
                for (int i = 0; i < 3; ++i) {
                    EXPECT_EQ(old.errorTerms[k][i].re, k + 1.0);
                    EXPECT_EQ(old.errorTerms[k][i].im, i + 1.0);
                }
            } else {
                EXPECT_EQ(old.errorTerms[k].GetSize(), 0);
            }
        }
        from = to;
    }
}

TEST_F(HandOverTest, NothingReachesTheAnalyzerWithoutAChangeOfTheActiveChannel) {
    EXPECT_TRUE(m.SetActiveChannel(1));
    EXPECT_FALSE(m.SetActiveChannel(4));
    const int copy = m.CopyChannel(1);
    EXPECT_EQ(m.GetChannel(copy)->instrument, nullptr);
    EXPECT_EQ(m.GetChannel(1)->instrument, meas.get());
    EXPECT_TRUE(meas->callNames().empty());
}

TEST_F(HandOverTest, RemovingTheActiveChannelHandsTheAnalyzerToItsNeighbour) {
    std::unique_ptr<AnalyzerChannel> removed = m.RemoveChannel(1);
    ASSERT_NE(removed, nullptr);
    EXPECT_EQ(meas->callNames(),
              (Names{"TwoPortOn", "UploadTwoPortCal", "Init", "GetInstrumentId", "Preset"}));
    EXPECT_EQ(removed->instrument, nullptr);
    EXPECT_EQ(removed->errorTermKind, 2);
    EXPECT_EQ(m.GetActiveChannelNumber(), 2);
    EXPECT_EQ(m.GetActiveChannel()->instrument, meas.get());
}

} // namespace
