#include "platform/ui/IdleDriver.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QThread>
#include <QTimer>

namespace velloran::ui {

IdleDriver::IdleDriver(QObject* parent) : QObject(parent) {
    if (auto* dispatcher = QAbstractEventDispatcher::instance(QThread::currentThread())) {
        connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this,
                &IdleDriver::AboutToBlock);
    }
}

IdleDriver::~IdleDriver() = default;

void IdleDriver::RunWhenIdle(std::function<void()> work) {
    once_.push_back(std::move(work));
}

void IdleDriver::OnEachIdle(std::function<void()> work) {
    each_.push_back(std::move(work));
}

void IdleDriver::RunEachIdleNow() {
    if (running_) {
        return;
    }
    running_ = true;
    for (const auto& work : each_) {
        work();
    }
    running_ = false;
    last_ = std::chrono::steady_clock::now();
}

void IdleDriver::AboutToBlock() {
    if (!once_.empty() && !oncePosted_) {
        // Leave the dispatcher first: the work may start nested loops of its own.
        oncePosted_ = true;
        QTimer::singleShot(0, this, [this] {
            auto work = std::move(once_);
            once_.clear();
            oncePosted_ = false;
            for (auto& step : work) {
                step();
            }
        });
    }
    if (!each_.empty() && std::chrono::steady_clock::now() - last_ >= interval_) {
        RunEachIdleNow();
    }
}

} // namespace velloran::ui
