/*
 * Checks channel settings for values that are not finite, such as NaN or infinity, and reports the
 * first one as text. FirstOf pairs one channel's numbers with readable names, and
 * FirstNonFiniteSetting hands that function to the setup-file helper that works on the channel
 * manager. An operator-facing name therefore lives here, while the test itself is shared code.
 */
#include "methods/arch/document/ArchFiniteSettings.h"

#include "app/setupfile/NonFiniteValue.h"
#include "methods/arch/document/ArchChannels.h"

#include <utility>

namespace archfile {
namespace {

std::string FirstOf(const CArch& a) {
    // A setting is covered only if it has a row here, so a new floating-point member of the
    // channel needs its own entry.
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
    // The frequency list goes in separately because it holds many values and has no row of its own
    // in the table.
    return setupfile::FirstNonFinite(values, a.m_frequencies);
}

} // namespace

std::string FirstNonFiniteSetting(CArchChannelMgr& channels) {
    return setupfile::FirstNonFiniteChannel(channels, FirstOf);
}

} // namespace archfile
