#pragma once
// Probe channel records built byte by byte for tests: the archive's little-endian forms
// written out by hand, and one fixture of every field with a value naming its place.

#include "methods/probe/channel/Probe.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace probetest {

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
    void i16(std::int16_t v) {
        b.push_back(static_cast<std::uint8_t>(static_cast<std::uint16_t>(v) & 0xff));
        b.push_back(static_cast<std::uint8_t>(static_cast<std::uint16_t>(v) >> 8));
    }
    void u8(std::uint8_t v) { b.push_back(v); }
    void f64(double v) {
        std::uint64_t bits;
        std::memcpy(&bits, &v, 8);
        for (int k = 0; k < 8; ++k)
            b.push_back(static_cast<std::uint8_t>((bits >> (8 * k)) & 0xff));
    }
    // Strings here are short: a one-byte length, then the characters.
    void str(const std::string& s) {
        b.push_back(static_cast<std::uint8_t>(s.size()));
        raw(s.data(), s.size());
    }
    // An array count: a word, or 0xFFFF and a 32-bit count.
    void count(std::size_t n) {
        if (n < 0xFFFF) {
            i16(static_cast<std::int16_t>(static_cast<std::uint16_t>(n)));
        } else {
            i16(static_cast<std::int16_t>(0xFFFF));
            i32(static_cast<std::int32_t>(n));
        }
    }
    void doubles(const std::vector<double>& v) {
        count(v.size());
        for (double x : v)
            f64(x);
    }
    void complexes(const std::vector<CComplex>& v) {
        count(v.size());
        for (const CComplex& z : v) {
            f64(z.re);
            f64(z.im);
        }
    }
};

// The values of the fixture: each names its place.
struct Fixture {
    std::vector<std::uint8_t> learn = std::vector<std::uint8_t>(50000);
    std::vector<std::uint8_t> id = std::vector<std::uint8_t>(200);
    std::vector<double> coef = std::vector<double>(29);
    Fixture() {
        for (std::size_t i = 0; i < learn.size(); ++i)
            learn[i] = static_cast<std::uint8_t>(i * 7 + 3);
        const char text[] = "VNA,M5070,42";
        std::memcpy(id.data(), text, sizeof text);
        id[199] = 0xee; // carried behind the terminator
        for (int i = 0; i < 29; ++i)
            coef[static_cast<std::size_t>(i)] = (i + 1) * 1.5e-3;
    }
    static std::vector<CComplex> Points(double tag, int n) {
        std::vector<CComplex> v;
        for (int i = 0; i < n; ++i)
            v.push_back(CComplex(tag + i, -tag - 0.5 * i));
        return v;
    }
    std::int32_t refreshStd = 2;

    void State(Bytes& o, ProbeStateLayout layout) const {
        o.i32(17);   // reserved
        o.f64(18.0); // stop
        o.f64(3.0);  // start
        o.i32(11);   // points
        o.str("MHz");
        o.str("GHz");
        o.i32(1);       // sweep type
        o.f64(8.5e-12); // a0
        for (double c : coef)
            o.f64(c);
        o.f64(1.25); // d
        o.f64(0.75); // scale
        for (double v : {0.1, 0.2, 0.3, 4.1, 4.2, 4.3, 70.1, 70.2, 70.3})
            o.f64(v);
        o.str("Std A");
        o.str("Std B");
        o.str("Std C");
        for (double v : {1e-12, 2e-12, 3e-12})
            o.f64(v);
        o.i32(refreshStd);
        o.i32(2);    // cal type
        o.i32(0);    // probe type
        o.f64(21.5); // water temperature
        o.u8(1);     // calibrated
        o.raw(learn.data(), learn.size());
        o.i16(1234); // learn length
        o.raw(id.data(), id.size());
        if (layout != ProbeStateLayout::oldest) {
            o.u8(1); // show prompt
            o.u8(0); // auto refresh
        }
        if (layout == ProbeStateLayout::current) {
            o.i32(0);
            o.i32(2);
            o.i32(3);
        }
        o.doubles({0.5, 0.25});     // sensitivity
        o.doubles({3e6, 4e6, 5e6}); // frequencies
        for (double tag : {10.0, 20.0, 30.0, 40.0, 50.0, 60.0, 70.0, 80.0})
            o.complexes(Points(tag, 3)); // std1..3, refresh, ed, es, er, sample
        if (layout != ProbeStateLayout::oldest)
            for (double tag : {90.0, 100.0, 110.0})
                o.complexes(Points(tag, 2)); // module open, short, load
    }
    void Settings(Bytes& o) const {
        o.i32(2);                    // port
        o.f64(1000.0);               // IF bandwidth
        o.f64(-5.0);                 // power
        o.complexes(Points(5.0, 2)); // result
        State(o, ProbeStateLayout::current);
    }
    // Standards 1 and 2 are relaxations: a file text of theirs is dropped on loading, so the
    // fixtures that come back byte for byte carry none.
    std::string file1, file2;
    void StdFiles(Bytes& o) const {
        o.str(file1);
        o.str(file2);
        o.str("c.prn");
    }
    void Current(Bytes& o, std::int32_t schema = 1) const {
        Settings(o);
        StdFiles(o);
        o.i32(schema);
        o.str("Probe on oil");
        o.i32(4);
    }
};

} // namespace probetest
