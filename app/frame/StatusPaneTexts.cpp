/*
 * Turns plain values into the short texts of the status bar's panes, holding no state between
 * calls.
 */
#include "app/frame/StatusPaneTexts.h"

namespace frame {

std::string PortPaneText(bool hasChannel, int port1, int port2) {
    // Without a channel the given port numbers are ignored and the pane reads "Port 1,2".
    if (!hasChannel) {
        port1 = 1;
        port2 = 2;
    }
    return " Port " + std::to_string(port1) + "," + std::to_string(port2) + " ";
}

std::string InstrumentPaneText(bool hasInstrument, const std::string& identification) {
    if (!hasInstrument) {
        return " Offline ";
    }
    std::string text = identification;
    // "A,B7,55,1.0" becomes "B7,55,1.0" and then "B7"; "A,B7" also gives "B7", and a text without
    // a comma is shown whole.
    if (const auto comma = text.find(','); comma != std::string::npos) {
        text = text.substr(comma + 1);
        if (const auto next = text.find(','); next != std::string::npos) {
            text = text.substr(0, next);
        }
    }
    return " " + text + " ";
}

std::string ChannelPaneText(int channel) {
    return " Ch " + std::to_string(channel) + " Active ";
}

} // namespace frame
