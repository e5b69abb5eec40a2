/*
 * Covers unit prefixes and the display format built on them. The prefix functions split a unit
 * into prefix and base, choose a prefix for a value and convert between units; the format uses
 * such scaling to turn x and y values into text with two decimals. The other tests cover the
 * format's reference count, its separately owned scale, and its archive record, which is refused
 * as a whole if the schema is unknown or bytes are missing.
 */
#include "model/format/DisplayFormat.h"

#include "model/archive/Archive.h"
#include "model/format/UnitPrefix.h"

#include <cmath>
#include <cstring>
#include <gtest/gtest.h>

namespace {

TEST(UnitPrefix, ExtractFactorChoose) {
    // A unit that does not end in the base has no prefix. With an empty base the whole unit comes
    // back, and blanks around either argument are ignored.
    EXPECT_EQ(ExtractUnitPrefix("dB", "Hz"), "");
    EXPECT_EQ(ExtractUnitPrefix("GHz", "Hz"), "G");
    EXPECT_EQ(ExtractUnitPrefix("kHz", ""), "kHz");
    EXPECT_EQ(ExtractUnitPrefix(" MHz ", " Hz"), "M");
    EXPECT_EQ(GetUnitPrefixFactor("GHz", "Hz"), 1e9);
    // An unknown prefix counts as factor 1 and is not reported as an error.
    EXPECT_EQ(GetUnitPrefixFactor("xHz", "Hz"), 1.0);
    EXPECT_EQ(GetUnitPrefixFactor("pF", "F"), 1e-12);
    struct Case {
        double v;
        const char* unit;
        double scaled;
    };
    // The prefix changes at 1000 inclusive: 999 stays in Hz while 1e3 becomes 1 kHz. The sign
    // plays no part. Pico is the smallest step, so 0 and 3e-13 both end there, the latter as 0.3.
    const Case cases[] = {{2.5e9, "GHz", 2.5}, {-3e6, "MHz", -3}, {999.0, "Hz", 999},
                          {1e3, "kHz", 1},     {0.5, "mHz", 500}, {2e-6, "uHz", 2},
                          {5e-9, "nHz", 5},    {0.0, "pHz", 0},   {3e-13, "pHz", 0.3}};
    for (const Case& c : cases) {
        double scaled = 0;
        EXPECT_EQ(ChooseUnitPrefix(c.v, "Hz", scaled), c.unit) << c.v;
        EXPECT_NEAR(scaled, c.scaled, 1e-12 * std::max(1.0, std::fabs(c.scaled))) << c.v;
    }
    double scaled = 0;
    // NaN ends at the smallest prefix too, so callers still get a usable unit string.
    EXPECT_EQ(ChooseUnitPrefix(NAN, "s", scaled), "ps");
    EXPECT_TRUE(IsUnitNotSmaller("GHz", "MHz", "Hz"));
    EXPECT_FALSE(IsUnitNotSmaller("kHz", "MHz", "Hz"));
    EXPECT_TRUE(IsUnitNotSmaller("Hz", "Hz", "Hz"));
    // 2.5 * 1e9 / 1e6 is 2500. Equal units return the value unchanged, even when neither is known,
    // as with "xyz" next.
    EXPECT_EQ(ConvertUnit(2.5, "GHz", "MHz", "Hz"), 2500.0);
    EXPECT_EQ(ConvertUnit(7.0, "xyz", "xyz", "Hz"), 7.0);
}

TEST(DisplayFormat, FormatsValuesWithPrefixes) {
    struct Case {
        int plotFormat;
        bool x;
        double value;
        bool withUnit;
        const char* text;
    };
    // Leaving out the unit drops only the base, not the prefix: 2.5e9 becomes "2.50G", since the
    // number would be wrong without it. Values in dB and degrees get no prefix. Format 1 has no y
    // unit, so its text is the same either way.
    const Case cases[] = {
        {9, true, 2.5e9, true, "2.50 GHz"},  {9, true, 2.5e9, false, "2.50G"},
        {10, false, 0.5, true, "500.00 mU"}, {9, false, -3, true, "-3.00 dB"},
        {1, false, 0.005, true, "5.00m"},    {1, false, 0.005, false, "5.00m"},
        {1, true, 0.0, true, "0.00 pHz"},    {15, false, 1e-9, true, "1.00 ns"},
        {9, false, -3, false, "-3.00"},      {11, false, 45, true, "45.00 deg"},
    };
    for (const Case& c : cases) {
        CDisplayFormat f(c.plotFormat);
        EXPECT_EQ(c.x ? f.FormatX(c.value, c.withUnit) : f.FormatY(c.value, c.withUnit), c.text)
            << c.plotFormat << " " << c.value;
    }
    CDisplayFormat f(9);
    EXPECT_EQ(f.FormatYIn(-3, "dB", true), "-3.00 dB");
    CDisplayFormat hz(10);
    hz.SetYUnit("Hz");
    EXPECT_EQ(hz.FormatYIn(2.5e9, "MHz", true), "2500.00 MHz");
    EXPECT_EQ(hz.FormatYIn(2.5e9, "MHz", false), "2500.00M");
    double scaled = 0;
    EXPECT_EQ(f.AutoScaleX(3e6, scaled), "MHz");
    EXPECT_EQ(scaled, 3.0);
}

TEST(DisplayFormat, CountingCloneAndCopy) {
    // On the heap because Release deletes the object when the count reaches 0. A new format starts
    // at 0, so the first AddRef returns 1.
    auto* f = new CDisplayFormat(9);
    EXPECT_EQ(f->GetXUnit(), "Hz");
    EXPECT_EQ(f->GetYUnit(), "dB");
    EXPECT_FALSE(f->IsLogX());
    // A minimum above the maximum (1 and -1) marks a range that has not been set.
    EXPECT_EQ(f->GetScale()->xMin, 1.0);
    EXPECT_EQ(f->GetScale()->xMax, -1.0);
    EXPECT_EQ(f->AddRef(), 1);
    EXPECT_EQ(f->AddRef(), 2);
    f->SetLogY(true);
    f->GetScale()->yMin = -50;
    f->GetScale()->yMax = 50;
    CDisplayFormat* c = f->Clone();
    // The count belongs to the object, not to its contents: a clone starts at 0 although its
    // source holds 2, and CopyFrom leaves the target's count alone.
    EXPECT_EQ(c->GetRefCount(), 0);
    EXPECT_TRUE(c->IsLogY());
    EXPECT_EQ(c->GetYUnit(), "dB");
    EXPECT_EQ(c->GetScale()->yMax, 50);
    // The clone must own its scale; sharing the pointer would let a range change in one format
    // show in the other.
    EXPECT_NE(c->GetScale(), f->GetScale());
    CDisplayFormat other;
    // This object is on the stack, so its count must not be brought back to 0 through Release,
    // which would delete it.
    other.AddRef();
    other.CopyFrom(*f);
    EXPECT_EQ(other.GetRefCount(), 1);
    EXPECT_EQ(other.GetXUnit(), "Hz");
    EXPECT_EQ(f->Release(), 1);
    EXPECT_EQ(f->Release(), 0); // deleted; ASan reports a leak or double free otherwise
    // The clone has no reference yet; it needs one before Release can take the count from 1 to 0
    // and delete it.
    c->AddRef();
    EXPECT_EQ(c->Release(), 0);
}

TEST(DisplayFormat, ArchiveRecord) {
    CDisplayFormat f(11);
    f.SetLogX(true);
    // The count is part of the record: two references here become the final int32 2, and loading
    // restores that 2 in the new object.
    f.AddRef();
    f.AddRef();
    f.GetScale()->xMin = 1e9;
    f.GetScale()->xMax = 2e9;
    std::vector<std::uint8_t> bytes;
    {
        CArchive ar(bytes);
        f.Serialize(ar);
        ar.Flush();
    }
    // schema, scale (schema + 4 doubles), "Hz", "deg", two bytes, count
    std::vector<std::uint8_t> want;
    auto i32 = [&](std::int32_t v) {
        for (int k = 0; k < 4; ++k)
            want.push_back(static_cast<std::uint8_t>(v >> (8 * k)));
    };
    auto dbl = [&](double d) {
        std::uint8_t b[8];
        // Copies the host's byte order, so the expected bytes agree with the low-byte-first record
        // on a little-endian machine.
        std::memcpy(b, &d, 8);
        want.insert(want.end(), b, b + 8);
    };
    i32(1);
    i32(1);
    dbl(1e9);
    dbl(2e9);
    dbl(1.0);
    dbl(-1.0);
    want.insert(want.end(), {2, 'H', 'z', 3, 'd', 'e', 'g', 1, 0});
    i32(2);
    EXPECT_EQ(bytes, want);

    CDisplayFormat back;
    // Offset 47: schema 4, scale schema 4, four doubles 32, "Hz" with its length byte 3, "deg"
    // with its length byte 4.
    bytes[4 + 4 + 32 + 3 + 4] = 5; // the log-x byte: any non-zero byte is true
    CArchive in(bytes.data(), bytes.size());
    back.Serialize(in);
    EXPECT_EQ(back.GetXUnit(), "Hz");
    EXPECT_EQ(back.GetYUnit(), "deg");
    EXPECT_TRUE(back.IsLogX());
    EXPECT_EQ(back.GetRefCount(), 2);
    EXPECT_EQ(back.GetScale()->xMax, 2e9);

    for (std::int32_t schema : {0, 2}) {
        std::vector<std::uint8_t> bad = want;
        // Schemas 0 and 2 fit in the low byte, and the other three are already 0.
        bad[0] = static_cast<std::uint8_t>(schema);
        CArchive ar(bad.data(), bad.size());
        CDisplayFormat g(9);
        try {
            g.Serialize(ar);
            FAIL() << "schema " << schema << " must be refused";
        } catch (const CArchiveException& e) {
            EXPECT_EQ(e.GetCause(), CArchiveException::badSchema);
            EXPECT_EQ(e.GetFileName(), "Tamrix Archive Name");
        }
        EXPECT_EQ(g.GetYUnit(), "dB");
    }
    // Cuts into the count, the very last field. The y unit must still be "dB" although "deg" was
    // readable, so nothing may be assigned before the whole record is in.
    std::vector<std::uint8_t> cut(want.begin(), want.end() - 2);
    CArchive ar(cut.data(), cut.size());
    CDisplayFormat g(9);
    EXPECT_THROW(g.Serialize(ar), CArchiveException);
    EXPECT_EQ(g.GetYUnit(), "dB");
}

} // namespace
