#pragma once
// The idle step of the Qt event loop. Two kinds of idle work:
//  - RunWhenIdle: once, the next time the loop has nothing to do; it runs from the loop
//    itself, so it may open windows and pump messages (the document's first idle step).
//  - OnEachIdle: every time the loop is about to wait, for cheap refreshes that open
//    nothing (status panes, tool-bar buttons); throttled to at most one run per interval.

#include <QObject>
#include <chrono>
#include <functional>
#include <vector>

namespace velloran::ui {

class IdleDriver : public QObject {
public:
    explicit IdleDriver(QObject* parent = nullptr);
    ~IdleDriver() override;

    void RunWhenIdle(std::function<void()> work);
    void OnEachIdle(std::function<void()> work);
    void SetInterval(std::chrono::milliseconds interval) { interval_ = interval; }

    // Runs the each-idle work now, whatever the interval (tests and forced refreshes).
    void RunEachIdleNow();

private:
    void AboutToBlock();

    std::vector<std::function<void()>> once_;
    std::vector<std::function<void()>> each_;
    std::chrono::milliseconds interval_{100};
    std::chrono::steady_clock::time_point last_{};
    bool running_ = false;
    bool oncePosted_ = false;
};

} // namespace velloran::ui
