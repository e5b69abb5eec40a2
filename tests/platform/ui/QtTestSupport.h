#pragma once
// The Qt application of a test program, made on first use so that listing the tests needs no
// display, a helper that acts on the next modal window once it is up, and a bounded wait.

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QWidget>
#include <functional>

namespace velloran::ui::test {

inline QApplication& QtApp() {
    static int argc = 1;
    static char name[] = "velloran-ui-test";
    static char* argv[] = {name, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

// Polls for the active modal window and hands it to act; gives up after about 5 s so that a
// box that never opens fails the test instead of hanging it (the caller's exec then returns
// as the act would have made it return).
inline void WhenModal(std::function<void(QWidget*)> act, int triesLeft = 500) {
    QTimer::singleShot(10, [act = std::move(act), triesLeft]() mutable {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            act(modal);
        } else if (triesLeft > 0) {
            WhenModal(std::move(act), triesLeft - 1);
        }
    });
}

// Runs the event loop until `done` holds or `ms` have passed; whether it held.
inline bool WaitUntil(const std::function<bool()>& done, int ms = 20000) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > ms)
            return false;
        QEventLoop loop;
        QTimer::singleShot(10, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

} // namespace velloran::ui::test
