// The probe setup file: a saved document read back is the same document (its fields, its
// channels, its charts), every older layout from a file built in the test is read by the
// reader its header names, refused files change nothing, and the default setup lives in
// "probe.dft".

#include "app/setupfile/FormatRecord.h"
#include "app/setupfile/SettingsRecord.h"
#include "chart/document/ChartDocument.h"
#include "methods/probe/document/VovurDoc.h"
#include "methods/probe/document/VovurSetupFile.h"
#include "model/archive/Archive.h"
#include "model/archive/ArchiveException.h"
#include "platform/operator/ScriptedOperator.h"
#include "platform/ui/core/Profile.h"
#include "tests/methods/probe/support/ProbeRecordFixture.h"
#include "tests/platform/registry/TempDir.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>

namespace {

using probetest::Bytes;
using probetest::Fixture;
namespace op = velloran::op;

// A window side with charts and nothing else.
class ChartsHost : public NoVovurDocHost {
public:
    CChartDocument* Charts() override { return &charts; }
    bool HasView() const override { return true; }
    void ResetView() override { charts.ResetView(); }
    CChartDocument charts;
};

struct Doc {
    Doc() : doc(profile, velloran::registry::Store(dir.path() / "r.txt"), &host) {
        doc.SetDocumentsFolder(dir.path());
        host.charts.OnInitialUpdate();
    }
    TempDir dir;
    velloran::ui::MemoryProfile profile;
    ChartsHost host;
    CVovurDoc doc;
};

// The header, the instrument text, the settings, slots and formats of a file, by hand up to
// the records the framework's own tests pin.
Bytes Head(const std::string& header, const std::string& instrument = "") {
    Bytes o;
    std::string block(200, '\0');
    block.replace(0, header.size(), header);
    block[199] = 'x'; // padding is never read
    o.raw(block.data(), block.size());
    std::string id(200, '\0');
    id.replace(0, instrument.size(), instrument);
    o.raw(id.data(), id.size());
    std::vector<std::uint8_t> records;
    {
        CArchive ar(records);
        SettingsRecord settings;
        settings.includeSensitivity = 1;
        settings.value8 = 2;
        settings.Serialize(ar);
        for (int i = 0; i < 4; ++i) {
            CMyTrace slot;
            slot.Serialize(ar);
        }
        FormatRecord format;
        for (int i = 0; i < 11; ++i)
            format.Serialize(ar);
    }
    o.raw(records.data(), records.size());
    return o;
}

void Load(CVovurDoc& doc, const Bytes& file) {
    vovur::setup::LoadBytes(
        doc, std::string_view(reinterpret_cast<const char*>(file.b.data()), file.b.size()));
}

TEST(VovurSetupFile, SavedAndReadBackIsTheSameDocument) {
    Doc a;
    CProbe& first = *a.doc.Active();
    first.m_nProbeType = 3;
    first.m_nCalType = 0;
    first.m_dWaterTemp = 22.5;
    first.SetStartFrequency(200e6);
    first.SetStopFrequency(6e9);
    first.SetNumPoints(21);
    first.BuildFrequencyList();
    first.SetDescription("oil");
    first.m_result.Add(CComplex(2.5, 0.01));
    const int second = a.doc.channels.CopyChannel(1);
    a.doc.channels.GetChannel(second)->m_nPort = 2;
    a.doc.channels.GetChannel(second)->m_strStdLabel[2] = "ethanol";
    a.doc.channels.SetActiveChannel(second);
    a.doc.includeSensitivity = 1;
    a.doc.calSheetPage = 3;
    a.doc.legacyTraces[0].StoreResult(first.m_result, CData(), first.m_freqs);
    a.host.charts.AddNewPlot();
    a.host.charts.SetPlotTitle(1, "second chart", nullptr);
    const std::string saved = vovur::setup::SaveBytes(a.doc);
    ASSERT_EQ(saved.substr(0, 17), std::string("QRVPravoE07.0105\0", 17));

    Doc b;
    vovur::setup::LoadBytes(b.doc, saved);
    EXPECT_EQ(b.doc.channels.GetChannelCount(), 2);
    EXPECT_EQ(b.doc.channels.GetActiveChannelNumber(), second);
    const CProbe& got = *b.doc.channels.GetChannel(1);
    EXPECT_EQ(got.m_nProbeType, 3);
    EXPECT_EQ(got.m_nCalType, 0);
    EXPECT_EQ(got.m_dWaterTemp, 22.5);
    EXPECT_EQ(got.m_dStart, 200.0);
    EXPECT_EQ(got.m_strStartUnit, "MHz");
    EXPECT_EQ(got.m_dStop, 6.0);
    EXPECT_EQ(got.m_strStopUnit, "GHz");
    EXPECT_EQ(got.m_nPoints, 21);
    EXPECT_EQ(got.GetDescription(), "oil");
    EXPECT_EQ(b.doc.channels.GetChannel(second)->m_nPort, 2);
    EXPECT_EQ(b.doc.channels.GetChannel(second)->m_strStdLabel[2], "ethanol");
    EXPECT_EQ(b.doc.includeSensitivity, 1);
    EXPECT_EQ(b.doc.calSheetPage, 3);
    ASSERT_EQ(b.doc.legacyTraces[0].eArray.GetSize(), 1);
    EXPECT_EQ(b.doc.legacyTraces[0].eArray[0].re, 2.5);
    ASSERT_EQ(b.host.charts.GetPlotCount(), 2);
    EXPECT_EQ(b.host.charts.GetPlot(1)->GetTitle(), "second chart");
    // Nothing is lost or added: the second save is the first, byte for byte.
    EXPECT_EQ(vovur::setup::SaveBytes(b.doc), saved);
}

TEST(VovurSetupFile, EveryOlderLayoutByItsHeader) {
    const Fixture fx;
    struct Case {
        const char* header;
        ProbeStateLayout layout; // for the single-channel files
        int list;                // 0 single channel, 1 list with settings, 2 list with tables
    };
    for (const Case& c : {Case{"QRVPravoE2", ProbeStateLayout::withoutModels, 0},
                          Case{"QRVPravoE1.5", ProbeStateLayout::withoutModels, 0},
                          Case{"QRVPravoE2.0", ProbeStateLayout::current, 0},
                          Case{"QRVPravoE3", ProbeStateLayout::current, 0},
                          Case{"QRVPravoE", ProbeStateLayout::oldest, 0},
                          Case{"QRVPravoE06.0100", ProbeStateLayout::current, 1},
                          Case{"QRVPravoE06.0213", ProbeStateLayout::current, 2},
                          Case{"QRVPravoE07.0104", ProbeStateLayout::current, 2}}) {
        SCOPED_TRACE(c.header);
        Bytes file = Head(c.header);
        if (c.list == 0) {
            fx.State(file, c.layout);
        } else {
            file.i32(2); // channels
            file.i32(7); // the one whose port is 7 becomes active
            Bytes one, two;
            if (c.list == 1) {
                fx.Settings(one);
                fx.Settings(two);
            } else {
                fx.Settings(one);
                fx.StdFiles(one);
                fx.Settings(two);
                fx.StdFiles(two);
            }
            two.b[0] = 7; // the second channel's port
            file.raw(one.b.data(), one.b.size());
            file.raw(two.b.data(), two.b.size());
        }
        if (std::string(c.header) == "QRVPravoE07.0104") {
            CChartDocument charts;
            charts.OnInitialUpdate();
            charts.AddNewPlot();
            std::vector<std::uint8_t> view;
            {
                CArchive ar(view);
                charts.Serialize(ar);
            }
            file.raw(view.data(), view.size());
        }
        Doc d;
        ASSERT_NO_THROW(Load(d.doc, file));
        const CProbe& p = *d.doc.Active();
        EXPECT_EQ(p.m_dStop, 18.0);
        EXPECT_EQ(p.m_dStart, 3.0);
        EXPECT_EQ(p.m_nPoints, 11);
        EXPECT_EQ(p.m_strStdLabel[0], "Std A");
        EXPECT_EQ(p.m_nCalType, 2);
        EXPECT_EQ(p.m_dWaterTemp, 21.5);
        EXPECT_EQ(p.m_nStdModel[1], c.layout == ProbeStateLayout::current ? 2 : 1);
        EXPECT_EQ(p.m_bShowPrompt, c.layout != ProbeStateLayout::oldest);
        EXPECT_EQ(p.m_moduleOpen.GetSize(), c.layout == ProbeStateLayout::oldest ? 0 : 2);
        EXPECT_EQ(d.doc.includeSensitivity, 1);
        EXPECT_EQ(d.doc.calSheetPage, 2);
        if (c.list == 0) {
            EXPECT_EQ(d.doc.channels.GetChannelCount(), 1);
        } else {
            EXPECT_EQ(d.doc.channels.GetChannelCount(), 2);
            EXPECT_EQ(p.m_nPort, 7);
            EXPECT_EQ(d.doc.channels.GetActiveChannelNumber(), 2);
            EXPECT_DOUBLE_EQ(p.m_dIfBandwidth, 1000.0);
            // Files older than the table names take the data folder's default tables.
            const std::string want =
                c.list == 2 ? "c.prn"
                            : (std::filesystem::path(d.doc.DataFolder()) / "std3.prn").string();
            EXPECT_EQ(p.m_userStd[2].m_strFile, want);
        }
        EXPECT_EQ(d.host.charts.GetPlotCount(),
                  std::string(c.header) == "QRVPravoE07.0104" ? 2 : 1);
    }
}

TEST(VovurSetupFile, RefusedFilesSayWhyAndChangeNothing) {
    struct Case {
        const char* header;
        const char* message;
    };
    for (const Case& c : {Case{"QRVPravoE08.0000", vovur::setup::kNewerMessage},
                          Case{"QRVLumexE7.0106", vovur::setup::kNotSetupMessage},
                          Case{"", vovur::setup::kNotSetupMessage}}) {
        SCOPED_TRACE(c.header);
        Doc d;
        d.doc.Active()->m_nProbeType = 2;
        op::ScriptedOperator who;
        op::ScopedOperator use(who);
        who.AnswerMessage(op::kAnswerOk);
        Bytes file = Head(c.header);
        Fixture().State(file, ProbeStateLayout::current);
        EXPECT_THROW(Load(d.doc, file), CArchiveException);
        ASSERT_EQ(who.Messages().size(), 1u);
        EXPECT_EQ(who.Messages()[0].text, c.message);
        EXPECT_EQ(who.Messages()[0].caption, "Reading Setup file");
        EXPECT_EQ(d.doc.Active()->m_nProbeType, 2);

        // Loaded silently (the default setup at start), the file only counts as not loaded.
        d.doc.showLoadMessages = false;
        d.doc.setupLoaded = true;
        EXPECT_THROW(Load(d.doc, file), CArchiveException);
        EXPECT_FALSE(d.doc.setupLoaded);
        EXPECT_EQ(who.Messages().size(), 1u);
    }
}

TEST(VovurSetupFile, ADamagedChannelRecordChangesNothing) {
    Doc d;
    d.doc.Active()->m_nProbeType = 2;
    std::string saved = vovur::setup::SaveBytes(d.doc);
    Doc e;
    e.doc.Active()->m_nProbeType = 0;
    op::ScriptedOperator who;
    op::ScopedOperator use(who);
    // Cut inside the channel-manager record.
    const std::string cut = saved.substr(0, saved.size() / 2 + 5000);
    EXPECT_ANY_THROW(vovur::setup::LoadBytes(e.doc, cut));
    EXPECT_EQ(e.doc.Active()->m_nProbeType, 0);
    EXPECT_EQ(e.doc.channels.GetChannelCount(), 1);
}

TEST(VovurSetupFile, AnInstrumentOfAnotherFileIsAskedAbout) {
    Doc d;
    d.doc.Active()->SetInstrumentId("Trekla,T4451A,SIM0001,1.0");
    for (int answer : {op::kAnswerCancel, op::kAnswerOk}) {
        op::ScriptedOperator who;
        op::ScopedOperator use(who);
        who.AnswerMessage(answer);
        Bytes file = Head("QRVPravoE3", "Other,M1,1,1");
        Fixture().State(file, ProbeStateLayout::current);
        if (answer == op::kAnswerCancel) {
            EXPECT_THROW(Load(d.doc, file), CArchiveException);
        } else {
            EXPECT_NO_THROW(Load(d.doc, file));
        }
        ASSERT_EQ(who.Messages().size(), 1u);
        EXPECT_EQ(who.Messages()[0].text,
                  "This setup file was not created by the currently selected instrument, "
                  "'Trekla,T4451A,SIM0001,1.0'. It was created by 'Other,M1,1,1'.");
    }
}

TEST(VovurSetupFile, TheModuleAsRefreshStandardWithoutAModuleBecomesAir) {
    Fixture fx;
    fx.refreshStd = 3;
    Bytes file = Head("QRVPravoE3");
    fx.State(file, ProbeStateLayout::current);
    Doc d;
    Load(d.doc, file);
    EXPECT_EQ(d.doc.Active()->m_nRefreshStd, 0);
    EXPECT_FALSE(d.doc.Active()->m_bAutoRefresh);
}

TEST(VovurSetupFile, SaveAsDefaultAndResetDefault) {
    Doc d;
    d.doc.Active()->m_nProbeType = 2;
    d.doc.Active()->m_dWaterTemp = 30.0;
    d.doc.OnSaveAsDefault();
    const auto path = d.dir.path() / "Corvane Velloran" / "Data and Setup" / "probe.dft";
    ASSERT_TRUE(std::filesystem::exists(path));
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(bytes.substr(0, 16), "QRVPravoE07.0105"); // the bare archive
    d.doc.Active()->m_nProbeType = 0;
    d.doc.Active()->m_dWaterTemp = 20.0;
    d.doc.OnResetDefault();
    EXPECT_EQ(d.doc.Active()->m_nProbeType, 2);
    EXPECT_EQ(d.doc.Active()->m_dWaterTemp, 30.0);
    // The data folder of the default user-standard tables is the default setup's.
    EXPECT_EQ(std::filesystem::path(d.doc.DataFolder()), path.parent_path());
}

TEST(VovurSetupFile, APrbIsACompoundFileAndOpensAsTheDocument) {
    Doc d;
    d.doc.Active()->m_nProbeType = 2;
    const std::string path = (d.dir.path() / "probe setup.prb").string();
    ASSERT_TRUE(d.doc.OnSaveDocument(path));
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(bytes.substr(0, 8), std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8));
    Doc e;
    EXPECT_TRUE(e.doc.OnOpenDocument(path));
    EXPECT_EQ(e.doc.Active()->m_nProbeType, 2);
}

} // namespace
