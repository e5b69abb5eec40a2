#include "sim/vna/PortmapperRegistration.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <rpc/rpc.h>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <utility>

namespace velloran::sim {
namespace {

constexpr rpcprog_t kCore = 0x0607AF; // the VXI-11 core channel's program number
constexpr rpcvers_t kCoreVersion = 1;

// Whether a portmapper listens on the local socket, where libtirpc registers without
// privilege. Asked first, so that a machine without one costs no waiting on port 111.
bool portmapperRuns() {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    std::strncpy(a.sun_path, _PATH_RPCBINDSOCK, sizeof a.sun_path - 1);
    const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    ::close(fd);
    return ok;
}

// Whether something accepts TCP connections on 127.0.0.1:port within a second.
bool served(std::uint16_t port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return true; // cannot tell: leave the entry alone
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(port);
    bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    if (!ok && errno == EINPROGRESS) {
        pollfd p{fd, POLLOUT, 0};
        int error = 0;
        socklen_t length = sizeof error;
        ok = ::poll(&p, 1, 1000) != 1 || // no answer in time: maybe busy, not gone
             (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0);
    }
    ::close(fd);
    return ok;
}

// The port of the core channel's current TCP entry, 0 when there is none.
std::uint16_t registeredPort(netconfig* tcp) {
    sockaddr_in address{};
    netbuf buffer{sizeof address, sizeof address, &address};
    if (!rpcb_getaddr(kCore, kCoreVersion, tcp, &buffer, "127.0.0.1") ||
        address.sin_family != AF_INET)
        return 0;
    return ntohs(address.sin_port);
}

} // namespace

PortmapperRegistration::PortmapperRegistration(std::uint16_t corePort) {
    if (!portmapperRuns())
        return;
    netconfig* tcp = getnetconfigent("tcp");
    if (!tcp) {
        outcome_ = Outcome::Refused;
        return;
    }
    const std::string universal =
        "127.0.0.1." + std::to_string(corePort >> 8) + "." + std::to_string(corePort & 0xFF);
    netbuf* address = uaddr2taddr(tcp, universal.c_str());
    bool ok = address && rpcb_set(kCore, kCoreVersion, tcp, address);
    if (!ok && address) {
        const std::uint16_t holder = registeredPort(tcp);
        if (holder != 0 && holder != corePort && !served(holder)) {
            rpcb_unset(kCore, kCoreVersion, tcp); // left behind by a server that is gone
            ok = rpcb_set(kCore, kCoreVersion, tcp, address);
        } else if (holder != 0) {
            outcome_ = Outcome::Taken;
        }
    }
    if (ok) {
        outcome_ = Outcome::Registered;
        registered_ = true;
    } else if (outcome_ != Outcome::Taken) {
        outcome_ = Outcome::Refused;
    }
    if (address) {
        std::free(address->buf);
        std::free(address);
    }
    freenetconfigent(tcp);
}

PortmapperRegistration::~PortmapperRegistration() {
    withdraw();
}

void PortmapperRegistration::withdraw() {
    std::lock_guard lock(mutex_);
    if (!std::exchange(registered_, false))
        return;
    if (netconfig* tcp = getnetconfigent("tcp")) {
        rpcb_unset(kCore, kCoreVersion, tcp);
        freenetconfigent(tcp);
    }
}

const char* PortmapperRegistration::describe(Outcome outcome) {
    switch (outcome) {
    case Outcome::NoPortmapper:
        return "no system portmapper runs";
    case Outcome::Registered:
        return "the VXI-11 core channel is registered with the system portmapper";
    case Outcome::Taken:
        return "the system portmapper's VXI-11 entry belongs to another server";
    case Outcome::Refused:
        return "the system portmapper refused the VXI-11 entry";
    }
    return "";
}

} // namespace velloran::sim
