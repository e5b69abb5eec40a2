#pragma once
// The transmission-line application's resources: main menu, tool bar, accelerators and
// string table, as tables for the application platform.

#include "platform/ui/core/MenuTable.h"
#include "platform/ui/core/StringTable.h"

#include <string>

namespace vudo {

inline constexpr const char* kAppTitle = "Transmission Vudo And Free Space Method";
inline constexpr const char* kDocTemplate =
    "Transmission Vudo\n\nTransmission Vudo Setup\nTransmission Vudo Setup Files "
    "(*.tst)\n.tst\nDadu.Dadavivu\nDadu.Dadavivu";

velloran::ui::MenuTable MainMenu();
velloran::ui::ToolBarTable MainToolBar();
velloran::ui::AcceleratorTable MainAccelerators();
velloran::ui::StringTable Strings();

// The main window's title: "Corvane Velloran (<application title>)".
std::string FrameTitle();

// Status-bar pane texts, each padded with one blank on both sides.
std::string PortPaneText(bool hasChannel, int port1, int port2);
// No instrument: "Offline"; otherwise the identification, of which a comma-separated reply
// (maker, model, serial number, firmware) shows only the model.
std::string InstrumentPaneText(bool hasInstrument, const std::string& identification);
std::string ChannelPaneText(int channel);

} // namespace vudo
