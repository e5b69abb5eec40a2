#pragma once
// The texts of the main frame's two panes, from the engine's answers.

#include <string>

namespace cavity {

// " Port <1>,<2> ".
std::string PortPaneText(int port1, int port2);
// " <field> ": the part of the trimmed status text between its first and second comma (or its
// end), " Offline " when it has no comma.
std::string StatePaneText(const std::string& statusText);

} // namespace cavity
