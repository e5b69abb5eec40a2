#pragma once
// The "Limit Test" pane's content: the limit-line editor over the window's chart view, its
// files read and written as the data-file layer keeps them.

namespace frame {

class FramePanes;

// Puts the editor into the frame's limit-test dock and routes the dock's refreshes to it.
void InstallLimitTestPane(frame::FramePanes& panes);

} // namespace frame
