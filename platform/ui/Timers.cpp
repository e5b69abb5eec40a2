#include "platform/ui/Timers.h"

#include <QTimer>

namespace velloran::ui {

void Timers::SetTimer(int id, int periodMs, std::function<void()> work) {
    KillTimer(id);
    auto* timer = new QTimer(this);
    timer->setInterval(periodMs);
    connect(timer, &QTimer::timeout, this, [work = std::move(work)] { work(); });
    timers_[id] = timer;
    timer->start();
}

bool Timers::KillTimer(int id) {
    const auto it = timers_.find(id);
    if (it == timers_.end()) {
        return false;
    }
    it->second->stop();
    it->second->deleteLater();
    timers_.erase(it);
    return true;
}

bool Timers::IsActive(int id) const {
    const auto it = timers_.find(id);
    return it != timers_.end() && it->second->isActive();
}

} // namespace velloran::ui
