#pragma once
// A main window's place on the screen kept in the application profile, as desktop programs
// keep it: the size and position it had when not maximised and whether it was maximised, in
// section "Window" ("Left", "Top", "Width", "Height" in pixels, "Maximized" 0 or 1), and the
// width of each pane docked at its left or right edge ("<pane's object name>Width", pixels).
// A window opens where it was; the first time, at a size that shows its content.

#include "platform/ui/core/Profile.h"

#include <QSize>
#include <QWidget>

class QMainWindow;

namespace velloran::ui {

inline constexpr const char* kWindowSection = "Window";

// Sets the window's normal geometry from the profile, or (nothing stored, or a place on no
// screen) `fallback` centred on the screen and no larger than its free area. True when the
// window is to be shown maximised: the first time, and whenever it was closed maximised.
bool RestorePlacement(QWidget& window, const Profile& profile, QSize fallback);

// Keeps the window's normal geometry and whether it is maximised.
void SavePlacement(const QWidget& window, Profile& profile);

// Gives the panes docked at the window's left and right edges the widths they had when the
// window was last closed; a pane without one (the first time) gets `fallback` of the window's
// width. A kept width is bounded so that the panes leave the window a quarter of its width.
// Call once the window has its size.
void RestorePaneWidths(QMainWindow& window, const Profile& profile, double fallback);

// Keeps the width of each pane open at the window's left or right edge; a closed or floating
// pane keeps the width it had before.
void SavePaneWidths(const QMainWindow& window, Profile& profile);

} // namespace velloran::ui
