#include "methods/arch/document/ArchFiniteSettings.h"

#include "methods/arch/document/ArchChannels.h"

#include <cmath>
#include <utility>

namespace archfile {
namespace {

std::string FirstOf(const CArch& a) {
    const std::pair<const char*, double> values[] = {
        {"the IF bandwidth", a.m_ifBandwidth},
        {"the source power", a.m_sourcePower},
        {"the S21 gate centre", a.m_gateCentreS21},
        {"the S12 gate centre", a.m_gateCentreS12},
        {"the search start", a.m_searchStartNs},
        {"the search stop", a.m_searchStopNs},
        {"the gate span", a.m_gateSpanNs},
        {"the lowest frequency", a.m_minFrequency},
        {"the highest frequency", a.m_maxFrequency},
        {"the start frequency", a.m_startFrequency},
        {"the stop frequency", a.m_stopFrequency},
        {"the conductor's inner diameter", a.m_conductorInnerDiameter},
        {"the conductor's outer diameter", a.m_conductorOuterDiameter},
        {"the sample's inner diameter", a.m_sampleInnerDiameter},
        {"the sample's outer diameter", a.m_sampleOuterDiameter},
        {"the holder length", a.m_holderLength},
        {"the sample thickness", a.m_sampleThickness},
        {"the distance to the sample", a.m_distanceToSample},
        {"the cutoff frequency", a.m_cutoffFrequency},
        {"the waveguide width", a.m_waveguideWidth},
        {"the sample width", a.m_sampleWidth},
        {"the speed of light", a.m_speedOfLight},
        {"the permeability of free space", a.m_mu0},
        {"the permittivity of free space", a.m_epsilon0},
        {"the air velocity factor", a.m_airVelocityFactor},
    };
    for (const auto& [name, value] : values) {
        if (!std::isfinite(value))
            return name;
    }
    for (int i = 0; i < a.m_frequencies.GetSize(); ++i) {
        if (!std::isfinite(a.m_frequencies[i]))
            return "the frequency of point " + std::to_string(i + 1);
    }
    return {};
}

} // namespace

std::string FirstNonFiniteSetting(CArchChannelMgr& channels) {
    channels.ResetIterator();
    while (channels.MoveNext()) {
        const int number = channels.GetCurrentNumber();
        if (const CArch* arch = channels.GetChannel(number)) {
            if (std::string what = FirstOf(*arch); !what.empty())
                return "channel " + std::to_string(number) + ": " + what;
        }
    }
    return {};
}

} // namespace archfile
