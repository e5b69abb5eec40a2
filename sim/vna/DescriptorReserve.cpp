#include "sim/vna/DescriptorReserve.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace velloran::sim {
namespace {

int openReserve() {
    return ::open("/dev/null", O_RDONLY | O_CLOEXEC);
}

} // namespace

DescriptorReserve::DescriptorReserve() : fd_(openReserve()) {}

DescriptorReserve::~DescriptorReserve() {
    if (fd_ >= 0)
        ::close(fd_);
}

DescriptorReserve::Result DescriptorReserve::accept(int listenFd, std::string_view farewell) {
    std::lock_guard lock(mutex_);
    const int fd = ::accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd >= 0)
        return {Outcome::Accepted, fd};
    if (errno == ENOBUFS || errno == ENOMEM)
        return {Outcome::Exhausted, -1};
    if (errno != EMFILE && errno != ENFILE)
        return {Outcome::Nothing, -1};
    if (fd_ < 0)
        fd_ = openReserve(); // a connection may have ended meanwhile
    if (fd_ < 0)
        return {Outcome::Exhausted, -1};
    ::close(fd_);
    const int refused = ::accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC);
    if (refused >= 0) {
        if (!farewell.empty()) {
            [[maybe_unused]] const auto n =
                ::send(refused, farewell.data(), farewell.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
        }
        ::close(refused);
    }
    fd_ = openReserve();
    return {refused >= 0 ? Outcome::Refused : Outcome::Nothing, -1};
}

} // namespace velloran::sim
