#pragma once

#include "platform/ui/core/CommandUi.h"

#include <initializer_list>
#include <string>
#include <vector>

namespace velloran::ui {

// One entry of a menu resource: a command, a separator or a pop-up with its own entries.
// Texts keep the resource form: '&' marks the mnemonic, a tab separates the shortcut text.
struct MenuItem {
    enum class Kind { Command, Separator, Popup };

    Kind kind = Kind::Command;
    CommandId id = 0;
    std::string text;
    std::vector<MenuItem> items;

    // The text before the tab, without '&' marks ("&Open...\tCtrl+O" -> "Open...").
    std::string PlainText() const;
    // The text after the tab, empty when there is none.
    std::string ShortcutText() const;
};

inline MenuItem Item(CommandId id, std::string text) {
    return {MenuItem::Kind::Command, id, std::move(text), {}};
}
inline MenuItem Separator() {
    return {MenuItem::Kind::Separator, 0, {}, {}};
}
inline MenuItem Popup(std::string text, std::initializer_list<MenuItem> items) {
    return {MenuItem::Kind::Popup, 0, std::move(text), items};
}

// A menu resource: the pop-ups of a menu bar, in order.
class MenuTable {
public:
    MenuTable() = default;
    MenuTable(std::initializer_list<MenuItem> popups) : popups_(popups) {}

    const std::vector<MenuItem>& Popups() const { return popups_; }

    // The first command entry with that identifier, searched depth first; null when none.
    const MenuItem* Find(CommandId id) const;
    // Removes every command entry with that identifier; true when one was removed.
    bool Remove(CommandId id);
    // Every command identifier of the menu, depth first, in menu order.
    std::vector<CommandId> Commands() const;

private:
    std::vector<MenuItem> popups_;
};

// The pictures of the suite's tool-bar buttons, one for each kind of command; the window
// layer draws them (platform/ui/ToolPictures.h). A command's number belongs to its
// application, so each tool-bar row names the picture of its command.
enum class ToolPicture {
    Initials, // no picture of its own: the initials of the button's tip
    OpenSetup,
    OpenData,
    SaveSetup,
    SaveData,
    Copy,
    Print,
    Channels,
    DefineMeasurement,
    TriggerMeasurement,
    Recalculate,
    PerformCal,
    EpsReal,
    EpsImag,
    EpsLossTangent,
    EpsColeCole,
    MuReal,
    MuImag,
    MuLossTangent,
    MuColeCole,
    LogMag,
    LinearMag,
    Phase,
    PhaseUnwrapped,
    GroupDelay,
    Smith,
    Polar,
    Real,
    Imaginary,
    Swr,
    Autoscale,
    VerticalScale,
    HorizontalScale,
    DataToMemory,
    TraceMath,
    About,
};

// One row of a tool-bar resource: the command and its picture; identifier 0 is a separator.
struct ToolButton {
    CommandId id = 0;
    ToolPicture picture = ToolPicture::Initials;
};
inline constexpr ToolButton kToolSeparator{};
using ToolBarTable = std::vector<ToolButton>;

// One accelerator: the key in the portable text form ("Ctrl+O", "Shift+F1", "Alt+Backspace").
struct Accelerator {
    std::string key;
    CommandId id = 0;
};
using AcceleratorTable = std::vector<Accelerator>;

} // namespace velloran::ui
