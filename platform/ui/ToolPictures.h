#pragma once
// The small pictures of the tool bars' buttons, drawn here rather than read from files: one for
// each kind of command a tool bar of the suite carries, named by the tool bar's row. A row
// without a picture of its own gets the initials of its tip.

#include "platform/ui/core/MenuTable.h"

#include <QIcon>
#include <QString>

namespace velloran::ui {

// The edge of a tool-bar picture in pixels; the icon holds it at twice that size as well.
inline constexpr int kToolPictureSize = 16;

QIcon ToolIcon(ToolPicture picture, const QString& tip);

} // namespace velloran::ui
