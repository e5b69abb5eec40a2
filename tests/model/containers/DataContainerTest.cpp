/*
 * Exercises the data container: what a new one holds, what a copy takes over, how plot values are
 * derived from the stored arrays, and its archive record byte by byte. Arrays are stored under a
 * numeric key, and GetPlotData picks one by the container's type and the requested format,
 * bridging marked gaps on the way out. A scripted operator stands in during the plot tests, so
 * that messages meant for the user can be inspected. The record test builds the expected bytes by
 * hand, then reads them back whole, in an older schema, cut short and damaged.
 */
#include "model/containers/DataContainer.h"

#include "model/archive/Archive.h"
#include "model/containers/DataContainerMgr.h"
#include "platform/operator/ScriptedOperator.h"

#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <stdexcept>

namespace {

// Evenly spaced points: 1e9, 1.01e9, 1.02e9 and so on.
std::vector<double> Frequencies(int n) {
    std::vector<double> f;
    for (int i = 0; i < n; ++i)
        f.push_back(1e9 + 1e7 * i);
    return f;
}

TEST(DataContainer, StartsEmptyAndCopiesDeeply) {
    CDataContainer c;
    EXPECT_EQ(c.id.ports.port1, -1);
    EXPECT_EQ(c.id.ports.port2, -1);
    EXPECT_EQ(c.id.kind, 0);
    EXPECT_EQ(c.id.setupId, -1);
    EXPECT_EQ(c.timeStamp, 0);
    EXPECT_FALSE(c.valid);
    EXPECT_EQ(c.refCount, 0);
    EXPECT_TRUE(c.GetArrays().empty());
    EXPECT_TRUE(c.GetInterpolateGaps());
    EXPECT_FALSE(c.HasGaps());

    c.id = CMeasDataId(2, 5);
    c.type = 21;
    c.timeStamp = 1700000000;
    c.valid = true;
    c.SetFrequencies(Frequencies(3));
    c.SetData(21, {{1, 2}, {3, 4}, {5, 6}});
    c.SetData(21, {{7, 8}, {9, 10}, {11, 12}}); // replaces, not appends
    ASSERT_EQ(c.GetData(21)->size(), 3u);
    EXPECT_EQ((*c.GetData(21))[0].re, 7);

    CDataContainer d;
    // The target gets its own registry id, reference count and gap settings first, to show that
    // CopyFrom leaves these alone while it replaces id, type, time, validity and data.
    d.registryId = 9;
    d.refCount = 4;
    d.SetGaps({{1, 2}});
    d.SetInterpolateGaps(false);
    d.CopyFrom(c);
    EXPECT_EQ(d.id, c.id);
    EXPECT_EQ(d.type, 21);
    EXPECT_EQ(d.timeStamp, 1700000000);
    EXPECT_TRUE(d.valid);
    EXPECT_EQ(d.registryId, 9);
    EXPECT_EQ(d.refCount, 4);
    EXPECT_TRUE(d.HasGaps());
    EXPECT_FALSE(d.GetInterpolateGaps());
    EXPECT_NE(d.GetData(21), c.GetData(21));
    // Replacing the source's array with a single value must not reach the copy, which still has
    // its third point.
    c.SetData(21, {{0, 0}});
    EXPECT_EQ((*d.GetData(21))[2].im, 12) << "the copy must not share the source's arrays";

    // Clearing drops arrays and frequencies but keeps the gaps.
    d.ClearData();
    EXPECT_TRUE(d.GetArrays().empty());
    EXPECT_TRUE(d.GetFrequencies().empty());
    EXPECT_TRUE(d.HasGaps());
}

// Both arrays, under keys 2 and 4, get one NaN per frequency. Plotting them still succeeds and
// raises no message: NaN counts as data not yet measured, not as incomplete data.
TEST(DataContainer, MaterialDataStartsAsNaN) {
    velloran::op::ScriptedOperator op;
    velloran::op::ScopedOperator use(op);
    CDataContainer c;
    c.InitMaterialData(Frequencies(201));
    EXPECT_FALSE(c.valid);
    for (std::uint16_t key : {2, 4}) {
        ASSERT_NE(c.GetData(key), nullptr);
        ASSERT_EQ(c.GetData(key)->size(), 201u);
        for (const CComplex& z : *c.GetData(key))
            ASSERT_TRUE(std::isnan(z.re) && std::isnan(z.im));
    }
    std::vector<double> f, x, y;
    ASSERT_TRUE(c.GetPlotData(1, f, x, y));
    ASSERT_EQ(y.size(), 201u);
    for (double v : y)
        EXPECT_TRUE(std::isnan(v));
    EXPECT_TRUE(op.Messages().empty());
}

TEST(DataContainer, PlotDataChoosesTheArrayAndReportsIncompleteData) {
    velloran::op::ScriptedOperator op;
    velloran::op::ScopedOperator use(op);
    CDataContainer c;
    c.type = 8;
    c.SetFrequencies(Frequencies(201));
    c.SetData(2, std::vector<CComplex>(201, CComplex(4, 0.2)));
    std::vector<double> f, x, y;
    // A missing array makes the call return false quietly; the operator is told only when an array
    // is present with the wrong length.
    EXPECT_FALSE(c.GetPlotData(5, f, x, y)) << "permeability is missing";
    EXPECT_FALSE(c.GetPlotData(9, f, x, y)) << "no array under the type";
    EXPECT_TRUE(op.Messages().empty());
    ASSERT_TRUE(c.GetPlotData(3, f, x, y));
    // Format 3 divides the imaginary by the real part: 0.2 / 4 = 0.05.
    EXPECT_NEAR(y[100], 0.05, 1e-15);
    EXPECT_EQ(f, c.GetFrequencies());
    ASSERT_TRUE(c.GetPlotData(0, f, x, y)) << "no format reads the permittivity";
    EXPECT_EQ(y[0], 4);

    // One value fewer than the 201 frequencies triggers the message.
    c.SetData(2, std::vector<CComplex>(200, CComplex(4, 0.2)));
    EXPECT_FALSE(c.GetPlotData(1, f, x, y));
    ASSERT_EQ(op.Messages().size(), 1u);
    EXPECT_EQ(op.Messages()[0].text, "Incomplete data!");

    CDataContainer s;
    s.type = 22;
    s.SetFrequencies(Frequencies(2));
    s.SetData(22, {{0.1, 0}, {0, 0}});
    ASSERT_TRUE(s.GetPlotData(9, f, x, y));
    // 20 * log10(0.1) is -20. A magnitude of zero gives the finite value -320 instead of minus
    // infinity.
    EXPECT_NEAR(y[0], -20, 1e-12);
    EXPECT_NEAR(y[1], -320, 1e-12);
}

TEST(DataContainer, GapsAreBridgedByPointIndex) {
    velloran::op::ScriptedOperator op;
    velloran::op::ScopedOperator use(op);
    CDataContainer c;
    c.type = 8;
    c.SetFrequencies(Frequencies(20));
    // The filler 100 + 7i differs from every bridged value, so a point that was not interpolated
    // stands out.
    std::vector<CComplex> eps(20, CComplex(100, 7));
    eps[10] = {1, 10};
    eps[14] = {5, 50};
    c.SetData(2, eps);
    // Points 10 and 14 are the ends and keep their values; 11 to 13 are filled in on a straight
    // line. For the real part, point 11 is 1 + (5 - 1) * 1/4 = 2.
    c.SetGaps({{10, 14}});
    std::vector<double> f, x, y;
    ASSERT_TRUE(c.GetPlotData(1, f, x, y));
    EXPECT_EQ(y[10], 1);
    EXPECT_NEAR(y[11], 2, 1e-12);
    EXPECT_NEAR(y[12], 3, 1e-12);
    EXPECT_NEAR(y[13], 4, 1e-12);
    EXPECT_EQ(y[14], 5);
    EXPECT_EQ(y[9], 100);
    EXPECT_EQ(x[12], f[12]);
    ASSERT_TRUE(c.GetPlotData(4, f, x, y)); // Cole-Cole bridges x as well
    // Here x is the real part, so it is bridged too: halfway from 1 to 5 is 3, and halfway from 10
    // to 50 is 30.
    EXPECT_NEAR(x[12], 3, 1e-12);
    EXPECT_NEAR(y[12], 30, 1e-12);
    ASSERT_TRUE(c.GetPlotData(2, f, x, y));
    EXPECT_NEAR(y[11], 20, 1e-12);
    EXPECT_EQ(x[11], f[11]);

    // With bridging switched off the stored value comes back, so interpolation never altered the
    // array itself.
    c.SetInterpolateGaps(false);
    ASSERT_TRUE(c.GetPlotData(1, f, x, y));
    EXPECT_EQ(y[12], 100);

    c.SetInterpolateGaps(true);
    // With 20 points the valid indexes are 0 to 19, so 25 and -3 both fall outside.
    c.SetGaps({{15, 25}, {-3, 2}}); // outside the data: left alone
    ASSERT_TRUE(c.GetPlotData(1, f, x, y));
    EXPECT_EQ(y[16], 100);
    EXPECT_EQ(y[0], 100);
}

TEST(DataContainer, HelperFunctions) {
    for (int t : {2, 4, 8})
        EXPECT_EQ(GetDataTypeFamily(t), 1) << t;
    for (int t = 9; t <= 24; ++t)
        EXPECT_EQ(GetDataTypeFamily(t), 2) << t;
    for (int t : {0, 1, 3, 5, 7, 25, -1})
        EXPECT_EQ(GetDataTypeFamily(t), 0) << t;
    // The return value tells whether a replacement took place; an ordinary number is left
    // unchanged.
    double v = NAN;
    EXPECT_TRUE(ReplaceNaN(v));
    EXPECT_EQ(v, -1000000);
    v = 2.5;
    EXPECT_FALSE(ReplaceNaN(v));
    EXPECT_EQ(v, 2.5);
}

// The record written by hand from the layout: schema, id record, type, time, registry id,
// reference count, keyed arrays, frequencies, valid.
struct Bytes {
    std::vector<std::uint8_t> b;
    void I32(std::int32_t v) {
        // Lowest byte first, so 22 becomes 16 00 00 00. The cast to unsigned keeps the shift well
        // defined for negative values.
        for (int k = 0; k < 4; ++k)
            b.push_back(static_cast<std::uint8_t>(static_cast<std::uint32_t>(v) >> (8 * k)));
    }
    void I64(std::int64_t v) {
        for (int k = 0; k < 8; ++k)
            b.push_back(static_cast<std::uint8_t>(static_cast<std::uint64_t>(v) >> (8 * k)));
    }
    void W(std::uint16_t v) {
        b.push_back(static_cast<std::uint8_t>(v));
        b.push_back(static_cast<std::uint8_t>(v >> 8));
    }
    // Copies the machine's own representation of the double, so the expected bytes match on a
    // little-endian platform.
    void D(double d) {
        std::uint8_t x[8];
        std::memcpy(x, &d, 8);
        b.insert(b.end(), x, x + 8);
    }
};

TEST(DataContainer, ArchiveRecordLayout) {
    CDataContainer c;
    c.id = CMeasDataId(3, 5);
    c.id.ports = CPortPair(1, 2);
    c.type = 22;
    c.timeStamp = 1234567890123;
    c.registryId = 7;
    c.refCount = 2;
    c.valid = true;
    c.SetFrequencies(std::vector<double>{1e9, 2e9});
    c.SetData(22, {{0.5, -0.25}, {1, 2}});
    std::vector<std::uint8_t> out;
    {
        CArchive ar(out);
        c.Serialize(ar);
        ar.Flush();
    }
    Bytes w;
    w.I32(2);
    w.I32(2); // id schema, port1, port2, kind, setup
    w.I32(1);
    w.I32(2);
    w.I32(5);
    w.I32(3);
    w.I32(22);
    // A marker word precedes the 64-bit time.
    w.I32(static_cast<std::int32_t>(0x8000000A));
    w.I64(1234567890123);
    w.I32(7);
    w.I32(2);
    // One keyed array follows: its key 22, its count 2, then a real and an imaginary part for each
    // value.
    w.I32(1);
    w.W(22);
    w.W(2);
    w.D(0.5);
    w.D(-0.25);
    w.D(1);
    w.D(2);
    w.W(2);
    w.D(1e9);
    w.D(2e9);
    w.b.push_back(1);
    EXPECT_EQ(out, w.b);

    CDataContainer back;
    // Set before loading, to show that reading a record does not reset the gaps.
    back.SetGaps({{0, 1}});
    CArchive in(out.data(), out.size());
    back.Serialize(in);
    EXPECT_EQ(back.id.setupId, 3);
    EXPECT_EQ(back.id.ports.port2, 2);
    EXPECT_EQ(back.type, 22);
    EXPECT_EQ(back.timeStamp, 1234567890123);
    EXPECT_EQ(back.registryId, 7);
    EXPECT_EQ(back.refCount, 2);
    EXPECT_TRUE(back.valid);
    EXPECT_EQ(back.GetFrequencies(), c.GetFrequencies());
    EXPECT_EQ((*back.GetData(22))[0].im, -0.25);
    EXPECT_TRUE(back.HasGaps()) << "gaps are not part of the record";

    // Schema 1 has no valid byte and loads as valid; schema 3 is refused.
    std::vector<std::uint8_t> v1(out.begin(), out.end() - 1);
    // The schema is stored lowest byte first, so changing byte 0 alone turns 2 into 1.
    v1[0] = 1;
    CDataContainer old;
    CArchive in1(v1.data(), v1.size());
    old.Serialize(in1);
    EXPECT_TRUE(old.valid);
    std::vector<std::uint8_t> v3 = out;
    v3[0] = 3;
    CArchive in3(v3.data(), v3.size());
    CDataContainer bad;
    try {
        bad.Serialize(in3);
        FAIL();
    } catch (const CArchiveException& e) {
        EXPECT_EQ(e.GetCause(), CArchiveException::badSchema);
        EXPECT_EQ(e.GetFileName(), "Tamrix Archive Name");
    }
    // A record cut short leaves the container as it was.
    std::vector<std::uint8_t> cut(out.begin(), out.end() - 9);
    CArchive inCut(cut.data(), cut.size());
    CDataContainer kept;
    kept.type = 99;
    EXPECT_THROW(kept.Serialize(inCut), CArchiveException);
    EXPECT_EQ(kept.type, 99);
    EXPECT_TRUE(kept.GetArrays().empty());
    // A frequency of no number (the second, the last 8 bytes before the valid byte) refuses
    // the record by the point, and the container stays as it was.
    for (double bad : {std::nan(""), HUGE_VAL, -HUGE_VAL}) {
        std::vector<std::uint8_t> damaged = out;
        std::memcpy(damaged.data() + damaged.size() - 9, &bad, sizeof bad);
        CArchive inBad(damaged.data(), damaged.size());
        CDataContainer untouched;
        untouched.type = 99;
        try {
            untouched.Serialize(inBad);
            FAIL() << bad;
        } catch (const std::invalid_argument& e) {
            EXPECT_STREQ(e.what(), "the frequency of point 2 of a data set is not a finite number");
        }
        EXPECT_EQ(untouched.type, 99);
        EXPECT_TRUE(untouched.GetFrequencies().empty());
    }
}

} // namespace
