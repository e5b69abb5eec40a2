/*
 * Turns the text of a resonator constants file into a table of K rows by thickness and answers
 * lookups from it. Read fetches the text and passes it to Parse, which fills local variables and
 * moves them into the members only after the last check. K, MaxEpsilon and CoversThickness then
 * search that table, so they need a successful Read or Parse first.
 */
#include "methods/cavity/engine/SpdrResonatorFile.h"

#include "platform/file/RegularFile.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <sstream>

namespace cavity {
namespace {

// A constants table of some thousand rows is a few tens of kilobytes.
constexpr std::size_t kMaxResonatorBytes = 1024 * 1024;

// The whole word must be one finite number: "1.5x" stops before the end, and "inf" or "nan" is
// refused by isfinite. An empty word fails too, which is how Parse notices a K row with too few
// numbers. from_chars ignores the locale, so the decimal sign is a point on each machine.
bool Number(const std::string& word, double& v) {
    const auto r = std::from_chars(word.data(), word.data() + word.size(), v);
    return r.ec == std::errc() && r.ptr == word.data() + word.size() && std::isfinite(v);
}

std::string Trim(const std::string& s) {
    const auto b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos)
        return {};
    return s.substr(b, s.find_last_not_of(" \t\r\n") - b + 1);
}

} // namespace

bool SpdrResonator::Read(const std::string& path, std::string& error) {
    std::string text, why;
    if (!velloran::file::readRegularFile(path, kMaxResonatorBytes, text, why)) {
        error = "The resonator file could not be opened: " + why + ".";
        return false;
    }
    return Parse(text, path, error);
}

bool SpdrResonator::Parse(const std::string& text, const std::string& file, std::string& error) {
    // Read aside: a refused file leaves the resonator as it was.
    std::string name;
    // Thicknesses are compared as exact doubles: 0.0001 and 1e-4 read as the same value and share
    // an entry.
    std::map<double, std::vector<Row>> table;
    const std::string where = "The resonator file \"" + file + "\" is damaged: ";
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    bool header = false;
    while (std::getline(lines, line)) {
        ++number;
        // The comment is cut before trimming, so a line holding only a comment counts as blank.
        // Trimming also drops the '\r' of a file with CRLF line ends.
        line = Trim(line.substr(0, line.find('#')));
        if (line.empty())
            continue;
        const std::string at = "line " + std::to_string(number) + ": ";
        if (!header) {
            std::istringstream words(line);
            std::string a, b, version, rest;
            words >> a >> b >> version >> rest;
            if (a != "VELLORAN" || b != "SPDR" || !rest.empty()) {
                error = where + at + "it does not begin with \"VELLORAN SPDR 1\".";
                return false;
            }
            if (version != "1") {
                error = where + at + "format version " + version + " is not known.";
                return false;
            }
            header = true;
            continue;
        }
        std::istringstream words(line);
        std::string keyword;
        words >> keyword;
        if (keyword == "name") {
            name = Trim(line.substr(4));
            continue;
        }
        if (keyword != "K")
            continue; // a record of a later version
        // A missing word stays empty and fails Number; a fourth word is refused, so a row is never
        // read in part.
        std::string w[4];
        words >> w[0] >> w[1] >> w[2] >> w[3];
        double h = 0, e = 0, k = 0;
        if (!w[3].empty() || !Number(w[0], h) || !Number(w[1], e) || !Number(w[2], k)) {
            error = where + at + "a K row holds three numbers: thickness, e' and K.";
            return false;
        }
        if (!(h > 0.0) || !(e >= 1.0) || !(k > 0.0)) {
            error = where + at + "thickness and K must be above 0 and e' at least 1.";
            return false;
        }
        // Two rows with equal e' would make KAt divide by zero between them.
        auto& rows = table[h];
        if (std::any_of(rows.begin(), rows.end(), [e](const Row& r) { return r.first == e; })) {
            error = where + at + "a second K row for the same thickness and e'.";
            return false;
        }
        rows.emplace_back(e, k);
    }
    // This check must stay ahead of the one on the last character: a header that was found proves
    // the text is not empty, which back() needs.
    if (!header) {
        error = where + "it is empty.";
        return false;
    }
    // A last line without its line end is what is left of a cut file: its last number may be
    // cut as well.
    if (text.back() != '\n') {
        error = where + "its last line (line " + std::to_string(number) +
                ") has no line end; the file was cut short.";
        return false;
    }
    if (table.empty()) {
        error = where + "it has no K rows.";
        return false;
    }
    for (auto& [h, rows] : table) {
        if (rows.size() < 2) {
            // The stream prints 0.0000001 as 1e-07, where std::to_string would show 0.000000.
            std::ostringstream t;
            t << h;
            error = where + "thickness " + t.str() + " m has a single K row; it needs two.";
            return false;
        }
        // KAt and MaxEpsilon rely on this order; since no e' repeats within a thickness, sorting
        // the pairs sorts by e'.
        std::sort(rows.begin(), rows.end());
    }
    name_ = std::move(name);
    table_ = std::move(table);
    return true;
}

// Both ends of the table count as covered. With an empty table the message leaves out the range,
// as there are no ends to name.
bool SpdrResonator::CoversThickness(double h, std::string& error) const {
    if (!table_.empty() && h >= table_.begin()->first && h <= table_.rbegin()->first)
        return true;
    std::ostringstream t;
    t << "The sample thickness " << h << " m lies outside the resonator file's table";
    if (!table_.empty())
        t << " (" << table_.begin()->first << " m to " << table_.rbegin()->first << " m)";
    t << ".";
    error = t.str();
    return false;
}

// Finds the first row at or above e and interpolates from the one before it. With rows (1, 30) and
// (15, 2), e = 8 gives t = 0.5 and K = 16. Outside the rows the nearest end row holds. The rows
// must be ascending and not empty.
double SpdrResonator::KAt(const std::vector<Row>& rows, double e) {
    if (e <= rows.front().first)
        return rows.front().second;
    for (std::size_t i = 1; i < rows.size(); ++i) {
        if (e <= rows[i].first) {
            const double t = (e - rows[i - 1].first) / (rows[i].first - rows[i - 1].first);
            return rows[i - 1].second + t * (rows[i].second - rows[i - 1].second);
        }
    }
    return rows.back().second;
}

// Between two thicknesses the lower top counts, because above it one of the two KAt values in K
// would only be its last row held constant. Above the thickest entry the answer is 1, the least e'
// a row may have.
double SpdrResonator::MaxEpsilon(double h) const {
    auto hi = table_.lower_bound(h);
    if (hi == table_.end())
        return 1.0;
    double top = hi->second.back().first;
    if (hi->first != h && hi != table_.begin())
        top = std::min(top, std::prev(hi)->second.back().first);
    return top;
}

// Interpolates in e' at both neighbouring thicknesses, then between them in h. With the header's
// example table, h = 0.00105 and e = 8 give 16 and 15.25, t = 0.5 and so K = 15.625. An h beyond
// either end takes the nearest thickness; past the thickest, e is ignored and its last K returned.
double SpdrResonator::K(double h, double e) const {
    auto hi = table_.lower_bound(h);
    if (hi == table_.end())
        return table_.rbegin()->second.back().second;
    if (hi->first == h || hi == table_.begin())
        return KAt(hi->second, e);
    const auto lo = std::prev(hi);
    const double t = (h - lo->first) / (hi->first - lo->first);
    return KAt(lo->second, e) + t * (KAt(hi->second, e) - KAt(lo->second, e));
}

} // namespace cavity
