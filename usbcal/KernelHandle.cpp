#include "usbcal/KernelHandle.h"

#include "usbcal/SendRequestBlock.h"

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <iterator>

namespace velloran::usbcal {

StrandedRequests::~StrandedRequests() {
    std::vector<Entry> entries;
    {
        std::lock_guard lock(mutex_);
        entries.swap(entries_);
    }
    for (Entry& e : entries)
        e.thread.join();
}

void StrandedRequests::add(std::thread thread, std::shared_ptr<const std::atomic<bool>> ended) {
    std::lock_guard lock(mutex_);
    entries_.push_back({std::move(thread), std::move(ended)});
}

void StrandedRequests::joinEnded() {
    std::vector<Entry> ended;
    {
        std::lock_guard lock(mutex_);
        const auto from = std::stable_partition(entries_.begin(), entries_.end(),
                                                [](const Entry& e) { return !e.ended->load(); });
        std::move(from, entries_.end(), std::back_inserter(ended));
        entries_.erase(from, entries_.end());
    }
    for (Entry& e : ended)
        e.thread.join();
}

std::size_t StrandedRequests::count() {
    joinEnded();
    std::lock_guard lock(mutex_);
    return entries_.size();
}

namespace {

// Most requests take the driver less time than waking a sleeping thread: each side looks a
// little while before it sleeps.
void spinFor(const std::atomic<bool>& flag) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(50);
    while (!flag.load(std::memory_order_acquire) && std::chrono::steady_clock::now() < until)
        std::this_thread::yield();
}

} // namespace

struct KernelHandle::Request {
    enum class Kind { Control, Read, Write } kind = Kind::Control;
    std::uint32_t code = 0;
    std::vector<std::byte> in;   // the request block, or the bytes written
    std::vector<std::byte> sent; // the bytes the block points at
    std::vector<std::byte> out;  // the output, or the bytes read
    kernel::IoResult result;
};

// What the caller and the handle's thread share; the thread keeps it while it runs.
struct KernelHandle::Line {
    std::unique_ptr<kernel::UserFile> file; // the thread's only
    std::mutex mutex;
    std::condition_variable changed;
    Request request;
    // Set under the mutex; read without it while a side spins.
    std::atomic<bool> pending{false}, finished{false};
    bool abandoned = false, ending = false;
    kernel::Operation* running = nullptr; // while the driver has it
    std::atomic<bool> ended{false};
};

KernelHandle::KernelHandle(std::unique_ptr<kernel::UserFile> file,
                           std::shared_ptr<StrandedRequests> stranded,
                           std::chrono::milliseconds limit)
    : line_(std::make_shared<Line>()), stranded_(std::move(stranded)), limit_(limit) {
    line_->file = std::move(file);
    worker_ = std::thread([line = line_] {
        Line& l = *line;
        std::unique_lock lock(l.mutex);
        for (;;) {
            if (!l.pending && !l.ending) {
                lock.unlock();
                spinFor(l.pending);
                lock.lock();
            }
            l.changed.wait(lock, [&] { return l.pending.load() || l.ending; });
            if (!l.pending)
                break;
            l.pending = false;
            Request& r = l.request;
            lock.unlock();
            std::unique_ptr<kernel::Operation> op;
            kernel::NtStatus s = kernel::STATUS_SUCCESS;
            switch (r.kind) {
            case Request::Kind::Control:
                s = l.file->controlAsync(r.code, r.in, r.out, op);
                break;
            case Request::Kind::Read:
                s = l.file->readAsync(r.out, op);
                break;
            case Request::Kind::Write:
                s = l.file->writeAsync(r.in, op);
                break;
            }
            kernel::IoResult result{s, 0};
            if (op) {
                {
                    std::lock_guard held(l.mutex);
                    l.running = op.get();
                    if (l.abandoned)
                        op->cancel();
                }
                op->wait();
                {
                    std::lock_guard held(l.mutex);
                    l.running = nullptr;
                }
                result = op->result();
                op.reset();
            }
            lock.lock();
            r.result = result;
            l.finished = true;
            l.changed.notify_all();
            if (l.abandoned)
                break;
        }
        lock.unlock();
        l.file.reset(); // the close, here: the caller may be gone
        l.ended = true;
    });
}

KernelHandle::~KernelHandle() {
    {
        std::lock_guard lock(line_->mutex);
        line_->ending = true;
    }
    line_->changed.notify_all();
    if (!broken_) {
        worker_.join(); // idle: it closes the file and ends
        return;
    }
    // The driver may hold the abandoned request for long: its thread ends without us.
    stranded_->add(std::move(worker_),
                   std::shared_ptr<const std::atomic<bool>>(line_, &line_->ended));
}

KernelHandle::Request* KernelHandle::run(Request&& request) {
    if (broken_)
        return nullptr;
    using namespace std::chrono;
    Line& l = *line_;
    std::unique_lock lock(l.mutex);
    l.request = std::move(request);
    l.pending = true;
    l.finished = false;
    l.changed.notify_all();
    lock.unlock();
    spinFor(l.finished);
    lock.lock();
    const auto start = steady_clock::now();
    while (!l.changed.wait_for(lock, kCancelSlice, [&] { return l.finished.load(); })) {
        const auto waited = duration_cast<milliseconds>(steady_clock::now() - start);
        // The caller's check may take its time: the request goes on meanwhile.
        lock.unlock();
        const bool keep = keepWaiting(waited, limit_);
        lock.lock();
        if (!keep && !l.finished) {
            l.abandoned = true;
            if (l.running)
                l.running->cancel();
            broken_ = true;
            return nullptr;
        }
    }
    return &l.request;
}

std::optional<kernel::IoResult> KernelHandle::controlResult(std::uint32_t code,
                                                            std::span<const std::byte> in,
                                                            std::span<std::byte> out) {
    std::lock_guard calls(calls_);
    Request r;
    r.code = code;
    r.in.assign(in.begin(), in.end());
    r.out.resize(out.size());
    // The driver follows the block's pointer: to the handle's copy, never to the caller's
    // memory, which may be gone by the time an abandoned request is taken.
    const auto sent = sentData(code, in);
    r.sent.assign(sent.begin(), sent.end());
    pointSendRequestAt(code, r.in,
                       !r.sent.empty() ? r.sent.data()
                       : r.out.empty() ? nullptr
                                       : r.out.data());
    const Request* done = run(std::move(r));
    if (!done)
        return std::nullopt;
    // As a buffered control returns: on success, the bytes the driver reported.
    if (kernel::ntSuccess(done->result.status)) {
        const std::size_t n =
            std::min<std::size_t>(out.size(), static_cast<std::size_t>(done->result.information));
        if (n)
            std::memcpy(out.data(), done->out.data(), n);
    }
    return done->result;
}

bool KernelHandle::control(std::uint32_t code, std::span<const std::byte> in,
                           std::span<std::byte> out) {
    const auto r = controlResult(code, in, out);
    return r && kernel::ntSuccess(r->status);
}

std::optional<std::size_t> KernelHandle::read(std::span<std::byte> data) {
    std::lock_guard calls(calls_);
    Request r;
    r.kind = Request::Kind::Read;
    r.out.resize(data.size());
    const Request* done = run(std::move(r));
    if (!done || !kernel::ntSuccess(done->result.status))
        return std::nullopt;
    const std::size_t n =
        std::min<std::size_t>(data.size(), static_cast<std::size_t>(done->result.information));
    if (n)
        std::memcpy(data.data(), done->out.data(), n);
    return n;
}

std::optional<std::size_t> KernelHandle::write(std::span<const std::byte> data) {
    std::lock_guard calls(calls_);
    Request r;
    r.kind = Request::Kind::Write;
    r.in.assign(data.begin(), data.end());
    const Request* done = run(std::move(r));
    if (!done || !kernel::ntSuccess(done->result.status))
        return std::nullopt;
    return static_cast<std::size_t>(done->result.information);
}

} // namespace velloran::usbcal
