#pragma once
// Numbered timers of a window: SetTimer(id, period, work) starts or restarts timer id,
// KillTimer(id) stops it. The work runs on the UI thread from the event loop.

#include <QObject>
#include <functional>
#include <map>

class QTimer;

namespace velloran::ui {

class Timers : public QObject {
public:
    explicit Timers(QObject* parent = nullptr) : QObject(parent) {}
    void SetTimer(int id, int periodMs, std::function<void()> work);
    bool KillTimer(int id);
    bool IsActive(int id) const;

private:
    std::map<int, QTimer*> timers_;
};

} // namespace velloran::ui
