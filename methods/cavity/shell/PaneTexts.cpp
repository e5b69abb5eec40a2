/*
 * Formats the port numbers and one comma-separated field of the engine's status text, each padded
 * with a blank on both sides.
 */
#include "methods/cavity/shell/PaneTexts.h"

namespace cavity {

std::string PortPaneText(int port1, int port2) {
    return " Port " + std::to_string(port1) + "," + std::to_string(port2) + " ";
}

std::string StatePaneText(const std::string& statusText) {
    const auto first = statusText.find_first_not_of(" \t\r\n");
    std::string text =
        first == std::string::npos
            ? std::string()
            : statusText.substr(first, statusText.find_last_not_of(" \t\r\n") - first + 1);
    std::string pane = "Offline";
    // "A,Remote,B" has commas at 1 and 8, so 8 - 1 - 1 = 6 characters give " Remote "; "A,B" gives
    // " B ".
    if (const auto comma = text.find(','); comma != std::string::npos) {
        const auto next = text.find(',', comma + 1);
        pane = text.substr(comma + 1, next == std::string::npos ? std::string::npos
                                                                : next - comma - 1);
    }
    return " " + pane + " ";
}

} // namespace cavity
