#pragma once
// A set of format settings (three unit pairs, three sets of four limits, two ints and five
// texts) that the document keeps twelve of in the setup file. Nothing else reads them.

#include <array>
#include <string>

class CArchive;

class CFormat {
public:
    struct Limits {
        double a = 0.0;
        double b = 100.0;
        double c = 0.0;
        double d = 100.0;
        bool operator==(const Limits&) const = default;
    };
    struct UnitPair {
        std::string first = "MHz";
        std::string second = "GHz";
        bool operator==(const UnitPair&) const = default;
    };

    CFormat() = default;
    virtual ~CFormat() = default;
    CFormat(const CFormat&) = default;
    CFormat& operator=(const CFormat&) = default;

    // No schema number: the first limits, the two ints, the extra text, the four texts, the
    // first unit pair, the second limits, the second unit pair, the third limits, the third
    // unit pair. Texts in the archive's string form. A failed load leaves the object as it
    // was.
    virtual void Serialize(CArchive& ar);

    bool operator==(const CFormat&) const = default;

    std::array<UnitPair, 3> units;
    std::array<int, 2> ints{};
    std::array<std::string, 4> texts;
    std::array<Limits, 3> limits;
    std::string extraText;
};
