#pragma once
// One S-parameter of a Touchstone data set: its ports, an optional mixed-mode prefix and one
// complex value per frequency. Parameters are found by name (S21, SDD11, S10_2), so the
// naming rules here are the contract between the readers, the writer and their callers.

#include "model/data/Data.h"

#include <string>

class CSParameter {
public:
    int i = 0;          // first (row, receiving) port, 1-based
    int j = 0;          // second (column, driving) port, 1-based
    std::string prefix; // empty, or two of S, D, C: "DD", "DC", "CD", "CC", "DS", ...
    CData values;

    CSParameter(int row, int column, const std::string& modePrefix)
        : i(row), j(column), prefix(modePrefix) {}
    explicit CSParameter(const std::string& name) { ParseName(name, i, j, prefix); }

    std::string GetName() const { return MakeName(i, j, prefix); }

    // "S%s%d%d", or "S%s%d_%d" when i or j is above 9.
    static std::string MakeName(int i, int j, const std::string& prefix);
    // True when the upper-cased text contains DD, DC, CD, CC, DS, SD, CS, SC or SS.
    static bool IsMixedModeName(const std::string& text);
    // Drops the leading S; a mixed-mode rest gives its first two characters, upper-cased,
    // as the prefix; then "i_j", or one digit each (a missing digit reads as 0). Always true.
    static bool ParseName(const std::string& name, int& i, int& j, std::string& prefix);
    // Ports swapped, a two-letter prefix reversed: S21 -> S12, SDC12 -> SCD21.
    static std::string GetReciprocalName(const std::string& name);
};
