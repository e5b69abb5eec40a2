#pragma once
// The Qt application of a test program, made on first use so that listing the tests needs no
// display, a helper that acts on the next modal window once it is up, and bounded waits.

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>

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

// Runs the event loop until a window's application has run the idle work queued before this
// call (its document's first idle step, which may pump loops of its own), then the refresh of
// its panes and tool bar that the next idle moment would run; at most `ms`. What a fixed wait
// would see, without the wait: the step is over once the marker queued after it has run.
template <class App>
bool WaitForIdleStep(App& app, int ms = 60000) {
    const auto ran = std::make_shared<bool>(false); // outlives a wait that gave up
    app.Idle().RunWhenIdle([ran] { *ran = true; });
    if (!WaitUntil([&ran] { return *ran; }, ms))
        return false;
    QCoreApplication::processEvents();
    app.Idle().RunEachIdleNow();
    return true;
}

} // namespace velloran::ui::test
