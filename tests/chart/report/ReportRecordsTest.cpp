// The report records' stored forms, byte for byte against layouts built here, and what a
// damaged record leaves.

#include "chart/report/ChannelReportData.h"
#include "chart/report/ReportSettings.h"
#include "model/archive/Archive.h"
#include "model/archive/ArchiveException.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Builds the expected bytes of the report records by hand and compares them with what Serialize
// writes, so that a changed order, width or schema number fails a test. Int writes four bytes with
// the lowest first, and Text and List build on the same byte vector. Stored runs a record through
// a writing archive, while an archive opened on existing bytes makes the same Serialize call load.
// The last test damages stored bytes and expects an exception and an unchanged target.
void Int(Bytes& b, std::int32_t v) {
    for (int i = 0; i < 4; ++i) {
        b.push_back(static_cast<std::uint8_t>(static_cast<std::uint32_t>(v) >> (8 * i)));
    }
}
// A short text: its length in one byte, then its bytes.
void Text(Bytes& b, const std::string& s) {
    // The cast keeps the low 8 bits, so a text of 256 bytes would get the length 0. The texts used
    // here are far shorter.
    b.push_back(static_cast<std::uint8_t>(s.size()));
    b.insert(b.end(), s.begin(), s.end());
}
// A list: its count in a word, then the texts.
void List(Bytes& b, const std::vector<std::string>& l) {
    // Low byte of the count first, then a high byte fixed at zero, so this helper serves lists of
    // up to 255 texts.
    b.push_back(static_cast<std::uint8_t>(l.size()));
    b.push_back(0);
    for (const std::string& s : l) {
        Text(b, s);
    }
}

Bytes Stored(auto& record) {
    Bytes out;
    {
        // The archive is flushed and destroyed inside this block, before out is returned, so the
        // result holds everything that was written.
        CArchive ar(out);
        record.Serialize(ar);
        ar.Flush();
    }
    return out;
}

TEST(ReportRecords, SettingsAreStoredAsSchemaTwoAndSchemaOneKeepsTheLogo) {
    CReportSettings s;
    s.title = "T";
    s.company = "Acme";
    s.phone = "555";
    s.organisation = 1;
    s.columnMuImag = 0;
    s.logo = "/tmp/l.png";
    Bytes expected;
    // The schema number comes first, so a loader knows which fields follow before it reads them.
    Int(expected, 2);
    for (const char* t : {"T", "Acme", "", "", "", "", "555"}) {
        Text(expected, t);
    }
    // The order is commonComments, organisation, then the four column flags with columnMuImag
    // last. With organisation at 1 and columnMuImag at 0 this gives 0, 1, 1, 1, 1, 0.
    for (int v : {0, 1, 1, 1, 1, 0}) {
        Int(expected, v);
    }
    Text(expected, "/tmp/l.png");
    EXPECT_EQ(Stored(s), expected);

    Bytes schema1;
    Int(schema1, 1);
    for (const char* t : {"A", "B", "C", "D", "E", "F", "G"}) {
        Text(schema1, t);
    }
    // Schema 1 ends after these six numbers and has no logo text, so the logo checked below cannot
    // come from the bytes.
    for (int v : {1, 0, 0, 1, 0, 1}) {
        Int(schema1, v);
    }
    CReportSettings loaded;
    CArchive in(schema1.data(), schema1.size());
    loaded.Serialize(in);
    EXPECT_EQ(loaded.company, "B");
    EXPECT_EQ(loaded.phone, "G");
    EXPECT_EQ(loaded.commonComments, 1);
    EXPECT_EQ(loaded.columnEpsReal, 0);
    EXPECT_EQ(loaded.columnMuImag, 1);
    EXPECT_EQ(loaded.logo, "Corvane Logo");
}

TEST(ReportRecords, ChannelRecordRoundTripsAndItsLayoutIsTheMembersInOrder) {
    CChannelReportData r;
    r.channelNumber = 3;
    r.equipmentLines = {"line 1", "line 2"};
    r.equipment = "line 1\r\n\r\nline 2";
    r.sample = "s";
    r.reportPath = "/tmp/r.pdf";
    r.fileType = ".pdf";
    r.frequencyUnit = "GHz";
    r.settingsLabels = {"Instrument"};
    r.settingsValues = {"T441"};
    r.images.push_back({1, 2, 3}); // made during a report: never stored
    Bytes expected;
    Int(expected, 1);
    Int(expected, 3);
    List(expected, {"line 1", "line 2"});
    Text(expected, "line 1\r\n\r\nline 2");
    // An empty list still takes its two count bytes and an empty text its one length byte. No
    // field is skipped, which keeps the positions of the later ones readable.
    List(expected, {});
    Text(expected, "s");
    List(expected, {});
    Text(expected, "");
    Text(expected, "/tmp/r.pdf");
    Text(expected, ".pdf");
    Text(expected, "GHz");
    List(expected, {"Instrument"});
    List(expected, {"T441"});
    List(expected, {});
    List(expected, {});
    const Bytes stored = Stored(r);
    EXPECT_EQ(stored, expected);

    CChannelReportData back;
    CArchive in(stored.data(), stored.size());
    back.Serialize(in);
    EXPECT_EQ(back.channelNumber, 3);
    EXPECT_EQ(back.equipmentLines, r.equipmentLines);
    EXPECT_EQ(back.settingsValues, r.settingsValues);
    EXPECT_TRUE(back.images.empty());
}

TEST(ReportRecords, DamagedRecordsRaiseTheArchiveErrorAndChangeNothing) {
    CChannelReportData r;
    r.channelNumber = 2;
    r.sampleLines = {"kept"};
    const Bytes good = Stored(r);
    struct Case {
        const char* name;
        Bytes bytes;
    };
    Bytes badSchema = good;
    // Byte 0 is the low byte of the schema number, so this turns schema 1 into 2.
    badSchema[0] = 2;
    // Half of the record is gone, so loading runs out of bytes in the middle.
    Bytes cut(good.begin(), good.begin() + static_cast<long>(good.size() / 2));
    Bytes hugeCount = good;
    // The schema number and the channel number take four bytes each, so the first list's count
    // starts at byte 8. Low byte 0xFF and high byte 0x7F make it 32767 texts, far more than the
    // record holds.
    hugeCount[8] = 0xFF; // the first list's count
    hugeCount[9] = 0x7F;
    for (const Case& c : {Case{"schema", badSchema}, Case{"cut", cut}, Case{"count", hugeCount}}) {
        SCOPED_TRACE(c.name);
        CChannelReportData target;
        // These values differ from the stored 2 and "kept", so a load that changed the target
        // before failing would show.
        target.channelNumber = 9;
        target.sampleLines = {"mine"};
        CArchive in(c.bytes.data(), c.bytes.size());
        EXPECT_THROW(target.Serialize(in), CArchiveException);
        EXPECT_EQ(target.channelNumber, 9);
        EXPECT_EQ(target.sampleLines, std::vector<std::string>{"mine"});
    }
    CReportSettings s;
    s.company = "mine";
    Bytes settings = Stored(s);
    // Settings are stored as schema 2, so 3 is a number the loader must refuse.
    settings[0] = 3;
    CArchive in(settings.data(), settings.size());
    EXPECT_THROW(s.Serialize(in), CArchiveException);
    EXPECT_EQ(s.company, "mine");
}

} // namespace
