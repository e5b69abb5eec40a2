#pragma once

#include "platform/kernel/Kernel.h"
#include "usbcal/KernelHandle.h"
#include "usbcal/ModuleBus.h"

#include <chrono>
#include <memory>

namespace velloran::usbcal {

// Interface class 2 through kusbtmc on the kernel layer (the simulated devices of tests, or
// the machine's USB devices through the driver's user-space host). A member's hardware id is
// made as the system makes it from the device descriptor, "usb\vid_XXXX&pid_XXXX&rev_XXXX",
// read through the driver's send request. Classes 0 and 1 have no transport here: their
// drivers are not part of the suite, so they list nothing.
// A request's wait ends on the calling thread's cancel check (WaitCancel.h) or after
// `answerLimit`, the driver holding it or not; the bus's end waits for the requests left so.
class KernelModuleBus final : public ModuleBus {
public:
    explicit KernelModuleBus(kernel::Kernel& kernel,
                             std::chrono::milliseconds answerLimit = kAnswerLimit)
        : kernel_(kernel), limit_(answerLimit) {}
    ~KernelModuleBus() override;

    std::vector<Member> members(int interfaceClass) override;
    std::unique_ptr<ModuleHandle> open(const std::string& path, int interfaceClass,
                                       std::uint32_t shareMode, std::uint32_t openFlags,
                                       bool process32Bit) override;
    int watch(std::function<void()> changed) override;
    void unwatch(int handle) override;

    // Threads of closed handles whose abandoned request the driver still holds.
    std::size_t strandedRequests() { return stranded_->count(); }

private:
    std::optional<std::string> hardwareId(const std::string& link);
    // The opened file behind a handle of its own; null when none can be made.
    std::unique_ptr<KernelHandle> serve(std::unique_ptr<kernel::UserFile> file);
    kernel::Kernel& kernel_;
    std::chrono::milliseconds limit_;
    std::shared_ptr<StrandedRequests> stranded_ = std::make_shared<StrandedRequests>();
};

} // namespace velloran::usbcal
