#pragma once
// The Save S-Parameters dialog's state and rules: number format, frequency unit, comment and
// file path. One object lives for the whole run, so the format, comment and path of the last
// use are offered again; the unit starts at "Hz" each time.

#include <string>
#include <vector>

namespace datafiles {

struct SaveSnPOptions {
    static const std::vector<std::string>& Formats(); // "Magnitude (MA)", "Log Mag (DB)", ...
    static const std::vector<std::string>& Units();   // "GHz", "MHz", "kHz", "Hz"

    std::string caption;
    int format = 0; // 0 MA, 1 DB, 2 RI
    std::string unit = "Hz";
    std::string comment; // as typed, lines separated by "\r\n" or "\n"
    std::vector<std::string> commentLines;
    std::string path;

    // Opening: the unit goes back to "Hz".
    void Open() { unit = "Hz"; }
    bool CanAccept() const { return !path.empty(); }
    // "Browse" chose a path: ".s2p" is appended unless the name's extension is S2P in any case.
    void ChoosePath(const std::string& chosen);
    // "OK": the format from its list text, the unit text, the comment's non-empty lines.
    void Accept(const std::string& formatText, const std::string& unitText);
};

} // namespace datafiles
