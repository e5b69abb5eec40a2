/*
 * Turns command-line text into the transmission-line holder kept in config.line, then checks the
 * result as a whole. applyLineOption takes one option at a time and stores its numbers without
 * judging their range, because a rule such as the gap's also needs the slab's medium. checkLine
 * therefore has to run once all options are applied, and it does nothing unless the holder is
 * fitted. Both refuse a value by throwing std::invalid_argument with the option's name at the
 * front of the message.
 */
#include "sim/vna/LineOptions.h"

#include "sim/vna/OptionValue.h"

#include <stdexcept>

namespace velloran::sim {
namespace {

// A lone number is a real value: "2.2" gives 2.2 + 0j, while "2.2,-0.01" gives 2.2 - 0.01j. A
// second comma makes OptionNumbers throw.
cplx complexValue(const std::string& option, const std::string& value) {
    if (value.find(',') == std::string::npos)
        return {OptionNumber(option, value), 0.0};
    const auto v = OptionNumbers(option, value, 2);
    return {v[0], v[1]};
}

void fail(const std::string& why) {
    throw std::invalid_argument(why);
}

// Raw error terms of its own, so that only a calibration at its ports measures the holder.
void fitLineAnalyzer(AnalyzerConfig& config) {
    // Starting from a default ErrorModel drops raw terms set earlier, so a term not listed below
    // has its default value.
    config.raw = ErrorModel{};
    config.raw.ed1 = {{0.03, -0.015}, 0.2e-9};
    config.raw.es1 = {{0.05, 0.02}, 0.1e-9};
    config.raw.er1 = {{0.96, 0.04}, 0.7e-9};
    config.raw.ed2 = {{-0.02, 0.025}, 0.25e-9};
    config.raw.es2 = {{-0.04, 0.03}, 0.15e-9};
    config.raw.er2 = {{0.94, -0.03}, 0.75e-9};
    config.raw.et21 = {{0.92, 0.01}, 0.6e-9};
    config.raw.el21 = {{0.035, -0.02}, 0.1e-9};
    config.raw.et12 = {{0.9, -0.02}, 0.65e-9};
    config.raw.el12 = {{-0.03, 0.01}, 0.12e-9};
    config.raw.ex21 = {{1e-4, 0.0}, 0.0};
    config.raw.ex12 = {{-1e-4, 5e-5}, 0.0};
}

} // namespace

bool applyLineOption(AnalyzerConfig& config, const std::string& option, const std::string& value) {
    LineFixture& line = config.line;
    if (option == "--fixture") {
        // Assigned for either outcome, so of several --fixture options the last decides whether
        // checkLine has anything to check.
        line.fitted = value == "line";
        if (line.fitted)
            fitLineAnalyzer(config);
        return line.fitted;
    }
    if (option == "--holder-length")
        line.holderLength = OptionNumber(option, value);
    else if (option == "--sample-distance")
        line.distance = OptionNumber(option, value);
    else if (option == "--air-velocity")
        line.airVelocity = OptionNumber(option, value);
    else if (option == "--line-end" && value == "match")
        line.end = LineFixture::End::Match;
    else if (option == "--line-end" && value == "short")
        line.end = LineFixture::End::Short;
    else if (option == "--line-end")
        fail("--line-end: match or short, not " + value);
    else if (option == "--line-load") {
        // The name is resolved straight into line.load. Whether that load suits the holder is left
        // to checkLine, when the thicknesses and the distance are final.
        if (!lineLoadFromName(value, line.load))
            fail("--line-load: sample, backing, stack, stack-dielectric, second or empty, not " +
                 value);
    } else if (option == "--backing-thickness")
        line.backing.thickness = OptionNumber(option, value);
    else if (option == "--backing-epsilon")
        line.backing.epsilon = complexValue(option, value);
    else if (option == "--backing-mu")
        line.backing.mu = complexValue(option, value);
    else if (option == "--dielectric-thickness")
        line.dielectric.thickness = OptionNumber(option, value);
    else if (option == "--dielectric-epsilon")
        line.dielectric.epsilon = complexValue(option, value);
    else if (option == "--coax-gap") {
        // OptionNumbers throws unless there are exactly four values, so d[0] to d[3] exist. The
        // whole gap is replaced, so an earlier --waveguide-gap is forgotten.
        const auto d = OptionNumbers(option, value, 4);
        line.gap = {AirGap::Kind::Coaxial, d[0], d[1], d[2], d[3], 0.0, 0.0};
    } else if (option == "--waveguide-gap") {
        // The order is the one typed, the guide's width B first and the sample's D second. An
        // earlier --coax-gap is replaced in the same way.
        const auto w = OptionNumbers(option, value, 2);
        line.gap = {AirGap::Kind::Waveguide, 0.0, 0.0, 0.0, 0.0, w[0], w[1]};
    } else
        return false;
    return true;
}

void checkLine(const AnalyzerConfig& config) {
    const LineFixture& line = config.line;
    if (!line.fitted)
        return;
    const Slab& slab = config.slab;
    // The range checks are written as negated comparisons, so a NaN, for which the comparison is
    // false, would be refused along with values out of range.
    if (!(slab.thickness > 0.0))
        fail("--thickness: the sample must be thicker than 0");
    if (!(line.holderLength > 0.0))
        fail("--holder-length: the holder must be longer than 0");
    // The full speed of light, 1.0, is allowed but 0 is not. A speed given in metres per second,
    // such as 3e8, is refused.
    if (!(line.airVelocity > 0.0 && line.airVelocity <= 1.0))
        fail("--air-velocity: a velocity factor above 0, at most 1");
    // A distance of 0 is allowed and puts the sample's front face at port 1.
    if (!(line.distance >= 0.0))
        fail("--sample-distance: the distance must not be negative");
    // Unlike the sample, these layers may have zero thickness. Both are checked whatever load is
    // chosen, since the load can be changed later by a control line.
    if (!(line.backing.thickness >= 0.0) || !(line.dielectric.thickness >= 0.0))
        fail("--backing-thickness, --dielectric-thickness: a layer must not be thinner than 0");
    const AirGap& g = line.gap;
    // With 3, 3.1, 6.9 and 7 mm the sample fills 3.1 to 6.9 mm and leaves a gap at each conductor.
    // D1 = D2 or D3 = D4 means no gap on that side, but D2 must stay below D3 or no sample is
    // left.
    if (g.kind == AirGap::Kind::Coaxial &&
        (slab.medium != Slab::Medium::Coaxial ||
         !(0.0 < g.d1 && g.d1 <= g.d2 && g.d2 < g.d3 && g.d3 <= g.d4)))
        fail("--coax-gap: a coaxial line (--medium coax) and 0 < D1 <= D2 < D3 <= D4");
    // B = 10 mm with D = 9.8 mm leaves 0.2 mm of air, and D = B leaves none.
    if (g.kind == AirGap::Kind::Waveguide &&
        (slab.medium != Slab::Medium::Waveguide || !(0.0 < g.sampleWidth) ||
         !(g.sampleWidth <= g.guideWidth)))
        fail("--waveguide-gap: a waveguide (--medium waveguide) and 0 < D <= B");
    // lineLoadProblem answers with a reason, or with an empty string when the load fits. It is
    // asked last, so the dimensions it gets have already passed the checks above.
    if (const std::string why = lineLoadProblem(line, slab, line.load); !why.empty())
        fail("--line-load: " + why);
}

// The defaults quoted in this text are not read from the config, so a changed default or load name
// has to be changed here too.
std::string lineHelp() {
    return "  --fixture line [--holder-length M --sample-distance M --line-end match|short]\n"
           "      a transmission-line sample holder of --medium (coax, waveguide of\n"
           "      --broad-wall, or a free-space beam), M from port 1 to port 2 (default\n"
           "      0.05), the sample of --epsilon, --mu and --thickness with its front face\n"
           "      --sample-distance from port 1 (default 0.01). With --line-end short a short\n"
           "      stands right behind what it holds (at the sample's back face at the least);\n"
           "      with match (the default) the line runs on to port 2. S-parameters are the\n"
           "      cascade of every section's ABCD matrix; the analyzer keeps its own range and\n"
           "      has raw error terms of its own (\"analyzer calibrate\" corrects them).\n"
           "  --line-load sample|backing|stack|stack-dielectric|second|empty\n"
           "      what it holds at the start (default sample): the sample, the backing alone\n"
           "      where it lies behind the sample, the sample on the backing, the sample on\n"
           "      the backing and the dielectric, the sample twice as thick (its back face\n"
           "      where the sample's is), or nothing\n"
           "  --air-velocity V   waves cross the holder's air at V times the speed of light\n"
           "      (default 0.9996756578651, the air the calculation assumes)\n"
           "  --backing-thickness M --backing-epsilon RE,IM --backing-mu RE,IM\n"
           "  --dielectric-thickness M --dielectric-epsilon RE,IM   the stack's known layers\n"
           "      (default 0.005 m of 2.2,-0.01 and 0.00225 m of 6.89,-0.12)\n"
           "  --coax-gap D1,D2,D3,D4     a coaxial sample with air gaps: the line's inner\n"
           "      conductor D1, the sample's inner D2 and outer D3, the outer conductor D4 (m)\n"
           "  --waveguide-gap B,D        a waveguide sample D of the guide's small width B (m)\n"
           "  Control lines of the holder:\n"
           "      line load sample|backing|stack|stack-dielectric|second|empty\n"
           "      line end match|short          the line runs on to port 2, or is shorted\n"
           "      line distance M               the sample moved, front face M from port 1\n"
           "      line state?                   answers \"sample match 0.01\" and the like\n";
}

} // namespace velloran::sim
