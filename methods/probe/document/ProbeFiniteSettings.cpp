/*
 * Checks the channels' settings for values that are not finite. FirstNonFiniteSetting hands
 * FirstOf to the shared channel walk, and FirstOf pairs a channel's numbers with the names the
 * operator reads.
 */
#include "methods/probe/document/ProbeFiniteSettings.h"

#include "app/setupfile/NonFiniteValue.h"
#include "methods/probe/document/ProbeChannels.h"

#include <utility>
#include <vector>

namespace vovur::setup {
namespace {

// A setting missing from this list is not checked by name, so a new numeric channel field needs
// its entry here.
std::string FirstOf(const CProbe& p) {
    std::vector<std::pair<std::string, double>> values = {
        {"the IF bandwidth", p.m_dIfBandwidth},
        {"the source power", p.m_dPower},
        {"the twin line's diameter", p.m_dTwinDiameter},
        {"the twin line's spacing", p.m_dTwinSpacing},
        {"the twin line's depth", p.m_dTwinDepth},
        {"the twin line's load", p.m_dTwinLoad},
        {"the start frequency", p.m_dStart},
        {"the stop frequency", p.m_dStop},
        {"coefficient a0", p.m_dCoefA0},
        {"coefficient d", p.m_dCoefD},
        {"the coefficients' scale", p.m_dCoefScale},
        {"the water temperature", p.m_dWaterTemp},
    };
    // a0 has a field of its own, so the array starts at a1: m_adCoef[2] is reported as
    // "coefficient a3".
    for (std::size_t k = 0; k < p.m_adCoef.size(); ++k)
        values.emplace_back("coefficient a" + std::to_string(k + 1), p.m_adCoef[k]);
    for (std::size_t k = 0; k < 3; ++k) {
        const std::string standard = "standard " + std::to_string(k + 1) + "'s ";
        values.emplace_back(standard + "alpha", p.m_dStdAlpha[k]);
        values.emplace_back(standard + "e' at infinite frequency", p.m_dStdEpsInf[k]);
        values.emplace_back(standard + "static e'", p.m_dStdEpsS[k]);
        values.emplace_back(standard + "relaxation time", p.m_dStdTau[k]);
    }
    // The frequency list goes along separately, as its points have no names of their own.
    return setupfile::FirstNonFinite(values, p.m_freqs);
}

} // namespace

std::string FirstNonFiniteSetting(CProbeChannelMgr& channels) {
    return setupfile::FirstNonFiniteChannel(channels, FirstOf);
}

} // namespace vovur::setup
