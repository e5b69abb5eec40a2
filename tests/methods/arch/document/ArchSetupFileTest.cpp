// The ".arc" setup file: files assembled block by block in the test for every version the
// reader tells apart, each read into the document through the channel layout of its version;
// round trips of the current layout; the refusals and the instrument question, after which the
// document is as it was; the thirteen format records; the silent default load.

#include "methods/arch/document/ArchSetupFile.h"

#include "ArchDocumentFixture.h"
#include "chart/plot/PlotModel.h"
#include "chart/trace/NewTrace.h"
#include "model/archive/Archive.h"
#include "model/archive/ArchiveException.h"
#include "model/containers/ActiveMeasMgr.h"
#include "model/containers/DataContainer.h"
#include "platform/operator/Operator.h"

#include <array>
#include <cmath>
#include <exception>
#include <fstream>
#include <gtest/gtest.h>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

namespace op = velloran::op;
using archdoctest::DocumentFixture;

// The forms a channel block can take, from the newest down. A test picks the layout apart from the
// header text, so the reader has to find the right one from the version alone.
enum class Layout { Manager, V7_0108, V6_02, State, StateWithoutGate };

// A channel whose values tell the layouts apart: the IF bandwidth only in the manager's and the
// 7.0108 layout, the ports from 6.02 on, the gate from 1.01.
CArch MarkedChannel() {
    CArch arch;
    // The marks differ from a new channel's defaults, so a value that was not read is noticed: 777
    // against -1 here, port 2 against 1, and a gate span of 1.25 against 0.7.
    arch.m_ifBandwidth = 777.0;
    arch.m_sourcePower = -7.5;
    arch.m_port1 = 2;
    arch.m_port2 = 1;
    arch.m_gateSpanNs = 1.25;
    arch.m_searchStartNs = 3.5;
    arch.m_gateShape = 1;
    arch.m_startFrequency = 8.2;
    arch.m_startUnit = "GHz";
    arch.m_stopFrequency = 12.4;
    arch.m_numPoints = 3;
    arch.SetDescription("marked");
    // The list is built last because it depends on the start, the stop and the number of points.
    // Three points from 8.2 to 12.4 GHz lie 2.1 GHz apart, the same step that Assemble uses for
    // the result slots.
    arch.BuildFrequencyList();
    return arch;
}

// What a test may vary in an assembled file. Left as it is, it describes a complete file of the
// current version with empty result slots.
struct FileParts {
    std::string header = "QRVARCHE7.0109";
    std::string instrument;
    std::string title = "Arch title";
    std::string twelfthLater = "f12 later"; // the thirteenth record's text
    Layout layout = Layout::Manager;
    // The two view flags are independent. A test of a damaged view switches this one off, so that
    // the bad number stands where the section would begin.
    bool viewSection = true;
    bool damagedView = false;
    // Per result slot: its label, and whether it holds three points and is shown.
    std::array<std::string, 4> labels{"slot 0", "slot 1", "slot 2", "slot 3"};
    // The shown flag counts only for a filled slot, since Assemble does not look at it otherwise.
    std::array<bool, 4> filled{}, shown{};
};

// Writes the blocks in the order the reader expects: header, instrument, settings, four result
// slots, thirteen format records, the channel block and then the chart view. The format has to be
// changed here and in the reader together.
std::string Assemble(const FileParts& p) {
    std::vector<std::uint8_t> bytes;
    {
        // The archive lives in its own block, so it is flushed and gone before the bytes are
        // copied into the string.
        CArchive ar(bytes);
        ar.WriteTextBlock(p.header, 200);
        ar.WriteTextBlock(p.instrument, 200);
        SettingsRecord settings;
        settings.chartTitle = p.title;
        settings.chartSubtitle = "Arch subtitle";
        settings.legacyMeasurementTime = 86400;
        settings.Serialize(ar);
        // Each slot is written even when it is empty, with just its label. Leaving one out would
        // shift the blocks behind it.
        for (int i = 0; i < 4; ++i) {
            CMyTrace trace(CMyTrace::kDataCaptionId + i);
            const auto slot = static_cast<std::size_t>(i);
            trace.label = p.labels[slot];
            if (p.filled[slot]) {
                for (int k = 0; k < 3; ++k) {
                    trace.frequencies.Add(8.2e9 + k * 2.1e9);
                    // The value tells its slot and point: slot 1, point 2 is -12 dB TE and -22 dB
                    // TM.
                    trace.eArray.Add(CComplex{-10.0 * i - k, -20.0 * i - k}); // TE, TM dB
                    // An empty value is added for each point, so both arrays stay as long as the
                    // frequency list.
                    trace.uArray.Add(CComplex{});
                }
                trace.hasData = true;
                trace.shown = p.shown[slot];
            }
            trace.Serialize(ar);
        }
        // Thirteen records go out although the document keeps twelve. Records 1 to 12 carry "f1"
        // to "f12", and the last carries its own text so that the two candidates for the twelfth
        // can be told apart.
        for (int i = 1; i <= 13; ++i) {
            FormatRecord f;
            f.extraText = i <= 12 ? "f" + std::to_string(i) : p.twelfthLater;
            f.Serialize(ar);
        }
        CArch arch = MarkedChannel();
        // Just one form of the channel is written. The older layouts hold a bare channel without a
        // number, while the manager's layout wraps it in a slot table.
        switch (p.layout) {
        case Layout::Manager:
            ar.WriteInt32(1); // schema
            ar.WriteInt32(2); // slots
            ar.WriteInt32(1); // channels
            // Slots count from 0, so slot 1 is channel 2. Slot 0 stays empty, which shows whether
            // the reader keeps the stored place instead of filling from the front.
            ar.WriteInt32(1); // slot of the one channel: channel 2
            arch.Serialize(ar);
            ar.WriteInt32(1); // active slot
            ar.WriteInt32(-1);
            break;
        case Layout::V7_0108:
            arch.SerializeV7_0108(ar);
            break;
        case Layout::V6_02:
            arch.SerializeV6_02(ar);
            break;
        case Layout::State:
            arch.SerializeState(ar);
            break;
        case Layout::StateWithoutGate:
            arch.SerializeStateWithoutGate(ar);
            break;
        }
        if (p.viewSection) {
            // The section comes from a chart document of its own, set up with one added plot, so
            // no fixture has to exist while the file is assembled.
            CChartDocument charts;
            charts.OnInitialUpdate();
            charts.AddNewPlot();
            charts.Serialize(ar);
        }
        if (p.damagedView) {
            ar.WriteInt32(99); // no schema the chart document reads
        }
        // Pending bytes must reach the vector before it is read below.
        ar.Flush();
    }
    return std::string(bytes.begin(), bytes.end());
}

// One header with the layout that belongs to it and the values that must arrive. A value the
// layout lacks is expected at the default of a new channel.
struct VersionCase {
    const char* header;
    Layout layout;
    bool viewSection;
    // What the reader must have taken from the channel block.
    double ifBandwidth;
    int port1;
    double gateSpanNs;
    // The manager's layout restores its stored number, 2. A file of an older layout fills channel
    // 1.
    int channel;
};

class ArchSetupVersions : public ::testing::TestWithParam<VersionCase> {};

// The version is not a steady scale of content: 1.01 carries the gate, while 1.02 and 6.0 do not.
// A reader that took the gate for each version above 1.01 would misread the blocks behind it.
TEST_P(ArchSetupVersions, ChannelBlockIsReadInTheLayoutOfTheFilesVersion) {
    const VersionCase c = GetParam();
    DocumentFixture f;
    FileParts parts;
    parts.header = c.header;
    parts.layout = c.layout;
    parts.viewSection = c.viewSection;
    ASSERT_NO_THROW(archfile::Load(*f.doc, Assemble(parts)));

    const CArch* arch = f.doc->channels.GetActiveChannel();
    ASSERT_NE(arch, nullptr);
    // The channel count of 1 below matters together with this number: with the manager's layout
    // the document's former channel 1 must be gone, not left beside channel 2.
    EXPECT_EQ(f.doc->channels.GetActiveChannelNumber(), c.channel);
    EXPECT_EQ(f.doc->channels.GetChannelCount(), 1);
    EXPECT_EQ(arch->m_ifBandwidth, c.ifBandwidth);
    EXPECT_EQ(arch->m_port1, c.port1);
    EXPECT_EQ(arch->m_gateSpanNs, c.gateSpanNs);
    // The body shared by every layout.
    EXPECT_EQ(arch->m_numPoints, 3);
    EXPECT_EQ(arch->m_startFrequency, 8.2);
    EXPECT_EQ(arch->m_frequencies.GetSize(), 3);
    EXPECT_EQ(f.doc->settings.chartTitle, "Arch title");
    // The slots stand before the channel block, so a right label here and right channel values
    // above show that the reader kept its place in the file.
    EXPECT_EQ(f.doc->legacyTraces[2].label, "slot 2");
    // Reading an older version is no reason for a message.
    EXPECT_EQ(f.op.Messages().size(), 0u);
}

// Defaults of a new channel where a layout lacks the value: IF bandwidth -1, port 1, span 0.7.
INSTANTIATE_TEST_SUITE_P(
    EveryLayout, ArchSetupVersions,
    ::testing::Values(VersionCase{"QRVARCHE7.0109", Layout::Manager, true, 777.0, 2, 1.25, 2},
                      VersionCase{"QRVARCHE7.0108", Layout::V7_0108, true, 777.0, 2, 1.25, 1},
                      VersionCase{"QRVARCHE7.0105", Layout::V6_02, true, -1.0, 2, 1.25, 1},
                      VersionCase{"QRVARCHE6.02", Layout::V6_02, false, -1.0, 2, 1.25, 1},
                      VersionCase{"QRVARCHE1.01", Layout::State, false, -1.0, 1, 1.25, 1},
                      VersionCase{"QRVARCHE1.02", Layout::StateWithoutGate, false, -1.0, 1, 0.7, 1},
                      VersionCase{"QRVARCHE6.0", Layout::StateWithoutGate, false, -1.0, 1, 0.7, 1},
                      // The tag without a number after the eighth character: version 0.
                      VersionCase{"QRVARCH", Layout::StateWithoutGate, false, -1.0, 1, 0.7, 1},
                      VersionCase{"xxQRVARCHE", Layout::StateWithoutGate, false, -1.0, 1, 0.7, 1}));

// Before the chart view's own section the charts were the result slots: the chart takes the
// file's titles, a "Data" trace named by slot 0's label in TE, and a memory trace per shown slot
// with data, named by its label or MEM<slot>(Tr<n>).
TEST(ArchSetupFile, AnOlderFilesResultSlotsBecomeTheChartsTraces) {
    // The version lies between two that the table above covers: it has the channel layout of
    // 7.0105, but like 6.02 it has no view section.
    FileParts parts;
    parts.header = "QRVARCHE7.0103";
    parts.layout = Layout::V6_02;
    parts.viewSection = false;
    // The labels cover a name behind "< ", where the mark is dropped, and an empty one, where the
    // name is made from the slot number. Slot 2 has data but is not shown.
    parts.labels = {"< Run 7", "", "< Hidden", "< Reference"};
    parts.filled = {true, true, true, true};
    parts.shown = {true, true, false, true};
    {
        DocumentFixture f; // one document at a time: the data managers are the process's
        ASSERT_NO_THROW(archfile::Load(*f.doc, Assemble(parts)));
        const CPlotModel* chart = f.host.charts.GetActivePlot();
        ASSERT_NE(chart, nullptr);
        EXPECT_EQ(chart->GetTitle(), "Arch title");
        EXPECT_EQ(chart->GetSubtitle(), "Arch subtitle");
        std::vector<std::string> names;
        for (int t = 0; t < chart->GetTraceCount(); ++t) {
            names.push_back(chart->GetTrace(t)->GetName());
            // Format 1 is TE, which each converted trace has to start with.
            EXPECT_EQ(chart->GetTrace(t)->GetPlotFormat(), 1) << names.back();
        }
        // Slot 2 is passed over because it is hidden. The empty label of slot 1 becomes
        // "MEM1(Tr1)".
        EXPECT_EQ(names, (std::vector<std::string>{"Run 7", "MEM1(Tr1)", "Reference"}));
        // Each trace shows its own slot's values: slot s, point k is -10 s - k dB TE.
        const std::vector<double> firstOf = {0.0, -10.0, -30.0};
        for (int t = 0; t < chart->GetTraceCount(); ++t) {
            std::vector<double> fr, x, y;
            ASSERT_TRUE(chart->GetTrace(t)->GetDataContainer()->GetPlotData(1, fr, x, y));
            ASSERT_EQ(y.size(), 3u);
            EXPECT_EQ(y[0], firstOf[static_cast<std::size_t>(t)])
                << names[static_cast<std::size_t>(t)];
            // Point 2 lies 2 dB below point 0 in each slot.
            EXPECT_EQ(y[2], firstOf[static_cast<std::size_t>(t)] - 2.0);
        }
    }

    // No result in slot 0: the chart keeps its titles and no trace.
    DocumentFixture g;
    // Slot 1 is still filled and marked as shown, yet it gives no trace, because the chart takes
    // its traces only when slot 0 holds data.
    parts.filled = {false, true, false, false};
    ASSERT_NO_THROW(archfile::Load(*g.doc, Assemble(parts)));
    EXPECT_EQ(g.host.charts.GetActivePlot()->GetTraceCount(), 0);
    EXPECT_EQ(g.host.charts.GetActivePlot()->GetTitle(), "Arch title");
}

TEST(ArchSetupFile, VersionOfAHeaderIsTheNumberAfterItsEighthCharacter) {
    EXPECT_EQ(archfile::FileVersionOf("QRVARCHE7.0109"), 7.0109);
    EXPECT_EQ(archfile::FileVersionOf("QRVARCHE1.01"), 1.01);
    // This text has seven characters, so nothing follows the eighth and the version is 0 rather
    // than an error.
    EXPECT_EQ(archfile::FileVersionOf("QRVARCH"), 0.0);
    // Blanks before the number are skipped, and reading stops at the first character that does not
    // belong to it.
    EXPECT_EQ(archfile::FileVersionOf("QRVARCHE  6.5abc"), 6.5);
    EXPECT_EQ(archfile::FileVersionOf("QRVLumexE7.0106"), 0.0); // no arch tag
    // For a header with the right tag both functions give the same number.
    EXPECT_EQ(archfile::VersionAfterTag("QRVARCHE7.0109"), 7.0109);
}

// A header that must be refused. Whether messages are on decides what is seen, not whether the
// file is taken.
struct RefusalCase {
    const char* header;
    const char* message; // null: reporting off, nothing shown
    bool reporting;
};

class ArchSetupRefusals : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(ArchSetupRefusals, RefusedFileChangesNothing) {
    const RefusalCase c = GetParam();
    DocumentFixture f;
    // The pointer is kept to show that the channel object itself survives. A reader that reset the
    // document first and refused afterwards would fail here.
    CArch* before = f.doc->channels.GetActiveChannel();
    before->m_gateSpanNs = 0.9;
    f.doc->settings.chartTitle = "kept";
    f.doc->showLoadMessages = c.reporting;
    // The flag is set beforehand, so that finding it cleared after a silent refusal shows that the
    // load cleared it.
    f.doc->setupLoaded = true;
    FileParts parts;
    parts.header = c.header;
    try {
        archfile::Load(*f.doc, Assemble(parts));
        FAIL() << "accepted " << c.header;
    } catch (const CArchiveException& e) {
        // This cause marks a refused header. ReportLoadError stays silent on it, so the operator
        // does not get a second message after the one checked below.
        EXPECT_EQ(e.GetCause(), CArchiveException::badIndex);
    }
    EXPECT_EQ(f.doc->channels.GetActiveChannel(), before);
    EXPECT_EQ(before->m_gateSpanNs, 0.9);
    EXPECT_EQ(f.doc->settings.chartTitle, "kept");
    if (c.message != nullptr) {
        ASSERT_EQ(f.op.Messages().size(), 1u);
        EXPECT_EQ(f.op.Messages()[0].text, c.message);
        EXPECT_EQ(f.op.Messages()[0].caption, "Reading Setup file");
        EXPECT_EQ(f.op.Messages()[0].style, op::kOk | op::kIconExclamation);
    } else {
        // With messages off, the cleared flag is what a caller has left to learn that nothing was
        // loaded.
        EXPECT_TRUE(f.op.Messages().empty());
        EXPECT_FALSE(f.doc->setupLoaded);
    }
}

// 7.0110 is the next step after the current 7.0109, so the limit is tested right at its edge. Both
// kinds of refusal are also run with messages off.
INSTANTIATE_TEST_SUITE_P(
    NewerAndForeign, ArchSetupRefusals,
    ::testing::Values(
        RefusalCase{"QRVARCHE7.0110",
                    "Improper file type.  This file was saved in a newer version and not "
                    "compatible for this program.",
                    true},
        RefusalCase{"QRVLumexE7.0106",
                    "Improper file type.  This file is not a setup file for this program.", true},
        RefusalCase{"QRVARCHE7.0110", nullptr, false}, RefusalCase{"garbage", nullptr, false}));

struct QuestionCase {
    const char* current; // the connected analyzer's identification; empty: none connected
    const char* stored;
    bool asked;
};

class ArchInstrumentQuestion : public ::testing::TestWithParam<QuestionCase> {};

// The comparison has a direction: the stored text must contain the connected analyzer's text. An
// addition such as a firmware number in the file is therefore no difference.
TEST_P(ArchInstrumentQuestion, AskedOnlyWhenTheStoredTextLacksTheCurrentOne) {
    const QuestionCase c = GetParam();
    DocumentFixture f;
    // An empty text means that no analyzer is connected. There is then nothing to compare, and the
    // file loads without a question.
    if (*c.current != '\0') {
        f.Connect(c.current);
    }
    FileParts parts;
    parts.instrument = c.stored;
    // The answer is set in advance for each case, so a question that should not come does not
    // block the test but is caught by its caption below.
    f.op.AnswerMessage(op::kAnswerOk);
    ASSERT_NO_THROW(archfile::Load(*f.doc, Assemble(parts)));
    if (c.asked) {
        ASSERT_GE(f.op.Messages().size(), 1u);
        EXPECT_EQ(f.op.Messages()[0].text,
                  std::string("This setup file was not created by the currently selected "
                              "instrument, '") +
                      c.current + "'. It was created by '" + c.stored + "'.");
        // The style is masked down to its buttons, so the icon plays no part in the check.
        EXPECT_EQ(f.op.Messages()[0].style & op::kButtonMask, op::kOkCancel);
    } else {
        // Other messages are allowed here. What must not appear is one under the caption of the
        // setup file question.
        for (const auto& m : f.op.Messages()) {
            EXPECT_NE(m.caption, "Reading Setup file") << m.text;
        }
    }
    // This is the file's own value, so the load went through in each case, whether after OK or
    // without a question.
    EXPECT_EQ(f.doc->channels.GetActiveChannel()->m_gateSpanNs, 1.25);
}

INSTANTIATE_TEST_SUITE_P(Identifications, ArchInstrumentQuestion,
                         ::testing::Values(QuestionCase{"", "Trekla,T5000,1,1.0", false},
                                           QuestionCase{"Trekla,T5000", "Trekla,T5000 fw 2.1",
                                                        false},
                                           QuestionCase{"Trekla,T5000", "Other,X1", true}));

TEST(ArchSetupFile, CancelAtTheInstrumentQuestionChangesNothing) {
    DocumentFixture f;
    f.Connect("Trekla,T5000");
    // The channel is remembered by its address, because Cancel must leave the same object in place
    // and not an equal new one.
    CArch* before = f.doc->channels.GetActiveChannel();
    FileParts parts;
    parts.instrument = "Other,X1";
    f.op.AnswerMessage(op::kAnswerCancel);
    try {
        archfile::Load(*f.doc, Assemble(parts));
        FAIL() << "loaded after Cancel";
    } catch (const CArchiveException& e) {
        // A Cancel is thrown as badSchema with an empty file name. The empty name matters: the
        // same cause with the archive's name stands for a record that was not serialised properly,
        // and that one is reported.
        EXPECT_EQ(e.GetCause(), CArchiveException::badSchema);
        EXPECT_EQ(e.GetFileName(), "");
    }
    EXPECT_FALSE(f.doc->operatorContinue);
    EXPECT_EQ(f.doc->channels.GetActiveChannel(), before);
    // 0.7 is the default of a new channel. The file would have brought 1.25.
    EXPECT_EQ(before->m_gateSpanNs, 0.7);
    EXPECT_EQ(f.doc->settings.chartTitle, "Title");
    // The framework's report passes a Cancel over in silence.
    archfile::ReportLoadError(
        *f.doc, std::make_exception_ptr(CArchiveException(CArchiveException::badSchema, "")));
    // The one message is the question itself, so the report added nothing.
    EXPECT_EQ(f.op.Messages().size(), 1u);
}

TEST(ArchSetupFile, ThirteenthFormatRecordIsTheTwelfthKept) {
    DocumentFixture f;
    FileParts parts;
    ASSERT_NO_THROW(archfile::Load(*f.doc, Assemble(parts)));
    // The array counts from 0, so record 1 is formats[0] and the twelfth is formats[11].
    EXPECT_EQ(f.doc->formats[0].extraText, "f1");
    EXPECT_EQ(f.doc->formats[10].extraText, "f11");
    // The twelfth record was read first as "f12" and then replaced by the thirteenth.
    EXPECT_EQ(f.doc->formats[11].extraText, "f12 later");

    // Saved, the twelfth goes out twice, and reads back as it was.
    const std::string saved = archfile::SaveBytes(*f.doc);
    DocumentFixture g;
    ASSERT_NO_THROW(archfile::Load(*g.doc, saved));
    EXPECT_EQ(g.doc->formats[11].extraText, "f12 later");
    EXPECT_EQ(g.doc->formats[10].extraText, "f11");
}

TEST(ArchSetupFile, SavedSetupReadsBackWhole) {
    DocumentFixture f;
    CArch* first = f.doc->channels.GetActiveChannel();
    first->m_gateSpanNs = 1.5;
    // Switching TM off also serves the display rule that is counted after the load.
    first->m_teAndTm = false;
    first->SetDescription("plate");
    // The copy is made after the first channel is changed. It then gets its own number of points,
    // so that two channels that were mixed up would show.
    const int second = f.doc->channels.CopyChannel(1);
    f.doc->channels.GetChannel(second)->m_numPoints = 201;
    f.doc->settings.chartTitle = "reflectivity";
    f.host.charts.AddNewPlot();
    const std::string saved = archfile::SaveBytes(*f.doc);
    // The length is given so that the zero byte after the 14 characters is compared as well.
    // Without it the literal would end at that byte.
    EXPECT_EQ(saved.substr(0, 15), std::string("QRVARCHE7.0109\0", 15));

    DocumentFixture g;
    ASSERT_NO_THROW(archfile::Load(*g.doc, saved));
    EXPECT_EQ(g.doc->channels.GetChannelCount(), 2);
    EXPECT_EQ(g.doc->channels.GetChannel(1)->m_gateSpanNs, 1.5);
    EXPECT_FALSE(g.doc->channels.GetChannel(1)->m_teAndTm);
    EXPECT_EQ(g.doc->channels.GetChannel(1)->GetDescription(), "plate");
    EXPECT_EQ(g.doc->channels.GetChannel(2)->m_numPoints, 201);
    EXPECT_EQ(g.doc->settings.chartTitle, "reflectivity");
    EXPECT_EQ(g.host.charts.GetPlotCount(), f.host.charts.GetPlotCount());
    // TE only on the active channel: the display rule ran.
    EXPECT_EQ(g.host.teRules, 1);
    // A second save is the same bytes.
    EXPECT_EQ(archfile::SaveBytes(*g.doc), saved);
}

TEST(ArchSetupFile, DamagedChartViewResetsTheViewAndKeepsTheRest) {
    DocumentFixture f;
    FileParts parts;
    // The section is replaced, not followed, by the damaged number, so that number is the first
    // thing the chart view reads.
    parts.viewSection = false;
    parts.damagedView = true;
    // The count is taken before the load, because just the reset that the load causes is of
    // interest.
    const int resetsBefore = f.host.resets;
    ASSERT_NO_THROW(archfile::Load(*f.doc, Assemble(parts)));
    EXPECT_EQ(f.host.resets, resetsBefore + 1);
    // The channel and the settings stand before the view in the file and have been read whole, so
    // losing the view must not undo them.
    EXPECT_EQ(f.doc->channels.GetActiveChannel()->m_gateSpanNs, 1.25);
    EXPECT_EQ(f.doc->settings.chartTitle, "Arch title");
}

TEST(ArchSetupFile, CutFileIsRefusedWithoutAChange) {
    DocumentFixture f;
    const std::string whole = Assemble(FileParts{});
    // The cuts fall at growing depth: in the header, behind the two text blocks of 200 each, and
    // halfway through. The same document is used throughout, so each refusal has to leave it fit
    // for the next load.
    for (std::size_t cut : {std::size_t{100}, std::size_t{450}, whole.size() / 2}) {
        EXPECT_ANY_THROW(archfile::Load(*f.doc, whole.substr(0, cut))) << cut;
        EXPECT_EQ(f.doc->channels.GetChannelCount(), 1);
        // The whole file holds 1.25, so a 0.7 here shows that nothing of the channel block was
        // taken over.
        EXPECT_EQ(f.doc->channels.GetActiveChannel()->m_gateSpanNs, 0.7);
    }
}

// Channel 1's result set with `points` points whose values name their position.
void FillResults(int points, double offset) {
    // This is the process's own container. A second call therefore replaces the points of the
    // first instead of adding a further set.
    CDataContainer* c = GetActiveMeasMgr()->GetContainer(8, CMeasDataId(1, 0));
    std::vector<double> f;
    std::vector<CComplex> v;
    for (int i = 0; i < points; ++i) {
        f.push_back(8e9 + i * 1e6);
        // TE falls by 0.001 dB per point. With an offset of -10, the last of 2001 points is -12 dB
        // at 10 GHz, and TM stays at -30 dB.
        v.push_back(CComplex{offset - i * 1e-3, offset - 20.0});
    }
    c->SetFrequencies(f);
    c->SetData(CDataContainer::kPermittivityKey, v);
    // The flag has to be set by hand, since readers such as Values above treat a set without it as
    // empty.
    c->valid = true;
}

// A measured setup cut anywhere, its chart view's data sets included, is refused by the file's
// name and leaves the document as it was (it saves to the same bytes); so is a folder named
// like a setup file. Opened as the operator opens it.
TEST(ArchSetupFile, AFileCutAnywhereOrNoFileIsRefusedByItsNameAndChangesNothing) {
    DocumentFixture f;
    f.host.charts.AddNewPlot();
    // With 2001 points the data sets make up a good part of the file, so that some of the cuts
    // fall inside them.
    FillResults(2001, -10.0);
    f.doc->settings.chartTitle = "measured";
    const std::string whole = archfile::SaveBytes(*f.doc);
    // The document as it is now, to be kept by every refusal.
    FillResults(5, -3.0);
    f.doc->settings.chartTitle = "kept";
    f.doc->channels.GetActiveChannel()->m_gateSpanNs = 0.9;
    // The saved bytes stand for the whole state of the document. They must be taken after the last
    // change and before the first refusal.
    const std::string before = archfile::SaveBytes(*f.doc);
    const auto path = f.dir / "measured.arc";
    // The cuts reach from the first hundredth to just before the end. The last one loses only a
    // sliver of the file, and even that has to refuse it.
    for (const double part : {0.01, 0.3, 0.5, 0.75, 0.9, 0.99, 0.9999}) {
        SCOPED_TRACE(part);
        std::ofstream(path, std::ios::binary | std::ios::trunc)
            << whole.substr(0, static_cast<std::size_t>(part * double(whole.size())));
        // The count before the call is also the index of the message that the call adds.
        const std::size_t told = f.op.Messages().size();
        EXPECT_FALSE(f.doc->OnOpenDocument(path.string()));
        ASSERT_EQ(f.op.Messages().size(), told + 1);
        EXPECT_EQ(f.op.Messages()[told].text, "The setup file '" + path.string() +
                                                  "' ends before its last record: it is "
                                                  "incomplete and was not opened.");
        EXPECT_EQ(f.op.Messages()[told].caption, "Reading Setup file");
        EXPECT_EQ(archfile::SaveBytes(*f.doc), before);
    }
    // The data sets belong to the process and not to the document, so they are checked apart from
    // it.
    EXPECT_EQ(GetActiveMeasMgr()->GetContainer(8, CMeasDataId(1, 0))->GetFrequencies().size(), 5u);
    // The folder has the extension of a setup file, so the refusal must come from what it is and
    // not from its name.
    const auto folder = f.dir / "folder.arc";
    std::filesystem::create_directory(folder);
    const std::size_t told = f.op.Messages().size();
    EXPECT_FALSE(f.doc->OnOpenDocument(folder.string()));
    ASSERT_EQ(f.op.Messages().size(), told + 1);
    EXPECT_NE(f.op.Messages()[told].text.find(folder.string() + " is a folder, not a file"),
              std::string::npos)
        << f.op.Messages()[told].text;
    EXPECT_EQ(archfile::SaveBytes(*f.doc), before);
    // Whole, it opens with its data sets.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << whole;
    // The same bytes without a cut open, which shows that the refusals above came from the cuts
    // alone.
    EXPECT_TRUE(f.doc->OnOpenDocument(path.string()));
    EXPECT_EQ(f.doc->settings.chartTitle, "measured");
    EXPECT_EQ(GetActiveMeasMgr()->GetContainer(8, CMeasDataId(1, 0))->GetFrequencies().size(),
              2001u);
}

// A value that must be a number, stored as NaN or infinity, refuses the file by its name and
// changes nothing.
TEST(ArchSetupFile, ASettingOfNoNumberIsRefusedByTheFilesName) {
    // Each entry pairs the words used in the message with the change that should cause them. The
    // lambdas capture nothing, so they fit a plain function pointer.
    const struct {
        const char* what;
        void (*change)(CArch&);
    } cases[] = {
        {"the gate span", [](CArch& a) { a.m_gateSpanNs = std::nan(""); }},
        {"the sample thickness",
         [](CArch& a) { a.m_sampleThickness = std::numeric_limits<double>::infinity(); }},
        {"the speed of light", [](CArch& a) { a.m_speedOfLight = std::nan(""); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        DocumentFixture f;
        c.change(*f.doc->channels.GetActiveChannel());
        // Saving does not refuse such a value, so the document itself can produce the damaged
        // file.
        const std::string damaged = archfile::SaveBytes(*f.doc);
        // The reset takes the bad value out of the document again. Without it, the state to be
        // kept would hold the same damage as the file.
        f.doc->ResetDocument();
        f.doc->settings.chartTitle = "kept";
        const std::string before = archfile::SaveBytes(*f.doc);
        const auto path = f.dir / "damaged.arc";
        std::ofstream(path, std::ios::binary) << damaged;
        const std::size_t told = f.op.Messages().size();
        EXPECT_FALSE(f.doc->OnOpenDocument(path.string()));
        ASSERT_EQ(f.op.Messages().size(), told + 1);
        EXPECT_EQ(f.op.Messages()[told].text,
                  "Failed to open document.\n\n" + path.string() +
                      ": it holds a value that is not a finite number (channel 1: " + c.what + ")");
        // The value is found after reading has begun, and still nothing of the file may be left in
        // the document.
        EXPECT_EQ(archfile::SaveBytes(*f.doc), before);
    }
    // The result slots' frequencies are a stored list too.
    for (std::size_t slot : {1u, 2u}) {
        SCOPED_TRACE(slot);
        DocumentFixture f;
        CFreqList& list = f.doc->legacyTraces[slot].frequencies;
        // The list is emptied first so that the bad value is the second entry. The message counts
        // from 1 and must name point 2.
        list.RemoveAll();
        list.Add(2e9);
        // Slot index 1 gets an infinity and index 2 a NaN, so both kinds are tried. The message
        // calls these slots 2 and 3.
        list.Add(slot == 1 ? std::numeric_limits<double>::infinity() : std::nan(""));
        const std::string damaged = archfile::SaveBytes(*f.doc);
        f.doc->ResetDocument();
        f.doc->settings.chartTitle = "kept";
        const std::string before = archfile::SaveBytes(*f.doc);
        const auto path = f.dir / "damaged slot.arc";
        std::ofstream(path, std::ios::binary) << damaged;
        const std::size_t told = f.op.Messages().size();
        EXPECT_FALSE(f.doc->OnOpenDocument(path.string()));
        ASSERT_EQ(f.op.Messages().size(), told + 1);
        EXPECT_EQ(f.op.Messages()[told].text,
                  "Failed to open document.\n\n" + path.string() +
                      ": it holds a value that is not a finite number (result slot " +
                      std::to_string(slot + 1) + ": the frequency of point 2)");
        EXPECT_EQ(archfile::SaveBytes(*f.doc), before);
    }
}

// A chart view that is whole but cannot be read gives the default chart, and the operator is
// told which file's charts were lost.
TEST(ArchSetupFile, AnUnreadableChartViewIsSaidByTheFilesName) {
    DocumentFixture f;
    FileParts parts;
    parts.viewSection = false;
    parts.damagedView = true;
    const auto path = f.dir / "view.arc";
    std::ofstream(path, std::ios::binary) << Assemble(parts);
    // Unlike the refusals above, this load succeeds. The lost charts are told in one message, and
    // the rest of the file is in place.
    EXPECT_TRUE(f.doc->OnOpenDocument(path.string()));
    ASSERT_EQ(f.op.Messages().size(), 1u);
    EXPECT_EQ(f.op.Messages()[0].text, "The charts of the setup file '" + path.string() +
                                           "' could not be read: the default chart is shown "
                                           "in their place.");
    EXPECT_EQ(f.doc->settings.chartTitle, "Arch title");
}

TEST(ArchSetupFile, NewerDefaultSetupAtStartIsSilentAndLeavesANewSetup) {
    DocumentFixture f;
    // 0.9 is neither the default nor the file's value, so the last checks can tell a new setup
    // from one that was kept and from one that was loaded.
    f.doc->channels.GetActiveChannel()->m_gateSpanNs = 0.9;
    FileParts parts;
    parts.header = "QRVARCHE7.0110";
    {
        // The stream is closed by the end of this block, so the file is complete on disk before it
        // is loaded.
        std::ofstream out(f.doc->DefaultSetupPath(), std::ios::binary);
        out << Assemble(parts);
    }
    // The caller switches the messages off and on again around the load.
    f.doc->showLoadMessages = false;
    f.doc->LoadDefaultSetup();
    f.doc->showLoadMessages = true;
    EXPECT_FALSE(f.doc->setupLoaded);
    EXPECT_TRUE(f.op.Messages().empty());
    // 0.7 means a new setup. A refused default leaves the document at its defaults, whereas a
    // refused Open keeps what was there.
    EXPECT_EQ(f.doc->channels.GetActiveChannel()->m_gateSpanNs, 0.7);
    EXPECT_EQ(f.doc->DefaultSetupPath().filename(), "arch.dft");
}

TEST(ArchSetupFile, SaveAsDefaultThenResetDefaultBringsTheSetupBack) {
    DocumentFixture f;
    // The first value goes into the default file and the second replaces it in the document, so
    // finding 9 again at the end can only come from the file.
    f.doc->channels.GetActiveChannel()->m_searchStopNs = 9.0;
    f.doc->OnSaveAsDefault();
    f.doc->channels.GetActiveChannel()->m_searchStopNs = 5.0;
    f.doc->OnResetDefault();
    EXPECT_TRUE(f.doc->setupLoaded);
    EXPECT_EQ(f.doc->channels.GetActiveChannel()->m_searchStopNs, 9.0);
    EXPECT_TRUE(f.op.Messages().empty());
}

// What Open tells of the error that ended it, as the other method applications tell it, under
// dera's caption: nothing after a refused header or a Cancel at the instrument question.
TEST(ArchSetupFile, AnErrorThatEndedOpenIsToldAsTheSetupFilesTellIt) {
    // One error as Open would catch it, and the text the operator should see. The error is held as
    // an exception pointer, so that one table can hold different types.
    struct Case {
        const char* name;
        std::exception_ptr error;
        bool showMessages;
        const char* told; // null: nothing
    };
    // Two pairs need care. badSchema is silent with an empty name and reported with the archive's
    // name, and that report depends in turn on messages being on. An error that is no exception
    // class, like the int at the end, gives the general sentence without a reason.
    const Case cases[] = {
        {"refused header",
         std::make_exception_ptr(CArchiveException(CArchiveException::badIndex, "")), true,
         nullptr},
        {"cancel", std::make_exception_ptr(CArchiveException(CArchiveException::badSchema, "")),
         true, nullptr},
        {"record not serialised",
         std::make_exception_ptr(
             CArchiveException(CArchiveException::badSchema, CArchiveException::kArchiveName)),
         true,
         "Current file is not fully compatible with the software. It's not serialized "
         "properly."},
        {"record not serialised, silent",
         std::make_exception_ptr(
             CArchiveException(CArchiveException::badSchema, CArchiveException::kArchiveName)),
         false, nullptr},
        {"file ends early",
         std::make_exception_ptr(CArchiveException(CArchiveException::endOfFile, "")), true,
         "Unexpected file format."},
        {"other error", std::make_exception_ptr(std::runtime_error("disk gone")), true,
         "Failed to open document.\n\ndisk gone"},
        {"unknown", std::make_exception_ptr(7), true, "Failed to open document."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a new fixture, so its message count starts at 0 and an earlier case
        // cannot add to it.
        DocumentFixture f;
        f.doc->showLoadMessages = c.showMessages;
        archfile::ReportLoadError(*f.doc, c.error);
        if (c.told == nullptr) {
            EXPECT_TRUE(f.op.Messages().empty());
            continue;
        }
        ASSERT_EQ(f.op.Messages().size(), 1u);
        EXPECT_EQ(f.op.Messages()[0].text, c.told);
        // The caption differs from the "Reading Setup file" of the refusals, which the load shows
        // itself.
        EXPECT_EQ(f.op.Messages()[0].caption, "Dera");
        EXPECT_EQ(f.op.Messages()[0].style, op::kOk | op::kIconExclamation);
    }
}

} // namespace
