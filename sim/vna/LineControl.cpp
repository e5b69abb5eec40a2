/*
 * Lets the operator change what the line holder contains, how it ends and where the sample sits,
 * or ask for all three. Each line is upper-cased and split into words, and the second word chooses
 * the command. A new load or distance is first tried with lineLoadProblem and stored only if it
 * fits.
 */
#include "sim/vna/LineControl.h"

#include "platform/text/Strings.h"
#include "sim/vna/ControlWords.h"

#include <charconv>
#include <cmath>
#include <locale>
#include <sstream>
#include <vector>

namespace velloran::sim {
std::string lineControl(Analyzer& analyzer, std::string_view text) {
    const std::vector<std::string> words = controlWords(text::ToUpperAscii(text));
    if (words.empty() || words[0] != "LINE")
        return "ERROR unknown control line";
    LineFixture& line = analyzer.config().line;
    const Slab& sample = analyzer.config().slab;
    if (!line.fitted)
        return "ERROR no line holder (start with --fixture line)";
    if (words.size() == 2 && words[1] == "STATE?") {
        std::ostringstream out;
        // The classic locale keeps the decimal separator a point whatever the program's global
        // locale is.
        out.imbue(std::locale::classic());
        out << lineLoadName(line.load) << (line.end == LineFixture::End::Short ? " short " : " match ")
            << line.distance;
        return out.str();
    }
    if (words.size() != 3)
        return "ERROR unknown control line";
    if (words[1] == "LOAD") {
        LineFixture::Load load{};
        if (!lineLoadFromName(lowerAscii(words[2]), load))
            return "ERROR load is sample, backing, stack, stack-dielectric, second or empty";
        if (const std::string why = lineLoadProblem(line, sample, load); !why.empty())
            return "ERROR " + why;
        line.load = load;
        return "OK";
    }
    if (words[1] == "END") {
        if (words[2] == "MATCH")
            line.end = LineFixture::End::Match;
        else if (words[2] == "SHORT")
            line.end = LineFixture::End::Short;
        else
            return "ERROR end is match or short";
        return "OK";
    }
    if (words[1] == "DISTANCE") {
        const std::string& w = words[2];
        double v = 0.0;
        const auto r = std::from_chars(w.data(), w.data() + w.size(), v);
        // The pointer test refuses trailing characters, as in 0.01M; isfinite refuses INF and NAN,
        // which from_chars itself accepts.
        if (r.ec != std::errc() || r.ptr != w.data() + w.size() || !std::isfinite(v) || v < 0.0)
            return "ERROR distance is a length in metres, not negative";
        // The copy is tested so that a refusal leaves the holder alone: with a 0.05 m holder and a
        // 0.01 m sample loaded, a distance of 0.045 would need 0.055 m.
        LineFixture moved = line;
        moved.distance = v;
        if (const std::string why = lineLoadProblem(moved, sample, line.load); !why.empty())
            return "ERROR " + why;
        line.distance = v;
        return "OK";
    }
    return "ERROR unknown control line";
}

} // namespace velloran::sim
