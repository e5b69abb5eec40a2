/*
 * Lets other processes use a module bus through a Unix stream socket, with blocking reads and one
 * thread per connection. acceptLoop() starts serve() for each client, whose first byte picks the
 * job: list the members, open a handle and work it through serveHandle(), or wait for change
 * notices in serveWatch(). connections_ and its mutex settle who closes a descriptor: the
 * connection's own thread when it ends by itself, the destructor once stopping has begun.
 */
#include "sim/usbcal/ModuleBusServer.h"

#include "driver/Kusbtmc.h"
#include "usbcal/ModuleWire.h"
#include "usbcal/SendRequestBlock.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <poll.h>
#include <stdexcept>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

namespace velloran::sim {

namespace wire = usbcal::wire;

ModuleBusServer::ModuleBusServer(usbcal::ModuleBus& bus, std::string socketPath)
    : bus_(bus), path_(std::move(socketPath)) {
    sockaddr_un a{};
    // The path needs room for its closing NUL, so one that fills sun_path exactly is refused too.
    if (path_.empty() || path_.size() >= sizeof a.sun_path)
        throw std::runtime_error("module socket: no usable path '" + path_ + "'");
    a.sun_family = AF_UNIX;
    std::memcpy(a.sun_path, path_.c_str(), path_.size() + 1);
    // Non-blocking because a client may be gone between poll and accept; accept4 then fails at
    // once and the loop returns to poll, where it also sees the wake pipe.
    listen_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    const auto bindIt = [&] {
        if (::bind(listen_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0)
            return true;
        if (errno != EADDRINUSE)
            return false;
        // A socket left by a server that ended without removing it is taken over; one that
        // still answers is not.
        const int probe = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const bool live =
            probe >= 0 && ::connect(probe, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
        if (probe >= 0)
            ::close(probe);
        if (live) {
            // The probe's calls may have changed errno, which the constructor puts in its
            // exception text.
            errno = EADDRINUSE;
            return false;
        }
        ::unlink(path_.c_str());
        return ::bind(listen_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    };
    // The chain stops at the first failure, so errno still belongs to the step that failed.
    if (listen_ < 0 || ::pipe2(wake_, O_CLOEXEC) != 0 || !bindIt() || ::listen(listen_, 16) != 0) {
        const std::string why = std::strerror(errno);
        for (int fd : {listen_, wake_[0], wake_[1]})
            if (fd >= 0)
                ::close(fd);
        throw std::runtime_error("module socket " + path_ + ": " + why);
    }
    // Started last, when the socket and the wake pipe it polls are ready.
    acceptor_ = std::thread([this] { acceptLoop(); });
}

ModuleBusServer::~ModuleBusServer() {
    stopping_ = true;
    const char wake = 1;
    [[maybe_unused]] const auto n = ::write(wake_[1], &wake, 1);
    // Once the acceptor has ended, no connection can be added, so the loop below reaches them all.
    acceptor_.join();
    std::map<int, std::thread> connections;
    {
        std::lock_guard lock(mutex_);
        // Shutdown makes a blocked read return but keeps the descriptor number taken; closing it
        // before the join could let the number be reused while its thread still uses it.
        for (auto& [fd, t] : connections_)
            ::shutdown(fd, SHUT_RDWR);
        // The threads are joined without the lock, because serve() takes it at its end.
        connections.swap(connections_);
    }
    for (auto& [fd, t] : connections) {
        t.join();
        ::close(fd);
    }
    for (int fd : {listen_, wake_[0], wake_[1]})
        ::close(fd);
    ::unlink(path_.c_str());
}

void ModuleBusServer::acceptLoop() {
    for (;;) {
        pollfd p[2] = {{listen_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
        // After an interrupted poll both revents are still 0, so the loop goes on to an accept
        // that fails at once or takes a waiting client.
        if (::poll(p, 2, -1) < 0 && errno != EINTR)
            return;
        if (stopping_ || (p[1].revents & POLLIN))
            return;
        const int fd = ::accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            continue;
        // Held until the thread is stored, so even a connection that ends at once finds its entry
        // when serve() looks for it.
        std::lock_guard lock(mutex_);
        if (stopping_) {
            ::close(fd);
            return;
        }
        connections_[fd] = std::thread([this, fd] { serve(fd); });
    }
}

void ModuleBusServer::serve(int fd) {
    std::uint8_t op = 0;
    std::uint32_t interfaceClass = 0, share = 0, flags = 0;
    std::uint8_t process32 = 0;
    std::string path;
    // A failed read goes straight to the cleanup at the end.
    if (!wire::readU8(fd, op)) {
    } else if (op == 'L' && wire::readU32(fd, interfaceClass)) {
        const auto members = bus_.members(static_cast<int>(interfaceClass));
        wire::Writer out;
        out.u32(static_cast<std::uint32_t>(members.size()));
        // The byte between path and hardware id tells a missing id (0) from an empty one (1).
        for (const auto& m : members)
            out.block(m.path).u8(m.hardwareId ? 1 : 0).block(m.hardwareId.value_or(""));
        out.send(fd);
    } else if (op == 'O' && wire::readBlock(fd, path, 4096) && wire::readU32(fd, interfaceClass) &&
               wire::readU32(fd, share) && wire::readU32(fd, flags) &&
               wire::readU8(fd, process32)) {
        // A connection carries one handle, which lives until serveHandle() returns. A refused open
        // is answered with 0 and the connection ends.
        auto handle = bus_.open(path, static_cast<int>(interfaceClass), share, flags, process32);
        if (wire::Writer().u8(handle ? 1 : 0).send(fd) && handle)
            serveHandle(fd, *handle);
    } else if (op == 'N') {
        serveWatch(fd);
    }
    // What it cannot read ends the connection; the descriptor is closed by the destructor
    // or here, once the connection is no longer listed.
    std::lock_guard lock(mutex_);
    const auto it = connections_.find(fd);
    if (it != connections_.end() && !stopping_) {
        // A thread cannot join itself, so it detaches before its entry is erased. While stopping,
        // the destructor joins it and closes the descriptor instead.
        it->second.detach();
        connections_.erase(it);
        ::close(fd);
    }
}

void ModuleBusServer::serveHandle(int fd, usbcal::ModuleHandle& handle) {
    for (;;) {
        std::uint8_t op = 0;
        if (!wire::readU8(fd, op))
            return;
        if (op == 'C') {
            std::uint32_t code = 0, outSize = 0;
            std::string in, sent;
            // The size is checked before the output buffer is allocated, so a client cannot ask
            // for more than kMaxBlock.
            if (!wire::readU32(fd, code) || !wire::readBlock(fd, in) ||
                !wire::readU32(fd, outSize) || outSize > wire::kMaxBlock ||
                !wire::readBlock(fd, sent, 0xFFFF))
                return;
            // The data a send request points at lives here now: the block points at it. Any
            // other pointer of the other process is taken away, never followed.
            if (code == driver::USBTMC_SEND_REQUEST && in.size() == driver::kSendRequestBytes) {
                const std::uint64_t here =
                    sent.empty()
                        ? 0
                        : static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(sent.data()));
                // sent has to outlive the control call below, since the block now holds its
                // address; with no data the pointer is null.
                std::memcpy(in.data() + usbcal::kSendRequestPointerAt, &here, 8);
            } else if (code == driver::USBTMC_SEND_REQUEST &&
                       in.size() == driver::kSendRequestBytes32) {
                // The 32-bit block has only four bytes for the pointer, too few for a 64-bit
                // address, so it goes on as null.
                std::memset(in.data() + usbcal::kSendRequestPointerAt, 0, 4);
            }
            std::vector<std::byte> out(outSize);
            // The reply carries all outSize bytes even when the call fails; what the handle did
            // not fill is zero.
            const bool ok = handle.control(
                code, {reinterpret_cast<const std::byte*>(in.data()), in.size()}, out);
            if (!wire::Writer()
                     .u8(ok ? 1 : 0)
                     .block({reinterpret_cast<const char*>(out.data()), out.size()})
                     .send(fd))
                return;
        } else if (op == 'R') {
            std::uint32_t size = 0;
            if (!wire::readU32(fd, size) || size > wire::kMaxBlock)
                return;
            std::vector<std::byte> data(size);
            const auto n = handle.read(data);
            // A read of zero bytes answers 1 with an empty block, a failed one 0 with an empty
            // block.
            if (!wire::Writer()
                     .u8(n ? 1 : 0)
                     .block({reinterpret_cast<const char*>(data.data()), n.value_or(0)})
                     .send(fd))
                return;
        } else if (op == 'W') {
            std::string data;
            if (!wire::readBlock(fd, data))
                return;
            const auto n =
                handle.write({reinterpret_cast<const std::byte*>(data.data()), data.size()});
            if (!wire::Writer()
                     .u8(n ? 1 : 0)
                     .u32(static_cast<std::uint32_t>(n.value_or(0)))
                     .send(fd))
                return;
        } else {
            return;
        }
    }
}

void ModuleBusServer::serveWatch(int fd) {
    // The notice may come after unwatch: it owns what it writes to.
    struct Target {
        std::mutex mutex;
        int fd;
        bool open = true;
    };
    auto target = std::make_shared<Target>();
    target->fd = fd;
    const int handle = bus_.watch([target] {
        // Held during the send, so the descriptor cannot be closed, and its number reused, halfway
        // through a notice.
        std::lock_guard lock(target->mutex);
        if (target->open)
            wire::sendAll(target->fd, "!");
    });
    std::uint8_t ignored = 0;
    // Bytes from the client mean nothing here; the read only serves to notice its close, or the
    // destructor's shutdown.
    while (wire::readU8(fd, ignored)) {
    } // until the client closes
    {
        // Closed to notices before unwatch, and the lock is released again so that a notice
        // waiting for it can finish.
        std::lock_guard lock(target->mutex);
        target->open = false;
    }
    bus_.unwatch(handle);
}

} // namespace velloran::sim
