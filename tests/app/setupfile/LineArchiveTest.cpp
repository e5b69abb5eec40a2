/*
 * Feeds hand-built channel records through the archive code and compares the fields, the bytes
 * stored again and the errors thrown with what the byte fixture says. The older layouts go through
 * SerializeLineRecord, where the caller names the layout; the current record goes through
 * SerializeLine, which finds its schema in the bytes. Since the fixture builds its bytes without
 * the archive code, a mistake made alike in reading and storing still shows. The last part checks
 * a sweep against analyzer limits, with a fake instrument and a scripted operator that collects
 * the warnings.
 */
#include "engine/line/LineArchive.h"

#include "engine/line/Line.h"
#include "engine/line/LineArchiveLimits.h"
#include "instruments/fake/FakeMeas.h"
#include "model/archive/Archive.h"
#include "platform/operator/ScriptedOperator.h"
#include "tests/app/setupfile/Fixture.h"

#include <gtest/gtest.h>

namespace {

using fixture::D;
using fixture::I;
using fixture::Version;

// Item k stores the points (k, k + 0.25) and (-k, 0.5), so item 73 must give 73, 73.25 and -73
// here. The size is asserted first because the next lines index the array. A failed ASSERT leaves
// only this helper; the calling test goes on.
void ExpectPoints(const CData& a, int k) {
    ASSERT_EQ(a.GetSize(), 2) << "item " << k;
    EXPECT_EQ(a[0].re, double(k)) << "item " << k;
    EXPECT_EQ(a[0].im, k + 0.25) << "item " << k;
    EXPECT_EQ(a[1].re, -double(k)) << "item " << k;
}

// This helper returns a value, so it must use EXPECT, as ASSERT compiles only in functions
// returning void. An archive that cannot tell how much is left counts as having one byte left and
// fails the check.
CLine LoadRecord(const std::string& bytes, LineRecordLayout layout) {
    CLine line;
    CArchive ar(bytes.data(), bytes.size());
    SerializeLineRecord(line, ar, layout);
    EXPECT_EQ(ar.RemainingBytes().value_or(1), 0u) << "the record was not read to its end";
    return line;
}

// Ties the fixture's version to the program's layout; the two enumerations are independent, so a
// wrong pair shows up as misplaced items.
struct LegacyCase {
    Version fixture;
    LineRecordLayout layout;
};

class LegacyRecordTest : public ::testing::TestWithParam<LegacyCase> {};

// Each version's record, built from the item table, lands item by item in its fields; items
// the version does not hold keep the defaults of a fresh channel.
TEST_P(LegacyRecordTest, ItemsLandInTheirFields) {
    const LegacyCase c = GetParam();
    const CLine line = LoadRecord(fixture::LegacyRecord(c.fixture).data, c.layout);
    const CLine fresh;
    // The fixture's own table decides which expectation applies, so one test body serves the whole
    // range of layouts.
    const auto holds = [&](int k) { return fixture::Holds(c.fixture, k); };

    EXPECT_EQ(line.calibration.peakTimeS11, holds(1) ? D(1) : fresh.calibration.peakTimeS11);
    EXPECT_EQ(line.calibration.gateShape, holds(9) ? I(9) : fresh.calibration.gateShape);
    // Items 10 and 11 are in the oldest record too, so they are expected without asking holds.
    EXPECT_EQ(line.hasMeasurement, I(10));
    EXPECT_EQ(line.options.measuredModel, I(11));
    EXPECT_EQ(line.carried.reservedInt, I(15));
    EXPECT_EQ(line.sweep.stopFrequency, D(16));
    EXPECT_EQ(line.sweep.startFrequency, D(17));
    EXPECT_EQ(line.sweep.numPoints, I(18));
    EXPECT_EQ(line.sweep.startUnit, "MHz");
    EXPECT_EQ(line.sweep.stopUnit, "GHz");
    EXPECT_EQ(line.holder.cutoffUnit, "KHz");
    EXPECT_EQ(line.options.model, I(35));
    EXPECT_EQ(line.holder.widthUnit, I(38));
    // Item 42 is one 16-byte block of two doubles, 42.5 and -42.5. The opposite signs tell the
    // real part from the imaginary one if they are swapped.
    EXPECT_EQ(line.estimate.estimateEpsReal, D(42));
    EXPECT_EQ(line.estimate.estimateEpsImag, -D(42));
    EXPECT_EQ(line.estimate.estimateMuImag, -D(43));
    EXPECT_EQ(line.constants.airVelocityFactor, D(51));
    EXPECT_EQ(line.options.verifyEstimate, I(52));
    EXPECT_STREQ(line.analyzer.instrumentId, "ANALYZER,53");
    EXPECT_EQ(line.holder.backingEpsImag, holds(54) ? D(54) : fresh.holder.backingEpsImag);
    EXPECT_EQ(line.holder.dielectricThickness,
              holds(59) ? D(59) : fresh.holder.dielectricThickness);
    // The fixture stores 6 in item 60, which is 4 for correction on plus length index 2. Layouts
    // before 2.25 lack the item, so the correction stays off and the length keeps its default.
    EXPECT_EQ(line.corrections.portCorrection, holds(60) ? 1 : 0);
    EXPECT_EQ(line.corrections.portCorrectionLength,
              holds(60) ? 2 : fresh.corrections.portCorrectionLength);
    EXPECT_EQ(line.corrections.deembed, holds(61) ? I(61) : 0);
    EXPECT_EQ(line.holder.port2EpsReal, holds(67) ? D(67) : fresh.holder.port2EpsReal);
    EXPECT_EQ(line.calibration.gatedCalArmed, holds(68));
    EXPECT_EQ(line.calibration.calibratedAtFixture, holds(69));
    EXPECT_EQ(line.calibration.errorTermKind, holds(70) ? I(70) : ERROR_TERMS_NONE);
    EXPECT_EQ(line.options.polynomialOrder, holds(71) ? I(71) : fresh.options.polynomialOrder);
    EXPECT_EQ(line.options.showFitStatistics, holds(72) ? I(72) : fresh.options.showFitStatistics);
    // The arrays are checked at the first and last item of a run: 73 and 84 for the twelve error
    // terms, 85 and 92 for the standards, 93 and 104 for the gated set. An array too many or too
    // few inside a run shifts its end and is caught.
    if (holds(73)) {
        ExpectPoints(line.calibration.errorTerms[0], 73);
        ExpectPoints(line.calibration.errorTerms[11], 84);
        ExpectPoints(line.standards.plate.s11, 85);
        ExpectPoints(line.standards.empty.s22, 92);
        ExpectPoints(line.calibration.grlGatedEmptyS11, 93);
        ExpectPoints(line.calibration.grlIsolationRev, 104);
    } else {
        EXPECT_EQ(line.calibration.errorTerms[0].GetSize(), 0);
    }
    // The literals -1 and -100 are what a channel must hold when its record has no items 105 and
    // 106.
    EXPECT_EQ(line.sweep.ifBandwidth, holds(105) ? D(105) : -1.0);
    EXPECT_EQ(line.sweep.sourcePower, holds(106) ? D(106) : -100.0);
    ExpectPoints(line.measured.s11, 107);
    ExpectPoints(line.measured.s22, 110);
    ExpectPoints(line.results.resultB, 112);
    if (holds(113))
        ExpectPoints(line.working.s22, 116);
    else
        EXPECT_EQ(line.working.s22.GetSize(), 0);
    // Item 117 closes the record in each layout, so a right list here also shows that nothing
    // before it was read too long or too short.
    ASSERT_EQ(line.sweep.frequencyList.GetSize(), 3);
    EXPECT_EQ(line.sweep.frequencyList[2], 3e8);
}

// Storing in a layout writes exactly the bytes the item table gives.
TEST_P(LegacyRecordTest, StoringGivesTheTableBytes) {
    const LegacyCase c = GetParam();
    const std::string bytes = fixture::LegacyRecord(c.fixture).data;
    // The bytes to store come from a load, so this test leans on the one above. In the oldest
    // layout it also makes the store pack two separate fields back into the single integer 3.
    CLine line = LoadRecord(bytes, c.layout);
    std::vector<std::uint8_t> stored;
    {
        // The inner block ends the archive's life before stored is read, so the comparison sees
        // the finished output.
        CArchive ar(stored);
        SerializeLineRecord(line, ar, c.layout);
    }
    // EXPECT_TRUE on the comparison keeps a failure from printing both binary records.
    EXPECT_TRUE(std::string(stored.begin(), stored.end()) == bytes);
}

// A new layout is covered only once it has a row here; both parameterized tests then run for it.
INSTANTIATE_TEST_SUITE_P(EveryVersion, LegacyRecordTest,
                         ::testing::Values(LegacyCase{Version::V1, LineRecordLayout::V1},
                                           LegacyCase{Version::V2_2, LineRecordLayout::V2_2},
                                           LegacyCase{Version::V2_24, LineRecordLayout::V2_24},
                                           LegacyCase{Version::V2_25, LineRecordLayout::V2_25},
                                           LegacyCase{Version::V2_26, LineRecordLayout::V2_26},
                                           LegacyCase{Version::V4_01, LineRecordLayout::V4_01},
                                           LegacyCase{Version::V4_02, LineRecordLayout::V4_02},
                                           LegacyCase{Version::V5_02, LineRecordLayout::V5_02}));

// Below 2.2 forward-only and the calibration check travel packed in one integer.
TEST(LineArchive, PackedFlagsOfTheOldestRecord) {
    // Values 0 to 3 act as two bits: 1 is forward-only, 2 is the calibration check, 3 is both. 7
    // has both bits set yet must give neither, so the reader may not simply mask the bits.
    struct Row {
        int packed;
        int forwardOnly;
        bool checkCalibration;
    } rows[] = {{0, 0, false}, {1, 1, false}, {2, 0, true}, {3, 1, true}, {7, 0, false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.packed);
        const CLine line =
            LoadRecord(fixture::LegacyRecord(Version::V1, row.packed).data, LineRecordLayout::V1);
        EXPECT_EQ(line.options.forwardOnly, row.forwardOnly);
        EXPECT_EQ(line.options.checkCalibration, row.checkCalibration);
    }
}

// The port-correction integer: length index plus 4 when the correction is on.
TEST(LineArchive, PortCorrectionPacking) {
    struct Row {
        int packed;
        int on;
        int length;
    } rows[] = {{6, 1, 2}, {2, 0, 2}, {0, 0, 0}, {4, 1, 0}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.packed);
        std::string bytes = fixture::LegacyRecord(Version::V2_25).data;
        // Item 60 is the last item of the 2.25 record before the measured arrays.
        fixture::Bytes head;
        // The 2.25 layout holds items 1 to 59 without a gap, so the size of this head is the
        // offset of item 60.
        for (int k = 1; k <= 59; ++k)
            fixture::Item(head, k);
        // Four bytes are replaced in place, so the record keeps its length and the items behind
        // stay where they were.
        std::memcpy(bytes.data() + head.data.size(), &row.packed, 4);
        const CLine line = LoadRecord(bytes, LineRecordLayout::V2_25);
        EXPECT_EQ(line.corrections.portCorrection, row.on);
        EXPECT_EQ(line.corrections.portCorrectionLength, row.length);
    }
}

// An identification block without a terminator keeps its first 199 bytes and ends in one.
TEST(LineArchive, IdentificationWithoutTerminatorStaysInsideItsBlock) {
    std::string bytes = fixture::LegacyRecord(Version::V5_02).data;
    fixture::Bytes head;
    // Items 1 to 52 are all in the 5.02 layout, which puts the 200-byte identification block right
    // behind them.
    for (int k = 1; k <= 52; ++k)
        fixture::Item(head, k);
    std::memset(bytes.data() + head.data.size(), 'A', 200);
    const CLine line = LoadRecord(bytes, LineRecordLayout::V5_02);
    // The string is built from the char array up to its first zero, so 199 characters prove that
    // the zero stands in the last place of the block.
    EXPECT_EQ(std::string(line.analyzer.instrumentId), std::string(199, 'A'));
}

// Unlike LoadRecord this takes no layout: the schema number inside the bytes decides how the tail
// is read.
CLine Loaded(const std::string& bytes) {
    CLine line;
    CArchive ar(bytes.data(), bytes.size());
    SerializeLine(line, ar);
    EXPECT_EQ(ar.RemainingBytes().value_or(1), 0u);
    return line;
}

TEST(LineArchive, CurrentRecordCarriesTheNewerLayers) {
    const CLine line = Loaded(fixture::CurrentRecord(2, "Sample A", 5).data);
    EXPECT_EQ(line.options.showSetupOnMeasure, 0);
    EXPECT_TRUE(line.corrections.adjustDistance);
    // The kept standards are numbered 200 to 207, beyond the last legacy item, so they cannot be
    // mistaken for arrays of the embedded 5.02 record.
    ExpectPoints(line.standards.keptPlate.s11, 200);
    ExpectPoints(line.standards.keptEmpty.s22, 207);
    EXPECT_EQ(line.sweep.port1, 3);
    EXPECT_EQ(line.sweep.port2, 4);
    EXPECT_EQ(line.options.polynomialOrder, I(71));
    EXPECT_EQ(line.description, "Sample A");
    EXPECT_EQ(line.channelNumber, 5);
    EXPECT_EQ(line.corrections.gatingOn, 1);
    EXPECT_EQ(line.corrections.gatingCenter, 12.5);
    EXPECT_EQ(line.corrections.gatingSpan, 250.0);
    EXPECT_EQ(line.corrections.gatingShape, 1);
}

TEST(LineArchive, SchemaOneKeepsTheGateSettings) {
    // A schema 1 record ends after the channel number and carries no gate values, so a fresh
    // channel supplies the expected ones.
    const CLine fresh;
    const CLine line = Loaded(fixture::CurrentRecord(1, "", 2).data);
    EXPECT_EQ(line.corrections.gatingOn, fresh.corrections.gatingOn);
    EXPECT_EQ(line.corrections.gatingSpan, fresh.corrections.gatingSpan);
    EXPECT_EQ(line.channelNumber, 2);
}

TEST(LineArchive, UnknownSchemaIsRefusedNamingTheArchive) {
    // 0 and 3 lie just outside the accepted schemas 1 and 2.
    for (int schema : {0, 3}) {
        const std::string bytes = fixture::CurrentRecord(schema, "", 1).data;
        CLine line;
        CArchive ar(bytes.data(), bytes.size());
        try {
            SerializeLine(line, ar);
            ADD_FAILURE() << "schema " << schema << " accepted";
        } catch (const CArchiveException& e) {
            EXPECT_EQ(e.GetCause(), CArchiveException::badSchema);
            EXPECT_EQ(e.GetFileName(), "Tamrix Archive Name");
        }
    }
}

TEST(LineArchive, CurrentRecordRoundTripsByteForByte) {
    const std::string bytes = fixture::CurrentRecord(2, "Sample A", 5).data;
    CLine line = Loaded(bytes);
    std::vector<std::uint8_t> stored;
    {
        CArchive ar(stored);
        SerializeLine(line, ar);
    }
    EXPECT_TRUE(std::string(stored.begin(), stored.end()) == bytes);
}

// A record cut anywhere ends with the end-of-file error.
TEST(LineArchive, TruncatedRecordEndsWithEndOfFile) {
    const std::string bytes = fixture::CurrentRecord(2, "Sample A", 5).data;
    // Cut 0 tries an empty input. The odd step of 97 makes cuts fall inside numbers and texts as
    // well as between them.
    for (std::size_t cut = 0; cut < bytes.size(); cut += 97) {
        CLine line;
        CArchive ar(bytes.data(), cut);
        try {
            SerializeLine(line, ar);
            ADD_FAILURE() << "cut at " << cut << " accepted";
        } catch (const CArchiveException& e) {
            EXPECT_EQ(e.GetCause(), CArchiveException::endOfFile) << cut;
        }
    }
}

} // namespace

namespace {

class FileLimitsTest : public ::testing::Test {
protected:
    // Members are built in the order they are declared, so oper exists before use takes it; keep
    // that order. The sweep stops exactly at the analyzer's upper limit, 20 GHz against 20e9,
    // which also makes the check depend on the unit.
    FileLimitsTest() : use(oper) {
        line.analyzer.analyzerMinFrequency = 300e3;
        line.analyzer.analyzerMaxFrequency = 20e9;
        line.analyzer.analyzerMinPoints = 3;
        line.analyzer.analyzerMaxPoints = 16001;
        line.sweep.startFrequency = 10;
        line.sweep.startUnit = "MHz";
        line.sweep.stopFrequency = 20;
        line.sweep.stopUnit = "GHz";
        line.sweep.numPoints = 201;
    }
    velloran::op::ScriptedOperator oper;
    velloran::op::ScopedOperator use;
    velloran::com::ComPtr<velloran::instruments::FakeMeas> meas =
        velloran::instruments::FakeMeas::create();
    CLine line;
};

TEST_F(FileLimitsTest, SweepAgainstTheAnalyzer) {
    EXPECT_TRUE(CheckFileAgainstInstrument(line)); // no instrument
    line.instrument = meas.get();
    EXPECT_TRUE(CheckFileAgainstInstrument(line)); // the limits themselves are inside
    // The steps leave one limit broken, then both, then the other, and each gets its own wording:
    // 20.1 GHz is above 20 GHz, and 32001 points are above 16001.
    line.sweep.stopFrequency = 20.1;
    EXPECT_FALSE(CheckFileAgainstInstrument(line));
    line.sweep.numPoints = 32001;
    EXPECT_FALSE(CheckFileAgainstInstrument(line));
    line.sweep.stopFrequency = 20;
    EXPECT_FALSE(CheckFileAgainstInstrument(line));
    // Three messages for five calls: the two checks that passed said nothing.
    ASSERT_EQ(oper.Messages().size(), 3u);
    EXPECT_EQ(oper.Messages()[0].text.substr(0, 69),
              "The frequency range of this file is beyond the limit of the analyzer.");
    // rfind with position 0 looks only at the start of the text, so a result of 0 means that the
    // message begins with these words.
    EXPECT_EQ(oper.Messages()[1].text.rfind("The frequency range and the number of points", 0), 0u);
    EXPECT_EQ(oper.Messages()[2].text.rfind("The number of points of this file", 0), 0u);
    EXPECT_EQ(oper.Messages()[2].caption, "Warning");
    EXPECT_NE(oper.Messages()[2].text.find("\n\nThe instrument settings do not correspond"),
              std::string::npos);
    line.instrument = nullptr;
}

} // namespace
