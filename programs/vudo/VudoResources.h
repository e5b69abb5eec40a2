#pragma once
// The transmission-line application's resources: its identity, the commands the frame serves
// by this application's numbers, main menu, tool bar, accelerators, string table and status
// panes, as the frame reads them.

#include "app/frame/FrameResources.h"
#include "platform/ui/core/MenuTable.h"
#include "platform/ui/core/StringTable.h"

#include <string>

namespace vudo {

inline constexpr const char* kAppTitle = "Transmission Vudo And Free Space Method";
inline constexpr const char* kDocTemplate =
    "Transmission Vudo\n\nTransmission Vudo Setup\nTransmission Vudo Setup Files "
    "(*.tst)\n.tst\nDadu.Dadavivu\nDadu.Dadavivu";

// The application's identity values.
const frame::FrameIdentity& Identity();
// Everything above as the frame's interface; lives as long as the process.
const frame::FrameResources& Resources();

velloran::ui::MenuTable MainMenu();
velloran::ui::ToolBarTable MainToolBar();
velloran::ui::AcceleratorTable MainAccelerators();
velloran::ui::StringTable Strings();

// The main window's title: "Corvane Velloran (<application title>)".
std::string FrameTitle();

} // namespace vudo
