// CArch's five records against fixtures built byte by byte in the test: each layout read into
// the members it names, written back identically, and a damaged record refused without a
// change.

#include "methods/arch/channel/Arch.h"
#include "model/archive/Archive.h"
#include "model/archive/ArchiveException.h"

#include <cstdint>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// Little-endian bytes in the archive's forms, written out by hand.
struct Bytes {
    std::vector<std::uint8_t> b;
    void raw(const void* p, std::size_t n) {
        const auto* q = static_cast<const std::uint8_t*>(p);
        b.insert(b.end(), q, q + n);
    }
    void i32(std::int32_t v) {
        for (int k = 0; k < 4; ++k)
            b.push_back(
                static_cast<std::uint8_t>((static_cast<std::uint32_t>(v) >> (8 * k)) & 0xff));
    }
    void f64(double v) {
        std::uint64_t bits;
        std::memcpy(&bits, &v, 8);
        for (int k = 0; k < 8; ++k)
            b.push_back(static_cast<std::uint8_t>((bits >> (8 * k)) & 0xff));
    }
    // Short strings: a one-byte length, then the characters.
    void str(const std::string& s) {
        b.push_back(static_cast<std::uint8_t>(s.size()));
        raw(s.data(), s.size());
    }
    // An array count below 0xFFFF: one word.
    void count(std::size_t n) {
        b.push_back(static_cast<std::uint8_t>(n & 0xff));
        b.push_back(static_cast<std::uint8_t>((n >> 8) & 0xff));
    }
    void points(const std::vector<CComplex>& v) {
        count(v.size());
        for (const CComplex& z : v) {
            f64(z.re);
            f64(z.im);
        }
    }
    void doubles(const std::vector<double>& v) {
        count(v.size());
        for (double x : v)
            f64(x);
    }
};

// Values that name their place in the record.
struct Fixture {
    std::vector<std::uint8_t> id = std::vector<std::uint8_t>(200);
    std::vector<CComplex> tm21{{0.21, -0.01}}, te21{{0.12, 0.02}, {0.13, 0.03}};
    std::vector<CComplex> te12{{-0.5, 0.5}}, tm12{{0.0, -0.7}, {1.0, 2.0}, {3.0, 4.0}};
    std::vector<CComplex> spare1{{11.0, 12.0}}, spare2{};
    std::vector<double> frequencies{8.2e9, 10.3e9, 12.4e9};
    Fixture() {
        const char text[] = "Trekla,T4428W,SIM0001,1.0";
        std::memcpy(id.data(), text, sizeof text);
        id[199] = 0x5a; // carried behind the terminator
    }

    void state(Bytes& o, bool withGate) const {
        o.i32(1);        // measurement present
        o.i32(7);        // measured model
        o.i32(-3);       // spare int
        o.i32(1);        // setup flag
        o.f64(12.4);     // stop
        o.f64(8.2);      // start
        o.i32(3);        // points
        o.str("GHz");    // start unit
        o.str("GHz");    // stop unit
        o.i32(0);        // sweep type
        o.i32(1);        // gap correction on
        o.f64(1.1);      // conductor inner
        o.f64(1.2);      // conductor outer
        o.f64(1.3);      // sample inner
        o.f64(1.4);      // sample outer
        o.i32(2);        // coax unit
        o.i32(1);        // holder type
        o.i32(0);        // holder unit
        o.f64(0.05);     // holder length
        o.f64(0.003);    // sample thickness
        o.f64(0.004);    // distance to sample
        o.f64(6.5);      // cutoff
        o.str("MHz");    // cutoff unit
        o.i32(5);        // model
        o.f64(0.0229);   // waveguide width
        o.f64(0.0228);   // sample width
        o.i32(1);        // waveguide unit
        o.f64(101.0);    // spare values 1..3
        o.f64(102.0);
        o.f64(103.0);
        o.f64(4.5);      // permittivity estimate
        o.f64(0.25);
        o.f64(1.5);      // permeability estimate
        o.f64(0.125);
        o.f64(104.0);    // spare value 4
        o.f64(41.0);     // carried parameters
        o.f64(91.0);
        o.f64(42.0);
        o.f64(299792000.0);    // speed of light
        o.f64(1.2566e-06);     // mu0
        o.f64(8.854e-12);      // epsilon0
        o.f64(0.9996);         // air velocity factor
        o.i32(1);              // verify estimate
        o.raw(id.data(), 200); // instrument id
        o.i32(0);              // TE and TM: off
        if (withGate) {
            o.f64(3.5);  // search start, ns
            o.f64(9.5);  // search stop, ns
            o.i32(1);    // gate shape
            o.f64(1.25); // gate span, ns
        }
        o.points(tm21);
        o.points(te21);
        o.points(te12);
        o.points(tm12);
        o.points(spare1);
        o.points(spare2);
        o.doubles(frequencies);
    }
};

void ExpectPoints(const CData& data, const std::vector<CComplex>& expected) {
    ASSERT_EQ(data.GetSize(), static_cast<int>(expected.size()));
    for (int i = 0; i < data.GetSize(); ++i) {
        EXPECT_EQ(data[i].re, expected[static_cast<std::size_t>(i)].re);
        EXPECT_EQ(data[i].im, expected[static_cast<std::size_t>(i)].im);
    }
}

// Every member the state body names, as the fixture holds it.
void ExpectState(const CArch& a, const Fixture& f, bool withGate) {
    EXPECT_EQ(a.m_measurementPresent, 1);
    EXPECT_EQ(a.m_measuredModel, 7);
    EXPECT_EQ(a.m_spareInt, -3);
    EXPECT_EQ(a.m_setupFlag, 1);
    EXPECT_EQ(a.m_stopFrequency, 12.4);
    EXPECT_EQ(a.m_startFrequency, 8.2);
    EXPECT_EQ(a.m_numPoints, 3);
    EXPECT_EQ(a.m_startUnit, "GHz");
    EXPECT_EQ(a.m_stopUnit, "GHz");
    EXPECT_EQ(a.m_sweepType, 0);
    EXPECT_EQ(a.m_gapCorrectionOn, 1);
    EXPECT_EQ(a.m_conductorInnerDiameter, 1.1);
    EXPECT_EQ(a.m_conductorOuterDiameter, 1.2);
    EXPECT_EQ(a.m_sampleInnerDiameter, 1.3);
    EXPECT_EQ(a.m_sampleOuterDiameter, 1.4);
    EXPECT_EQ(a.m_coaxUnit, 2);
    EXPECT_EQ(a.m_holderType, 1);
    EXPECT_EQ(a.m_holderUnit, 0);
    EXPECT_EQ(a.m_holderLength, 0.05);
    EXPECT_EQ(a.m_sampleThickness, 0.003);
    EXPECT_EQ(a.m_distanceToSample, 0.004);
    EXPECT_EQ(a.m_cutoffFrequency, 6.5);
    EXPECT_EQ(a.m_cutoffUnit, "MHz");
    EXPECT_EQ(a.m_model, 5);
    EXPECT_EQ(a.m_waveguideWidth, 0.0229);
    EXPECT_EQ(a.m_sampleWidth, 0.0228);
    EXPECT_EQ(a.m_waveguideUnit, 1);
    EXPECT_EQ(a.m_spareValues, (std::array<double, 4>{101.0, 102.0, 103.0, 104.0}));
    EXPECT_EQ(a.m_permittivityEstimate.re, 4.5);
    EXPECT_EQ(a.m_permittivityEstimate.im, 0.25);
    EXPECT_EQ(a.m_permeabilityEstimate.re, 1.5);
    EXPECT_EQ(a.m_permeabilityEstimate.im, 0.125);
    EXPECT_EQ(a.m_carriedParameters, (std::array<double, 3>{41.0, 91.0, 42.0}));
    EXPECT_EQ(a.m_speedOfLight, 299792000.0);
    EXPECT_EQ(a.m_mu0, 1.2566e-06);
    EXPECT_EQ(a.m_epsilon0, 8.854e-12);
    EXPECT_EQ(a.m_airVelocityFactor, 0.9996);
    EXPECT_EQ(a.m_verifyEstimate, 1);
    EXPECT_FALSE(a.m_teAndTm);
    EXPECT_FALSE(a.m_archCalibrated);
    if (withGate) {
        EXPECT_EQ(a.m_searchStartNs, 3.5);
        EXPECT_EQ(a.m_searchStopNs, 9.5);
        EXPECT_EQ(a.m_gateShape, 1);
        EXPECT_EQ(a.m_gateSpanNs, 1.25);
    } else {
        const CArch fresh;
        EXPECT_EQ(a.m_searchStartNs, fresh.m_searchStartNs);
        EXPECT_EQ(a.m_searchStopNs, fresh.m_searchStopNs);
        EXPECT_EQ(a.m_gateShape, fresh.m_gateShape);
        EXPECT_EQ(a.m_gateSpanNs, fresh.m_gateSpanNs);
    }
    ExpectPoints(a.m_tmReflectivityS21, f.tm21);
    ExpectPoints(a.m_teReflectivityS21, f.te21);
    ExpectPoints(a.m_teReflectivityS12, f.te12);
    ExpectPoints(a.m_tmReflectivityS12, f.tm12);
    ExpectPoints(a.m_spareData1, f.spare1);
    ExpectPoints(a.m_spareData2, f.spare2);
    ASSERT_EQ(a.m_frequencies.GetSize(), 3);
    EXPECT_EQ(a.m_frequencies[2], 12.4e9);
}

struct Layout {
    const char* name;
    void (CArch::*serialize)(CArchive&);
    bool withGate;
    bool ports;     // port1, port2 in front of the state
    bool ifPower;   // IF bandwidth and power in front of the ports
    bool trailer;   // schema, description, channel number behind it
};

std::vector<std::uint8_t> Record(const Fixture& f, const Layout& l, std::int32_t schema = 1) {
    Bytes o;
    if (l.ifPower) {
        o.f64(3000.0); // IF bandwidth
        o.f64(-7.5);   // power
    }
    if (l.ports) {
        o.i32(3); // port 1
        o.i32(1); // port 2
    }
    f.state(o, l.withGate);
    if (l.trailer) {
        o.i32(schema);
        o.str("arch ch");
        o.i32(4);
    }
    return o.b;
}

class ArchRecords : public ::testing::TestWithParam<Layout> {};

TEST_P(ArchRecords, ReadIntoTheirMembersAndWrittenBackByteForByte) {
    const Layout l = GetParam();
    const Fixture f;
    const std::vector<std::uint8_t> record = Record(f, l);

    CArch a;
    a.m_archCalibrated = true;
    a.m_teAndTm = true;
    const char attached[] = "Trekla,T4428W,SIM0001,1.0";
    std::memcpy(a.m_instrumentId.data(), attached, sizeof attached);
    a.m_instrumentId[199] = 0x5a;
    a.SetChannelNumber(2);
    a.SetDescription("before");
    {
        CArchive ar(record.data(), record.size());
        (a.*l.serialize)(ar);
        EXPECT_EQ(ar.RemainingBytes().value_or(1), 0u);
    }
    ExpectState(a, f, l.withGate);
    EXPECT_EQ(a.m_ifBandwidth, l.ifPower ? 3000.0 : -1.0);
    EXPECT_EQ(a.m_sourcePower, l.ifPower ? -7.5 : -100.0);
    EXPECT_EQ(a.m_port1, l.ports ? 3 : 1);
    EXPECT_EQ(a.m_port2, l.ports ? 1 : 2);
    EXPECT_EQ(a.GetDescription(), l.trailer ? "arch ch" : "before");
    EXPECT_EQ(a.GetChannelNumber(), l.trailer ? 4 : 2);
    EXPECT_EQ(a.InstrumentId(), "Trekla,T4428W,SIM0001,1.0");

    std::vector<std::uint8_t> written;
    {
        CArchive ar(written);
        (a.*l.serialize)(ar);
        ar.Flush();
    }
    EXPECT_EQ(written, record);
}

TEST_P(ArchRecords, LoadingKeepsTheAttachedAnalyzersIdentification) {
    const Layout l = GetParam();
    const Fixture f;
    const std::vector<std::uint8_t> record = Record(f, l);
    CArch a;
    const char attached[] = "Other,Analyzer,2";
    std::memcpy(a.m_instrumentId.data(), attached, sizeof attached);
    CArchive ar(record.data(), record.size());
    (a.*l.serialize)(ar);
    EXPECT_EQ(a.InstrumentId(), "Other,Analyzer,2");
}

TEST_P(ArchRecords, ACutRecordChangesNothing) {
    const Layout l = GetParam();
    const Fixture f;
    std::vector<std::uint8_t> record = Record(f, l);
    record.resize(record.size() - 5);
    CArch a;
    a.m_archCalibrated = true;
    a.SetDescription("kept");
    CArchive ar(record.data(), record.size());
    EXPECT_THROW((a.*l.serialize)(ar), CArchiveException);
    const CArch fresh;
    EXPECT_TRUE(a.m_archCalibrated);
    EXPECT_EQ(a.GetDescription(), "kept");
    EXPECT_EQ(a.m_numPoints, fresh.m_numPoints);
    EXPECT_EQ(a.m_startUnit, fresh.m_startUnit);
    EXPECT_EQ(a.m_frequencies.GetSize(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, ArchRecords,
    ::testing::Values(Layout{"Current", &CArch::Serialize, true, true, true, true},
                      Layout{"V7_0108", &CArch::SerializeV7_0108, true, true, true, false},
                      Layout{"V6_02", &CArch::SerializeV6_02, true, true, false, false},
                      Layout{"State", &CArch::SerializeState, true, false, false, false},
                      Layout{"StateWithoutGate", &CArch::SerializeStateWithoutGate, false, false,
                             false, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ArchRecord, ABadSchemaIsRefusedWithTheArchiveName) {
    const Fixture f;
    const Layout current{"Current", &CArch::Serialize, true, true, true, true};
    const std::vector<std::uint8_t> record = Record(f, current, 2);
    CArch a;
    CArchive ar(record.data(), record.size());
    try {
        a.Serialize(ar);
        FAIL() << "schema 2 was accepted";
    } catch (const CArchiveException& e) {
        EXPECT_EQ(e.m_cause, CArchiveException::badSchema);
        EXPECT_EQ(e.m_strFileName, "Tamrix Archive Name");
    }
    EXPECT_EQ(a.m_numPoints, 51);
}

TEST(ArchRecord, TeAndTmIsReadAsSetOnlyForExactlyOne) {
    for (const std::int32_t stored : {0, 1, 2, -1}) {
        CArch source;
        source.m_teAndTm = false;
        std::vector<std::uint8_t> record;
        {
            CArchive ar(record);
            source.SerializeState(ar);
            ar.Flush();
        }
        // The flag's int sits after the 200 identification bytes; patch it.
        const std::size_t at = record.size() - (8 + 8 + 4 + 8) - 6 * 2 - 2 - 4;
        std::memcpy(record.data() + at, &stored, 4);
        CArch loaded;
        CArchive ar(record.data(), record.size());
        loaded.SerializeState(ar);
        EXPECT_EQ(loaded.m_teAndTm, stored == 1) << stored;
    }
}

} // namespace
