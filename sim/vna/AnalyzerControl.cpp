#include "sim/vna/AnalyzerControl.h"

#include "platform/text/Strings.h"

#include <sstream>
#include <vector>

namespace velloran::sim {

std::string analyzerControl(Personality& personality, Analyzer& analyzer, std::string_view line) {
    std::istringstream in{text::ToUpperAscii(line)};
    std::vector<std::string> words;
    for (std::string w; in >> w;)
        words.push_back(w);
    if (words.size() == 2 && words[0] == "ANALYZER" && words[1] == "CALIBRATE") {
        personality.calibrateAtPanel(analyzer);
        return "OK";
    }
    if (words.size() == 2 && words[0] == "ANALYZER" && words[1] == "CORRECTION?")
        return analyzer.correctionActive() ? "on" : "off";
    return "ERROR unknown control line";
}

} // namespace velloran::sim
