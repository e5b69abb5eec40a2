/*
 * Reaches modules served by another process over a Unix-domain stream socket, where each request
 * starts with a one-letter opcode: L lists, O opens, N subscribes to notices, and C, R and W work
 * on an opened path. A listing uses its connection for one exchange and closes it, while a
 * successful open hands its connection to a SocketHandle that keeps it until destroyed. A watch
 * gives its connection to a thread that turns received bytes into callbacks. Waits for answers go
 * through answerPatience; the watch thread reads without it.
 */
#include "usbcal/SocketModuleBus.h"

#include "driver/Kusbtmc.h"
#include "usbcal/ModuleWire.h"
#include "usbcal/SendRequestBlock.h"
#include "usbcal/WaitCancel.h"

#include <atomic>
#include <chrono>
#include <cstring>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace velloran::usbcal {
namespace {

// An answer that does not come within the answer limit, or that the caller's check stops
// waiting for, fails its request.
wire::Patience answerPatience() {
    // keepWaiting looks at thread-local state, so the check it asks is the one installed on the
    // thread that runs this lambda; its limit defaults to kAnswerLimit, 120 seconds.
    return wire::Patience([](std::chrono::milliseconds waited) { return keepWaiting(waited); },
                          kCancelSlice);
}

// The wire carries the native block only (ModuleWire.h).
std::string_view sentBytes(std::uint32_t code, std::span<const std::byte> in) {
    // sentData would also take the 16-byte block in a 32-bit process, so the size is tested here
    // first.
    if (in.size() != driver::kSendRequestBytes)
        return {};
    // The view aliases the memory the block's pointer names, so that memory must outlive the view.
    const auto data = sentData(code, in);
    return {reinterpret_cast<const char*>(data.data()), data.size()};
}

// Owns one connection and carries one request and its answer at a time over it. A refusal (ok is
// 0) leaves the connection usable, while a failed send or an incomplete answer marks it broken for
// good, and later calls then fail without sending.
class SocketHandle final : public ModuleHandle {
public:
    explicit SocketHandle(int fd) : fd_(fd) {}
    ~SocketHandle() override { ::close(fd_); }
    SocketHandle(const SocketHandle&) = delete;
    SocketHandle& operator=(const SocketHandle&) = delete;

    bool control(std::uint32_t code, std::span<const std::byte> in,
                 std::span<std::byte> out) override {
        std::lock_guard lock(mutex_);
        std::uint8_t ok = 0;
        std::string answer;
        const wire::Patience patience = answerPatience();
        // The chain stops at its first failing step, so a broken connection is not written to. The
        // copy below relies on out.size() being the bound given to readBlock.
        if (broken_ ||
            !wire::Writer()
                 .u8('C')
                 .u32(code)
                 .block({reinterpret_cast<const char*>(in.data()), in.size()})
                 .u32(static_cast<std::uint32_t>(out.size()))
                 .block(sentBytes(code, in))
                 .send(fd_) ||
            !wire::readU8(fd_, ok, &patience) ||
            !wire::readBlock(fd_, answer, out.size(), &patience))
            return fail();
        // An empty answer may go to an empty span, whose data() can be null.
        if (!answer.empty())
            std::memcpy(out.data(), answer.data(), answer.size());
        // The answer bytes have been copied by now even when ok is 0, so a refused request may
        // still change `out`.
        return ok != 0;
    }
    std::optional<std::size_t> read(std::span<std::byte> data) override {
        std::lock_guard lock(mutex_);
        std::uint8_t ok = 0;
        std::string answer;
        const wire::Patience patience = answerPatience();
        if (broken_ ||
            !wire::Writer().u8('R').u32(static_cast<std::uint32_t>(data.size())).send(fd_) ||
            !wire::readU8(fd_, ok, &patience) ||
            !wire::readBlock(fd_, answer, data.size(), &patience)) {
            fail();
            return std::nullopt;
        }
        // Both parts of the answer have been read at this point, so a refusal leaves the
        // connection in step for the next request.
        if (!ok)
            return std::nullopt;
        if (!answer.empty())
            std::memcpy(data.data(), answer.data(), answer.size());
        return answer.size();
    }
    std::optional<std::size_t> write(std::span<const std::byte> data) override {
        std::lock_guard lock(mutex_);
        std::uint8_t ok = 0;
        std::uint32_t taken = 0;
        const wire::Patience patience = answerPatience();
        if (broken_ ||
            !wire::Writer()
                 .u8('W')
                 .block({reinterpret_cast<const char*>(data.data()), data.size()})
                 .send(fd_) ||
            !wire::readU8(fd_, ok, &patience) || !wire::readU32(fd_, taken, &patience)) {
            fail();
            return std::nullopt;
        }
        // A count above what was offered counts as a failure, so a caller cannot advance past its
        // own data: 65 reported for 64 offered gives nullopt. The answer arrived whole, so the
        // connection stays in use.
        if (!ok || taken > data.size())
            return std::nullopt;
        return taken;
    }

private:
    // A request without its whole answer leaves the connection out of step: nothing more
    // goes over it (the module is opened afresh by the next operation).
    bool fail() {
        // Shut down rather than closed: the descriptor belongs to this object until its
        // destructor, so its number cannot be reused by another open while the handle still
        // exists.
        if (!broken_)
            ::shutdown(fd_, SHUT_RDWR);
        broken_ = true;
        return false;
    }

    std::mutex mutex_; // one request at a time on the connection
    int fd_;
    bool broken_ = false;
};

} // namespace

// A watch's connection is closed by its thread when the thread ends.
struct SocketModuleBus::Watch {
    // Stays -1 for a watch that could not connect; such a watch has a handle but no thread.
    int fd = -1;
    std::thread thread;
    // The thread holds its own reference, so it can still read the flag after a detached watch has
    // been destroyed.
    std::shared_ptr<std::atomic<bool>> ending = std::make_shared<std::atomic<bool>>(false);
};

SocketModuleBus::SocketModuleBus(std::string socketPath) : path_(std::move(socketPath)) {}

// The map is swapped out first so that the joins run without mutex_ held; a callback still running
// may call unwatch, which needs that mutex and then finds nothing to remove.
SocketModuleBus::~SocketModuleBus() {
    std::map<int, std::unique_ptr<Watch>> watches;
    {
        std::lock_guard lock(mutex_);
        watches.swap(watches_);
    }
    for (auto& [handle, w] : watches) {
        if (w->fd < 0)
            continue;
        *w->ending = true;
        ::shutdown(w->fd, SHUT_RDWR);
        if (w->thread.joinable())
            w->thread.join();
    }
}

int SocketModuleBus::connect() const {
    sockaddr_un a{};
    // The terminating NUL must fit too, so a path as long as sun_path is refused: with Linux's 108
    // bytes, 107 is the longest path.
    if (path_.size() >= sizeof a.sun_path)
        return -1;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    a.sun_family = AF_UNIX;
    std::memcpy(a.sun_path, path_.c_str(), path_.size() + 1);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

std::vector<ModuleBus::Member> SocketModuleBus::members(int interfaceClass) {
    std::vector<Member> out;
    const int fd = connect();
    if (fd < 0)
        return out;
    std::uint32_t count = 0;
    const wire::Patience patience = answerPatience();
    if (wire::Writer().u8('L').u32(static_cast<std::uint32_t>(interfaceClass)).send(fd) &&
        wire::readU32(fd, count, &patience)) {
        // The count comes from the peer, so the loop stops at 1024 members whatever it says; what
        // is left unread goes with the connection.
        for (std::uint32_t i = 0; i < count && i < 1024; ++i) {
            Member m;
            std::uint8_t hasId = 0;
            std::string id;
            if (!wire::readBlock(fd, m.path, 4096, &patience) ||
                !wire::readU8(fd, hasId, &patience) || !wire::readBlock(fd, id, 4096, &patience)) {
                out.clear(); // a list cut short is no list
                break;
            }
            // The id block is on the wire even when hasId is 0, so it is read before the flag is
            // looked at.
            if (hasId)
                m.hardwareId = id;
            out.push_back(std::move(m));
        }
    }
    ::close(fd);
    return out;
}

std::unique_ptr<ModuleHandle> SocketModuleBus::open(const std::string& path, int interfaceClass,
                                                    std::uint32_t shareMode,
                                                    std::uint32_t openFlags, bool process32Bit) {
    const int fd = connect();
    if (fd < 0)
        return nullptr;
    std::uint8_t ok = 0;
    const wire::Patience patience = answerPatience();
    // The ok byte decides who owns fd: a refusal or a failed exchange closes it here, success
    // passes it to the handle.
    if (!wire::Writer()
             .u8('O')
             .block(path)
             .u32(static_cast<std::uint32_t>(interfaceClass))
             .u32(shareMode)
             .u32(openFlags)
             .u8(process32Bit ? 1 : 0)
             .send(fd) ||
        !wire::readU8(fd, ok, &patience) || !ok) {
        ::close(fd);
        return nullptr;
    }
    return std::make_unique<SocketHandle>(fd);
}

// Returns a handle even when the server cannot be reached; `changed` is then never called, and
// unwatch just drops the entry. Otherwise `changed` runs on the watch's own thread, so it must be
// fit to run alongside the caller.
int SocketModuleBus::watch(std::function<void()> changed) {
    auto w = std::make_unique<Watch>();
    w->fd = connect();
    if (w->fd >= 0 && !wire::Writer().u8('N').send(w->fd)) {
        ::close(w->fd);
        w->fd = -1;
    }
    if (w->fd >= 0) {
        const int fd = w->fd;
        // Captures fd and the flag by value instead of the Watch, which a detached thread
        // outlives.
        w->thread = std::thread([fd, ending = w->ending, changed = std::move(changed)] {
            std::uint8_t notice = 0;
            while (wire::readU8(fd, notice))
                changed();
            // The serving process is gone, and its modules with it: one more change.
            if (!*ending)
                changed();
            ::close(fd);
        });
    }
    std::lock_guard lock(mutex_);
    const int handle = next_++;
    watches_[handle] = std::move(w);
    return handle;
}

// The ending flag is set before the shutdown, so the thread woken by it sees the flag and skips
// its final callback. Except when called from that thread, it returns after the thread has ended.
void SocketModuleBus::unwatch(int handle) {
    std::unique_ptr<Watch> w;
    {
        std::lock_guard lock(mutex_);
        const auto it = watches_.find(handle);
        if (it == watches_.end())
            return;
        w = std::move(it->second);
        watches_.erase(it);
    }
    if (w->fd < 0)
        return;
    *w->ending = true;
    ::shutdown(w->fd, SHUT_RDWR);
    // A thread cannot join itself, so a callback that removes its own watch detaches the thread
    // instead.
    if (w->thread.get_id() == std::this_thread::get_id())
        w->thread.detach(); // asked from its own notice: it ends after it
    else if (w->thread.joinable())
        w->thread.join();
}

} // namespace velloran::usbcal
