#include "sim/vna/ResonatorOptions.h"
#include "sim/vna/OptionValue.h"

#include <cmath>
#include <stdexcept>

namespace velloran::sim {
namespace {


void fail(const std::string& why) {
    throw std::invalid_argument(why);
}

} // namespace

bool applyResonatorOption(AnalyzerConfig& config, const std::string& option,
                          const std::string& value) {
    Resonator& r = config.resonator;
    if (option == "--fixture") {
        if (value == "cavity")
            r.kind = Resonator::Kind::Cavity;
        else if (value == "spdr")
            r.kind = Resonator::Kind::SplitPost;
        else
            fail("--fixture: unknown fixture " + value + " (line, freespace, probe, arch, cavity or spdr)");
    } else if (option == "--resonance") {
        r.resonance = OptionNumber(option, value);
    } else if (option == "--q") {
        r.q = OptionNumber(option, value);
    } else if (option == "--volume") {
        r.volume = OptionNumber(option, value);
    } else if (option == "--sample-volume") {
        r.sampleVolume = OptionNumber(option, value);
    } else if (option == "--sample-thickness") {
        r.sampleThickness = OptionNumber(option, value);
    } else if (option == "--spdr-k") {
        const auto comma = value.find(',');
        r.k0 = OptionNumber(option, value.substr(0, comma));
        r.k1 = comma == std::string::npos ? 0.0 : OptionNumber(option, value.substr(comma + 1));
    } else {
        return false;
    }
    return true;
}

void checkResonator(const AnalyzerConfig& config) {
    const Resonator& r = config.resonator;
    if (r.kind == Resonator::Kind::None)
        return;
    if (!(r.resonance > 0.0))
        fail("--resonance: a resonator needs a resonance above 0 Hz");
    if (!(r.q > 0.0))
        fail("--q: a resonator needs a Q above 0");
    if (r.sampleVolume < 0.0 || r.sampleThickness < 0.0)
        fail("the sample's size cannot be negative");
    if (!r.HasSample())
        return;
    if (config.slab.epsilon.imag() > 0.0)
        fail("--epsilon: the sample's loss (the imaginary part) must be 0 or negative");
    if (r.kind == Resonator::Kind::Cavity && !(r.volume > r.sampleVolume))
        fail("--volume: the cavity must be larger than the sample (--sample-volume)");
    if (r.kind == Resonator::Kind::SplitPost && !(r.k0 > 0.0))
        fail("--spdr-k: the split post needs a filling constant K0 above 0");
    const Resonance loaded = loadedResonance(r, config.slab.epsilon);
    if (!(loaded.frequency > 0.0) || !(loaded.q > 0.0))
        fail("--epsilon: the sample moves the resonance to or below 0 Hz");
}

} // namespace velloran::sim
