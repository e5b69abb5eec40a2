/*
 * Turns a failed open into a sentence for the operator. DiagnoseOpenFailure uses what is already
 * known first, the reply and then the form of the address, and only for a network address makes a
 * short TCP connection of its own, whose error number picks the wording. Its causes carry no final
 * full stop, because OpenFailureMessage adds one. Nothing is kept between calls.
 */
#include "app/frame/ConnectionDiagnosis.h"

#include "platform/visa/ResourceName.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace velloran::document {

namespace {

constexpr std::uint16_t kHislipPort = 4880;
constexpr std::uint16_t kPortmapperPort = 111; // where a VXI-11 analyzer is first asked

std::string Seconds(std::chrono::milliseconds ms) {
    // Rounds to the nearest second: 1499 ms gives "1 s", 1500 ms gives "2 s".
    return std::to_string((ms.count() + 500) / 1000) + " s";
}

// Only the end is trimmed. A reply of nothing but line ends becomes empty and so counts as no
// reply.
std::string Trimmed(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) {
        text.pop_back();
    }
    return text;
}

// 0 connected, otherwise the errno of the last address tried (ETIMEDOUT at the deadline);
// EAI codes are reported as -1.
int Connect(const std::string& host, std::uint16_t port, std::chrono::milliseconds timeout) {
    addrinfo hints{};
    // Takes IPv4 and IPv6 addresses alike; the stream type below keeps entries for other socket
    // types out of the list.
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* list = nullptr;
    if (::getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &list) != 0 || !list) {
        return -1;
    }
    // One deadline for all addresses of the host, so a host with several does not multiply the
    // wait.
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    int error = ECONNREFUSED;
    for (addrinfo* a = list; a; a = a->ai_next) {
        // Non-blocking, so that connect returns at once with EINPROGRESS and poll can limit the
        // wait; a blocking connect would last as long as the system's own time-out.
        const int fd = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK,
                                a->ai_protocol);
        if (fd < 0) {
            error = errno;
            continue;
        }
        int r = ::connect(fd, a->ai_addr, a->ai_addrlen);
        error = r == 0 ? 0 : errno;
        if (r != 0 && errno == EINPROGRESS) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            pollfd p{fd, POLLOUT, 0};
            int ready = 0;
            do {
                // Once the deadline has passed, left is negative, and poll takes a negative
                // time-out as waiting without end; hence the floor of 0.
                ready = ::poll(&p, 1, static_cast<int>(std::max<long long>(0, left.count())));
            } while (ready < 0 && errno == EINTR);
            if (ready <= 0) {
                error = ETIMEDOUT;
            } else {
                // Writable only means that the attempt has ended. SO_ERROR tells how: 0 when
                // connected, otherwise the error, such as ECONNREFUSED.
                socklen_t len = sizeof error;
                ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &len);
            }
        }
        ::close(fd);
        // The first address that connects ends the search; a failure goes on to the next one.
        if (error == 0) {
            break;
        }
    }
    ::freeaddrinfo(list);
    return error;
}

} // namespace

std::string DiagnoseOpenFailure(const std::string& address, const std::string& reply,
                                std::chrono::milliseconds probeTimeout) {
    const std::string answered = Trimmed(reply);
    // A reply proves that the connection worked, so the address need not be tried.
    if (!answered.empty()) {
        return "the analyzer replied \"" + answered +
               "\", which is not a model the selected instrument module serves";
    }
    const auto name = visa::ResourceName::parse(address);
    if (!name) {
        return "\"" + address + "\" is not an instrument address (for example "
               "TCPIP0::192.168.0.5::5025::SOCKET)";
    }
    // Must return before the probe below, which needs a host and a port.
    if (name->kind == visa::ResourceName::Kind::Usb) {
        return "the USB analyzer did not open: it is not plugged in, not switched on or "
               "used by another program";
    }
    // A HiSLIP address keeps a port of its own and gets 4880 only in place of 0; a VXI-11 address
    // is tried at 111 whatever its port says.
    std::uint16_t port = name->port;
    if (name->kind == visa::ResourceName::Kind::Hislip && port == 0) {
        port = kHislipPort;
    } else if (name->kind == visa::ResourceName::Kind::Vxi11) {
        port = kPortmapperPort;
    }
    const int error = Connect(name->host, port, probeTimeout);
    switch (error) {
    // Cannot be mistaken for an error number, as those are positive.
    case -1:
        return "unknown host \"" + name->host + "\"";
    case 0:
        return "the connection was made, but the analyzer did not answer its identification "
               "query within the time-out (" + Seconds(kModuleOpenTimeout) + ")";
    case ECONNREFUSED:
        return "the connection was refused: nothing listens on port " + std::to_string(port) +
               " of " + name->host;
    case ETIMEDOUT:
        // Names the time the module waited, not the shorter one of this probe.
        return "no answer within the time-out (" + Seconds(kModuleOpenTimeout) + ")";
    default:
        return name->host + " cannot be reached (" + std::strerror(error) + ")";
    }
}

std::string OpenFailureMessage(const std::string& address, const std::string& cause) {
    std::string text = "The selected instrument could not be initialized.";
    text += "\n\nAddress: " + (address.empty() ? std::string("(none)") : address);
    if (!cause.empty()) {
        text += "\nCause: " + cause + ".";
    }
    return text;
}

// The activity follows "during", so it has to be a noun phrase such as "the calibration".
std::string LostAnalyzerMessage(const std::string& address, const std::string& activity) {
    return "The connection to the analyzer at " + address + " was lost during " + activity +
           ": it stopped answering.\nThe instrument is now offline. The next command that "
           "needs it offers to connect again; check that the analyzer is switched on and "
           "connected first.";
}

} // namespace velloran::document
