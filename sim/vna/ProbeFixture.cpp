#include "sim/vna/ProbeFixture.h"

#include "sim/vna/ProbeAperture.h"

#include <charconv>
#include <cmath>
#include <numbers>
#include <sstream>
#include <vector>

namespace velloran::sim {
namespace {

// A module state on the side away from port 1 presents its standard to the probe: port 1
// sees into the module's nearly matched switch.
constexpr cplx kFarSide{0.03, 0.02};

// The move of a state that does not repeat, after `n` switchings.
cplx wander(int n) {
    return std::polar(0.01 * (1 + n % 3), 0.7 * n);
}

bool numbers(std::string_view text, std::vector<double>& out, std::size_t count) {
    out.clear();
    std::size_t at = 0;
    while (true) {
        const std::size_t comma = text.find(',', at);
        const std::string_view part =
            text.substr(at, comma == std::string_view::npos ? std::string_view::npos : comma - at);
        double v = 0;
        const auto r = std::from_chars(part.data(), part.data() + part.size(), v);
        if (r.ec != std::errc() || r.ptr != part.data() + part.size() || !std::isfinite(v))
            return false;
        out.push_back(v);
        if (comma == std::string_view::npos)
            break;
        at = comma + 1;
    }
    return out.size() == count;
}

} // namespace

cplx ProbeFixture::materialPermittivity(double f) const {
    switch (material) {
    case Material::Water:
        return waterPermittivity(f, waterCelsius);
    case Material::Sample:
        return debye ? debyePermittivity(f, debyeEpsS, debyeEpsInf, debyeTau) : sample;
    case Material::Air:
    case Material::Short:
    case Material::Load:
        break;
    }
    return 1.0;
}

cplx ProbeFixture::moduleStandard(ModuleState state, double f) const {
    const int n = moduleRepeats ? 0 : moduleSwitchings;
    const cplx move = moduleRepeats ? cplx(0.0) : wander(n);
    switch (state) {
    case ModuleState::Open:
        return std::polar(0.98, -2.0 * std::numbers::pi * f * 25e-12) + move;
    case ModuleState::Short:
        return -std::polar(0.97, -2.0 * std::numbers::pi * f * 20e-12) + move;
    case ModuleState::Load:
        return cplx(0.02, -0.01) + move;
    case ModuleState::Thru:
        break;
    }
    return move;
}

cplx ProbeFixture::behindBox(double f) const {
    if (moduleFitted && moduleState != ModuleState::Thru) {
        const int facing = moduleTurned ? 1 : 0;
        return moduleSide == facing ? moduleStandard(moduleState, f) : kFarSide;
    }
    cplx g;
    switch (material) {
    case Material::Short:
        g = -1.0;
        break;
    case Material::Load:
        g = 0.0;
        break;
    default:
        g = probeReflection(probeType, impedanceAnalyzer, f, materialPermittivity(f));
        break;
    }
    // A thru that does not repeat leaves a small reflection of its own in the path.
    if (moduleFitted && !moduleRepeats)
        g += 0.1 * wander(moduleSwitchings);
    return g;
}

cplx ProbeFixture::reflection(double f) const {
    const cplx drift = (1.0 - driftLoss) * std::polar(1.0, -2.0 * std::numbers::pi * f * driftDelay);
    const cplx g = behindBox(f);
    const cplx s = es.at(f) * drift;
    const cplx read = ed.at(f) + er.at(f) * drift * g / (1.0 - s * g);
    if (noiseDb <= 0.0)
        return read;
    std::normal_distribution<double> unit(0.0, 1.0);
    const double magnitude = noiseDb * unit(noise);
    const double phase = noiseDb * std::log(10.0) / 20.0 * unit(noise); // rad
    return read * std::polar(std::pow(10.0, magnitude / 20.0), phase);
}

std::string probeControl(ProbeFixture& p, std::string_view line) {
    std::istringstream in{std::string(line)};
    std::string what, verb, value, extra;
    in >> what >> verb >> value >> extra;
    if (!extra.empty())
        return "ERROR too many words";
    std::vector<double> v;
    using M = ProbeFixture::Material;
    using S = ProbeFixture::ModuleState;
    if (what == "probe") {
        if ((verb == "air" || verb == "short" || verb == "load") && value.empty()) {
            p.material = verb == "air" ? M::Air : verb == "short" ? M::Short : M::Load;
            return "OK";
        }
        if (verb == "water" && numbers(value, v, 1)) {
            p.material = M::Water;
            p.waterCelsius = v[0];
            return "OK";
        }
        if (verb == "epsilon" && numbers(value, v, 2)) {
            p.material = M::Sample;
            p.debye = false;
            p.sample = {v[0], v[1]};
            return "OK";
        }
        if (verb == "debye" && numbers(value, v, 3)) {
            p.material = M::Sample;
            p.debye = true;
            p.debyeEpsS = v[0];
            p.debyeEpsInf = v[1];
            p.debyeTau = v[2];
            return "OK";
        }
        if (verb == "noise" && numbers(value, v, 1) && v[0] >= 0.0 && v[0] <= 1.0) {
            p.noiseDb = v[0];
            p.noise = std::mt19937_64(ProbeFixture::kNoiseStream);
            return "OK";
        }
        if (verb == "drift" && numbers(value, v, 2) && v[0] < 1.0) {
            p.driftLoss = v[0];
            p.driftDelay = v[1];
            return "OK";
        }
        return "ERROR probe: air, short, load, water C, epsilon RE,IM, debye ES,EINF,TAU, "
               "drift LOSS,DELAY or noise DB (0 to 1)";
    }
    if (what == "module") {
        if (value.empty() && (verb == "attach" || verb == "detach" || verb == "turn")) {
            if (verb == "turn")
                p.moduleTurned = !p.moduleTurned;
            else
                p.moduleFitted = verb == "attach";
            return "OK";
        }
        if (verb == "repeat" && (value == "on" || value == "off")) {
            p.moduleRepeats = value == "on";
            return "OK";
        }
        if (verb == "thru" && value.empty()) {
            p.moduleState = S::Thru;
            ++p.moduleSwitchings;
            return "OK";
        }
        if ((verb == "open" || verb == "short" || verb == "load") && (value == "A" || value == "B")) {
            p.moduleState = verb == "open" ? S::Open : verb == "short" ? S::Short : S::Load;
            p.moduleSide = value == "A" ? 0 : 1;
            ++p.moduleSwitchings;
            return "OK";
        }
        return "ERROR module: attach, detach, turn, repeat on|off, thru, open|short|load A|B";
    }
    return "ERROR unknown control (probe ... or module ...)";
}

} // namespace velloran::sim
