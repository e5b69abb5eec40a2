/*
 * Checks that setup documents survive the trip to disk and back, and that a failed save or open
 * leaves one clear message and changes nothing. A test typically makes a document with MakeDoc,
 * changes it, saves it with OnSaveDocument or writes prepared bytes itself, then opens the file in
 * a second document and compares fields, file bytes and the operator's messages. All documents of
 * a test report into the same `oper`, so loops that expect messages count from a size taken just
 * before the call. Two file forms occur: the compound file of a normal save and the bare archive,
 * which is also the form of the default setup.
 */
#include "platform/compound/CompoundFile.h"
#include "tests/app/setupfile/DocFixture.h"
#include "tests/app/setupfile/Fixture.h"
#include "tests/platform/file/SmallDisk.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <cstring>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace setupfile_test;

// A view whose section cannot be written: the save fails after the channels were written.
class FailingView : public TextView {
public:
    void Serialize(CArchive& ar) override {
        // Only storing fails. The exception's text is expected at the end of the operator's
        // message in FailedSaveKeepsTheOldFile, so the two must change together.
        if (ar.IsStoring())
            throw std::runtime_error("disk full");
        TextView::Serialize(ar);
    }
};

class SetupFileTest : public DocFixture {
protected:
    // Spelled out here and not asked of the document, so that a changed folder or file name makes
    // the tests fail. It only composes the path: the folders exist once a document has run
    // OnSaveAsDefault or DefaultSetupPath.
    std::filesystem::path DefaultPath() const {
        return dir / "Documents" / "Corvane Velloran" / "Data and Setup" / "zovo.dev";
    }
};

// Save writes a compound file whose one "Contents" stream is the archive; Open reads it.
TEST_F(SetupFileTest, SaveWritesTheArchiveAsTheContentsStream) {
    CTamrixDoc& doc = MakeDoc();
    doc.chartTitle = "Saved title";
    // A new document already has one channel, so this makes the two that are expected after
    // opening.
    doc.channels.AddChannel();
    const std::filesystem::path path = dir / "setup.tst";
    ASSERT_TRUE(doc.OnSaveDocument(path.string()));
    const std::string file = ReadFile(path);
    ASSERT_TRUE(velloran::compound::isCompoundFile(file));
    // The result holds either bytes or an error text; the ASSERT that follows must stop the test,
    // because the optional is dereferenced after it.
    const auto contents = velloran::compound::readRootStream(file, "Contents");
    ASSERT_TRUE(contents.bytes.has_value()) << contents.error;
    // SaveArchive runs a second time here, so the comparison also requires that saving an
    // unchanged document gives the same bytes each time. EXPECT_TRUE on == keeps a mismatch from
    // printing two binary archives.
    EXPECT_TRUE(*contents.bytes == setupfile::SaveArchive(doc, nullptr));

    // A second document, so the title and the channel count can only have come from the file.
    CTamrixDoc& opened = MakeDoc();
    ASSERT_TRUE(opened.OnOpenDocument(path.string()));
    EXPECT_EQ(opened.chartTitle, "Saved title");
    EXPECT_EQ(opened.channels.GetChannelCount(), 2);
    EXPECT_TRUE(oper.Messages().empty());
}

// A stored file that is opened and saved again is the same file, byte for byte: two channels
// of measured, calibrated and result data at several sizes, each element distinct.
TEST_F(SetupFileTest, AStoredFileOpenedAndSavedAgainIsTheSameFile) {
    // 16001 points: an 11 MB file, whose allocation table is named beyond the header.
    for (int points : {3, 201, 4001, 16001}) {
        SCOPED_TRACE(points);
        CTamrixDoc& doc = MakeDoc();
        doc.chartTitle = "Round trip";
        doc.channels.AddChannel();
        // Channels are numbered from 1, and n also goes into the values below to tell the channels
        // apart.
        for (int n = 1; n <= doc.channels.GetChannelCount(); ++n) {
            CLine& line = *doc.channels.GetChannel(n);
            line.SetNumPoints(points);
            // The two channels start at 1 GHz and 2 GHz, so swapped channels would show. Limits
            // and point count are set before BuildFrequencyList, which takes no arguments and
            // works from what the line holds.
            line.SetStartFrequency(1e9 * n);
            line.SetStopFrequency(18e9);
            line.BuildFrequencyList();
            // Borrowed pointers to arrays that the line owns, gathered so that one loop can size
            // and fill them all.
            std::vector<CData*> arrays;
            for (CData* a : line.measured.All())
                arrays.push_back(a);
            for (CData* a : line.working.All())
                arrays.push_back(a);
            for (CData& a : line.calibration.errorTerms)
                arrays.push_back(&a);
            arrays.push_back(&line.results.resultA);
            arrays.push_back(&line.results.resultB);
            int k = 0;
            for (CData* a : arrays) {
                a->SetSize(points);
                ++k;
                // The real part lies above k and at most at k + 1, so no two arrays of a channel
                // share a value; the imaginary part separates channels and points. For example the
                // first array (k = 1) of channel 2 holds 2 - j0.2 at point 0 and 1.5 -
                // j0.200000001 at point 1. A swapped, shifted or dropped element therefore changes
                // the file.
                for (int i = 0; i < points; ++i)
                    (*a)[i] = CComplex{k + 1.0 / (i + 1), -n * 0.1 - i * 1e-9};
            }
        }
        const std::filesystem::path first = dir / "first.tst";
        const std::filesystem::path second = dir / "second.tst";
        ASSERT_TRUE(doc.OnSaveDocument(first.string()));
        // Saving from a fresh document means that second.tst can hold the data only if opening
        // first.tst restored it.
        CTamrixDoc& opened = MakeDoc();
        ASSERT_TRUE(opened.OnOpenDocument(first.string()));
        ASSERT_TRUE(opened.OnSaveDocument(second.string()));
        const std::string a = ReadFile(first);
        const std::string b = ReadFile(second);
        // Written as it was made, the file is the one the library makes in memory.
        EXPECT_TRUE(a == setupfile::SaveCompound(doc, nullptr));
        EXPECT_EQ(a.size(), b.size());
        // The position is worked out only when the check fails. With all four iterators given,
        // mismatch stops at the end of the shorter file, so files of different sizes are handled
        // too.
        EXPECT_TRUE(a == b) << "the saved file changed at byte "
                            << std::mismatch(a.begin(), a.end(), b.begin(), b.end()).first -
                                   a.begin();
        EXPECT_TRUE(oper.Messages().empty());
    }
}

// A save that cannot be made is told once, by the file the operator chose and the cause in
// plain words, from the menu and from the bus alike.
TEST_F(SetupFileTest, AFailedSaveIsOneMessageNamingTheFileAndTheCause) {
    // This folder is never created; the save is expected to name it as the cause and not to create
    // it.
    const std::filesystem::path missing = dir / "no-such-folder" / "x.tst";
    // Mode 0500 lets the owner list and enter the folder but not create a file in it, which gives
    // the permission case below.
    std::filesystem::create_directories(dir / "locked");
    ::chmod((dir / "locked").c_str(), 0500);
    struct Case {
        const char* name;
        std::filesystem::path path;
        std::string text;
        bool asRoot; // whether the case holds for a process that ignores permissions
    } cases[] = {
        {"missing folder", missing,
         "Failed to save document.\n\n" + missing.string() + ": the folder " +
             (dir / "no-such-folder").string() + " does not exist",
         true},
        {"no permission", dir / "locked" / "x.tst",
         "Failed to save document.\n\n" + (dir / "locked" / "x.tst").string() +
             ": no permission to write in the folder " + (dir / "locked").string(),
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Root may write in spite of mode 0500, so that save would succeed and the expected
        // message would never come.
        if (!c.asRoot && ::geteuid() == 0)
            continue;
        for (const bool bus : {false, true}) {
            CTamrixDoc& doc = MakeDoc();
            // Messages of the earlier rounds are still in the list, so the check is for exactly
            // one more than before.
            const std::size_t before = oper.Messages().size();
            if (bus) {
                // The two entries report failure differently, the bus with the number 1 and the
                // menu with false, but the operator must read the same text.
                EXPECT_EQ(doc.AutomationSaveSetupFile(c.path.string()), 1);
            } else {
                EXPECT_FALSE(doc.OnSaveDocument(c.path.string()));
            }
            ASSERT_EQ(oper.Messages().size(), before + 1) << (bus ? "from the bus" : "Save");
            EXPECT_EQ(oper.Messages().back().text, c.text);
        }
    }
    ::chmod((dir / "locked").c_str(), 0700);
}

TEST_F(SetupFileTest, ASaveOnAFullDiskSaysTheDiskIsFull) {
    const std::filesystem::path disk = dir / "disk";
    std::filesystem::create_directories(disk);
    CTamrixDoc& doc = MakeDoc();
    const std::filesystem::path path = disk / "x.tst";
    // The body runs with a disk of 32 KiB at that folder and reports through its return value: 3
    // when the save succeeded or did not leave exactly one message, 4 when the message has the
    // wrong text, 0 when all is right.
    const int code = velloran::testing::onSmallDisk(disk, 32 * 1024, [&] {
        std::ofstream filler(disk / "filler", std::ios::binary);
        const std::string block(4096, 'f');
        // At most 32 blocks of 4096 bytes, 128 KiB or four times the disk, are offered; the loop
        // ends at the first write that fails, so the disk is full by then.
        for (int i = 0; i < 32 && filler.write(block.data(), block.size()); ++i) {
        }
        // Closing writes out what the stream still buffers, so the filler takes its space before
        // the save is tried.
        filler.close();
        if (doc.OnSaveDocument(path.string()) || oper.Messages().size() != 1)
            return 3;
        return oper.Messages()[0].text ==
                       "Failed to save document.\n\n" + path.string() + ": the disk is full"
                   ? 0
                   : 4;
    });
    // Where no small disk can be set up the test is skipped, so that a limit of the machine does
    // not count as a failed save.
    if (code == velloran::testing::kNoSmallDisk)
        GTEST_SKIP() << "no mount namespace for a small tmpfs";
    EXPECT_EQ(code, 0);
}

// Opening must recognise an archive that stands in the file directly, without the compound wrapper
// and its "Contents" stream.
TEST_F(SetupFileTest, BareArchiveOpensToo) {
    CTamrixDoc& doc = MakeDoc();
    doc.chartTitle = "Bare";
    const std::filesystem::path path = dir / "bare.tst";
    WriteFile(path, setupfile::SaveArchive(doc, nullptr));
    CTamrixDoc& opened = MakeDoc();
    ASSERT_TRUE(opened.OnOpenDocument(path.string()));
    EXPECT_EQ(opened.chartTitle, "Bare");
}

TEST_F(SetupFileTest, FailedSaveKeepsTheOldFile) {
    FailingView failing;
    // The failing view takes part in this document's save, so the exception comes out of the
    // middle of writing the archive.
    CTamrixDoc& doc = MakeDoc(&failing);
    const std::filesystem::path path = dir / "setup.tst";
    // The old text need not be a valid setup file: it is never opened, only compared to show that
    // the failed save did not touch it.
    WriteFile(path, "old contents");
    EXPECT_FALSE(doc.OnSaveDocument(path.string()));
    EXPECT_EQ(ReadFile(path), "old contents");
    ASSERT_EQ(oper.Messages().size(), 1u);
    EXPECT_EQ(oper.Messages()[0].text,
              "Failed to save document.\n\n" + path.string() + ": disk full");
    // Counts the entries directly in the folder; the one that may remain is setup.tst itself.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir),
                            std::filesystem::directory_iterator()),
              1); // no temporary left behind
}

// Damaged files: the operator sees the framework's or the load's message and the document
// stays as it was.
TEST_F(SetupFileTest, DamagedFilesAreReportedAndChangeNothing) {
    // The damaged files are made in memory, by spoiling a good compound file or by saving a
    // document with an impossible setting, and are then written in turn to one path.
    CTamrixDoc& source = MakeDoc();
    const std::string compound = setupfile::SaveCompound(source, nullptr);
    std::string noTables = compound;
    // In a compound file's header, bytes 0x4C to 0x1FF are 109 entries of 4 bytes naming the
    // sectors of the allocation table. Filling them with 0xFF marks each as unused, so the table
    // cannot be found although the signature is intact.
    std::fill(noTables.begin() + 0x4C, noTables.begin() + 0x200, '\xFF');
    // The stream's first sector (in the directory's second entry) far beyond the file's end.
    std::string chainOut = compound;
    // Reads a little-endian 32-bit number, starting with the highest byte: the bytes 00 00 F0 00
    // give 0x00F00000. The cast to unsigned char keeps a byte of 0x80 or more from being
    // sign-extended into the upper bits.
    const auto le32 = [](const std::string& b, std::size_t at) {
        std::uint32_t v = 0;
        for (int i = 3; i >= 0; --i)
            v = (v << 8) | static_cast<unsigned char>(b[at + static_cast<std::size_t>(i)]);
        return v;
    };
    // The header field at 0x30 is the directory's first sector. Sector n starts at 512 * (n + 1),
    // because the header takes the first 512 bytes, and 128 more skips the root entry. With the
    // directory in sector 1, the second entry is at 1152.
    const std::size_t entry = 512 * (le32(compound, 0x30) + 1) + 128;
    // Offset 0x74 of a directory entry is the stream's start sector. It becomes 0x00F00000, which
    // at 512 bytes a sector lies about 8 GB into the file. The literal contains zero bytes, so it
    // is indexed and not handled as a C string.
    for (int i = 0; i < 4; ++i)
        chainOut[entry + 0x74 + static_cast<std::size_t>(i)] = "\x00\x00\xF0\x00"[i];
    // Readable from start to end, but its one channel record carries schema 3, so it is refused
    // for its contents and not for damage.
    std::string badSchema =
        fixture::Archive("QRVLumexE7.0106", "",
                         fixture::ManagerRecord({{0, fixture::CurrentRecord(3, "", 1)}}, 1, 0))
            .data;
    // Settings that must be numbers, stored as NaN or infinity.
    const auto saved = [&](const std::function<void(CLine&)>& change) {
        // Each call changes the active channel of a new document, so the defects do not mix.
        // Saving lets such values through; it is the opening that has to refuse them.
        CTamrixDoc& doc = MakeDoc();
        change(*doc.channels.GetActiveChannel());
        return setupfile::SaveCompound(doc, nullptr);
    };
    const std::string nanStart =
        saved([](CLine& line) { line.sweep.startFrequency = std::nan(""); });
    const std::string infThickness = saved(
        [](CLine& line) { line.holder.sampleThickness = std::numeric_limits<double>::infinity(); });
    // The first point is good and the second is NaN, so the message must say "point 2": points are
    // counted from 1 there.
    const std::string nanPoint = saved([](CLine& line) {
        line.sweep.frequencyList.RemoveAll();
        line.sweep.frequencyList.Add(1e9);
        line.sweep.frequencyList.Add(std::nan(""));
    });
    // Holders no holder can be, in millimetres, of a channel solved with NRW.
    const auto holder = [&](int type, double length, double distance, double thickness) {
        // The lengths are given in MM, and the messages are expected to repeat them in that unit.
        // For coax and waveguide the holder must reach the sample's far end: with distance 2 and
        // thickness 4 that is 6 mm, so 5 and even 5.999 are refused.
        return saved([=](CLine& line) {
            line.holder.holderType = type;
            line.holder.lengthUnit = MM;
            line.holder.holderLength = length;
            line.holder.distanceToSample = distance;
            line.holder.sampleThickness = thickness;
            line.options.model = NRW;
        });
    };
    const std::filesystem::path path = dir / "damaged.tst";
    // Ends inside an open parenthesis; each row adds the reason and the closing one.
    const std::string noHolder = "Failed to open document.\n\n" + path.string() +
                                 ": it holds a sample holder that cannot be (channel 1: ";
    const std::string notANumber = "Failed to open document.\n\n" + path.string() +
                                   ": it holds a value that is not a finite number (channel 1: ";
    // Every refusal names the file and says what is wrong with it.
    const std::string unreadable = "Unexpected file format.\n\nThe setup file '" + path.string() +
                                   "' could not be read (archive error: stream error (";
    // Closes the two parentheses opened in `unreadable`, so a row reads "(archive error: stream
    // error (damaged compound file)) and was not opened."
    const std::string notOpened = ")) and was not opened.";
    const std::string damaged = unreadable + "damaged compound file" + notOpened;
    // The message is compared as a whole, so a change of wording in the program has to be repeated
    // here.
    struct Row {
        const char* name;
        std::string bytes;
        std::string message;
    } rows[] = {
        {"cut compound", compound.substr(0, compound.size() / 2), damaged},
        {"compound without its tables", noTables, damaged},
        {"compound whose stream leaves the file", chainOut, damaged},
        {"compound without Contents", velloran::compound::writeSingleStream("Other", "x"),
         unreadable + "the file holds no \"Contents\" stream" + notOpened},
        {"cut archive", setupfile::SaveArchive(source, nullptr).substr(0, 700),
         "Unexpected file format.\n\nThe setup file '" + path.string() +
             "' ends before its last record: it is incomplete and was not opened."},
        {"start frequency NaN", nanStart, notANumber + "the start frequency)"},
        {"sample thickness infinite", infThickness, notANumber + "the sample thickness)"},
        {"a frequency NaN", nanPoint, notANumber + "the frequency of point 2)"},
        {"holder length negative", holder(COAX, -10, 2, 4),
         noHolder + "The sample holder length must not be negative: it is -10 mm.)"},
        {"distance over 10 m", holder(FREESPACE, 20, 1e4 + 1, 4),
         noHolder + "The distance to sample must be less than 10 m: it is 10001 mm.)"},
        {"thickness negative", holder(WAVEGUIDE, 20, 2, -4),
         noHolder + "The sample thickness must not be negative: it is -4 mm.)"},
        {"thickness over 10 m", holder(COAX, 20, 2, 1e308),
         noHolder + "The sample thickness must be less than 10 m: it is 1e+308 mm.)"},
        {"coax shorter than the sample's place", holder(COAX, 5, 2, 4),
         noHolder + "The sample holder length 5 mm is shorter than the distance to sample 2 mm "
                    "plus the sample thickness 4 mm.)"},
        {"waveguide shorter than the sample's place", holder(WAVEGUIDE, 5.999, 2, 4),
         noHolder + "The sample holder length 5.999 mm is shorter than the distance to sample "
                    "2 mm plus the sample thickness 4 mm.)"},
        {"channel schema 3", badSchema,
         "Current file is not fully compatible with the software. It's not serialized "
         "properly.\n\nThe setup file '" +
             path.string() + "' was not opened."},
        {"newer", fixture::Archive("QRVLumexE8.0", "", fixture::Bytes()).data,
         "Improper file type.  This file was saved in a newer version and not compatible for "
         "this program."},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::size_t before = oper.Messages().size();
        CTamrixDoc& doc = MakeDoc();
        // Title and channel count are moved away from a new document's values; otherwise a failed
        // load that reset the document would look like one that left it alone.
        doc.chartTitle = "Kept";
        doc.channels.AddChannel();
        // Replaces the previous row's file. The path stays the same because the expected messages
        // were built with it.
        WriteFile(path, row.bytes);
        EXPECT_FALSE(doc.OnOpenDocument(path.string()));
        EXPECT_EQ(doc.chartTitle, "Kept");
        EXPECT_EQ(doc.channels.GetChannelCount(), 2);
        ASSERT_EQ(oper.Messages().size(), before + 1);
        EXPECT_EQ(oper.Messages().back().text, row.message);
    }
}

// Holders that can be open with what they hold: one saved before its sample was entered
// (thickness 0), a holder exactly as long as the sample's place, a free-space plate thinner
// than the sample, and a reflection model's holder that does not reach the sample.
TEST_F(SetupFileTest, AHolderThatCanBeOpensAsStored) {
    // The waveguide row is the exact limit, 6 = 2 + 4, next to the 5.999 that is refused above.
    // The last row has a length of 0 with the same sample and opens because its model is
    // SHORT_BACKED and not NRW.
    struct Row {
        int type, model;
        double length, distance, thickness;
    } rows[] = {{COAX, NRW, 0, 0, 0},
                {WAVEGUIDE, NRW, 6, 2, 4},
                {FREESPACE, NRW, 3, 0, 4},
                {COAX, SHORT_BACKED, 0, 2, 4}};
    const std::filesystem::path path = dir / "holder.tst";
    for (const Row& row : rows) {
        SCOPED_TRACE(row.length);
        CTamrixDoc& source = MakeDoc();
        CLine& line = *source.channels.GetActiveChannel();
        line.holder.holderType = row.type;
        line.holder.lengthUnit = MM;
        line.holder.holderLength = row.length;
        line.holder.distanceToSample = row.distance;
        line.holder.sampleThickness = row.thickness;
        line.options.model = row.model;
        WriteFile(path, setupfile::SaveCompound(source, nullptr));
        CTamrixDoc& doc = MakeDoc();
        ASSERT_TRUE(doc.OnOpenDocument(path.string()));
        const SampleHolder& held = doc.channels.GetActiveChannel()->holder;
        EXPECT_EQ(held.holderType, row.type);
        // Compared exactly, without a tolerance: opening must neither convert the unit nor round
        // the stored numbers.
        EXPECT_EQ(held.holderLength, row.length);
        EXPECT_EQ(held.distanceToSample, row.distance);
        EXPECT_EQ(held.sampleThickness, row.thickness);
    }
    EXPECT_TRUE(oper.Messages().empty());
}

// A measured point stored as NaN stands for one that could not be measured: the file opens
// and keeps it.
TEST_F(SetupFileTest, AMeasuredPointOfNoNumberIsKept) {
    CTamrixDoc& source = MakeDoc();
    CLine& line = *source.channels.GetActiveChannel();
    // Emptied first, so that the two points added here are all the array holds and the size check
    // below is exact.
    line.measured.s11.RemoveAll();
    line.measured.s11.Add(CComplex(0.5, -0.25));
    line.measured.s11.Add(CComplex(std::nan(""), 0.0));
    const std::filesystem::path path = dir / "unmeasured.tst";
    WriteFile(path, setupfile::SaveCompound(source, nullptr));
    CTamrixDoc& doc = MakeDoc();
    ASSERT_TRUE(doc.OnOpenDocument(path.string()));
    const CData& s11 = doc.channels.GetActiveChannel()->measured.s11;
    ASSERT_EQ(s11.GetSize(), 2);
    EXPECT_EQ(s11[0].re, 0.5);
    // NaN is unequal to itself, so only isnan can confirm it. The same value in the sweep's
    // frequency list makes the file be refused.
    EXPECT_TRUE(std::isnan(s11[1].re));
    EXPECT_TRUE(oper.Messages().empty());
}

TEST_F(SetupFileTest, SaveAsDefaultThenResetDefaultLoadsIt) {
    CTamrixDoc& doc = MakeDoc();
    doc.chartTitle = "My default";
    doc.channels.AddChannel();
    doc.OnSaveAsDefault();
    ASSERT_TRUE(std::filesystem::exists(DefaultPath()));
    // The default setup is stored as the bare archive, unlike a file written by OnSaveDocument.
    EXPECT_FALSE(velloran::compound::isCompoundFile(ReadFile(DefaultPath())));

    CTamrixDoc& other = MakeDoc();
    other.OnResetDefault();
    // setupLoaded separates a default read from the file from a plain reset: it is true here and
    // false when the file is missing or has a wrong tag.
    EXPECT_TRUE(other.setupLoaded);
    EXPECT_EQ(other.chartTitle, "My default");
    EXPECT_EQ(other.channels.GetChannelCount(), 2);
    EXPECT_TRUE(oper.Messages().empty());
}

TEST_F(SetupFileTest, MissingDefaultResetsWithoutAMessage) {
    CTamrixDoc& doc = MakeDoc();
    doc.chartTitle = "Changed";
    doc.channels.AddChannel();
    // No default was saved in this test, so the reset falls back to the built-in state of "Title",
    // "SubTitle" and one channel. A missing file is normal and therefore not reported.
    doc.OnResetDefault();
    EXPECT_FALSE(doc.setupLoaded);
    EXPECT_EQ(doc.chartTitle, "Title");
    EXPECT_EQ(doc.chartSubtitle, "SubTitle");
    EXPECT_EQ(doc.channels.GetChannelCount(), 1);
    EXPECT_TRUE(oper.Messages().empty());
}

// A default setup with a wrong tag: the message only through "Reset Default", the reset
// in both cases.
TEST_F(SetupFileTest, WrongTagInTheDefaultSetup) {
    CTamrixDoc& doc = MakeDoc();
    doc.DefaultSetupPath(); // makes the folders
    WriteFile(DefaultPath(), fixture::Archive("NOTOURS", "", fixture::Bytes()).data);
    doc.chartTitle = "Changed";
    doc.showLoadMessages = false; // as at start-up
    doc.LoadDefaultSetup();
    EXPECT_FALSE(doc.setupLoaded);
    EXPECT_EQ(doc.chartTitle, "Title");
    EXPECT_TRUE(oper.Messages().empty());

    // The first load has already put the title back to "Title", so it is changed again; otherwise
    // the check after OnResetDefault would pass without a reset. showLoadMessages is not set again
    // here, yet the message is expected.
    doc.chartTitle = "Changed";
    doc.OnResetDefault();
    EXPECT_EQ(doc.chartTitle, "Title");
    ASSERT_EQ(oper.Messages().size(), 1u);
    EXPECT_EQ(oper.Messages()[0].text,
              "Improper file type.  This file is not a setup file for this program.");
}

// The first idle step of a new document loads the default setup silently.
TEST_F(SetupFileTest, FirstIdleStepLoadsTheDefaultSetup) {
    profile.WriteInt(CTamrixDoc::kPreferences, "Offline", 1);
    CTamrixDoc& doc = MakeDoc();
    doc.chartTitle = "Start-up default";
    doc.OnSaveAsDefault();
    CTamrixDoc& started = MakeDoc();
    started.RunFirstIdleStep();
    EXPECT_TRUE(started.setupLoaded);
    // Only the start-up load is silent: the flag must be on again afterwards, so that later loads
    // report their errors.
    EXPECT_TRUE(started.showLoadMessages);
    EXPECT_EQ(started.chartTitle, "Start-up default");
}

} // namespace
