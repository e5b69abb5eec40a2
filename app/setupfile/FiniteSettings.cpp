/*
 * Finds the first sweep or holder value that is infinite or NaN among the channels of a loaded
 * setup file and names it. FirstOf judges one channel; the shared walk calls it channel by
 * channel, stops at the first name it gets and puts the channel number in front.
 */
#include "app/setupfile/FiniteSettings.h"

#include "app/channel/ChannelMgr.h"
#include "app/setupfile/NonFiniteValue.h"

#include <utility>

namespace setupfile {
namespace {

std::string FirstOf(const CLine& line) {
    const LineSweep& s = line.sweep;
    const SampleHolder& h = line.holder;
    // The order decides which value is named when several are bad: with a NaN start frequency and
    // an infinite sample width, only the start frequency is told. A new numeric setting is checked
    // only once it has a row here.
    const std::pair<const char*, double> values[] = {
        {"the IF bandwidth", s.ifBandwidth},
        {"the source power", s.sourcePower},
        {"the start frequency", s.startFrequency},
        {"the stop frequency", s.stopFrequency},
        {"the holder length", h.holderLength},
        {"the sample thickness", h.sampleThickness},
        {"the distance to the sample", h.distanceToSample},
        {"the cutoff frequency", h.cutoffFrequency},
        {"the conductor's inner diameter", h.conductorInnerDiameter},
        {"the conductor's outer diameter", h.conductorOuterDiameter},
        {"the sample's inner diameter", h.sampleInnerDiameter},
        {"the sample's outer diameter", h.sampleOuterDiameter},
        {"the sample width", h.sampleWidth},
        {"the waveguide width", h.waveguideWidth},
        {"the port 1 layer's e''", h.port1EpsImag},
        {"the port 1 layer's e'", h.port1EpsReal},
        {"the port 1 layer's thickness", h.port1Thickness},
        {"the port 2 layer's thickness", h.port2Thickness},
        {"the port 2 layer's e''", h.port2EpsImag},
        {"the port 2 layer's e'", h.port2EpsReal},
        {"the backing's e''", h.backingEpsImag},
        {"the backing's e'", h.backingEpsReal},
        {"the dielectric's e''", h.dielectricEpsImag},
        {"the dielectric's e'", h.dielectricEpsReal},
        {"the backing thickness", h.backingThickness},
        {"the dielectric thickness", h.dielectricThickness},
    };
    // The frequency list is looked at only after the named values pass; its index 0 is told as
    // point 1.
    return setupfile::FirstNonFinite(values, s.frequencyList);
}

} // namespace

// Channels are taken by reference to non-const because the walk moves the manager's own iterator.
std::string FirstNonFiniteSetting(CChannelMgr& channels) {
    return setupfile::FirstNonFiniteChannel(channels, FirstOf);
}

} // namespace setupfile
