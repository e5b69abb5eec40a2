#include "sim/vna/ProbeOptions.h"

#include "sim/vna/ProbeAperture.h"

#include <stdexcept>

namespace velloran::sim {

bool applyProbeOption(AnalyzerConfig& config, const std::string& option, const std::string& value) {
    ProbeFixture& p = config.probe;
    auto control = [&](const std::string& line) {
        const std::string answer = probeControl(p, line);
        if (answer != "OK")
            throw std::invalid_argument(option + " " + value + ": " + answer.substr(6));
    };
    if (option == "--fixture" && value == "probe") {
        p.fitted = true;
        p.impedanceAnalyzer = namesImpedanceAnalyzer(config.identification);
        return true;
    }
    if (option == "--probe-type") {
        if (value.size() != 1 || value[0] < '0' || value[0] > '3')
            throw std::invalid_argument("--probe-type: 0, 1, 2 or 3, not " + value);
        p.probeType = value[0] - '0';
        return true;
    }
    if (option == "--material") {
        if (value == "sample")
            p.material = ProbeFixture::Material::Sample;
        else if (value == "water")
            p.material = ProbeFixture::Material::Water;
        else
            control("probe " + value);
        return true;
    }
    if (option == "--water-temperature") {
        control("probe water " + value);
        return true;
    }
    if (option == "--probe-noise") {
        control("probe noise " + value);
        return true;
    }
    if (option == "--debye") {
        control("probe debye " + value);
        return true;
    }
    if (option == "--epsilon")
        control("probe epsilon " + value);
    if (option == "--identification")
        p.impedanceAnalyzer = namesImpedanceAnalyzer(value);
    return false;
}

} // namespace velloran::sim
