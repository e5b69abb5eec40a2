#include "sim/vna/ArchControl.h"

#include "platform/text/Strings.h"

#include <sstream>
#include <vector>

namespace velloran::sim {

std::string archControl(Analyzer& analyzer, std::string_view line) {
    std::istringstream in{text::ToUpperAscii(line)};
    std::vector<std::string> words;
    for (std::string w; in >> w;)
        words.push_back(w);
    if (words.empty() || words[0] != "ARCH")
        return "ERROR unknown control line";
    ArchFixture& arch = analyzer.config().arch;
    if (!arch.fitted)
        return "ERROR no arch fixture (start with --fixture arch)";
    if (words.size() == 2 && words[1] == "STATE?") {
        const char* load = arch.load == ArchFixture::Load::Nothing ? "empty"
                           : arch.load == ArchFixture::Load::Plate ? "plate"
                                                                   : "sample";
        return std::string(arch.position == ArchFixture::Position::TE ? "te " : "tm ") + load;
    }
    if (words.size() == 3 && words[1] == "POSITION") {
        if (words[2] == "TE")
            arch.position = ArchFixture::Position::TE;
        else if (words[2] == "TM")
            arch.position = ArchFixture::Position::TM;
        else
            return "ERROR position is te or tm";
        return "OK";
    }
    if (words.size() == 3 && words[1] == "LOAD") {
        if (words[2] == "EMPTY")
            arch.load = ArchFixture::Load::Nothing;
        else if (words[2] == "PLATE")
            arch.load = ArchFixture::Load::Plate;
        else if (words[2] == "SAMPLE")
            arch.load = ArchFixture::Load::Sample;
        else
            return "ERROR load is empty, plate or sample";
        return "OK";
    }
    return "ERROR unknown control line";
}

} // namespace velloran::sim
