#pragma once
// One display-format record of the setup archive: three unit pairs, three sets of four
// limits, two integers and five texts that the program only carries. No schema number.

#include <array>
#include <cstdint>
#include <string>

class CArchive;

struct FormatRecord {
    using Limits = std::array<double, 4>;
    using UnitPair = std::array<std::string, 2>;

    UnitPair units1{"MHz", "GHz"};
    UnitPair units2 = units1;
    UnitPair units3 = units1;
    std::array<std::int32_t, 2> values{};
    std::array<std::string, 4> texts;
    Limits limits1{0.0, 100.0, 0.0, 100.0};
    Limits limits2 = limits1;
    Limits limits3 = limits1;
    std::string extraText;

    // The first limits, the integers, the extra text, the four texts, the first unit pair,
    // the second limits and unit pair, the third limits and unit pair.
    void Serialize(CArchive& ar);
};
