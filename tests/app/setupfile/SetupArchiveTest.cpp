/*
 * Loads and saves whole setup files in memory and checks what reaches the document, the view and
 * the operator. A file is a 200-byte header, a 200-byte identification, the document sections, the
 * channel bytes and, in newer files, a view section; the version in the header decides how the
 * channel bytes are read. Tests build such files with the fixture, usually pass them through Load,
 * and then look at the document or save it again. Failed loads start from a document made busy
 * beforehand, so that anything changed by half a load can be seen.
 */
#include "app/setupfile/SetupArchive.h"

#include "tests/app/setupfile/DocFixture.h"
#include "tests/app/setupfile/Fixture.h"

#include <cstring>

namespace {

using namespace setupfile_test;
using fixture::Bytes;
using fixture::D;
using fixture::I;
using fixture::Version;

// The tag is nine characters long, so the version starts at the tenth, the place from which the
// loader reads it.
std::string Header(const std::string& version) {
    return "QRVLumexE" + version;
}

// A current file: the manager with one channel in slot 0 and, optionally, a view section.
Bytes CurrentFile(const fixture::ArchiveOptions& o = {}, bool withView = false) {
    // The manager counts slots from 0 while channel numbers start at 1, so slot 0 holds the
    // channel stored with number 1.
    Bytes channels = fixture::ManagerRecord({{0, fixture::CurrentRecord(2, "Sample A", 1)}}, 1, 0);
    if (withView)
        channels.Int(7).Text("stored view");
    return fixture::Archive(Header("7.0106"), "ANALYZER,53", channels, o);
}

// Adds loading and a known busy state to the document fixture. A test that wants the view section
// followed sets view before it calls Load; otherwise the load runs with a null view.
class SetupArchiveTest : public DocFixture {
protected:
    void Load(CTamrixDoc& doc, const std::string& bytes) { setupfile::LoadBytes(doc, bytes, view); }
    // Fills the document with something a failed load must not touch.
    void MakeBusy(CTamrixDoc& doc) {
        // A new document already has one channel, so two more make the three that ExpectBusy
        // counts.
        doc.channels.AddChannel();
        doc.channels.AddChannel();
        doc.chartTitle = "Kept title";
        doc.includeSensitivity = 1;
    }
    void ExpectBusy(const CTamrixDoc& doc) {
        EXPECT_EQ(doc.channels.GetChannelCount(), 3);
        EXPECT_EQ(doc.chartTitle, "Kept title");
        EXPECT_EQ(doc.includeSensitivity, 1);
        // The first trace slot of a fixture archive has data, so a load that stopped after the
        // trace section but had already changed the document would show here.
        EXPECT_FALSE(doc.legacyTraces[0].hasData);
    }
    SetupViewArchive* view = nullptr;
};

TEST_F(SetupArchiveTest, WrittenFileStartsWithTheTaggedHeaderAndTheIdentification) {
    CTamrixDoc& doc = MakeDoc();
    // The identification block is taken from the active channel, so the text is put there before
    // the save.
    std::strcpy(doc.channels.GetActiveChannel()->analyzer.instrumentId, "Trekla,T4428W");
    const std::string bytes = setupfile::SaveArchive(doc, nullptr);
    // Both header blocks together take 400 bytes; the assertion stops the test before shorter
    // output is cut into pieces.
    ASSERT_GE(bytes.size(), 400u);
    EXPECT_EQ(bytes.substr(0, 200), (Bytes().Block("QRVLumexE7.0106", 200).data));
    EXPECT_EQ(bytes.substr(200, 200), (Bytes().Block("Trekla,T4428W", 200).data));
}

// A hand-built current file loads and saves back to the same bytes, but for the fifth
// settings value, which is always written as 0.
TEST_F(SetupArchiveTest, CurrentFileRoundTripsByteForByte) {
    fixture::ArchiveOptions o;
    // Saving writes the slots' own labels, so the input must use them too; with the default page
    // title the bytes would differ after the round trip.
    o.slotLabels = true;
    const std::string loaded = CurrentFile(o).data;
    o.item5 = false;
    // The same options with only item5 changed give the expected file. The identification fits as
    // well, since item 53 of the channel record is also ANALYZER,53.
    const std::string expected = CurrentFile(o).data;
    CTamrixDoc& doc = MakeDoc();
    Load(doc, loaded);
    const std::string saved = setupfile::SaveArchive(doc, nullptr);
    // Equal sizes are asserted first because the loop below indexes both strings with the length
    // of one.
    ASSERT_EQ(saved.size(), expected.size());
    std::size_t first = 0;
    // Stops at the first byte that differs, so a failure names an offset instead of printing two
    // binary files. Reaching the end means the files are equal.
    while (first < saved.size() && saved[first] == expected[first])
        ++first;
    EXPECT_EQ(first, saved.size()) << "first difference at byte " << first;
}

TEST_F(SetupArchiveTest, SettingsRecordReachesTheDocument) {
    CTamrixDoc& doc = MakeDoc();
    Load(doc, CurrentFile().data);
    EXPECT_EQ(doc.includeSensitivity, 1);
    EXPECT_EQ(doc.scaleSheetPage, 1);
    EXPECT_EQ(doc.chartTitle, "Loaded title");
    EXPECT_EQ(doc.chartSubtitle, "Loaded subtitle");
    // Two time values stand side by side in the settings record, 37 and 1,000,000,000; taking the
    // wrong one would give 37.
    EXPECT_EQ(doc.legacyMeasurementTime, 1'000'000'000);
    EXPECT_TRUE(doc.legacySettings.keptFlag2);
    // Most plain integers in the fixture are the item number times 100, so 800 can only have come
    // from item 8.
    EXPECT_EQ(doc.legacySettings.keptValue8, 800);
    EXPECT_TRUE(doc.legacyTraces[0].hasData);
    EXPECT_EQ(doc.legacyTraces[0].eArray.GetSize(), 2);
    EXPECT_EQ(doc.legacyTraces[1].label, "< Memory 1"); // the page title keeps the slot's own
    EXPECT_TRUE(doc.showLoadMessages);
    const CLine* line = doc.channels.GetActiveChannel();
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->description, "Sample A");
    EXPECT_EQ(line->sweep.port1, 3);
}

// The last format record is stored twice; the later copy is the one kept and written.
TEST_F(SetupArchiveTest, SecondCopyOfTheLastFormatWins) {
    fixture::ArchiveOptions o;
    // The archive holds formats 3 to 12 and then one more record, here tagged 99 instead of
    // repeating 12, so the two copies can be told apart.
    o.lastFormatTag = 99;
    CTamrixDoc& doc = MakeDoc();
    Load(doc, CurrentFile(o).data);
    const std::string saved = setupfile::SaveArchive(doc, nullptr);
    const std::string second = fixture::FormatRecord(99).data;
    const std::size_t at = saved.find(second);
    ASSERT_NE(at, std::string::npos);
    // The first match is followed at once by a second, so the kept record went out twice.
    EXPECT_EQ(saved.compare(at + second.size(), second.size(), second), 0);
    // The first copy, tagged 12, must be gone, which shows that it was replaced and not merely
    // joined by the later one.
    EXPECT_EQ(saved.find(fixture::FormatRecord(12).data), std::string::npos);
}

TEST_F(SetupArchiveTest, NeverLoadedDocumentWritesZeroKeptValues) {
    CTamrixDoc& doc = MakeDoc();
    const std::string saved = setupfile::SaveArchive(doc, nullptr);
    Bytes expected;
    expected.Int(0).Int(1).Int(0).Int(0).Int(0).Int(0).Int(0).Int(0); // items 1-8 after a reset
    // The settings record starts at byte 400, behind the two header blocks.
    EXPECT_EQ(saved.substr(400, expected.data.size()), expected.data);
    Bytes titles;
    // In the settings record 60 fill bytes stand right before the title, so searching for both
    // together finds the zeroed block next to the default title without counting an offset.
    titles.Fill(0, 60).Text("Title");
    EXPECT_NE(saved.find(titles.data), std::string::npos);
}

// The version is the text in the header, and layout is the record the loader must choose for it;
// 1.5 stands for the versions below 2.2.
struct VersionCase {
    const char* version;
    Version layout;
};

// WithParamInterface is used because SetupArchiveTest already derives from the test base class;
// TestWithParam would bring in that base a second time.
class LegacyVersionTest : public SetupArchiveTest,
                          public ::testing::WithParamInterface<VersionCase> {};

// Every older version resets the document to one channel read with its own layout, and gets
// its chart rebuilt from the result slots.
TEST_P(LegacyVersionTest, LoadsOneChannelOfItsLayout) {
    TextView textView;
    view = &textView;
    CTamrixDoc& doc = MakeDoc(&textView);
    // The busy document has three channels, so ending with one proves that the load replaced them
    // and did not add to them.
    MakeBusy(doc);
    const VersionCase c = GetParam();
    Load(doc, fixture::Archive(Header(c.version), "", fixture::LegacyRecord(c.layout)).data);
    EXPECT_EQ(doc.channels.GetChannelCount(), 1);
    EXPECT_EQ(doc.channels.GetActiveChannelNumber(), 1);
    const CLine* line = doc.channels.GetActiveChannel();
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->options.model, I(35));
    // Only layouts from 4.02 on hold item 105. The others must show -1, not a value left from the
    // channels that were there before.
    EXPECT_EQ(line->sweep.ifBandwidth, fixture::Holds(c.layout, 105) ? D(105) : -1.0);
    ASSERT_EQ(line->sweep.frequencyList.GetSize(), 3);
    // The view is asked to convert once, and the logged title is the loaded one, so the document's
    // settings were in place before the chart was rebuilt.
    EXPECT_EQ(textView.log, std::vector<std::string>{"convert Loaded title"});
}

INSTANTIATE_TEST_SUITE_P(
    EveryListedVersion, LegacyVersionTest,
    ::testing::Values(VersionCase{"1.5", Version::V1}, VersionCase{"2.2", Version::V2_2},
                      VersionCase{"2.24", Version::V2_24}, VersionCase{"2.25", Version::V2_25},
                      VersionCase{"2.26", Version::V2_26}, VersionCase{"4.01", Version::V4_01},
                      VersionCase{"4.02", Version::V4_02}, VersionCase{"5.02", Version::V5_02}));

// The 6.02 record puts the two ports, 3 and 4, in front of a complete 5.02 record.
Bytes Layer6_02() {
    Bytes b;
    b.Int(3).Int(4).Append(fixture::LegacyRecord(Version::V5_02));
    return b;
}
// The 6.0215 record wraps the 6.02 one: an integer, a byte and eight point arrays come first. The
// current record begins the same way and adds its schema and tail behind.
Bytes Layer6_0215() {
    Bytes b;
    b.Int(0).Byte(1);
    for (int k = 0; k < 8; ++k)
        b.Points(fixture::P(200 + k));
    return b.Append(Layer6_02());
}

TEST_F(SetupArchiveTest, Versions6_02And6_0215ReadTheirLayers) {
    struct Row {
        const char* version;
        Bytes record;
        // 6.02 has no kept standards, so their arrays must stay empty; the other two versions read
        // two points into each. 7.0103 still uses the 6.0215 record.
        bool keptStandards;
    } rows[] = {{"6.02", Layer6_02(), false},
                {"6.0215", Layer6_0215(), true},
                {"7.0103", Layer6_0215(), true}};
    for (Row& row : rows) {
        SCOPED_TRACE(row.version);
        CTamrixDoc& doc = MakeDoc();
        MakeBusy(doc);
        Load(doc, fixture::Archive(Header(row.version), "", row.record).data);
        EXPECT_EQ(doc.channels.GetChannelCount(), 1);
        const CLine* line = doc.channels.GetActiveChannel();
        // Port 2 stands right behind the outer layer, so a layer read too long or too short would
        // not give 4 here.
        EXPECT_EQ(line->sweep.port2, 4);
        EXPECT_EQ(line->standards.keptPlate.s11.GetSize(), row.keptStandards ? 2 : 0);
        EXPECT_EQ(line->options.polynomialOrder, I(71));
    }
}

// 7.0105 wrote one more channel record behind the manager's; it is read over and the view
// section behind it is found.
TEST_F(SetupArchiveTest, Version7_0105SkipsItsExtraChannelRecord) {
    TextView textView;
    view = &textView;
    CTamrixDoc& doc = MakeDoc(&textView);
    // Three slots with the middle one empty: the count must be 2, and active slot 2 must become
    // channel number 3.
    Bytes channels = fixture::ManagerRecord(
        {{0, fixture::CurrentRecord(2, "One", 1)}, {2, fixture::CurrentRecord(2, "Three", 3)}}, 3,
        2);
    // The extra record has the 6.0215 form, without schema or tail. Were it not read over, its
    // first integer, 0, would be taken for the view's schema instead of 7.
    channels.Append(Layer6_0215()).Int(7).Text("stored view");
    Load(doc, fixture::Archive(Header("7.0105"), "", channels).data);
    EXPECT_EQ(doc.channels.GetChannelCount(), 2);
    EXPECT_EQ(doc.channels.GetActiveChannelNumber(), 3);
    EXPECT_EQ(doc.channels.GetChannel(3)->description, "Three");
    EXPECT_EQ(textView.log, std::vector<std::string>{"load stored view"});
}

// 3.0 is none of the listed versions: no channel record, the channels stay.
TEST_F(SetupArchiveTest, UnlistedOldVersionReadsNoChannelRecord) {
    TextView textView;
    view = &textView;
    CTamrixDoc& doc = MakeDoc(&textView);
    MakeBusy(doc);
    // The archive ends after the document sections, so trying to read a channel record would run
    // out of bytes. The title must still be loaded and the chart converted.
    Load(doc, fixture::Archive(Header("3.0"), "", Bytes()).data);
    EXPECT_EQ(doc.channels.GetChannelCount(), 3);
    EXPECT_EQ(doc.chartTitle, "Loaded title");
    EXPECT_EQ(textView.log, std::vector<std::string>{"convert Loaded title"});
}

TEST_F(SetupArchiveTest, ViewSectionIsWrittenAndReadBack) {
    TextView textView;
    textView.text = "two charts";
    CTamrixDoc& doc = MakeDoc(&textView);
    const std::string bytes = setupfile::SaveArchive(doc, &textView);
    // A second view and a second document take the load, so the logged text can only have come
    // through the bytes.
    TextView other;
    CTamrixDoc& loaded = MakeDoc(&other);
    setupfile::LoadBytes(loaded, bytes, &other);
    EXPECT_EQ(other.log, std::vector<std::string>{"load two charts"});
}

// A view section that cannot be read whole refuses the file by its name: the view is put back
// as it was, the rest of the document is not touched, and the next save still holds it all.
TEST_F(SetupArchiveTest, BrokenViewSectionRefusesTheFileAndKeepsTheDocument) {
    // The expected messages name the file, so these cases go through OnOpenDocument with a real
    // file and not through Load.
    const std::filesystem::path path = dir / "broken view.tst";
    Bytes refused = fixture::ManagerRecord({{0, fixture::CurrentRecord(2, "One", 1)}}, 1, 0);
    refused.Int(8); // a schema the view refuses
    Bytes cut = fixture::ManagerRecord({{0, fixture::CurrentRecord(2, "One", 1)}}, 1, 0);
    cut.Int(7); // its text is missing
    const struct {
        const char* name;
        Bytes channels;
        std::string told;
    } rows[] = {
        {"refused schema", refused,
         "The charts of the setup file '" + path.string() +
             "' could not be read (archive error: bad schema (schema 8) in Tamrix Archive Name): "
             "the file was not opened."},
        {"cut short", cut,
         "The setup file '" + path.string() +
             "' ends before its last record: it is incomplete and was not opened."},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        TextView textView;
        textView.text = "kept charts";
        CTamrixDoc& doc = MakeDoc(&textView);
        MakeBusy(doc);
        // Taken after MakeBusy and with the view, these bytes cover whatever a save writes, far
        // more than the few fields ExpectBusy looks at.
        const std::string before = setupfile::SaveArchive(doc, &textView);
        WriteFile(path, fixture::Archive(Header("7.0106"), "", row.channels).data);
        // The operator is shared by the rows, so the count is compared with its value just before
        // the open.
        const std::size_t told = oper.Messages().size();
        EXPECT_FALSE(doc.OnOpenDocument(path.string()));
        ExpectBusy(doc);
        EXPECT_EQ(textView.text, "kept charts");
        ASSERT_EQ(oper.Messages().size(), told + 1);
        EXPECT_EQ(oper.Messages().back().text, row.told);
        EXPECT_EQ(oper.Messages().back().caption, "Reading Setup file");
        EXPECT_EQ(setupfile::SaveArchive(doc, &textView), before);
    }
}

struct RefusedCase {
    std::string header;
    const char* message;
};

TEST_F(SetupArchiveTest, HeaderChecks) {
    // One header is one version above the 7.0106 this program writes, one has a tag wrong in its
    // last letter, one is empty, and one fills its block without a terminator, so the tag search
    // must stop at the block's end.
    const RefusedCase refused[] = {
        {Header("7.0107"), setupfile::kNewerMessage},
        {"QRVLumexF7.0106", setupfile::kNotSetupMessage},
        {"", setupfile::kNotSetupMessage},
        {std::string(200, 'Q'), setupfile::kNotSetupMessage}, // no terminator, no tag
    };
    for (const RefusedCase& c : refused) {
        SCOPED_TRACE(c.header);
        CTamrixDoc& doc = MakeDoc();
        MakeBusy(doc);
        const std::size_t before = oper.Messages().size();
        try {
            Load(doc, fixture::Archive(c.header, "", Bytes()).data);
            ADD_FAILURE() << "accepted";
        } catch (const CArchiveException& e) {
            // A header refusal uses the cause badIndex with no file name; cancelling the
            // instrument question uses badSchema instead.
            EXPECT_EQ(e.GetCause(), CArchiveException::badIndex);
            EXPECT_EQ(e.GetFileName(), "");
        }
        // Exactly one message per refusal, even though the exception goes on to the caller.
        ASSERT_EQ(oper.Messages().size(), before + 1);
        EXPECT_EQ(oper.Messages().back().text, c.message);
        EXPECT_EQ(oper.Messages().back().caption, "Reading Setup file");
        EXPECT_EQ(oper.Messages().back().style, op::kOk | op::kIconExclamation);
        ExpectBusy(doc);
    }
}

// With messages off (the start-up load) a refusal clears setupLoaded and says nothing.
TEST_F(SetupArchiveTest, SilentRefusalClearsSetupLoaded) {
    CTamrixDoc& doc = MakeDoc();
    doc.showLoadMessages = false;
    // Set beforehand so that the check below can see the refusal clear it.
    doc.setupLoaded = true;
    EXPECT_THROW(Load(doc, fixture::Archive(Header("9.0"), "", Bytes()).data), CArchiveException);
    EXPECT_FALSE(doc.setupLoaded);
    EXPECT_TRUE(oper.Messages().empty());
}

TEST_F(SetupArchiveTest, TagLaterInTheHeaderStillCounts) {
    CTamrixDoc& doc = MakeDoc();
    // The version is read from the tenth character, wherever the tag stands.
    Load(doc,
         fixture::Archive("ABCDEFGHI 5.02 QRVLumexE", "", fixture::LegacyRecord(Version::V5_02))
             .data);
    // Item 71 is in the 5.02 layout but not in 4.02, so 710 shows that the version was read as
    // 5.02. Nine letters stand before the blank at the tenth place, and the number follows that
    // blank.
    EXPECT_EQ(doc.channels.GetActiveChannel()->options.polynomialOrder, I(71));
    EXPECT_TRUE(oper.Messages().empty());
}

// The question compares the file's identification with the one in the active channel, so the
// helper sets it there after MakeBusy has settled the channels.
class InstrumentQuestionTest : public SetupArchiveTest {
protected:
    CTamrixDoc& DocWithAnalyzer(const char* id) {
        CTamrixDoc& doc = MakeDoc();
        MakeBusy(doc);
        std::strcpy(doc.channels.GetActiveChannel()->analyzer.instrumentId, id);
        return doc;
    }
};

TEST_F(InstrumentQuestionTest, OtherInstrumentAsksAndCancelKeepsTheDocument) {
    CTamrixDoc& doc = DocWithAnalyzer("T4428W");
    // The answer must be scripted before the load, because the question comes up while Load is
    // running.
    oper.AnswerMessage(op::kAnswerCancel);
    try {
        // The archive has no channel bytes. That does no harm, since Cancel must end the load
        // before they are needed; reading on would end in an end-of-file error and not in
        // badSchema.
        Load(doc, fixture::Archive(Header("7.0106"), "Other analyzer", Bytes()).data);
        ADD_FAILURE() << "loaded after Cancel";
    } catch (const CArchiveException& e) {
        EXPECT_EQ(e.GetCause(), CArchiveException::badSchema);
        EXPECT_EQ(e.GetFileName(), "");
    }
    ASSERT_EQ(oper.Messages().size(), 1u);
    EXPECT_EQ(oper.Messages()[0].text,
              "This setup file was not created by the currently selected instrument, "
              "'T4428W'. It was created by 'Other analyzer'.");
    EXPECT_EQ(oper.Messages()[0].caption, "Reading Setup file");
    EXPECT_EQ(oper.Messages()[0].style, op::kOkCancel);
    ExpectBusy(doc);
}

TEST_F(InstrumentQuestionTest, OkLoadsAndContainedIdentificationDoesNotAsk) {
    CTamrixDoc& doc = DocWithAnalyzer("T4428W");
    oper.AnswerMessage(op::kAnswerOk);
    Load(doc, CurrentFile().data); // "ANALYZER,53"
    // T4428W does not occur in ANALYZER,53, so the question is asked once and OK lets the load go
    // on.
    EXPECT_EQ(oper.Messages().size(), 1u);
    EXPECT_EQ(doc.chartTitle, "Loaded title");

    CTamrixDoc& other = DocWithAnalyzer("T4417W");
    const Bytes channels = fixture::ManagerRecord({{0, fixture::CurrentRecord(2, "", 1)}}, 1, 0);
    Load(other, fixture::Archive(Header("7.0106"), "Trekla,T4417W,SIM0002,2.0", channels).data);
    // The count stays at 1: T4417W is one part of the file's longer identification, and being
    // contained is enough for no question.
    EXPECT_EQ(oper.Messages().size(), 1u);
    EXPECT_EQ(other.chartTitle, "Loaded title");
}

// A file cut anywhere before its view section changes nothing of the document; one cut inside
// the view section loads with the view reset.
TEST_F(SetupArchiveTest, TruncatedFileLeavesTheDocumentAsItWas) {
    TextView textView;
    view = &textView;
    const std::string full = CurrentFile({}, true).data;
    // The view section is 16 bytes, 4 for the integer and 12 for the counted text, so its start is
    // found by counting back from the end.
    const std::size_t viewAt = full.size() - Bytes().Int(7).Text("stored view").data.size();
    // Cuts lie close together through the headers and the first settings, then 1531 bytes apart,
    // which keeps the number of loads small over the long channel record.
    for (std::size_t cut = 0; cut < full.size(); cut += (cut < 1200 ? 13 : 1531)) {
        SCOPED_TRACE(cut);
        CTamrixDoc& doc = MakeDoc(&textView);
        MakeBusy(doc);
        // One view serves the whole loop, so its log is emptied before each load.
        textView.log.clear();
        if (cut < viewAt) {
            EXPECT_THROW(Load(doc, full.substr(0, cut)), CArchiveException);
            ExpectBusy(doc);
            // An empty log means that the view was neither loaded nor reset when the file broke
            // off earlier.
            EXPECT_TRUE(textView.log.empty());
        } else {
            Load(doc, full.substr(0, cut));
            EXPECT_EQ(doc.channels.GetChannelCount(), 1);
            EXPECT_EQ(textView.log, std::vector<std::string>{"reset"});
        }
        // Drops this round's document before the next one is made; doc must not be used after this
        // line.
        docs.clear();
    }
}

TEST_F(SetupArchiveTest, AfterTheLoadThePanesRefresh) {
    CTamrixDoc& doc = MakeDoc();
    // Clears what making the document may have logged, so that only calls from the load remain.
    host.log.clear();
    Load(doc, CurrentFile().data);
    // The whole log is compared, so the order counts, trace data before limit test, and a repeated
    // or additional refresh fails too.
    EXPECT_EQ(host.log, (std::vector<std::string>{"trace-data 1", "limit-test 11"}));
}

} // namespace
