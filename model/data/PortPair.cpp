/*
 * Builds a port pair's label: 2 and 1 give "Port 2, 1".
 */
#include "model/data/PortPair.h"

std::string CPortPair::ToString() const {
    if (!IsValid())
        return {};
    std::string text = "Port " + std::to_string(port1);
    if (port2 > 0)
        text += ", " + std::to_string(port2);
    return text;
}
