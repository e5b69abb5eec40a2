/*
 * Holds the program's fixed user interface data as tables built afresh on each call. The command
 * ids tie them together: the same id selects a menu item, a tool button, an accelerator and a
 * text, so a command added to one table usually needs entries in the others. The frame's
 * constructor reads the menu, tool bar, accelerator and title functions.
 */
#include "methods/cavity/shell/ui/CavityResources.h"

#include "methods/cavity/shell/CavityShellIds.h"

namespace cavity {

using velloran::ui::Item;
using velloran::ui::Popup;
using velloran::ui::Separator;

velloran::ui::MenuTable MainMenu() {
    // The text after a tab only names a key; the binding is in MainAccelerators, so change both
    // together.
    return {
        Popup("&File", {Item(kCmdOpenSetup, "&Open Setup...\tCtrl+O"),
                        Item(kCmdSaveSetup, "&Save Setup...\tCtrl+S"),
                        Item(kCmdSaveData, "Save Data..."), Separator(),
                        Item(kCmdRecentFile, "Recent File"), Separator(),
                        Item(kCmdExit, "E&xit")}),
        Popup("&View", {Item(kCmdViewToolBar, "&Toolbar"), Item(kCmdViewStatusBar, "&Status Bar")}),
        Popup("&Preferences", {Item(kCmdSelectInstrument, "Select Instrument..."),
                               Item(kCmdPorts, "Ports..."), Item(kCmdGoToLocal, "Go To Local"),
                               Separator(),
                               Item(kCmdMeasurementMethods, "Measurement Methods...")}),
        Popup("&Help", {Item(kCmdHelpTopics, "Help Topics"), Separator(),
                        Item(kCmdAbout, "&About...")}),
    };
}

velloran::ui::ToolBarTable MainToolBar() {
    using velloran::ui::kToolSeparator;
    using enum velloran::ui::ToolPicture;
    return {{kCmdOpenSetup, OpenSetup}, kToolSeparator, {kCmdSaveSetup, SaveSetup},
            {kCmdSaveData, SaveData},   kToolSeparator, {kCmdAbout, About}};
}

velloran::ui::AcceleratorTable MainAccelerators() {
    // kCmdNew and kCmdPrint stand in neither the menu nor the tool bar table, so among these
    // tables only their keys reach them.
    return {{"Ctrl+N", kCmdNew}, {"Ctrl+O", kCmdOpenSetup}, {"Ctrl+S", kCmdSaveSetup},
            {"Ctrl+P", kCmdPrint}};
}

velloran::ui::StringTable Strings() {
    // Texts stored under a command id have two parts split by the newline: the description first,
    // then the short name.
    return {
        {kAppTitleString, kAppTitle},
        {kIdleString, "Ready"},
        {kCmdSaveData, "Save the measurement data\nSave Data"},
        {kCmdOpenSetup, "Open an existing document\nOpen Setup"},
        {kCmdSaveSetup, "Save the active document\nSave Setup"},
        {kCmdAbout, "Display program information, version number and copyright\nAbout"},
    };
}

std::string FrameTitle() {
    return std::string("Corvane Velloran (") + kAppTitle + ")";
}

} // namespace cavity
