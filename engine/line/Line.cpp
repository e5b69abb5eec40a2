#include "engine/line/Line.h"

void CLine::CopySettingsFrom(const CLine& source) {
    const std::string ownDescription = description;
    const int ownNumber = channelNumber;
    *this = source;
    description = ownDescription;
    channelNumber = ownNumber;
}
