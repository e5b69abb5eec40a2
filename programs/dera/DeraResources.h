#pragma once
// The arch reflectivity application's resources: its identity, the commands the frame serves
// by this application's numbers, main menu, accelerators, string table and status panes, as
// the frame reads them.

#include "app/frame/FrameResources.h"

namespace dera {

const frame::FrameIdentity& Identity();
// Everything above as the frame's interface; lives as long as the process.
const frame::FrameResources& Resources();

velloran::ui::MenuTable MainMenu();
velloran::ui::StringTable Strings();

} // namespace dera
