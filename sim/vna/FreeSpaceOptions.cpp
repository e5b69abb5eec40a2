/*
 * Builds the configuration of a free-space measurement from command-line options.
 * applyFreeSpaceOption takes them one at a time and mostly just stores the value, while
 * fitFreeSpace writes a whole set of error terms at once. finishFreeSpace is to run once after the
 * last option: it takes the face distance from the sample's thickness, strikes out unwanted error
 * terms and adds the standoff's delays. The other free-space options may thus stand before or
 * after --fixture freespace.
 */
#include "sim/vna/FreeSpaceOptions.h"

#include "sim/vna/OptionValue.h"

#include <stdexcept>

namespace velloran::sim {
namespace {

// The time grid of 201 points from 2 to 18 GHz: one step, s.
constexpr double kTimeStep = 1.0 / (201 * 80e6);
constexpr double kSpeedOfLight = 299792458.0;

// Only what a response calibration removes stays: each error set names the terms it keeps.
void keepErrors(AnalyzerConfig& config) {
    Fixture& x = config.fixture;
    ErrorModel& raw = config.raw;
    if (x.errors == Fixture::Errors::Full)
        return;
    // Neither kind has a mismatch: no source or load match, no reflection of a box.
    raw.es1 = raw.es2 = raw.el21 = raw.el12 = DelayedTerm{};
    x.port1.inner = x.port2.inner = DelayedTerm{};
    x.port1.outer = x.port2.outer = DelayedTerm{};
    if (x.errors == Fixture::Errors::Transmission) {
        // The faces at the ports; reflections perfect, transmissions with isolation and
        // tracking.
        raw.ed1 = raw.ed2 = DelayedTerm{};
        // Tracking and transmission are factors, so their neutral value is 1; a zero would wipe
        // out the signal itself.
        raw.er1 = raw.er2 = DelayedTerm{1.0};
        x.port1.transmission = x.port2.transmission = DelayedTerm{1.0};
        return;
    }
    // What stays for tracking is er1, er2, et21 and et12, and the transmissions of both boxes with
    // their delays.
    raw.ed1 = raw.ed2 = raw.ex21 = raw.ex12 = DelayedTerm{};
}

// Each aperture `standoff` of air before its face: the box's transmission that much longer,
// the aperture's reflection seen from the face a round trip of it away.
void standOff(Fixture& x) {
    // At the fitted air velocity 0.0093188813 m takes 31.1 ps, half of kTimeStep, so the round
    // trip added to inner is one whole step. The delays are added to those already there, so a
    // second run would count the standoff twice.
    const double delay = x.standoff / (kSpeedOfLight * x.airVelocity);
    for (FixtureBox* box : {&x.port1, &x.port2}) {
        box->transmission.delay += delay;
        box->inner.delay += 2.0 * delay;
    }
}

// Overwrites the medium, the sweep limit, the air velocity, the boxes and the raw terms, but
// leaves errors, standoff, leakage and the slab's thickness as earlier options set them.
void fitFreeSpace(AnalyzerConfig& config) {
    config.fixture.fitted = true;
    config.slab.medium = Slab::Medium::FreeSpace;
    config.maxFrequency = 20e9;
    Fixture& x = config.fixture;
    x.airVelocity = 0.9996756578651; // the air the calculation's rotation assumes
    // Each antenna's round trip one step of the grid; its reflections at aperture and face.
    x.port1.outer = {{0.12, -0.05}, 0.0};
    // Half a step each way makes one step for the round trip through this box, and also one step
    // for a single pass through both boxes.
    x.port1.transmission = {{0.85, 0.2}, kTimeStep / 2.0};
    x.port1.inner = {{-0.08, 0.1}, 0.0};
    x.port2.outer = {{-0.06, 0.09}, 0.0};
    x.port2.transmission = {{0.9, -0.15}, kTimeStep / 2.0};
    x.port2.inner = {{0.1, 0.04}, 0.0};
    config.raw = ErrorModel{};
    config.raw.ed1 = {{0.05, 0.02}, 0.3e-9};
    config.raw.es1 = {{0.1, -0.05}, 0.1e-9};
    config.raw.er1 = {{0.9, 0.1}, 1e-9};
    config.raw.ex21 = {{1e-4, 0.0}, 0.0};
    config.raw.et21 = {{0.85, 0.0}, 2e-9};
    config.raw.el21 = {{0.07, 0.02}, 0.2e-9};
    config.raw.ed2 = {{-0.04, 0.03}, 0.25e-9};
    config.raw.es2 = {{0.08, 0.06}, 0.15e-9};
    config.raw.er2 = {{0.95, -0.1}, 1.1e-9};
    config.raw.ex12 = {{-2e-4, 1e-4}, 0.0};
    config.raw.et12 = {{0.8, 0.1}, 2.1e-9};
    config.raw.el12 = {{0.06, -0.03}, 0.3e-9};
    // A state already listed is not added again when the option is repeated. The return leaves the
    // whole function, so any further setup belongs before this search.
    for (const StateFile& file : config.stateFiles)
        if (file.name == "freespace-cal.sta")
            return;
    config.stateFiles.push_back({"freespace-cal.sta", true});
}

} // namespace

bool applyFreeSpaceOption(AnalyzerConfig& config, const std::string& option,
                          const std::string& value) {
    if (option == "--fixture") {
        // Another fixture name only clears the flag, which makes finishFreeSpace return at once;
        // false tells the caller that the value was not taken here.
        if (value != "freespace") {
            config.fixture.fitted = false;
            return false;
        }
        fitFreeSpace(config);
        return true;
    }
    // Only the choice is stored, since the terms it strikes out may not be written until a later
    // --fixture freespace.
    if (option == "--fixture-errors") {
        if (value == "full")
            config.fixture.errors = Fixture::Errors::Full;
        else if (value == "transmission")
            config.fixture.errors = Fixture::Errors::Transmission;
        else if (value == "tracking")
            config.fixture.errors = Fixture::Errors::Tracking;
        else
            throw std::invalid_argument("--fixture-errors: full, transmission or tracking, not '" +
                                        value + "'");
        return true;
    }
    if (option == "--antenna-standoff") {
        const double m = OptionNumber(option, value);
        if (m < 0.0)
            throw std::invalid_argument("--antenna-standoff: a distance of 0 m or more");
        config.fixture.standoff = m;
        return true;
    }
    if (option == "--plate-leakage") {
        // The numbers are the real and the imaginary part: 0.01,0 lets a hundredth of the wave's
        // amplitude past the plate.
        const auto v = OptionNumbers(option, value, 2);
        config.fixture.leakage = {v[0], v[1]};
        return true;
    }
    return false;
}

void finishFreeSpace(AnalyzerConfig& config) {
    if (!config.fixture.fitted)
        return;
    // The negated comparison refuses a NaN as well as zero and negative values.
    if (!(config.slab.thickness > 0.0))
        throw std::invalid_argument("--thickness: the sample must be thicker than 0");
    config.fixture.length = config.slab.thickness;
    // This error set replaces both box transmissions by a plain 1, which leaves no path for a
    // standoff to lengthen.
    if (config.fixture.errors == Fixture::Errors::Transmission && config.fixture.standoff > 0.0)
        throw std::invalid_argument(
            "--antenna-standoff: --fixture-errors transmission has the faces at the ports");
    // standOff comes second because keepErrors replaces whole terms, delays included.
    keepErrors(config);
    standOff(config.fixture);
}

// Option names, control words and the grid distance are written out by hand, so a change to the
// parsing, to kTimeStep or to the air velocity needs one in this text too.
std::string freeSpaceHelp() {
    return "  --fixture freespace [--plate-leakage RE,IM] [--fixture-errors SET]\n"
           "      [--antenna-standoff M]\n"
           "      two antennas (or a corrugated-waveguide kit's transitions), an error box\n"
           "      each between its port and its face of the sample position; between the\n"
           "      faces the sample of --epsilon, --mu and --thickness (the faces' distance),\n"
           "      the metal plate (a short at either face, RE,IM passing it) or nothing. The\n"
           "      analyzer sweeps up to 20 GHz and has raw error terms of its own, which\n"
           "      \"analyzer calibrate\" or the stored state \"freespace-cal.sta\" correct at\n"
           "      the ports; the boxes' delays lie on the time grid of 201 points from 2 to\n"
           "      18 GHz (with --thickness 0.0093188813 the faces' round trip too), where a\n"
           "      gated calibration removes exactly what it assumes it removes.\n"
           "      --fixture-errors full (the default: every term of analyzer and boxes),\n"
           "      transmission (the faces at the ports, the analyzer's only errors its\n"
           "      transmissions' isolation and tracking) or tracking (reflection and\n"
           "      transmission tracking alone): what a response calibration removes.\n"
           "      --antenna-standoff M puts each antenna's aperture M of air before its face:\n"
           "      its reflection towards the sample comes a round trip through M after the\n"
           "      face's, where a gate can keep it apart from the sample's echoes (on the\n"
           "      same grid when M is a multiple of 0.0093188813).\n"
           "  Control lines of the free-space fixture:\n"
           "      freespace load sample|plate|empty|closed   the standard between the faces\n"
           "                                          (closed: the faces joined, a thru)\n"
           "      freespace state?                    answers \"sample\" and the like\n";
}

} // namespace velloran::sim
