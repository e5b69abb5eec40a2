// The probe setup file: a saved document read back is the same document (its fields, its
// channels, its charts), every older layout from a file built in the test is read by the
// reader its header names, refused files change nothing, and the default setup lives in
// "probe.dft".

#include "app/setupfile/FormatRecord.h"
#include "app/setupfile/SettingsRecord.h"
#include "chart/document/ChartDocument.h"
#include "chart/trace/NewTrace.h"
#include "methods/probe/document/VovurDoc.h"
#include "methods/probe/document/VovurSetupFile.h"
#include "model/archive/Archive.h"
#include "model/archive/ArchiveException.h"
#include "model/containers/ActiveMeasMgr.h"
#include "model/containers/DataContainer.h"
#include "model/containers/DataMemoryMgr.h"
#include "platform/operator/ScriptedOperator.h"
#include "platform/ui/core/Profile.h"
#include "tests/methods/probe/support/ChartsHost.h"
#include "tests/methods/probe/support/OlderSetupFile.h"
#include "tests/methods/probe/support/ProbeRecordFixture.h"
#include "tests/platform/registry/TempDir.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <sstream>
#include <string>
#include <tuple>

namespace {

using probetest::Bytes;
using probetest::Fixture;
namespace op = velloran::op;

using probetest::ChartsHost;

// The document keeps a pointer to host, so host is declared before doc and destroyed after it. The
// same holds for the folder and the profile that doc is built from.
struct Doc {
    Doc() : doc(profile, velloran::registry::Store(dir.path() / "r.txt"), &host) {
        // The default setup is written below the documents folder, so pointing it at the temporary
        // folder keeps the tests away from the user's own files.
        doc.SetDocumentsFolder(dir.path());
        // This creates the first chart, which is why one AddNewPlot later makes two.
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
    // The file starts with two blocks of 200 bytes, the header and the instrument text. The
    // settings record, four result slots and eleven format records follow without gaps, so a
    // change in one record's length moves everything behind it.
    Bytes o;
    // The block is zero-filled before the header is laid over its start, so a header shorter than
    // the block ends at a zero byte.
    std::string block(200, '\0');
    block.replace(0, header.size(), header);
    block[199] = 'x'; // padding is never read
    o.raw(block.data(), block.size());
    std::string id(200, '\0');
    id.replace(0, instrument.size(), instrument);
    o.raw(id.data(), id.size());
    std::vector<std::uint8_t> records;
    {
        // The archive lives in its own block, so it is finished with records before the bytes are
        // copied into the file.
        CArchive ar(records);
        SettingsRecord settings;
        // These two values differ from each other so that the tests can tell them apart: the first
        // comes back as includeSensitivity 1, the second as calSheetPage 2.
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

// The view refers to the bytes of file without copying them, so file has to stay alive and
// unchanged during the call.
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
    // Frequencies are set in Hz but held as a number and a unit: 200e6 becomes 200 with "MHz" and
    // 6e9 becomes 6 with "GHz". The checks after loading look at both parts.
    first.SetStartFrequency(200e6);
    first.SetStopFrequency(6e9);
    first.SetNumPoints(21);
    // The list is built from start, stop and number of points, so it comes after the three
    // setters.
    first.BuildFrequencyList();
    first.SetDescription("oil");
    first.m_result.Add(CComplex(2.5, 0.01));
    const int second = a.doc.channels.CopyChannel(1);
    // The copy is changed after it is made, so the two channels differ and a reader that swapped
    // them or read one twice would be noticed.
    a.doc.channels.GetChannel(second)->m_nPort = 2;
    a.doc.channels.GetChannel(second)->m_strStdLabel[2] = "ethanol";
    a.doc.channels.SetActiveChannel(second);
    a.doc.includeSensitivity = 1;
    a.doc.calSheetPage = 3;
    a.doc.legacyTraces[0].StoreResult(first.m_result, CData(), first.m_freqs);
    a.host.charts.AddNewPlot();
    a.host.charts.SetPlotTitle(1, "second chart", nullptr);
    const std::string saved = vovur::setup::SaveBytes(a.doc);
    // The header is sixteen characters and a zero byte. The length is given explicitly because a
    // string built from the literal alone would stop before that zero.
    ASSERT_EQ(saved.substr(0, 17), std::string("QRVPravoE07.0105\0", 17));

    Doc b;
    // The second document starts from its defaults, so the values checked below can only match
    // through the file or by being defaults already; most are set to unusual values above for that
    // reason.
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
    // The whole version text decides, not its beginning: "QRVPravoE2" is read without the models
    // while "QRVPravoE2.0" has the current layout. The bare "QRVPravoE" is the oldest. A new
    // layout needs its own row here.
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
            // The channels are built in buffers of their own so that the second one's port can be
            // changed before both are appended.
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
            // The port stands at the start of the channel record. It has to match the number
            // written after the channel count, which selects the active channel by port and not by
            // position.
            two.b[0] = 7; // the second channel's port
            file.raw(one.b.data(), one.b.size());
            file.raw(two.b.data(), two.b.size());
        }
        // Among these headers this one alone is followed by the charts' own record. The document
        // written there has its initial chart and one more, hence the two charts expected at the
        // end.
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
        // Where the layout stores no models, the second standard gets model 1; the fixture's
        // stored value is 2, so a reader that skipped or misplaced the field would show.
        EXPECT_EQ(p.m_nStdModel[1], c.layout == ProbeStateLayout::current ? 2 : 1);
        // The oldest layout also lacks the prompt setting and the module data, which come back as
        // false and as an empty list.
        EXPECT_EQ(p.m_bShowPrompt, c.layout != ProbeStateLayout::oldest);
        EXPECT_EQ(p.m_moduleOpen.GetSize(), c.layout == ProbeStateLayout::oldest ? 0 : 2);
        EXPECT_EQ(d.doc.includeSensitivity, 1);
        EXPECT_EQ(d.doc.calSheetPage, 2);
        if (c.list == 0) {
            EXPECT_EQ(d.doc.channels.GetChannelCount(), 1);
        } else {
            EXPECT_EQ(d.doc.channels.GetChannelCount(), 2);
            EXPECT_EQ(p.m_nPort, 7);
            // Port 7 belongs to the second record, so channel 2 is active although the first
            // record comes earlier in the file.
            EXPECT_EQ(d.doc.channels.GetActiveChannelNumber(), 2);
            EXPECT_DOUBLE_EQ(p.m_dIfBandwidth, 1000.0);
            // Files older than the table names take the data folder's default tables.
            const std::string want =
                c.list == 2 ? "c.prn"
                            : (std::filesystem::path(d.doc.DataFolder()) / "std3.prn").string();
            // Index 2 is the third standard: a list with tables yields the stored "c.prn", a list
            // with settings alone yields "std3.prn" in the data folder.
            EXPECT_EQ(p.m_userStd[2].m_strFile, want);
        }
        EXPECT_EQ(d.host.charts.GetPlotCount(),
                  std::string(c.header) == "QRVPravoE07.0104" ? 2 : 1);
    }
}

using probetest::OlderFile;
using probetest::OldSlot;
using probetest::Tagged;
using probetest::TaggedData;

// An older probe file, also one saved as ".tst", opens with its charts rebuilt from its result
// slots: the file's titles, the "Data" trace of the active channel's results named after
// slot 0's label, a memory of it per slot with data, a memory trace per shown memory slot
// named after its label or its slot and the "Data" trace's number; the channel's calibration
// arrays and sample go into the data managers with the file's result time.
TEST(VovurSetupFile, AnOlderFileShowsItsResultSlotsAsTraces) {
    // One header stands for the single-channel files and one for the channel lists, since the
    // slots must turn into traces in both.
    for (const char* header : {"QRVPravoE3", "QRVPravoE06.0213"}) {
        SCOPED_TRACE(header);
        const bool list = std::string(header) != "QRVPravoE3";
        Doc old;
        CProbe& written = *old.doc.Active();
        written.SetStartFrequency(1e9);
        written.SetStopFrequency(3e9);
        written.SetNumPoints(3);
        // Three points from 1 to 3 GHz give 1, 2 and 3 GHz, the length that the arrays below are
        // measured against.
        written.BuildFrequencyList();
        written.m_nPort = 2;
        // Each array starts from a tag of its own, so a value that ends up under the wrong kind is
        // recognised by its number.
        written.m_std1Meas = TaggedData(100, 3);
        written.m_ed = TaggedData(200, 3);
        written.m_sampleMeas = TaggedData(300, 3);
        written.m_std2Meas = TaggedData(400, 2); // not the sweep's length: not stored
        // A slot is given by its label, whether it holds data, whether it is shown, and the tag of
        // its values. Slot 1 has no label and slot 2 is shown without data, which covers the two
        // special cases of the conversion.
        const std::array<OldSlot, 4> resultSlots = {{{"< Water", true, true, 10},
                                                     {"", true, true, 20},
                                                     {"< Air", false, true, 30},
                                                     {"< Oil", true, true, 40}}};
        const std::vector<std::uint8_t> bytes = OlderFile(header, written, list, resultSlots);
        Doc d;
        const std::string path = (d.dir.path() / "older.tst").string();
        {
            // Binary mode keeps the bytes as they are, and the block closes the file before the
            // document opens it.
            std::ofstream out(path, std::ios::binary);
            out.write(reinterpret_cast<const char*>(bytes.data()),
                      static_cast<std::streamsize>(bytes.size()));
        }
        ASSERT_TRUE(d.doc.OnOpenDocument(path));
        const int n = d.doc.channels.GetActiveChannelNumber();

        ASSERT_EQ(d.host.charts.GetPlotCount(), 1);
        CPlotModel& chart = *d.host.charts.GetPlot(0);
        EXPECT_EQ(chart.GetTitle(), "Old title");
        EXPECT_EQ(chart.GetSubtitle(), "Old subtitle");
        std::vector<std::string> names;
        // Name and type are joined so that one comparison covers both: type 1 is the data trace,
        // type 2 a memory. The leading "< " of a label is dropped, and unlabelled slot 1 becomes
        // "MEM1(Tr1)" from its slot number and the data trace's number.
        for (int t = 0; t < chart.GetTraceCount(); ++t)
            names.push_back(chart.GetTrace(t)->GetName() + "@" +
                            std::to_string(chart.GetTrace(t)->GetType()));
        // Slot 2 shows nothing: it holds no data.
        ASSERT_EQ(names, (std::vector<std::string>{"Water@1", "MEM1(Tr1)@2", "Oil@2"}));

        // Each trace shows its slot's values at the channel's frequencies.
        const double tags[] = {10, 20, 40};
        // Traces and slots do not share an index: trace 2 shows slot 3, because slot 2 was left
        // out, so its tag is 40.
        for (int t = 0; t < 3; ++t) {
            const CDataContainer* c = chart.GetTrace(t)->GetDataContainer();
            ASSERT_NE(c, nullptr) << t;
            EXPECT_EQ(c->type, 8);
            EXPECT_EQ(c->id.setupId, n);
            EXPECT_EQ(c->timeStamp, 1'000'000'000);
            EXPECT_EQ(c->GetFrequencies(), (std::vector<double>{1e9, 2e9, 3e9}));
            const auto* e = c->GetData(CDataContainer::kPermittivityKey);
            ASSERT_NE(e, nullptr) << t;
            ASSERT_EQ(e->size(), 3u);
            for (int i = 0; i < 3; ++i) {
                // The values are compared exactly, since they are carried over and not computed
                // again.
                EXPECT_EQ((*e)[static_cast<std::size_t>(i)].re, Tagged(tags[t], i).re);
                EXPECT_EQ((*e)[static_cast<std::size_t>(i)].im, Tagged(tags[t], i).im);
            }
            // The probe has no permeability.
            EXPECT_EQ(c->GetData(CDataContainer::kPermeabilityKey), nullptr);
        }
        const CDataContainer* results = GetActiveMeasMgr()->GetContainer(8, CMeasDataId(n, 0));
        // Pointers are compared here: the trace must show the very container the manager holds,
        // not a copy that would miss later changes to it.
        EXPECT_EQ(chart.GetTrace(0)->GetDataContainer(), results);
        EXPECT_EQ(results->id.ports, CPortPair(d.doc.Active()->m_nPort, -1));
        std::vector<int> memories;
        GetDataMemoryMgr()->GetMemoryIndexes(static_cast<std::uint16_t>(results->registryId),
                                             memories);
        // Memories keep the number of their slot, so the missing slot 2 leaves a gap. Slot 0 is
        // the data itself and is not listed.
        EXPECT_EQ(memories, (std::vector<int>{1, 3}));

        // The calibration arrays and the sample of the sweep's length, as they were written.
        for (const auto& [type, kind, tag] :
             {std::tuple{21, 17, 100.0}, std::tuple{9, 24, 200.0}, std::tuple{21, 20, 300.0}}) {
            // Type and kind together find an array: 21 with 17 is the first standard's
            // measurement, 9 with 24 is m_ed and 21 with 20 is the sample. Inside the container
            // the values are filed under the type number.
            ASSERT_TRUE(GetActiveMeasMgr()->HasData(type, CMeasDataId(n, kind))) << kind;
            const CDataContainer* c = GetActiveMeasMgr()->GetContainer(type, CMeasDataId(n, kind));
            EXPECT_EQ(c->timeStamp, 1'000'000'000);
            const auto* values = c->GetData(static_cast<std::uint16_t>(type));
            ASSERT_NE(values, nullptr);
            ASSERT_EQ(values->size(), 3u);
            EXPECT_EQ((*values)[2].re, Tagged(tag, 2).re);
            EXPECT_EQ((*values)[2].im, Tagged(tag, 2).im);
        }
        // Kind 18 is the second standard, whose two values do not fit the three-point sweep.
        EXPECT_FALSE(GetActiveMeasMgr()->HasData(21, CMeasDataId(n, 18)));
    }
}

// An older file whose first slot holds no data opens with one empty chart of its titles.
TEST(VovurSetupFile, AnOlderFileWithoutResultsOpensWithAnEmptyChart) {
    Doc old;
    CProbe& written = *old.doc.Active();
    written.SetNumPoints(3);
    written.BuildFrequencyList();
    // Slot 1 is shown and holds data, but slot 0 has none. A memory belongs to the data trace, so
    // without that trace nothing is drawn.
    const std::vector<std::uint8_t> bytes = OlderFile("QRVPravoE3", written, false,
                                                      {{{"< Data", false, true, 1},
                                                        {"", true, true, 2},
                                                        {"", false, false, 3},
                                                        {"", false, false, 4}}});
    Doc d;
    vovur::setup::LoadBytes(
        d.doc, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    ASSERT_EQ(d.host.charts.GetPlotCount(), 1);
    EXPECT_EQ(d.host.charts.GetPlot(0)->GetTitle(), "Old title");
    EXPECT_EQ(d.host.charts.GetPlot(0)->GetTraceCount(), 0);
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
        // This value marks the document; finding it unchanged after the refusal shows that the
        // load did not touch the channel.
        d.doc.Active()->m_nProbeType = 2;
        op::ScriptedOperator who;
        op::ScopedOperator use(who);
        who.AnswerMessage(op::kAnswerOk);
        Bytes file = Head(c.header);
        // A complete current record follows the header, so the header alone is the reason for the
        // refusal.
        Fixture().State(file, ProbeStateLayout::current);
        EXPECT_THROW(Load(d.doc, file), CArchiveException);
        ASSERT_EQ(who.Messages().size(), 1u);
        EXPECT_EQ(who.Messages()[0].text, c.message);
        EXPECT_EQ(who.Messages()[0].caption, "Reading Setup file");
        EXPECT_EQ(d.doc.Active()->m_nProbeType, 2);

        // Loaded silently (the default setup at start), the file only counts as not loaded.
        d.doc.showLoadMessages = false;
        // The flag is raised by hand so that the failed load can be seen to lower it.
        d.doc.setupLoaded = true;
        EXPECT_THROW(Load(d.doc, file), CArchiveException);
        EXPECT_FALSE(d.doc.setupLoaded);
        EXPECT_EQ(who.Messages().size(), 1u);
    }
}

// A value that must be a number, stored as NaN or infinity, refuses the file by its name; a
// measured point of no number is kept.
TEST(VovurSetupFile, ASettingOfNoNumberRefusesTheFileAndAMeasuredOneIsKept) {
    // Each case damages one field and names it as the message must. Those names count from one, so
    // index 2 of the coefficients is "a3" and index 2 of the relaxation times is "standard 3".
    const struct {
        const char* what;
        std::function<void(CProbe&)> change;
    } cases[] = {
        {"the start frequency", [](CProbe& p) { p.m_dStart = std::nan(""); }},
        {"coefficient a3",
         [](CProbe& p) { p.m_adCoef[2] = std::numeric_limits<double>::infinity(); }},
        {"standard 3's relaxation time", [](CProbe& p) { p.m_dStdTau[2] = std::nan(""); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Doc d;
        c.change(*d.doc.Active());
        // Saving does not check the numbers, which is what lets the test produce a damaged file;
        // the check belongs to loading.
        const std::string saved = vovur::setup::SaveBytes(d.doc);
        Doc e;
        e.doc.Active()->m_nProbeType = 0;
        const std::filesystem::path path = e.dir.path() / "damaged.prb";
        std::ofstream(path, std::ios::binary) << saved;
        op::ScriptedOperator who;
        op::ScopedOperator use(who);
        who.AnswerMessage(op::kAnswerOk);
        // Unlike LoadBytes, opening a document reports the failure by returning false, after one
        // message with the path and the field.
        EXPECT_FALSE(e.doc.OnOpenDocument(path.string()));
        ASSERT_EQ(who.Messages().size(), 1u);
        EXPECT_EQ(who.Messages()[0].text,
                  "Failed to open document.\n\n" + path.string() +
                      ": it holds a value that is not a finite number (channel 1: " + c.what + ")");
        EXPECT_EQ(e.doc.Active()->m_nProbeType, 0);
    }
    // The result slots' frequencies are a stored list too.
    for (int slot : {0, 3}) {
        SCOPED_TRACE(slot);
        Doc d;
        CFreqList& f = d.doc.legacyTraces[slot].frequencies;
        f.RemoveAll();
        // The first point is valid on purpose, so the message has to find the second one.
        f.Add(1e9);
        f.Add(slot == 0 ? std::nan("") : -std::numeric_limits<double>::infinity());
        const std::string saved = vovur::setup::SaveBytes(d.doc);
        Doc e;
        e.doc.Active()->m_nProbeType = 0;
        const std::filesystem::path path = e.dir.path() / "damaged slot.prb";
        std::ofstream(path, std::ios::binary) << saved;
        op::ScriptedOperator who;
        op::ScopedOperator use(who);
        who.AnswerMessage(op::kAnswerOk);
        EXPECT_FALSE(e.doc.OnOpenDocument(path.string()));
        ASSERT_EQ(who.Messages().size(), 1u);
        EXPECT_EQ(who.Messages()[0].text,
                  "Failed to open document.\n\n" + path.string() +
                      ": it holds a value that is not a finite number (result slot " +
                      std::to_string(slot + 1) + ": the frequency of point 2)");
        EXPECT_EQ(e.doc.Active()->m_nProbeType, 0);
    }
    Doc d;
    d.doc.Active()->m_sampleMeas.RemoveAll();
    d.doc.Active()->m_sampleMeas.Add(CComplex(std::nan(""), 0.5));
    const std::string saved = vovur::setup::SaveBytes(d.doc);
    Doc e;
    vovur::setup::LoadBytes(e.doc, saved);
    ASSERT_EQ(e.doc.Active()->m_sampleMeas.GetSize(), 1);
    // NaN is not equal to itself, so isnan takes the place of a comparison.
    EXPECT_TRUE(std::isnan(e.doc.Active()->m_sampleMeas[0].re));
    EXPECT_EQ(e.doc.Active()->m_sampleMeas[0].im, 0.5);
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
        // A new operator for each answer starts with an empty message list, so the count of one
        // holds in both rounds. Cancel makes the load throw, OK lets it go on.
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
    // In the stored setting 3 means the module and 0 means air. This document has no module, so
    // the load also switches automatic refresh off.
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
    // The path lies below the temporary folder because Doc passed that folder to
    // SetDocumentsFolder.
    const auto path = d.dir.path() / "Corvane Velloran" / "Data and Setup" / "probe.dft";
    ASSERT_TRUE(std::filesystem::exists(path));
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(bytes.substr(0, 16), "QRVPravoE07.0105"); // the bare archive
    // The values are changed after saving, so the reset has something to bring back and cannot
    // pass by doing nothing.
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
    // A compound file begins with these eight bytes, whereas "probe.dft" begins directly with the
    // setup header.
    EXPECT_EQ(bytes.substr(0, 8), std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8));
    Doc e;
    EXPECT_TRUE(e.doc.OnOpenDocument(path));
    EXPECT_EQ(e.doc.Active()->m_nProbeType, 2);
}

} // namespace
