#pragma once
// The small pictures of the tool bars' buttons, drawn here rather than read from files: one for
// each command a tool bar of the suite carries, found by the command's tool tip (its short
// name, which stays the button's tip). A tip without a picture of its own gets its initials.

#include <QIcon>
#include <QString>

namespace velloran::ui {

// The edge of a tool-bar picture in pixels; the icon holds it at twice that size as well.
inline constexpr int kToolPictureSize = 16;

QIcon ToolPicture(const QString& tip);

} // namespace velloran::ui
