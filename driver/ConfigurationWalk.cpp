/*
 * Finds the first interface with alternate setting 0 in a USB configuration descriptor, and its
 * endpoints, in one pass over the length-prefixed descriptors. The pass runs to the end even after
 * the endpoints are collected, so a malformed tail still fails the walk.
 */
#include "driver/ConfigurationWalk.h"

namespace velloran::driver {

bool walkConfiguration(const std::uint8_t* d, std::size_t length, ConfigurationLayout& layout) {
    layout = {};
    if (length < 9 || d[0] < 9 || d[1] != 2)
        return false;
    bool found = false, done = false;
    std::size_t wanted = 0;
    for (std::size_t i = 0; i < length;) {
        if (length - i < 2 || d[i] < 2 || d[i] > length - i)
            return false;
        const std::uint8_t len = d[i], type = d[i + 1];
        if (type == 4 && len >= 9) {
            // Any later interface descriptor, another alternate setting included, closes the
            // endpoint list.
            if (found)
                done = true;
            else if (d[i + 3] == 0) {
                found = true;
                layout.interfaceOffset = i;
                wanted = d[i + 4];
            }
        } else if (type == 5 && found && !done && layout.endpointOffsets.size() < wanted) {
            if (len < 7)
                return false;
            layout.endpointOffsets.push_back(i);
        }
        i += len;
    }
    return found && layout.endpointOffsets.size() == wanted;
}

} // namespace velloran::driver
