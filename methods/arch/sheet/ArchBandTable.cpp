/*
 * Supplies the fixed list of coax sizes and waveguide bands from one shared table, reached whole
 * through BandTable or by clamped index through GetBandEntry. A row's position is its identity:
 * the lookup page lists the texts in this order and passes the selected position back.
 */
#include "methods/arch/sheet/ArchBandTable.h"

namespace velloran::arch {

const std::array<BandEntry, kBandEntryCount>& BandTable() {
    // Coax rows leave the waveguide sizes at zero and waveguide rows the coax ones. The tabs in
    // the text separate its columns.
    static const std::array<BandEntry, kBandEntryCount> table{{
        {0, 1.8e10, 0.00304, 0.007, 0, 0, " 7.0 mm\t  Coax\t 0.0-18.0 GHz"},
        {0, 3.4e10, 0.00152, 0.0035, 0, 0, " 3.5 mm\t  Coax\t 0.0-34.0 GHz"},
        {2.6e9, 3.95e9, 0, 0, 0.03404, 0.07214, " S Band\t  W/G\t2.60-3.95 GHz"},
        {3.95e9, 5.85e9, 0, 0, 0.02214, 0.04755, " G Band\t  W/G\t3.95-5.85 GHz"},
        {4.9e9, 7.05e9, 0, 0, 0.02019, 0.04039, " C Band\t  W/G\t4.90-7.05 GHz"},
        {5.85e9, 8.2e9, 0, 0, 0.0148, 0.03484, " J Band\t  W/G\t5.85-8.20 GHz"},
        {8.2e9, 1.24e10, 0, 0, 0.01016, 0.02285, " X Band\t  W/G\t8.20-12.4 GHz"},
        {1.24e10, 1.8e10, 0, 0, 0.0079, 0.0158, " P Band\t  W/G\t12.4-18.0 GHz"},
        {1.8e10, 2.65e10, 0, 0, 0.00432, 0.01067, " K Band\t  W/G\t18.0-26.5 GHz"},
        {2.65e10, 4e10, 0, 0, 0.00356, 0.00711, " R Band\t  W/G\t26.5-40.0 GHz"},
        {3.3e10, 5e10, 0, 0, 0.00284, 0.00569, " Q Band\t  W/G\t33.0-50.0 GHz"},
        {4e10, 6e10, 0, 0, 0.002388, 0.00478, " U Band\t  W/G\t40.0-60.0 GHz"},
        {5e10, 7.5e10, 0, 0, 0.001879, 0.003759, " V Band\t  W/G\t50.0-75.0 GHz"},
        {7.5e10, 1.1e11, 0, 0, 0.00127, 0.00254, " W Band\t  W/G\t75.0-110.0 GHz"},
        {0, 0, 0, 0, 0, 0, ""},
        {0, 0, 0, 0, 0, 0, ""},
    }};
    return table;
}

const BandEntry& GetBandEntry(int index) {
    // Clamping comes before the cast, as a negative index would turn into a huge unsigned one. An
    // index of 16 gives the empty entry 15.
    if (index < 0)
        index = 0;
    if (index >= kBandEntryCount)
        index = kBandEntryCount - 1;
    return BandTable()[static_cast<std::size_t>(index)];
}

} // namespace velloran::arch
