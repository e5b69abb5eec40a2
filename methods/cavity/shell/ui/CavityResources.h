#pragma once
// The Cavity application's resources: menu, tool bar, accelerators, strings and title.

#include "platform/ui/core/MenuTable.h"
#include "platform/ui/core/StringTable.h"

#include <string>

namespace cavity {

velloran::ui::MenuTable MainMenu();
velloran::ui::ToolBarTable MainToolBar();
velloran::ui::AcceleratorTable MainAccelerators();
velloran::ui::StringTable Strings();
// "Corvane Velloran (Resonant Cavity Method)"
std::string FrameTitle();

} // namespace cavity
