#pragma once

#include "usbcal/ModuleBus.h"

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <thread>

namespace velloran::sim {

// Serves a module bus (the simulated modules under this process's kusbtmc) to other
// processes on a local socket, in the form usbcal::SocketModuleBus reads (usbcal/ModuleWire.h).
// One thread per connection; the destructor ends them all and removes the socket file.
class ModuleBusServer {
public:
    // Throws std::runtime_error when the socket cannot be made at `socketPath`.
    ModuleBusServer(usbcal::ModuleBus& bus, std::string socketPath);
    ~ModuleBusServer();
    ModuleBusServer(const ModuleBusServer&) = delete;
    ModuleBusServer& operator=(const ModuleBusServer&) = delete;

    const std::string& path() const { return path_; }

private:
    void acceptLoop();
    void serve(int fd);
    void serveHandle(int fd, usbcal::ModuleHandle& handle);
    void serveWatch(int fd);

    usbcal::ModuleBus& bus_;
    std::string path_;
    int listen_ = -1;
    int wake_[2] = {-1, -1};
    std::atomic<bool> stopping_{false};
    std::thread acceptor_;
    std::mutex mutex_;
    std::map<int, std::thread> connections_; // by descriptor, while they run
};

} // namespace velloran::sim
