#pragma once

#include "usbcal/ModuleBus.h"

#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace velloran::usbcal {

// The modules another process serves on a local socket (ModuleWire.h): its members, its
// opened paths and its device changes, as if its kusbtmc were this machine's. Every call
// connects anew; an opened path keeps its connection. A server that is gone lists nothing
// and opens nothing.
class SocketModuleBus final : public ModuleBus {
public:
    explicit SocketModuleBus(std::string socketPath);
    ~SocketModuleBus() override;

    std::vector<Member> members(int interfaceClass) override;
    std::unique_ptr<ModuleHandle> open(const std::string& path, int interfaceClass,
                                       std::uint32_t shareMode, std::uint32_t openFlags,
                                       bool process32Bit) override;
    int watch(std::function<void()> changed) override;
    void unwatch(int handle) override;

private:
    struct Watch;
    int connect() const; // -1 when the server cannot be reached

    std::string path_;
    std::mutex mutex_;
    std::map<int, std::unique_ptr<Watch>> watches_;
    int next_ = 1;
};

} // namespace velloran::usbcal
