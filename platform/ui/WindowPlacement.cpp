/*
 * Carries a window's geometry and the widths of its side panes between the profile and the live
 * widgets, in two pairs of functions that write and read the same entries of one section. Both
 * pane functions take their panes from the same selection and build entry names the same way, so
 * what one stores the other finds. Pane widths are worked out from the window's current width, so
 * the geometry has to be restored first.
 */
#include "platform/ui/WindowPlacement.h"

#include <QDockWidget>
#include <QGuiApplication>
#include <QMainWindow>
#include <QScreen>

#include <algorithm>

namespace velloran::ui {
namespace {

// Panes docked at a side edge, where their width is the operator's choice.
QList<QDockWidget*> SidePanes(const QMainWindow& window) {
    QList<QDockWidget*> panes;
    for (QDockWidget* pane : window.findChildren<QDockWidget*>()) {
        const Qt::DockWidgetArea area = window.dockWidgetArea(pane);
        // The object name is part of the profile entry. A pane without one would get plain
        // "Width", which is the window's own entry.
        if (!pane->isFloating() && !pane->objectName().isEmpty() &&
            (area == Qt::LeftDockWidgetArea || area == Qt::RightDockWidgetArea))
            panes << pane;
    }
    return panes;
}

std::string WidthEntry(const QDockWidget& pane) {
    return pane.objectName().toStdString() + "Width";
}

} // namespace

bool RestorePlacement(QWidget& window, const Profile& profile, QSize fallback) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QRect free = screen != nullptr ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    const auto left = profile.ReadInt(kWindowSection, "Left");
    const auto top = profile.ReadInt(kWindowSection, "Top");
    const auto width = profile.ReadInt(kWindowSection, "Width");
    const auto height = profile.ReadInt(kWindowSection, "Height");
    // Left and Top are tested for presence alone, since 0 and negative positions are valid; a size
    // must also be positive.
    if (left && top && width && height && *width > 0 && *height > 0) {
        const QRect kept(*left, *top, *width, *height);
        // A place the window would not be seen at (a screen since removed) counts as none.
        for (const QScreen* s : QGuiApplication::screens()) {
            // Any overlap with a screen's free area is enough, so a window partly off the edge
            // comes back as it was.
            if (s->availableGeometry().intersects(kept)) {
                window.setGeometry(kept);
                return profile.GetInt(kWindowSection, "Maximized", 1) != 0;
            }
        }
    }
    // The order matters: the minimum size is applied last and wins over the free area. A fallback
    // of 1200 x 900 on a free area of 1024 x 768 becomes 1024 x 768, unless the window's content
    // needs more.
    QSize size = fallback.boundedTo(free.size()).expandedTo(window.minimumSizeHint());
    QRect place(QPoint(0, 0), size);
    place.moveCenter(free.center());
    window.setGeometry(place);
    return true;
}

void SavePlacement(const QWidget& window, Profile& profile) {
    // While the window is maximised, geometry() is the maximised rectangle; storing that would
    // lose the size to return to. It serves just when Qt has no normal geometry yet.
    const QRect normal =
        window.normalGeometry().isValid() ? window.normalGeometry() : window.geometry();
    profile.WriteInt(kWindowSection, "Left", normal.x());
    profile.WriteInt(kWindowSection, "Top", normal.y());
    profile.WriteInt(kWindowSection, "Width", normal.width());
    profile.WriteInt(kWindowSection, "Height", normal.height());
    profile.WriteInt(kWindowSection, "Maximized", window.isMaximized() ? 1 : 0);
}

} // namespace velloran::ui

namespace velloran::ui {

void RestorePaneWidths(QMainWindow& window, const Profile& profile, double fallback) {
    const QList<QDockWidget*> panes = SidePanes(window);
    if (panes.isEmpty())
        return;
    // In a window 1000 pixels wide a kept width of 900 is cut to 750. A kept width of 0 or less
    // counts as none and takes the fallback share.
    const int most = std::max(1, window.width() * 3 / 4);
    QList<int> widths;
    for (const QDockWidget* pane : panes) {
        const auto kept = profile.ReadInt(kWindowSection, WidthEntry(*pane));
        widths << (kept && *kept > 0 ? std::min(*kept, most)
                                     : static_cast<int>(window.width() * fallback));
    }
    // Widths are matched to panes by position, so the loop above must add exactly one for each
    // pane.
    window.resizeDocks(panes, widths, Qt::Horizontal);
}

void SavePaneWidths(const QMainWindow& window, Profile& profile) {
    for (QDockWidget* pane : SidePanes(window)) {
        // The action stays checked for a pane hidden behind a tab, where isVisible() is false, so
        // it tells a closed pane from a covered one.
        if (!pane->toggleViewAction()->isChecked())
            continue;
        // A pane behind another one's tab is not laid out: it takes the shown tab's width.
        const QDockWidget* shown = pane->isVisible() ? pane : nullptr;
        for (const QDockWidget* tab : window.tabifiedDockWidgets(pane))
            if (shown == nullptr && tab->isVisible())
                shown = tab;
        if (shown != nullptr && shown->width() > 0)
            profile.WriteInt(kWindowSection, WidthEntry(*pane), shown->width());
    }
}

} // namespace velloran::ui
