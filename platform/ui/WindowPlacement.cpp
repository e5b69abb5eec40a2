#include "platform/ui/WindowPlacement.h"

#include <QGuiApplication>
#include <QScreen>

namespace velloran::ui {

bool RestorePlacement(QWidget& window, const Profile& profile, QSize fallback) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QRect free = screen != nullptr ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    const auto left = profile.ReadInt(kWindowSection, "Left");
    const auto top = profile.ReadInt(kWindowSection, "Top");
    const auto width = profile.ReadInt(kWindowSection, "Width");
    const auto height = profile.ReadInt(kWindowSection, "Height");
    if (left && top && width && height && *width > 0 && *height > 0) {
        const QRect kept(*left, *top, *width, *height);
        // A place the window would not be seen at (a screen since removed) counts as none.
        for (const QScreen* s : QGuiApplication::screens()) {
            if (s->availableGeometry().intersects(kept)) {
                window.setGeometry(kept);
                return profile.GetInt(kWindowSection, "Maximized", 1) != 0;
            }
        }
    }
    QSize size = fallback.boundedTo(free.size()).expandedTo(window.minimumSizeHint());
    QRect place(QPoint(0, 0), size);
    place.moveCenter(free.center());
    window.setGeometry(place);
    return true;
}

void SavePlacement(const QWidget& window, Profile& profile) {
    const QRect normal =
        window.normalGeometry().isValid() ? window.normalGeometry() : window.geometry();
    profile.WriteInt(kWindowSection, "Left", normal.x());
    profile.WriteInt(kWindowSection, "Top", normal.y());
    profile.WriteInt(kWindowSection, "Width", normal.width());
    profile.WriteInt(kWindowSection, "Height", normal.height());
    profile.WriteInt(kWindowSection, "Maximized", window.isMaximized() ? 1 : 0);
}

} // namespace velloran::ui
