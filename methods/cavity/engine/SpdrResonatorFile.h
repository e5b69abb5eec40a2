#pragma once
// The constants of one split-post dielectric resonator, read from its constants file.
//
// File format (text, UTF-8 or ASCII, one record a line; '#' starts a comment to the end of
// the line; blank lines are skipped; numbers in the "C" notation, 5e9 or 0.0005):
//
//   VELLORAN SPDR 1                 the first record: the format and its version
//   name <text>                     optional: the resonator's name, for the operator
//   K <h> <e'> <K>                  the filling constant K (1/m) for a sample of thickness h
//                                   (m) and permittivity e', so that the relative resonance
//                                   shift is (fc - fs) / fc = h K (e' - 1)
//
// At least two K rows for each thickness the table gives, K > 0, thickness > 0, e' >= 1; no
// two rows with the same thickness and e'. Records with another keyword (a later version's)
// are skipped. Between rows K is interpolated linearly in e' and in h; below the smallest e'
// of a thickness its first row holds; a thickness outside the table is refused.
//
// Example (a 5 GHz resonator):
//   VELLORAN SPDR 1
//   name SPDR 5 GHz
//   K 0.0001 1.0 30.0
//   K 0.0001 15.0 2.0
//   K 0.0020 1.0 29.0
//   K 0.0020 15.0 1.5

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace cavity {

class SpdrResonator {
public:
    // Reads the file; false with a sentence for the operator that names the file (and the
    // line) when it is missing, unreadable, damaged, not a regular file or over 1 MiB.
    bool Read(const std::string& path, std::string& error);
    // The same from the file's text; `name` is what messages call it. A refused text leaves
    // the resonator as it was.
    bool Parse(const std::string& text, const std::string& name, std::string& error);

    const std::string& Name() const { return name_; }
    bool CoversThickness(double h, std::string& error) const;
    double MaxEpsilon(double h) const; // the smallest of the two bracketing thicknesses' top
    double K(double h, double epsilon) const;

private:
    using Row = std::pair<double, double>; // e', K
    static double KAt(const std::vector<Row>& rows, double epsilon);

    std::string name_;
    std::map<double, std::vector<Row>> table_; // by thickness, rows ascending in e'
};

} // namespace cavity
