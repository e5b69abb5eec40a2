/*
 * Holds the nominal line sizes as constant rows and serves them as BandEntry copies, counts and
 * list texts. The readers go through Table(), which converts the rows from GHz to Hz on first use
 * and is constant afterwards. Rows are addressed in two ways: by index in the whole table, or by
 * position among the waveguide rows only, and the two numbers differ for the same band.
 */
#include "setup/line/sheet/BandTable.h"

#include "platform/text/Printf.h"

#include <algorithm>
#include <cmath>
#include <utility>

BandEntry::BandEntry(std::string name, std::string type, double lower, double upper, double inner,
                     double outer, double height, double width)
    : lower_(lower), upper_(upper), inner_(inner), outer_(outer), height_(height), width_(width),
      name_(std::move(name)), type_(std::move(type)) {
    // Longer names are cut to their first 80 characters; the type is kept at any length.
    if (name_.size() > 80) {
        name_.resize(80);
    }
}

double BandEntry::GetCutoffFrequency() const {
    // The X band's width of 0.02285 m gives 299792458 / 0.0457, about 6.56 GHz. Coax rows have
    // width 0 and take the 0.0 branch, which also avoids dividing by zero.
    return width_ > 0.0 ? kSpeedOfLight / (2.0 * width_) : 0.0;
}

namespace {

// Source form of one row: frequencies in GHz, dimensions already in metres. Coax rows fill inner
// and outer, waveguide rows height and width, and the unused pair stays 0.
struct Row {
    const char* name;
    const char* type;
    double lowerGHz;
    double upperGHz;
    double inner;
    double outer;
    double height;
    double width;
};

// The order is part of the interface, because callers select rows by index or position. Names are
// not unique: "G" stands for both the 3.95 - 5.85 GHz and the 140 - 220 GHz row, so a lookup by
// name alone is ambiguous.
constexpr Row kRows[] = {
    {"7.0 mm", "Coax", 0, 18, 0.00304, 0.007, 0, 0},
    {"3.5 mm", "Coax", 0, 34, 0.00152, 0.0035, 0, 0},
    {"S", "W/G", 2.6, 3.95, 0, 0, 0.03404, 0.07214},
    {"G", "W/G", 3.95, 5.85, 0, 0, 0.02214, 0.04755},
    {"C", "W/G", 4.9, 7.05, 0, 0, 0.02019, 0.04039},
    {"J", "W/G", 5.85, 8.2, 0, 0, 0.0148, 0.03484},
    {"X", "W/G", 8.2, 12.4, 0, 0, 0.01016, 0.02285},
    {"P", "W/G", 12.4, 18, 0, 0, 0.0079, 0.0158},
    {"K", "W/G", 18, 26.5, 0, 0, 0.00432, 0.01067},
    {"R", "W/G", 26.5, 40, 0, 0, 0.00356, 0.00711},
    {"Q", "W/G", 33, 50, 0, 0, 0.00284, 0.00569},
    {"U", "W/G", 40, 60, 0, 0, 0.002388, 0.00478},
    {"V", "W/G", 50, 75, 0, 0, 0.001879, 0.003759},
    {"E", "W/G", 60, 90, 0, 0, 0.001549, 0.003099},
    {"W", "W/G", 75, 110, 0, 0, 0.00127, 0.00254},
    {"F", "W/G", 90, 140, 0, 0, 0.001016, 0.002032},
    {"D", "W/G", 110, 170, 0, 0, 0.0008255, 0.001651},
    {"G", "W/G", 140, 220, 0, 0, 0.0006475, 0.001295},
    {"WR-4.3", "W/G", 170, 260, 0, 0, 0.000546, 0.001092},
    {"WR-3.4", "W/G", 220, 330, 0, 0, 0.000432, 0.000864},
    {"WM-710 (WR-2.8)", "W/G", 260, 400, 0, 0, 0.000356, 0.00071},
    {"WM-570 (WR-2.2)", "W/G", 330, 500, 0, 0, 0.000285, 0.00057},
    {"WM-470 (WR-1.9)", "W/G", 400, 600, 0, 0, 0.000235, 0.00047},
    {"WM-380 (WR-1.5)", "W/G", 500, 750, 0, 0, 0.00019, 0.00038},
    {"WM-310 (WR-1.2)", "W/G", 600, 900, 0, 0, 0.000155, 0.00031},
    {"WM-250 (WR-1.0)", "W/G", 750, 1100, 0, 0, 0.000125, 0.00025},
    {"WM-200 (WR-0.8)", "W/G", 900, 1400, 0, 0, 0.0001, 0.0002},
    {"WM-164 (WR-0.65)", "W/G", 1100, 1700, 0, 0, 0.000082, 0.000164},
    {"WM-130 (WR-0.51)", "W/G", 1400, 2200, 0, 0, 0.000065, 0.00013},
    {"WM-106 (WR-0.43)", "W/G", 1700, 2600, 0, 0, 0.000053, 0.000106},
    {"WM-86 (WR-0.34)", "W/G", 2200, 3300, 0, 0, 0.000043, 0.000086},
};

// Built once, on first use: a function-local static is initialised exactly once.
const std::vector<BandEntry>& Table() {
    static const std::vector<BandEntry> table = [] {
        std::vector<BandEntry> rows;
        for (const Row& r : kRows) {
            // Whole hertz: 8.2 GHz is stored as 8.2e9 exactly, not as 8.2 * 1e9.
            rows.emplace_back(r.name, r.type, std::round(r.lowerGHz * 1e9),
                              std::round(r.upperGHz * 1e9), r.inner, r.outer, r.height, r.width);
        }
        return rows;
    }();
    return table;
}

// The list texts keep a decimal point whatever the process locale.
std::string Format(const char* format, double a, double b) {
    return velloran::text::Sprintf(format, a, b);
}

} // namespace

void InitBandTable() {
    // Calling Table() for its side effect moves the construction to this point instead of the
    // first reader.
    Table();
}

int GetBandCount() {
    return static_cast<int>(Table().size());
}

BandEntry GetBandEntry(int index) {
    const auto& table = Table();
    // The table has 31 rows, so index 40 becomes 30 and -1 becomes 0. The clamp relies on the
    // table not being empty, as its upper bound would otherwise be -1.
    index = std::clamp(index, 0, static_cast<int>(table.size()) - 1);
    return table[static_cast<size_t>(index)];
}

std::string BandListName(const BandEntry& row) {
    std::string name = row.GetName();
    // "X" becomes "X Band", while "7.0 mm" and "WR-4.3" are shown as they are.
    return name.size() <= 1 ? name + " Band" : name;
}

std::string BandListRange(const BandEntry& row) {
    return Format("%.2f - %.2f", row.GetLowerFrequency() / 1e9, row.GetUpperFrequency() / 1e9);
}

int GetWaveguideCount() {
    const auto& table = Table();
    return static_cast<int>(std::count_if(table.begin(), table.end(),
                                          [](const BandEntry& e) { return e.IsWaveguide(); }));
}

bool GetWaveguideBand(int position, BandEntry& row) {
    int count = 0;
    for (const BandEntry& entry : Table()) {
        if (!entry.IsWaveguide()) {
            continue;
        }
        // The counter advances on waveguide rows only, so position 0 is "S", index 2 of the table.
        // A negative position never matches, and row is left untouched when false is returned.
        if (count++ == position) {
            row = entry;
            return true;
        }
    }
    return false;
}

std::vector<std::string> WaveguideListTexts(const BandEntry& row) {
    // The X row gives "X", "22.850", "6.560" and "8.200 - 12.400".
    return {row.GetName(), velloran::text::Sprintf("%.3f", row.GetWidth() * 1000.0),
            velloran::text::Sprintf("%.3f", row.GetCutoffFrequency() / 1e9),
            Format("%.3f - %.3f", row.GetLowerFrequency() / 1e9, row.GetUpperFrequency() / 1e9)};
}
