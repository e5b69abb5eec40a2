#include "sim/vna/ArchOptions.h"
#include "sim/vna/OptionValue.h"

#include <cmath>
#include <stdexcept>

namespace velloran::sim {

void fitArch(AnalyzerConfig& config) {
    config.arch.fitted = true;
    config.resonator.kind = Resonator::Kind::None;
    config.minFrequency = 1e9;
    config.maxFrequency = 20e9;
    config.raw = ErrorModel{};
    config.raw.ed1 = {{0.04, -0.02}, 0.3e-9};
    config.raw.er1 = {{0.95, 0.05}, 0.8e-9};
    config.raw.ed2 = {{-0.03, 0.02}, 0.3e-9};
    config.raw.er2 = {{0.93, -0.04}, 0.9e-9};
    config.raw.et21 = {{0.9, 0.0}, 0.5e-9};
    config.raw.et12 = {{0.88, 0.03}, 0.55e-9};
    config.raw.ex21 = {{2e-4, 0.0}, 0.0};
    config.raw.ex12 = {{-1e-4, 1e-4}, 0.0};
    for (const StateFile& file : config.stateFiles)
        if (file.name == "arch-cal.sta")
            return;
    config.stateFiles.push_back({"arch-cal.sta", true});
}

bool applyArchOption(AnalyzerConfig& config, const std::string& option, const std::string& value) {
    if (option == "--fixture") {
        if (value != "arch") {
            config.arch.fitted = false;
            return false;
        }
        fitArch(config);
        return true;
    }
    if (option == "--incidence") {
        config.arch.incidence = OptionNumber(option, value);
        return true;
    }
    return false;
}

void checkArch(const AnalyzerConfig& config) {
    if (!config.arch.fitted)
        return;
    const double a = config.arch.incidence;
    if (!(a >= 0.0 && a < 90.0))
        throw std::invalid_argument("--incidence: the angle must lie from 0 up to 90 degrees");
    if (!(config.slab.thickness > 0.0))
        throw std::invalid_argument("--thickness: the sample on the plate must be thicker than 0");
}

std::string archHelp() {
    return "  --fixture arch --incidence DEG --thickness M --epsilon RE,IM [--mu RE,IM]\n"
           "      two horns aimed at a metal plate at DEG from its normal (0 <= DEG < 90); the\n"
           "      sample lying on the plate is M thick (losses negative: 4.2,-0.6); the last\n"
           "      of a repeated option counts. S21 and S12 hold the leakage from horn to horn\n"
           "      (1.2 ns) and the plate's reflection (6 ns) of what lies on it; the analyzer\n"
           "      sweeps 1 to 20 GHz, has raw error terms of its own and a stored state\n"
           "      \"arch-cal.sta\" that corrects them. Gating weights the sweep by a Kaiser\n"
           "      window (beta 6) and divides it out afterwards.\n"
           "  Control lines on standard input (the operator at the fixture), one per line,\n"
           "  each answered on standard output by \"OK\" or \"ERROR <reason>\":\n"
           "      arch position te|tm           turn the arch to its TE or TM position\n"
           "      arch load empty|plate|sample  nothing, the bare plate, or the sample on it\n"
           "      arch state?                   answers \"te sample\" and the like\n";
}

} // namespace velloran::sim
