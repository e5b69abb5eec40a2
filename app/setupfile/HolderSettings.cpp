/*
 * Names the first channel whose sample holder breaks the shared holder rule, and turns such a name
 * into an exception that refuses the file.
 */
#include "app/setupfile/HolderSettings.h"

#include "app/channel/ChannelMgr.h"
#include "app/setupfile/NonFiniteValue.h"
#include "engine/line/SampleHolder.h"

#include <stdexcept>

namespace setupfile {

std::string FirstImpossibleHolder(CChannelMgr& channels) {
    // The walk only needs a text per channel, so it serves here too: an empty refusal moves on to
    // the next channel.
    return FirstNonFiniteChannel(channels, [](const CLine& line) {
        const SampleHolder& h = line.holder;
        return StoredHolderRefusal(h.holderType, h.lengthUnit, h.holderLength, h.distanceToSample,
                                   h.sampleThickness,
                                   ModelReadsAirBesideSample(line.options.model));
    });
}

void RefuseImpossibleHolder(const std::string& inChannels) {
    if (!inChannels.empty())
        throw std::runtime_error("it holds a sample holder that cannot be (" + inChannels + ")");
}

} // namespace setupfile
