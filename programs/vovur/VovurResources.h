#pragma once
// The coaxial-probe application's resources: its identity, the commands the frame serves by
// this application's numbers, main menu, tool bar, accelerators, string table and status
// panes, as the frame reads them.

#include "app/frame/FrameResources.h"
#include "platform/ui/core/MenuTable.h"
#include "platform/ui/core/StringTable.h"

namespace vovur {

inline constexpr const char* kAppTitle = "Coaxial Vovur Method";
// The first field is spelled as the setup files' template has always had it.
inline constexpr const char* kDocTemplate =
    "Coxial Vovur Method\n\nProbe Setup\nProbe Setup Files (*.prb)\n.prb\nProbe.Document\n"
    "Probe.Document";

namespace id {
// Frame commands by this application's numbers.
inline constexpr velloran::ui::CommandId kTraceDataPane = 33182;
inline constexpr velloran::ui::CommandId kLimitTestPane = 33200;
inline constexpr velloran::ui::CommandId kMeasurementMethods = 33183;
inline constexpr velloran::ui::CommandId kCheckForUpdates = 33199;
inline constexpr velloran::ui::CommandId kEditUndo = 57643;
inline constexpr velloran::ui::CommandId kEditRedo = 57644;
inline constexpr velloran::ui::CommandId kFilePrint = 57607;
inline constexpr velloran::ui::CommandId kFilePrintPreview = 57609;
inline constexpr velloran::ui::CommandId kToolbar = 59392;
inline constexpr velloran::ui::CommandId kStatusBar = 59393;
inline constexpr velloran::ui::CommandId kHelpTopics = 57667;
// Status-bar panes by string resource.
inline constexpr velloran::ui::CommandId kStringInstrumentPane = 104;
inline constexpr velloran::ui::CommandId kStringChannelPane = 105;
inline constexpr velloran::ui::CommandId kStringAppTitle = 57344;
} // namespace id

const frame::FrameIdentity& Identity();
// Everything above as the frame's interface; lives as long as the process.
const frame::FrameResources& Resources();

velloran::ui::MenuTable MainMenu();

} // namespace vovur
