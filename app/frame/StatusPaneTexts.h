#pragma once
// The status-bar panes' texts, each padded with one blank on both sides.

#include <string>

namespace frame {

std::string PortPaneText(bool hasChannel, int port1, int port2);
// No instrument: "Offline"; otherwise the identification, of which a comma-separated reply
// (maker, model, serial number, firmware) shows only the model.
std::string InstrumentPaneText(bool hasInstrument, const std::string& identification);
std::string ChannelPaneText(int channel);

} // namespace frame
