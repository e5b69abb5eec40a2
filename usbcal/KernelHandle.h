#pragma once

#include "platform/kernel/UserFile.h"
#include "usbcal/ModuleBus.h"
#include "usbcal/WaitCancel.h"

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace velloran::usbcal {

// The threads of handles closed while the driver still held a request of theirs. Each ends
// when its request does, closing its file; ended ones are joined at the next open, and the
// owner's end waits for the rest.
class StrandedRequests {
public:
    StrandedRequests() = default;
    ~StrandedRequests();
    StrandedRequests(const StrandedRequests&) = delete;
    StrandedRequests& operator=(const StrandedRequests&) = delete;

    void add(std::thread thread, std::shared_ptr<const std::atomic<bool>> ended);
    void joinEnded();
    std::size_t count();

private:
    struct Entry {
        std::thread thread;
        std::shared_ptr<const std::atomic<bool>> ended;
    };
    std::mutex mutex_;
    std::vector<Entry> entries_;
};

// An opened kusbtmc path whose requests run on a thread of the handle's own, on its copies of
// the caller's buffers, so that the caller's wait can end while the driver still holds a
// request: on the calling thread's cancel check, or after `limit`. The request is then asked
// to cancel and left to the driver; what it brings later is dropped, and the handle takes no
// further request (the next operation opens the module afresh).
class KernelHandle final : public ModuleHandle {
public:
    KernelHandle(std::unique_ptr<kernel::UserFile> file, std::shared_ptr<StrandedRequests> stranded,
                 std::chrono::milliseconds limit = kAnswerLimit);
    ~KernelHandle() override;
    KernelHandle(const KernelHandle&) = delete;
    KernelHandle& operator=(const KernelHandle&) = delete;

    bool control(std::uint32_t code, std::span<const std::byte> in,
                 std::span<std::byte> out) override;
    std::optional<std::size_t> read(std::span<std::byte> data) override;
    std::optional<std::size_t> write(std::span<const std::byte> data) override;

    // A control request as the driver returned it; nullopt when its wait was ended first.
    std::optional<kernel::IoResult> controlResult(std::uint32_t code, std::span<const std::byte> in,
                                                  std::span<std::byte> out);

private:
    struct Request;
    struct Line;
    // The finished request (valid until the next one), or null when the wait was ended.
    Request* run(Request&& request);

    std::mutex calls_; // one request at a time
    std::shared_ptr<Line> line_;
    std::shared_ptr<StrandedRequests> stranded_;
    std::chrono::milliseconds limit_;
    std::thread worker_;
    bool broken_ = false;
};

} // namespace velloran::usbcal
