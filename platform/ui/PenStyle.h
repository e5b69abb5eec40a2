#pragma once
// The stored line styles of traces, palette entries and result slots (0 solid, 1 dash, 2 dot,
// 3 dash-dot, 4 dash-dot-dot) as Qt's pen styles; any other number is solid.

#include <Qt>

namespace velloran::ui {

inline Qt::PenStyle PenStyleOf(int style) {
    switch (style) {
    case 1:
        return Qt::DashLine;
    case 2:
        return Qt::DotLine;
    case 3:
        return Qt::DashDotLine;
    case 4:
        return Qt::DashDotDotLine;
    default:
        return Qt::SolidLine;
    }
}

} // namespace velloran::ui
