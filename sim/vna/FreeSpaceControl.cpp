/*
 * Turns one line from the operator into a change of the standard between the faces, or into a
 * report of it. The line is upper-cased and split at blanks, then must pass the checks on its
 * first word and on the fitted fixture before the two commands are tried. A new standard is
 * written straight into the analyzer's config.
 */
#include "sim/vna/FreeSpaceControl.h"

#include "platform/text/Strings.h"

#include <sstream>
#include <vector>

namespace velloran::sim {

std::string freeSpaceControl(Analyzer& analyzer, std::string_view line) {
    std::istringstream in{text::ToUpperAscii(line)};
    std::vector<std::string> words;
    for (std::string w; in >> w;)
        words.push_back(w);
    // The emptiness test comes first because a blank line has no words[0].
    if (words.empty() || words[0] != "FREESPACE")
        return "ERROR unknown control line";
    Fixture& x = analyzer.config().fixture;
    if (!x.fitted)
        return "ERROR no free-space fixture (start with --fixture freespace)";
    using Standard = Fixture::Standard;
    if (words.size() == 2 && words[1] == "STATE?")
        return x.standard == Standard::Plate    ? "plate"
               : x.standard == Standard::Empty  ? "empty"
               : x.standard == Standard::Closed ? "closed"
                                                : "sample";
    if (words.size() == 3 && words[1] == "LOAD") {
        if (words[2] == "SAMPLE")
            x.standard = Standard::Sample;
        else if (words[2] == "PLATE")
            x.standard = Standard::Plate;
        else if (words[2] == "EMPTY")
            x.standard = Standard::Empty;
        else if (words[2] == "CLOSED")
            x.standard = Standard::Closed;
        else
            return "ERROR load is sample, plate, empty or closed";
        return "OK";
    }
    return "ERROR unknown control line";
}

} // namespace velloran::sim
