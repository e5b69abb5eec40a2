#pragma once
// The PRN data file: optional "Title:", "Sub Title:" and "Label:" lines, the column line
// "frequency\te'\te''\tu'\tu''", then one row per frequency (Hz, e', e'', u', u''). Rows end
// in CR CR LF as the files have always been written; the reader takes LF, CR LF and CR CR LF.

#include "model/data/Data.h"
#include "model/data/FreqList.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace datafiles {

struct PrnHeader {
    std::optional<std::string> title;
    std::optional<std::string> subtitle;
    std::optional<std::string> label;
};

// The file's bytes: the header lines given, the column line, one row per frequency (rows
// stop at the shortest of the three arrays).
std::string FormatPrn(const PrnHeader& header, const std::vector<double>& frequencies,
                      const std::vector<double>& eReal, const std::vector<double>& eImag,
                      const std::vector<double>& uReal, const std::vector<double>& uImag);

struct PrnContents {
    bool hasColumnLine = false; // a line holding "e'" was found
    PrnHeader header;           // texts after their first colon, quotes removed
    CFreqList frequencies;      // Hz
    CData permittivity;         // (e', e'')
    CData permeability;         // (u', u'')
    int skippedRows = 0;        // data lines without five numbers
};

// Reads a PRN file's bytes. Lines longer than 499 characters are read in pieces of 499, as
// the files' readers always have. Data rows are read as doubles; a row without five numbers
// is skipped.
PrnContents ParsePrn(std::string_view bytes);

} // namespace datafiles
