#include "sim/vna/SampleControl.h"

#include "sim/vna/ControlWords.h"
#include "sim/vna/OptionValue.h"

#include <sstream>
#include <stdexcept>
#include <vector>

namespace velloran::sim {
std::string sampleControl(Analyzer& analyzer, std::string_view text) {
    const std::vector<std::string> words = controlWords(lowerAscii(std::string(text)));
    if (words.size() < 3 || words.size() > 4 || words[0] != "sample" ||
        (words[1] != "epsilon" && words[1] != "mu"))
        return "ERROR unknown control line";
    AnalyzerConfig& config = analyzer.config();
    if (config.probe.fitted || config.arch.fitted || config.resonator.kind != Resonator::Kind::None)
        return "ERROR this fixture's sample is not a slab";
    const bool epsilon = words[1] == "epsilon";
    Slab changed = config.slab;
    SampleDispersion forms = config.dispersion;
    try {
        if (words.size() == 4) {
            (epsilon ? forms.epsilon : forms.mu) = dispersionOf(words[1], words[2], words[3]);
        } else {
            const std::string& w = words[2];
            const auto v = w.find(',') == std::string::npos
                               ? std::vector<double>{OptionNumber(words[1], w), 0.0}
                               : OptionNumbers(words[1], w, 2);
            (epsilon ? changed.epsilon : changed.mu) = cplx(v[0], v[1]);
            (epsilon ? forms.epsilon : forms.mu) = Dispersion{};
        }
    } catch (const std::invalid_argument& e) {
        return std::string("ERROR ") + e.what();
    }
    config.slab = changed;
    config.dispersion = forms;
    return "OK";
}

} // namespace velloran::sim
