#include "app/channel/ChannelMgr.h"
#include "engine/line/Line.h"
#include "instruments/fake/FakeMeas.h"
#include "platform/operator/ScriptedOperator.h"
#include "tests/engine/TestLineHost.h"

#include <array>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// The manager never reaches into the document; the lines only keep the pointer.
NoLineHost host;
LineHost* const kDocument = &host;

// A real (scripted) analyzer, so that the lines may talk to it when they are lent it.
class Analyzer {
public:
    Analyzer() { meas->setIdentification("T441,Trekla,1234,1.0"); }
    IMeas* get() const { return meas.get(); }

private:
    velloran::com::ComPtr<velloran::instruments::FakeMeas> meas =
        velloran::instruments::FakeMeas::create();
};

TEST(LineChannelMgr, ResetMakesChannelOneAsANewLine) {
    CChannelMgr m(kDocument);
    m.Reset();
    ASSERT_EQ(m.GetActiveChannelNumber(), 1);
    const CLine* line = m.GetActiveChannel();
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->GetChannelNumber(), 1);
    EXPECT_EQ(line->host, kDocument);
    EXPECT_EQ(line->sweep.numPoints, 51);
    EXPECT_EQ(line->instrument, nullptr);
}

TEST(LineChannelMgr, ACopiedLineHasTheSettingsButItsOwnNumberDescriptionAndNoInstrument) {
    Analyzer analyzer;
    IMeas* const kAnalyzer = analyzer.get();
    CChannelMgr m(kDocument);
    m.Reset();
    CLine& source = *m.GetChannel(1);
    source.instrument = kAnalyzer; // lent by the document while channel 1 is active
    source.options.model = 4;
    source.holder.sampleThickness = 2.5;
    source.SetDescription("sample A");
    source.sweep.port2 = 3;

    const int copy = m.CopyChannel(1);
    ASSERT_EQ(copy, 2);
    const CLine& line = *m.GetChannel(copy);
    EXPECT_EQ(line.options.model, 4);
    EXPECT_EQ(line.holder.sampleThickness, 2.5);
    EXPECT_EQ(line.sweep.port2, 3);
    EXPECT_EQ(line.GetDescription(), "");
    EXPECT_EQ(line.GetChannelNumber(), 2);
    EXPECT_EQ(line.host, kDocument);
    EXPECT_EQ(line.instrument, nullptr);
    EXPECT_EQ(source.instrument, kAnalyzer);
}

TEST(LineChannelMgr, OnlyTheActiveLineHoldsTheInstrument) {
    Analyzer analyzer;
    IMeas* const kAnalyzer = analyzer.get();
    CChannelMgr m(nullptr); // lines without a document have no module selected
    m.Reset();
    m.GetChannel(1)->instrument = kAnalyzer;
    m.AddChannel();
    m.AddChannel();

    ASSERT_TRUE(m.SetActiveChannel(3));
    EXPECT_EQ(m.GetChannel(1)->instrument, nullptr);
    EXPECT_EQ(m.GetChannel(3)->instrument, kAnalyzer);

    std::unique_ptr<CLine> removed = m.RemoveChannel(3);
    ASSERT_NE(removed, nullptr);
    EXPECT_EQ(removed->instrument, nullptr);
    EXPECT_EQ(m.GetActiveChannelNumber(), 2);
    EXPECT_EQ(m.GetChannel(2)->instrument, kAnalyzer);
}

TEST(LineChannelMgr, AFrequencyListSetsTheLinesSweepInItsBestUnits) {
    struct Case {
        std::vector<double> f;
        double start;
        const char* startUnit;
        double stop;
        const char* stopUnit;
        int sweepType;
    };
    const Case cases[] = {
        {{1e9, 2e9, 4e9, 8e9}, 1.0, "GHz", 8.0, "GHz", 1},
        {{500e6, 1e9, 1.5e9}, 500.0, "MHz", 1.5, "GHz", 0},
        {{45e3}, 45.0, "KHz", 45.0, "KHz", 0},
    };
    CChannelMgr m(kDocument);
    m.Reset();
    CLine& line = *m.GetChannel(1);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.f.size());
        m.SetChannelFrequencies(line, c.f);
        EXPECT_DOUBLE_EQ(line.sweep.startFrequency, c.start);
        EXPECT_EQ(line.sweep.startUnit, c.startUnit);
        EXPECT_DOUBLE_EQ(line.sweep.stopFrequency, c.stop);
        EXPECT_EQ(line.sweep.stopUnit, c.stopUnit);
        EXPECT_EQ(line.sweep.numPoints, static_cast<int>(c.f.size()));
        EXPECT_EQ(line.sweep.sweepType, c.sweepType);
        ASSERT_EQ(line.sweep.frequencyList.GetSize(), static_cast<int>(c.f.size()));
        for (int i = 0; i < line.sweep.frequencyList.GetSize(); ++i)
            EXPECT_EQ(line.sweep.frequencyList[i], c.f[static_cast<std::size_t>(i)]) << i;
    }
}

TEST(LineChannelMgr, ChangingTheActiveChannelMovesTheInstrumentAndKeepsTheCalibration) {
    velloran::op::ScriptedOperator ops;
    velloran::op::ScopedOperator useOps(ops);
    TestLineHost modules;
    modules.clsid = "{F6C91E5E-EFF4-11D2-9508-E759F1224F6A}"; // a module with named cal sets
    auto meas = velloran::instruments::FakeMeas::create();
    CChannelMgr channels(&modules);
    channels.Reset();
    ASSERT_EQ(channels.AddChannel(), 2);
    CLine* first = channels.GetChannel(1);
    first->sweep.numPoints = 2;
    first->SetInstrument(meas.get());
    std::array<std::vector<CComplex>, 12> terms;
    for (auto& t : terms) {
        t = {CComplex(1.0, -1.0), CComplex(2.0, -2.0)};
    }
    meas->setErrorTerms(terms);
    meas->clearCalls();
    ASSERT_TRUE(channels.SetActiveChannel(2));
    EXPECT_EQ(first->instrument, nullptr);
    EXPECT_EQ(first->calibration.errorTermKind, 2);
    EXPECT_EQ(first->calibration.errorTerms[11].GetSize(), 2);
    EXPECT_EQ(channels.GetChannel(2)->instrument, meas.get());
    const std::vector<std::string> calls = meas->callNames();
    ASSERT_GE(calls.size(), 4u);
    EXPECT_EQ(calls[0], "TwoPortOn");
    EXPECT_EQ(calls[1], "UploadTwoPortCal");
    EXPECT_EQ(calls[2], "Init");
    EXPECT_EQ(calls[3], "GetInstrumentId");
    channels.GetChannel(2)->instrument = nullptr;
}

} // namespace
