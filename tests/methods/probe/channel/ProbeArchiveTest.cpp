// CProbe's records against fixtures built byte by byte in the test: every layout read, the
// storable ones written back identically, damaged records refused without a change.

#include "methods/probe/channel/Probe.h"
#include "model/archive/Archive.h"
#include "model/archive/ArchiveException.h"
#include "tests/methods/probe/support/ProbeRecordFixture.h"

#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using probetest::Bytes;
using probetest::Fixture;

// Checks the pattern the fixture writes: point i of an array with a given tag is (tag + i, -tag -
// 0.5 i), so point 1 of tag 90 is (91, -90.5). Differing tags reveal arrays read in the wrong
// order. A wrong size leaves this helper but not the calling test.
void ExpectPoints(const CData& got, double tag, int n) {
    ASSERT_EQ(got.GetSize(), n) << tag;
    for (int i = 0; i < n; ++i) {
        EXPECT_EQ(got[i].re, tag + i);
        EXPECT_EQ(got[i].im, -tag - 0.5 * i);
    }
}

// Compares a loaded channel with the values the fixture wrote. The layout decides which fields may
// be checked: the oldest one has no prompt and refresh flags and no module arrays, and the three
// standard models exist in the current one alone.
void ExpectState(const CProbe& p, const Fixture& fx, ProbeStateLayout layout) {
    EXPECT_EQ(p.m_nReserved, 17);
    EXPECT_EQ(p.m_dStop, 18.0);
    EXPECT_EQ(p.m_dStart, 3.0);
    EXPECT_EQ(p.m_nPoints, 11);
    EXPECT_EQ(p.m_strStartUnit, "MHz");
    EXPECT_EQ(p.m_strStopUnit, "GHz");
    EXPECT_EQ(p.m_nSweepType, 1);
    EXPECT_EQ(p.m_dCoefA0, 8.5e-12);
    for (int i = 0; i < 29; ++i)
        EXPECT_EQ(p.m_adCoef[static_cast<std::size_t>(i)], fx.coef[static_cast<std::size_t>(i)]);
    EXPECT_EQ(p.m_dCoefD, 1.25);
    EXPECT_EQ(p.m_dCoefScale, 0.75);
    EXPECT_EQ(p.m_dStdAlpha[2], 0.3);
    EXPECT_EQ(p.m_dStdEpsInf[0], 4.1);
    EXPECT_EQ(p.m_dStdEpsS[1], 70.2);
    EXPECT_EQ(p.m_strStdLabel[1], "Std B");
    EXPECT_EQ(p.m_dStdTau[2], 3e-12);
    EXPECT_EQ(p.m_nCalType, 2);
    EXPECT_EQ(p.m_nProbeType, 0);
    EXPECT_EQ(p.m_dWaterTemp, 21.5);
    EXPECT_TRUE(p.m_bCalibrated);
    EXPECT_EQ(p.m_learn, fx.learn);
    EXPECT_EQ(p.m_nLearnLength, 1234);
    // Compares the full 200 bytes, including those behind the text, because the record stores the
    // field at its fixed length. InstrumentId() gives just the text in it.
    EXPECT_EQ(std::memcmp(p.m_szInstrumentId.data(), fx.id.data(), 200), 0);
    EXPECT_EQ(p.InstrumentId(), "VNA,M5070,42");
    if (layout != ProbeStateLayout::oldest) {
        EXPECT_TRUE(p.m_bShowPrompt);
        EXPECT_FALSE(p.m_bAutoRefresh);
        ExpectPoints(p.m_moduleOpen, 90.0, 2);
        ExpectPoints(p.m_moduleLoad, 110.0, 2);
    }
    if (layout == ProbeStateLayout::current) {
        EXPECT_EQ(p.m_nStdModel[0], 0);
        EXPECT_EQ(p.m_nStdModel[1], 2);
        EXPECT_EQ(p.m_nStdModel[2], 3);
    }
    ASSERT_EQ(p.m_sensitivity.GetSize(), 2);
    EXPECT_EQ(p.m_sensitivity[1], 0.25);
    ASSERT_EQ(p.m_freqs.GetSize(), 3);
    EXPECT_EQ(p.m_freqs[2], 5e6);
    ExpectPoints(p.m_std1Meas, 10.0, 3);
    ExpectPoints(p.m_refreshMeas, 40.0, 3);
    ExpectPoints(p.m_er, 70.0, 3);
    ExpectPoints(p.m_sampleMeas, 80.0, 3);
}

// Writes one record of the channel, chosen by the member pointer, into a byte vector. An archive
// built on a vector stores, one built on a pointer and a size loads. Flush comes before the bytes
// are used, so that nothing is left in the archive.
std::vector<std::uint8_t> Store(CProbe& p, void (CProbe::*record)(CArchive&)) {
    std::vector<std::uint8_t> out;
    {
        CArchive ar(out);
        (p.*record)(ar);
        ar.Flush();
    }
    return out;
}

// Exceptions of the archive pass through to the caller, which the tests of damaged records depend
// on.
void Load(CProbe& p, const std::vector<std::uint8_t>& bytes, void (CProbe::*record)(CArchive&)) {
    CArchive ar(bytes.data(), bytes.size());
    (p.*record)(ar);
}

// A host with one calibration module that counts its renewals.
class ModuleHost : public NoProbeHost {
public:
    // Counts the call and leaves the channel alone, so a refresh standard that changes during
    // loading was changed by the channel itself.
    void RenewModule(CProbe&) override { ++renewals; }
    bool ModuleSelected(const CProbe&) const override { return present; }
    int renewals = 0;
    bool present = true;
};

TEST(ProbeArchive, EveryStorableLayoutReadsAndWritesByteForByte) {
    const Fixture fx;
    struct Case {
        const char* name;
        void (CProbe::*record)(CArchive&);
        Bytes bytes;
    };
    // Each case pairs a record function with bytes put together from the fixture's parts. The
    // third, for example, is the settings followed directly by the table files.
    std::vector<Case> cases(4);
    cases[0].name = "state";
    cases[0].record = &CProbe::SerializeState;
    fx.State(cases[0].bytes, ProbeStateLayout::current);
    cases[1].name = "settings";
    cases[1].record = &CProbe::SerializeSettings;
    fx.Settings(cases[1].bytes);
    cases[2].name = "settings with table files";
    cases[2].record = &CProbe::SerializeWithStdFiles;
    fx.Settings(cases[2].bytes);
    fx.StdFiles(cases[2].bytes);
    cases[3].name = "current";
    cases[3].record = &CProbe::Serialize;
    fx.Current(cases[3].bytes);
    for (Case& c : cases) {
        CProbe p;
        // Neither value is in the records below. 75 differs from the default load of 100, so a
        // load that reset the field would show.
        p.m_dTwinLoad = 75.0;
        p.m_nStdsDone = 2;
        Load(p, c.bytes.b, c.record);
        ExpectState(p, fx, ProbeStateLayout::current);
        // Fields outside the record keep the receiving channel's values.
        EXPECT_EQ(p.m_dTwinLoad, 75.0) << c.name;
        EXPECT_EQ(p.m_nStdsDone, 2) << c.name;
        EXPECT_EQ(p.m_nRefreshStd, 2) << c.name;
        // Storing again has to give the bytes that were read, which also covers fields that
        // ExpectState does not look at.
        EXPECT_EQ(Store(p, c.record), c.bytes.b) << c.name;
    }
    // The settings and the current record, with file texts also for standards 1 and 2.
    Fixture named;
    named.file1 = "a.prn";
    named.file2 = "b.prn";
    Bytes withFiles;
    named.Current(withFiles);
    CProbe p;
    Load(p, withFiles.b, &CProbe::Serialize);
    EXPECT_EQ(p.m_nPort, 2);
    EXPECT_EQ(p.m_dIfBandwidth, 1000.0);
    EXPECT_EQ(p.m_dPower, -5.0);
    ExpectPoints(p.m_result, 5.0, 2);
    EXPECT_EQ(p.GetDescription(), "Probe on oil");
    EXPECT_EQ(p.GetChannelNumber(), 4);
    // Only the table standard (model 3, standard 3) takes its file.
    EXPECT_EQ(p.m_userStd[0].m_strFile, "");
    EXPECT_FALSE(p.m_userStd[1].m_bReadPending);
    EXPECT_EQ(p.m_userStd[2].m_strFile, "c.prn");
    EXPECT_TRUE(p.m_userStd[2].m_bReadPending);
}

TEST(ProbeArchive, OlderSingleChannelLayouts) {
    const Fixture fx;
    for (ProbeStateLayout layout : {ProbeStateLayout::withoutModels, ProbeStateLayout::oldest}) {
        Bytes bytes;
        fx.State(bytes, layout);
        CProbe p;
        // These starting values differ from the fixture's, which has model 0 for the first
        // standard, a true prompt flag and two module points. A field that was overwritten can
        // thus be told from one left alone.
        p.m_nStdModel = {2, 2, 2};
        p.m_bShowPrompt = false;
        p.m_moduleOpen.Add(CComplex(-7.0, 7.0));
        CArchive ar(bytes.b.data(), bytes.b.size());
        p.LoadState(ar, layout);
        // The load has to consume the record to its last byte; in a longer file whatever followed
        // would otherwise be read from the wrong place.
        EXPECT_EQ(ar.GetPosition(), bytes.b.size());
        ExpectState(p, fx, layout);
        // What the layout does not hold stays as it was.
        EXPECT_EQ(p.m_nStdModel[0], 2);
        if (layout == ProbeStateLayout::oldest) {
            EXPECT_FALSE(p.m_bShowPrompt);
            ASSERT_EQ(p.m_moduleOpen.GetSize(), 1);
            EXPECT_EQ(p.m_moduleOpen[0].re, -7.0);
        }
    }
    // The expected layouts follow the text order of the headers. Anything after "QRVPravoE2" is
    // current, and one trailing blank is enough for that; E1 and E2 lack the models; "QRVPravoE"
    // itself and what sorts before it are the oldest.
    EXPECT_EQ(StateLayoutForHeader("QRVPravoE3"), ProbeStateLayout::current);
    EXPECT_EQ(StateLayoutForHeader("QRVPravoE2 "), ProbeStateLayout::current);
    EXPECT_EQ(StateLayoutForHeader("QRVPravoE2"), ProbeStateLayout::withoutModels);
    EXPECT_EQ(StateLayoutForHeader("QRVPravoE1"), ProbeStateLayout::withoutModels);
    EXPECT_EQ(StateLayoutForHeader("QRVPravoE"), ProbeStateLayout::oldest);
    EXPECT_EQ(StateLayoutForHeader("QRVPravoD9"), ProbeStateLayout::oldest);
}

TEST(ProbeArchive, ModuleRefreshStandardAfterLoading) {
    Fixture fx;
    fx.refreshStd = 3;
    struct Case {
        ProbeStateLayout layout;
        bool hostHasModule;
        bool useHost;
        int wantRefresh;
        int wantRenewals;
    };
    // Refresh standard 3 needs a module. Without one it falls back to 0 in the two newer layouts,
    // while the oldest keeps 3 unchecked. The renewal depends on the layout and not on the module:
    // the current layout asks its host once, the older ones do not.
    for (const Case& c : {Case{ProbeStateLayout::current, true, true, 3, 1},
                          Case{ProbeStateLayout::current, false, true, 0, 1},
                          Case{ProbeStateLayout::current, false, false, 0, 0},
                          Case{ProbeStateLayout::withoutModels, false, true, 0, 0},
                          Case{ProbeStateLayout::withoutModels, true, true, 3, 0},
                          Case{ProbeStateLayout::oldest, false, true, 3, 0}}) {
        Bytes bytes;
        fx.State(bytes, c.layout);
        ModuleHost host;
        host.present = c.hostHasModule;
        CProbe p;
        // The host has to be set before loading, because LoadState consults it. Without this call
        // the channel behaves as if no module were selected, and the counter stays at 0.
        if (c.useHost)
            p.SetDocument(&host);
        CArchive ar(bytes.b.data(), bytes.b.size());
        p.LoadState(ar, c.layout);
        EXPECT_EQ(p.m_nRefreshStd, c.wantRefresh) << static_cast<int>(c.layout);
        EXPECT_EQ(host.renewals, c.wantRenewals) << static_cast<int>(c.layout);
    }
}

TEST(ProbeArchive, DamagedRecordsRaiseAndChangeNothing) {
    const Fixture fx;
    Bytes good;
    fx.Current(good);
    CProbe untouched;
    untouched.SetDescription("kept");
    untouched.SetChannelNumber(9);
    // The stored bytes of an equal channel serve as a snapshot. Comparing them later checks the
    // whole record at once, so a load that fails halfway may not leave even one stored field
    // changed.
    const std::vector<std::uint8_t> before = Store(untouched, &CProbe::Serialize);
    // Cut in the state, inside the learn block, in the arrays and just before the end.
    for (std::size_t cut : {std::size_t{10}, std::size_t{600}, std::size_t{30000},
                            good.b.size() - 200, good.b.size() - 1}) {
        std::vector<std::uint8_t> damaged(good.b.begin(), good.b.begin() + static_cast<long>(cut));
        CProbe p;
        p.SetDescription("kept");
        p.SetChannelNumber(9);
        // Caught by hand rather than with EXPECT_THROW, because the cause inside the exception is
        // checked too.
        try {
            Load(p, damaged, &CProbe::Serialize);
            ADD_FAILURE() << "a record cut at " << cut << " was taken";
        } catch (const CArchiveException& e) {
            EXPECT_EQ(e.GetCause(), CArchiveException::endOfFile) << cut;
        }
        EXPECT_EQ(Store(p, &CProbe::Serialize), before) << cut;
    }
    Bytes schema2;
    fx.Current(schema2, 2);
    CProbe p;
    try {
        Load(p, schema2.b, &CProbe::Serialize);
        ADD_FAILURE() << "schema 2 was taken";
    } catch (const CArchiveException& e) {
        EXPECT_EQ(e.GetCause(), CArchiveException::badSchema);
        EXPECT_EQ(e.GetFileName(), "Tamrix Archive Name");
    }
    CProbe fresh;
    // This channel was never changed before the refused load, so it still has to store the same
    // bytes as a new one.
    EXPECT_EQ(Store(p, &CProbe::Serialize), Store(fresh, &CProbe::Serialize));
}

TEST(ProbeArchive, LongArraysTakeTheEscapedCount) {
    CProbe p;
    // 65535 is the smallest count that no longer fits the short form. Smaller counts take two
    // bytes; from here on the two bytes FF FF act as a mark and the real count follows in four.
    p.m_sensitivity.SetSize(0xFFFF);
    for (int i = 0; i < p.m_sensitivity.GetSize(); ++i)
        p.m_sensitivity[i] = i;
    const std::vector<std::uint8_t> bytes = Store(p, &CProbe::SerializeState);
    // The sensitivity starts right after the three models.
    const std::size_t offset = 4 + 8 + 8 + 4 + (1 + 3) + (1 + 3) + 4 + 8 + 232 + 8 + 8 + 72 +
                               (1 + 3) + (1 + 5) + (1 + 9) + 24 + 4 + 4 + 4 + 8 + 1 + 50000 + 2 +
                               200 + 1 + 1 + 12;
    // The offset adds up to 50645. It includes the default unit and label texts, each with a
    // length byte in front, such as 1 + 9 for "20C Water", so changing a default text moves it.
    ASSERT_GT(bytes.size(), offset + 6);
    // Two bytes of mark, then 65535 with its low byte first: FF FF 00 00. Together they read FF FF
    // FF FF 00 00.
    EXPECT_EQ(bytes[offset], 0xff);
    EXPECT_EQ(bytes[offset + 1], 0xff);
    EXPECT_EQ(bytes[offset + 2], 0xff);
    EXPECT_EQ(bytes[offset + 3], 0xff);
    EXPECT_EQ(bytes[offset + 4], 0x00);
    EXPECT_EQ(bytes[offset + 5], 0x00);
    CProbe back;
    Load(back, bytes, &CProbe::SerializeState);
    ASSERT_EQ(back.m_sensitivity.GetSize(), 0xFFFF);
    EXPECT_EQ(back.m_sensitivity[0xFFFE], 0xFFFE);
}

// LoadState called with a storing archive has to raise instead of carrying on in the wrong
// direction.
TEST(ProbeArchive, WrongDirectionRaises) {
    CProbe p;
    std::vector<std::uint8_t> sink;
    CArchive storing(sink);
    EXPECT_THROW(p.LoadState(storing, ProbeStateLayout::oldest), CArchiveException);
}

} // namespace
