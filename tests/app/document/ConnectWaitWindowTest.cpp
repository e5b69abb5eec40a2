// Connecting to an address that does not answer, through the Qt operator: the wait window
// is painted with its text and keeps being painted while the worker waits, and its Cancel
// ends the wait within a second.

#include "app/document/TamrixDoc.h"
#include "platform/ui/QtOperator.h"
#include "platform/ui/core/Profile.h"
#include "tests/app/document/InstrumentRegistry.h"
#include "tests/app/document/ModuleFactory.h"
#include "tests/app/frame/ChoosingHost.h"
#include "tests/platform/ui/QtTestSupport.h"

#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QMessageBox>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <arpa/inet.h>
#include <chrono>
#include <filesystem>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <random>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

namespace reg = velloran::registry;
namespace op = velloran::op;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr const char* kTrekmodClsid = "{F6C91E5E-EFF4-11D2-9508-E759F1224F5D}";

// A loopback port whose one-place queue is full: connections to it are never answered.
class SilentPort {
public:
    SilentPort() {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(fd_, 0);
        socklen_t len = sizeof a;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
        for (int& c : fillers_) {
            c = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
            ::connect(c, reinterpret_cast<sockaddr*>(&a), sizeof a);
        }
        std::this_thread::sleep_for(50ms);
    }
    ~SilentPort() {
        for (int c : fillers_) {
            ::close(c);
        }
        ::close(fd_);
    }
    std::string address() const {
        return "TCPIP0::127.0.0.1::" + std::to_string(port_) + "::SOCKET";
    }

private:
    int fd_ = -1;
    std::uint16_t port_ = 0;
    int fillers_[2] = {-1, -1};
};

QDialog* VisibleWaitWindow() {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->isVisible() && w->objectName() == QStringLiteral("StatusWindow")) {
            return qobject_cast<QDialog*>(w);
        }
    }
    return nullptr;
}

// Dark pixels in the label, as its window's backing store holds them.
int Ink(QDialog* window, QLabel* label) {
    const QImage image = QGuiApplication::primaryScreen()
                             ->grabWindow(window->winId())
                             .toImage()
                             .convertToFormat(QImage::Format_RGB32);
    const QRect rect(label->mapTo(window, QPoint(0, 0)), label->size());
    const int back = qGray(window->palette().color(QPalette::Window).rgb());
    int ink = 0;
    for (int y = rect.top(); y <= rect.bottom() && y < image.height(); ++y) {
        for (int x = rect.left(); x <= rect.right() && x < image.width(); ++x) {
            ink += qGray(image.pixel(x, y)) < back / 2 ? 1 : 0;
        }
    }
    return ink;
}

class PaintCounter : public QObject {
public:
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        paints += event->type() == QEvent::Paint ? 1 : 0;
        return false;
    }
};

TEST(ConnectWaitWindow, IsPaintedWhileItWaitsAndItsCancelEndsTheWaitWithinASecond) {
    velloran::ui::test::QtApp();
    velloran::ui::QtOperator qtOperator;
    op::ScopedOperator use(qtOperator);
    const auto dir = std::filesystem::temp_directory_path() /
                     ("velloran-wait-" + std::to_string(std::random_device{}()));
    std::filesystem::create_directories(dir);
    SilentPort silent;
    reg::Store store(dir / "registry.txt");
    doctest::StoreInstrument(store, kTrekmodClsid, silent.address());
    velloran::ui::MemoryProfile profile;
    frametest::ChoosingHost<NoDocumentHost> headless;
    auto doc = std::make_unique<CTamrixDoc>(profile, store, headless);
    doc->SetInstrumentFactory(doctest::ModuleFactory(TREKMOD_MODULE));
    headless.chooser = [&](const std::string&) {
        return std::optional<InstrumentChoice>(
            InstrumentChoice{silent.address(), doctest::kNoCardClsid, kTrekmodClsid});
    };
    doc->instrumentClsid[0] = '\0'; // a selection, so that the Retry/Cancel question follows

    PaintCounter counter;
    QDialog* seen = nullptr;
    QString seenText;
    int inkWhileWaiting = 0;
    int paintsAfterUpdate = -1;
    Clock::time_point cancelled{};
    Clock::time_point questionUp{};
    QString question;
    // Cancels the wait 300 ms after the window has been looked at and asked to repaint.
    const auto cancelLater = [&] {
        QTimer::singleShot(300, [&] {
            paintsAfterUpdate = counter.paints;
            QDialog* wait = VisibleWaitWindow();
            ASSERT_NE(wait, nullptr);
            auto* cancel = wait->findChild<QPushButton*>(QStringLiteral("cancel"));
            ASSERT_NE(cancel, nullptr);
            ASSERT_TRUE(cancel->isVisible());
            cancelled = Clock::now();
            cancel->click();
            velloran::ui::test::WhenModal([&](QWidget* modal) {
                questionUp = Clock::now();
                auto* box = qobject_cast<QMessageBox*>(modal);
                ASSERT_NE(box, nullptr);
                question = box->text();
                box->button(QMessageBox::Cancel)->click();
            });
        });
    };
    // The first paint may come late on a loaded machine (under a sanitizer, beside other
    // tests): the window is looked at until it shows its text, for at most 5 s of the module's
    // 30 s wait, so "painted while the worker waits" is what is checked, not how soon.
    QTimer look;
    const auto lookUntil = Clock::now() + 5s;
    QObject::connect(&look, &QTimer::timeout, [&] {
        QDialog* window = VisibleWaitWindow();
        auto* label =
            window ? window->findChild<QLabel*>(QStringLiteral("statusText")) : nullptr;
        const int ink = label ? Ink(window, label) : 0;
        if (ink <= 50 && Clock::now() < lookUntil) {
            return;
        }
        look.stop();
        seen = window;
        ASSERT_NE(seen, nullptr);
        ASSERT_NE(label, nullptr);
        seenText = label->text();
        inkWhileWaiting = ink;
        seen->installEventFilter(&counter);
        seen->update(); // must be served while the worker waits
        cancelLater();
    });
    look.start(50);
    const auto started = Clock::now();
    EXPECT_FALSE(doc->ConnectInstrument());
    const auto ended = Clock::now();

    EXPECT_EQ(seenText, QStringLiteral("Connecting to instrument...."));
    EXPECT_GT(inkWhileWaiting, 50);
    EXPECT_GE(paintsAfterUpdate, 1); // repainted while the module was still connecting
    ASSERT_NE(cancelled, Clock::time_point{});
    ASSERT_NE(questionUp, Clock::time_point{});
    EXPECT_LT(questionUp - cancelled, 1s);
    EXPECT_LT(ended - started, 10s); // the module's own wait would be 30 s
    EXPECT_TRUE(question.startsWith(
        QStringLiteral("The selected instrument could not be initialized.\n\nAddress: ")))
        << question.toStdString();
    EXPECT_TRUE(question.contains(QStringLiteral("Cause: the wait was cancelled.")))
        << question.toStdString();
    EXPECT_EQ(doc->instrument, nullptr);
    EXPECT_EQ(VisibleWaitWindow(), nullptr);
    doc.reset();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}

} // namespace
