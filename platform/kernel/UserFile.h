#pragma once

#include "platform/kernel/Event.h"
#include "platform/kernel/Irp.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace velloran::kernel {

class Kernel;

// What a finished request returned to user mode.
struct IoResult {
    NtStatus status = STATUS_SUCCESS;
    std::uint64_t information = 0;
};

// One request in progress from user mode (overlapped I/O). The destructor cancels a request
// that has not finished and waits for it: the caller's buffers are never written after it.
class Operation {
public:
    ~Operation();
    Operation(const Operation&) = delete;
    Operation& operator=(const Operation&) = delete;

    // True once finished; nullopt waits without limit.
    bool wait(std::optional<clock::Duration> timeout = std::nullopt);
    bool done() const { return finished_.signalled(); }
    IoResult result() const { return result_; }
    // Asks the driver to cancel (the request may still finish otherwise).
    void cancel();

private:
    friend class UserFile;
    Operation(Kernel& kernel, Irp* irp, std::span<std::byte> output);
    void finish(Irp& irp);

    Kernel& kernel_;
    Irp* irp_;
    std::vector<std::byte> system_; // the buffered copy of a device control
    Mdl mdl_;
    std::span<std::byte> output_;
    Event finished_;
    IoResult result_;
};

// A handle opened on a device interface: create, read, write, flush, device control and
// close as user mode issues them (direct I/O for reads and writes, buffered device control).
class UserFile {
public:
    // STATUS_NO_SUCH_DEVICE when the link names no enabled interface; else the create's status.
    static NtStatus open(Kernel& kernel, const std::string& link, std::unique_ptr<UserFile>& file,
                         bool process32Bit = false);
    ~UserFile();
    UserFile(const UserFile&) = delete;
    UserFile& operator=(const UserFile&) = delete;

    IoResult read(std::span<std::byte> data);
    IoResult write(std::span<const std::byte> data);
    IoResult flush();
    IoResult control(std::uint32_t code, std::span<const std::byte> in, std::span<std::byte> out);

    // STATUS_INSUFFICIENT_RESOURCES (operation null) when the request could not be built.
    NtStatus readAsync(std::span<std::byte> data, std::unique_ptr<Operation>& op);
    NtStatus writeAsync(std::span<const std::byte> data, std::unique_ptr<Operation>& op);
    NtStatus controlAsync(std::uint32_t code, std::span<const std::byte> in,
                          std::span<std::byte> out, std::unique_ptr<Operation>& op);

    NtStatus close();
    FileObject& fileObject() { return file_; }

private:
    UserFile(Kernel& kernel, DeviceObject& top);
    NtStatus start(std::uint8_t major, std::uint32_t code, std::span<const std::byte> in,
                   std::span<std::byte> out, bool direct, std::unique_ptr<Operation>& op);
    IoResult run(std::uint8_t major, std::uint32_t code, std::span<const std::byte> in,
                 std::span<std::byte> out, bool direct);

    Kernel& kernel_;
    DeviceObject& top_;
    FileObject file_;
    bool open_ = false;
};

} // namespace velloran::kernel
