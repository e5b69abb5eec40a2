#pragma once
// The document's own record of the setup archive: the few settings the program uses and the
// many values it only carries from a loaded file to the next saved one. No schema number;
// its flags read as true only when stored as exactly 1.

#include <array>
#include <cstdint>
#include <string>

class CArchive;

struct SettingsRecord {
    using Block = std::array<std::uint8_t, 60>;

    std::int32_t includeSensitivity = 0; // 1
    bool flag2 = false;                  // 2: set by a document reset
    bool flag3 = false;
    std::int32_t value4 = 0;
    bool flag5 = false; // 5: always false after a load, and written as false
    bool flag6 = false;
    std::int32_t scaleSheetPage = 0; // 7
    std::int32_t value8 = 0;         // 8: cleared by a document reset
    std::array<std::int32_t, 3> values9{};
    std::array<bool, 2> flags12{};
    std::array<std::int32_t, 2> values14{};
    Block block16{};
    std::int32_t value17 = 0;
    Block block18{};
    std::string chartTitle; // 19
    std::array<std::int32_t, 2> values20{};
    Block block22{};
    std::string chartSubtitle; // 23
    std::array<std::int32_t, 3> values24{};
    Block block27{};
    std::array<std::int32_t, 4> values28{};
    Block block32{};
    std::array<std::int32_t, 3> values33{};
    Block block36{};
    std::int64_t time37 = 0;                // seconds since 1970
    std::int64_t legacyMeasurementTime = 0; // 38
    std::array<double, 2> doubles39{};
    std::int32_t value41 = 0;
    std::array<std::string, 2> strings42;
    std::int32_t value44 = 0;
    std::array<double, 2> doubles45{};
    std::array<std::int32_t, 2> values47{};
    // 49-50: two reserved words, written as 0 and read over.

    void Serialize(CArchive& ar);
};
