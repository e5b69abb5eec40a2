// The simulator's VXI-11 server: the Server's portmapper and core channel on one port, the
// abort channel on another. One thread per TCP connection, as for the other links; a link's
// replies wait in its output queue until a device_read takes them.
#include "sim/vna/HislipWire.h"
#include "sim/vna/Server.h"
#include "sim/vna/Vxi11Wire.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <deque>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

namespace velloran::sim {
namespace {

using namespace vxi11;
using SteadyClock = std::chrono::steady_clock;

// A record holds one call: the largest is a device_write of the receive size.
constexpr std::size_t kRecordOverhead = 4096;
// Caps the receive size announced to a controller and so the data of one device_write; a longer
// message comes in several writes.
constexpr std::size_t kMaxReceiveChunk = std::size_t(1) << 20;
constexpr std::size_t kMaxDeviceName = 256;

// Only the first four letters count, in upper or lower case: inst0 and INST7 both pass.
bool startsWithInst(const std::string& device) {
    if (device.size() < 4)
        return false;
    std::string head = device.substr(0, 4);
    std::transform(head.begin(), head.end(), head.begin(),
                   [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
    return head == "inst";
}

std::string errorOnly(std::int32_t error) {
    XdrOut out;
    out.i32(error);
    return out.bytes();
}

} // namespace

// State of one link. The server's mutex guards output, taken, waiting and aborted, because a
// device clear or an abort reaches them from other connections. input and tooLarge are used by the
// thread of the link's own connection alone.
struct Server::Vxi11Link {
    std::int32_t lid = 0;
    int number = 0;
    std::string input;     // the message under way, up to its END
    bool tooLarge = false; // it outgrew the input buffer: dropped up to its END
    struct Reply {
        std::string bytes;
        // Earliest real time at which a read may take this piece. Pieces leave in queue order, so
        // a later one waits for the front one even when its own time has passed.
        SteadyClock::time_point readyAt;
        bool end = true;      // the message ends with these bytes
        bool endless = false; // read again and again (a flood) until a device clear
    };
    std::deque<Reply> output;
    std::size_t taken = 0; // bytes of output.front() already read
    bool waiting = false;  // a device_read waits for a reply: device_abort ends it
    bool aborted = false;
};

// The core channel's procedures, for the links made on one connection.
class Server::Vxi11Calls {
public:
    Vxi11Calls(Server& server, SocketReader& reader) : s_(server), reader_(reader) {}
    // Destroys the links the controller left open, which also frees the device's lock if one of
    // them holds it. A successful destroy() takes the id out of own_ itself; without the
    // pop_back() for the other case the loop would not end.
    ~Vxi11Calls() {
        while (!own_.empty())
            if (!destroy(own_.back())) // already gone with a stopping server
                own_.pop_back();
    }
    Vxi11Calls(const Vxi11Calls&) = delete;
    Vxi11Calls& operator=(const Vxi11Calls&) = delete;

    // With an input buffer of 64 KiB this gives 64 KiB, with one of 4 MiB it gives 1 MiB.
    // createLink() announces the value, write() bounds its data by it, and serveVxi11() derives
    // its record limit from it.
    std::size_t maxReceive() const { return std::min(s_.maxMessage_, kMaxReceiveChunk); }

    // The reply record; `drop` set when the connection is to end unanswered.
    std::string handle(const Call& call, XdrIn& in, bool& drop) {
        std::string results;
        bool known = true;
        // Each procedure decodes its own arguments. The test of in.ok() after the switch turns a
        // failed decode into GarbageArguments whatever results were returned, so the procedures
        // may return empty results in that case.
        switch (call.procedure) {
        case Null:
            break;
        case CreateLink:
            results = createLink(in);
            break;
        case DeviceWrite:
            results = write(in, drop);
            break;
        case DeviceRead:
            results = read(in);
            break;
        case DeviceReadStb:
            results = readStb(in);
            break;
        case DeviceClear:
            results = clear(in);
            break;
        case DeviceRemote:
        case DeviceLocal:
            results = remoteLocal(in, call.procedure == DeviceLocal);
            break;
        case DeviceLock:
            results = lock(in);
            break;
        case DeviceUnlock:
            results = unlock(in);
            break;
        case DestroyLink: {
            const std::int32_t lid = in.i32();
            // in.ok() is tested first so that a failed decode cannot destroy a link by whatever
            // value lid was left with.
            results = errorOnly(in.ok() && destroy(lid) ? NoError : InvalidLink);
            break;
        }
        case DeviceTrigger:
            in.i32();
            // The procedure is known but the operation is not offered, so the error travels inside
            // a successful RPC reply, unlike an unknown procedure.
            results = errorOnly(OperationNotSupported);
            break;
        default:
            known = false;
        }
        if (!known)
            return reply(call.xid, ProcedureUnavailable);
        if (!in.ok())
            return reply(call.xid, GarbageArguments);
        // When drop is set the results are empty, and serveVxi11() ends the connection without
        // sending this record.
        return reply(call.xid, Success, results);
    }

private:
    // A dripping response waits as one piece per byte, each ready `interval` after the one
    // before; a flood as the response without its end and endless digits after it.
    static void queue(Vxi11Link& link, const Response& r, SteadyClock::time_point at) {
        using Pace = Response::Pace;
        // The caller holds the server's mutex, as output is shared, and passes a time that already
        // includes the response's delay.
        if (r.pace == Pace::Whole) {
            link.output.push_back({r.bytes, at});
            return;
        }
        if (r.pace == Pace::Drip) {
            // Three bytes with an interval of 50 ms become ready at 0, 50 and 100 ms after the
            // start, and only the third has end set. An empty response queues nothing.
            for (std::size_t i = 0; i < r.bytes.size(); ++i)
                link.output.push_back({r.bytes.substr(i, 1), at + static_cast<long>(i) * r.interval,
                                       i + 1 == r.bytes.size()});
            return;
        }
        // The closing newline is cut because the digits are to follow as part of the same message.
        // No read removes the endless piece, so replies queued behind it stay out of reach until a
        // device clear.
        std::string head = r.bytes;
        if (!head.empty() && head.back() == '\n')
            head.pop_back();
        if (!head.empty())
            link.output.push_back({head, at, false});
        link.output.push_back({std::string(65536, '9'), at, false, true});
    }

    // A link serves only the connection it was made on (its input is this thread's alone).
    std::shared_ptr<Vxi11Link> find(std::int32_t lid) {
        // The caller holds the server's mutex for links_; own_ needs none, since only this
        // connection's thread uses it. An id made on another connection gives null just like an
        // unknown one.
        if (std::find(own_.begin(), own_.end(), lid) == own_.end())
            return nullptr;
        const auto it = s_.links_.find(lid);
        return it == s_.links_.end() ? nullptr : it->second;
    }

    // With the server's mutex held: waits up to `timeout` (when `wait`) for no other link to
    // hold the lock.
    bool lockFree(std::unique_lock<std::mutex>& lock, std::int32_t lid, bool wait,
                  std::uint32_t timeout) {
        const auto free = [&] { return s_.lockHolder_ == 0 || s_.lockHolder_ == lid; };
        if (free() || !wait)
            return free();
        // The wait gives up the mutex, so links_ and the link's output may change meanwhile. It
        // ends when the lock is free, at the time-out or when the server stops; testing free()
        // once more tells the first case from the other two.
        s_.stopped_.wait_for(lock, std::chrono::milliseconds(timeout),
                             [&] { return free() || s_.stopping_.load(); });
        return free();
    }

    std::string createLink(XdrIn& in) {
        in.i32(); // client id
        const bool lockDevice = in.u32() != 0;
        const std::uint32_t lockTimeout = in.u32();
        const std::string device = in.opaque(kMaxDeviceName);
        // The arguments are decoded and the wait for the lock may be long; staying busy through it
        // would hold up waitUntilIdle().
        reader_.release();
        XdrOut out;
        if (!in.ok())
            return {};
        if (!startsWithInst(device)) {
            // A refusal carries the same four result fields as a success, with link id 0 and
            // receive size 0. Real ids start at 1.
            out.i32(DeviceNotAccessible).i32(0).u32(s_.abortPort_).u32(0);
            return out.bytes();
        }
        auto link = std::make_shared<Vxi11Link>();
        {
            std::unique_lock lock(s_.mutex_);
            // The id is drawn before the wait because lockFree() compares it with the holder. A
            // request that ends in DeviceLocked uses its id up and leaves no entry in links_.
            link->lid = s_.nextLink_++;
            if (lockDevice && !lockFree(lock, link->lid, true, lockTimeout)) {
                out.i32(DeviceLocked).i32(0).u32(s_.abortPort_).u32(0);
                return out.bytes();
            }
            // The mutex has been held since lockFree() last tested the holder, so no other link
            // can have taken the lock in between.
            if (lockDevice)
                s_.lockHolder_ = link->lid;
            link->number = s_.nextConnection_++;
            s_.links_[link->lid] = link;
        }
        own_.push_back(link->lid);
        s_.log_.add({s_.clock_.now(), LogEntry::Kind::Connect, link->number, false, {}});
        out.i32(NoError)
            .i32(link->lid)
            .u32(s_.abortPort_)
            .u32(static_cast<std::uint32_t>(maxReceive()));
        return out.bytes();
    }

    bool destroy(std::int32_t lid) {
        // Keeps the link alive after it is erased from links_, since its number is still needed
        // for the log entry.
        std::shared_ptr<Vxi11Link> link;
        {
            std::lock_guard lock(s_.mutex_);
            link = find(lid);
            if (!link)
                return false;
            s_.links_.erase(lid);
            if (s_.lockHolder_ == lid)
                s_.lockHolder_ = 0;
        }
        // Wakes the requests on other connections that wait in lockFree(), as this link may have
        // held the lock.
        s_.stopped_.notify_all();
        own_.erase(std::remove(own_.begin(), own_.end(), lid), own_.end());
        s_.log_.add({s_.clock_.now(), LogEntry::Kind::Disconnect, link->number, false, {}});
        return true;
    }

    std::string write(XdrIn& in, bool& drop) {
        const std::int32_t lid = in.i32();
        in.u32(); // I/O time-out: the simulator takes every message at once
        const std::uint32_t lockTimeout = in.u32();
        const std::int32_t flags = in.i32();
        const std::string data = in.opaque(maxReceive());
        XdrOut out;
        if (!in.ok())
            return {};
        std::shared_ptr<Vxi11Link> link;
        {
            std::unique_lock lock(s_.mutex_);
            link = find(lid);
            // Without WaitLock a lock held by another link refuses the write at once. Nothing has
            // been added to the input yet, so the reply reports 0 bytes taken.
            if (link && !lockFree(lock, lid, flags & WaitLock, lockTimeout)) {
                reader_.release();
                return out.i32(DeviceLocked).u32(0).bytes();
            }
        }
        if (!link) {
            reader_.release();
            return out.i32(InvalidLink).u32(0).bytes();
        }
        // Only this connection's thread touches a link's input.
        if (!link->tooLarge && data.size() > s_.maxMessage_ - link->input.size()) {
            // The subtraction in the test cannot wrap, because input only grows by data that fits.
            // With a limit of 100 and 90 bytes held, 10 more fit and 11 end up here. The flag
            // makes the following pieces skip this branch, so the error is queued once per
            // message.
            link->tooLarge = true;
            // Swapping with a temporary gives the memory back, which clear() need not do.
            std::string().swap(link->input);
            s_.queueTooMuchData();
        }
        if (!link->tooLarge)
            link->input += data;
        // Only END completes a message: one sent as three writes reaches process() once, joined.
        // At the END of a message that was too large the flag is reset and nothing is carried out,
        // so the next message starts afresh.
        if (flags & End) {
            if (link->tooLarge) {
                link->tooLarge = false;
            } else {
                // The server's mutex is not held while the message is carried out, so other
                // connections can go on using their links. The exchange leaves input empty for the
                // next message.
                const auto replies =
                    s_.process(link->number, false, std::exchange(link->input, {}), drop);
                if (drop) {
                    reader_.release();
                    return {};
                }
                const auto now = SteadyClock::now();
                {
                    std::lock_guard lock(s_.mutex_);
                    for (const Response& r : replies)
                        queue(*link, r, now + r.delay);
                }
                s_.stopped_.notify_all();
            }
        }
        // The reader turns idle only after the message is carried out and its replies are queued;
        // released earlier, waitUntilIdle() could return with the message still under way.
        reader_.release();
        // The full size is acknowledged even when the bytes were dropped as too large, so the
        // controller can go on to its END.
        return out.i32(NoError).u32(static_cast<std::uint32_t>(data.size())).bytes();
    }

    std::string read(XdrIn& in) {
        const std::int32_t lid = in.i32();
        const std::uint32_t requestSize = in.u32();
        const std::uint32_t ioTimeout = in.u32();
        const std::uint32_t lockTimeout = in.u32();
        const std::int32_t flags = in.i32();
        const char termChar = static_cast<char>(in.u32() & 0xFF);
        reader_.release(); // the controller waits for the reply: nothing of its is pending
        XdrOut out;
        if (!in.ok())
            return {};
        std::unique_lock lock(s_.mutex_);
        const auto link = find(lid);
        if (!link)
            return out.i32(InvalidLink).i32(0).opaque({}).bytes();
        if (!lockFree(lock, lid, flags & WaitLock, lockTimeout))
            return out.i32(DeviceLocked).i32(0).opaque({}).bytes();
        // The I/O time-out starts after the wait for the lock: with both at 1000 ms a read may
        // take about 2 s.
        const auto deadline = SteadyClock::now() + std::chrono::milliseconds(ioTimeout);
        link->waiting = true;
        // Each round sleeps until the front piece is due or the deadline comes, whichever is
        // first, or until stopped_ is notified. The queue is looked at afresh every time, because
        // a device clear on another connection may empty it while the wait has given up the mutex.
        for (;;) {
            const auto now = SteadyClock::now();
            const bool ready = !link->output.empty() && link->output.front().readyAt <= now;
            if (ready || link->aborted || s_.stopping_ || now >= deadline || !find(lid))
                break;
            auto until = deadline;
            if (!link->output.empty())
                until = std::min(until, link->output.front().readyAt);
            s_.stopped_.wait_until(lock, until);
        }
        link->waiting = false;
        // An abort wins over a reply that became due at the same moment; that reply stays queued
        // for the next read.
        if (std::exchange(link->aborted, false))
            return out.i32(Aborted).i32(0).opaque({}).bytes();
        // The deadline, a stopping server and a vanished link all arrive here, and only a front
        // piece that is due gets delivered. With an I/O time-out of 0 a read therefore still
        // returns a reply that is already waiting.
        if (link->output.empty() || link->output.front().readyAt > SteadyClock::now())
            return out.i32(IoTimeout).i32(0).opaque({}).bytes();
        const std::string& reply = link->output.front().bytes;
        // A read takes bytes from the front piece alone, even if more were requested: of 10 bytes
        // with 4 taken, a request for 20 gets 6.
        std::size_t n = std::min<std::size_t>(requestSize, reply.size() - link->taken);
        std::int32_t reason = 0;
        if (flags & TermCharSet) {
            const auto at = reply.find(termChar, link->taken);
            if (at != std::string::npos && at < link->taken + n) {
                // The termination character is delivered too: if it is the third byte of an
                // untouched reply, n becomes 3. A match beyond the requested bytes leaves n as it
                // is.
                n = at - link->taken + 1;
                reason |= TermChar;
            }
        }
        // Copied here because pop_front() below destroys the string that reply refers to.
        const std::string data = reply.substr(link->taken, n);
        link->taken += n;
        // Reading 10 bytes in requests of 4 gives 4, 4 and 2 bytes with the reasons RequestCount,
        // RequestCount and EndSeen. A finished piece without end adds no reason, which tells the
        // controller that more of the message follows.
        if (link->taken == reply.size()) {
            const Vxi11Link::Reply& piece = link->output.front();
            if (piece.end)
                reason |= EndSeen;
            if (!piece.endless)
                link->output.pop_front();
            // The next piece starts at its first byte, and so does an endless one, which is still
            // at the front.
            link->taken = 0;
        } else if (n == requestSize) {
            reason |= RequestCount;
        }
        return out.i32(NoError).i32(reason).opaque(data).bytes();
    }

    std::string readStb(XdrIn& in) {
        const std::int32_t lid = in.i32();
        // The remaining generic arguments are decoded only so that in.ok() covers the whole list.
        // A lock held by another link does not hold up a status query.
        in.i32();
        in.u32();
        in.u32();
        reader_.release();
        XdrOut out;
        if (!in.ok())
            return {};
        int number = 0;
        {
            std::lock_guard lock(s_.mutex_);
            const auto link = find(lid);
            if (!link)
                return out.i32(InvalidLink).u32(0).bytes();
            number = link->number;
        }
        s_.log_.add({s_.clock_.now(), LogEntry::Kind::StatusQuery, number, false, {}});
        std::uint8_t stb = 0;
        {
            // The server's mutex has been released by now; the link's number was copied so that
            // this call does not hold both mutexes at once.
            std::lock_guard lock(s_.analyzer_.mutex());
            stb = s_.personality_->statusByte(s_.analyzer_);
        }
        return out.i32(NoError).u32(stb).bytes();
    }

    std::string clear(XdrIn& in) {
        const std::int32_t lid = in.i32();
        in.i32();
        in.u32();
        in.u32();
        reader_.release();
        if (!in.ok())
            return {};
        int number = 0;
        {
            std::lock_guard lock(s_.mutex_);
            const auto link = find(lid);
            if (!link)
                return errorOnly(InvalidLink);
            number = link->number;
            // A device clear drops the output of every link: it is one device.
            for (auto& [id, l] : s_.links_) {
                // The offset has to go with the queue: left over from a dropped reply, it would
                // skip the start of the next one.
                l->output.clear();
                l->taken = 0;
            }
            // Only the input of the calling link is dropped. The inputs of other links are used by
            // their own threads without the mutex and must not be touched from here.
            link->input.clear();
            link->tooLarge = false;
            ++s_.clears_;
        }
        s_.log_.add({s_.clock_.now(), LogEntry::Kind::DeviceClear, number, false, {}});
        {
            std::lock_guard lock(s_.analyzer_.mutex());
            s_.personality_->deviceClear(s_.analyzer_);
        }
        return errorOnly(NoError);
    }

    // Logged and kept with the request numbers of the other links: 6 go to local, 3 remote.
    std::string remoteLocal(XdrIn& in, bool local) {
        const std::int32_t lid = in.i32();
        in.i32();
        in.u32();
        in.u32();
        reader_.release();
        if (!in.ok())
            return {};
        int number = 0;
        {
            std::lock_guard lock(s_.mutex_);
            const auto link = find(lid);
            if (!link)
                return errorOnly(InvalidLink);
            number = link->number;
        }
        const int request = local ? 6 : 3;
        s_.log_.add(
            {s_.clock_.now(), LogEntry::Kind::RemoteLocal, number, false, std::to_string(request)});
        {
            std::lock_guard lock(s_.analyzer_.mutex());
            s_.analyzer_.state().remoteLocal = request;
        }
        return errorOnly(NoError);
    }

    std::string lock(XdrIn& in) {
        const std::int32_t lid = in.i32();
        const std::int32_t flags = in.i32();
        const std::uint32_t lockTimeout = in.u32();
        reader_.release();
        if (!in.ok())
            return {};
        std::unique_lock lock(s_.mutex_);
        if (!find(lid))
            return errorOnly(InvalidLink);
        if (!lockFree(lock, lid, flags & WaitLock, lockTimeout))
            return errorOnly(DeviceLocked);
        // A link that already holds the lock gets it again without being counted, so a single
        // device_unlock frees it however often it was requested.
        s_.lockHolder_ = lid;
        return errorOnly(NoError);
    }

    std::string unlock(XdrIn& in) {
        const std::int32_t lid = in.i32();
        reader_.release();
        if (!in.ok())
            return {};
        {
            std::lock_guard lock(s_.mutex_);
            if (!find(lid))
                return errorOnly(InvalidLink);
            // Covers a device nobody has locked as well as one locked by another link, whose lock
            // stays in place.
            if (s_.lockHolder_ != lid)
                return errorOnly(NoLockHeld);
            s_.lockHolder_ = 0;
        }
        // Requests waiting in lockFree() sleep on stopped_; without this call they would notice
        // the free lock only at their time-out.
        s_.stopped_.notify_all();
        return errorOnly(NoError);
    }

    Server& s_;
    SocketReader& reader_;
    std::vector<std::int32_t> own_; // links made on this connection and not yet destroyed
};

// Serves one connection on the port shared by portmapper and core channel, telling the calls apart
// by program number. calls lives as long as the loop's connection, so its destructor cleans up the
// links on every way out, and being declared after reader it goes before the reader it refers to.
void Server::serveVxi11(int fd) {
    SocketReader reader(fd, busy_);
    Vxi11Calls calls(*this, reader);
    std::string record;
    while (readRecord(reader, record, calls.maxReceive() + kRecordOverhead) ==
           RecordResult::Record) {
        XdrIn in(record);
        Call call;
        if (!readCall(in, call))
            break; // no RPC call: nothing to answer
        std::string answer;
        bool drop = false;
        if (call.program == Portmap) {
            reader.release();
            answer = vxi11::record(portmapReply(call, in, vxi11Port_, abortPort_));
        } else if (call.program == Core) {
            // A version mismatch reports the lowest and the highest version served, both 1.
            answer = call.version == 1
                         ? calls.handle(call, in, drop)
                         : reply(call.xid, ProgramMismatch, XdrOut().u32(1).u32(1).bytes());
        } else {
            reader.release();
            answer = reply(call.xid, ProgramUnavailable);
        }
        // Needed for the calls that do not release the reader themselves, such as a null call or a
        // destroy_link; it changes nothing if the reader is idle already. It comes before the
        // send, so a controller slow to take its answer does not keep the server busy.
        reader.release();
        if (drop || stopping_)
            break;
        if (!hislip::sendAll(fd, answer.data(), answer.size()))
            break;
    }
    ::shutdown(fd, SHUT_RDWR);
}

// Portmapper look-ups over UDP on the core channel's port number: one datagram each way.
void Server::servePortmapUdp() {
    std::string datagram(9000, '\0'); // larger than any call the portmapper takes
    for (;;) {
        // The poll has no time-out, so the wake pipe is what ends it when no datagram comes. The
        // pipe is tested but not read, which leaves its content for other threads that poll it.
        pollfd p[2] = {{portmapUdp_, POLLIN, 0}, {wakePipe_[0], POLLIN, 0}};
        if (::poll(p, 2, -1) < 0 && errno != EINTR)
            return;
        if (stopping_ || (p[1].revents & POLLIN))
            return;
        if (!(p[0].revents & POLLIN))
            continue;
        sockaddr_in from{};
        socklen_t fromLength = sizeof from;
        // A datagram reported by poll may still be discarded before it is received, for instance
        // for a bad checksum. A blocking call would then wait without watching the wake pipe.
        const ssize_t n = ::recvfrom(portmapUdp_, datagram.data(), datagram.size(), MSG_DONTWAIT,
                                     reinterpret_cast<sockaddr*>(&from), &fromLength);
        if (n <= 0)
            continue;
        XdrIn in(std::string_view(datagram.data(), static_cast<std::size_t>(n)));
        Call call;
        if (!readCall(in, call))
            continue; // no RPC call: nothing to answer
        // Sent without the record framing used over TCP, since a datagram marks its own length.
        const std::string answer = portmapReply(call, in, vxi11Port_, abortPort_);
        ::sendto(portmapUdp_, answer.data(), answer.size(), MSG_DONTWAIT,
                 reinterpret_cast<sockaddr*>(&from), fromLength);
    }
}

// Serves the abort channel on a thread of its own, because the core channel's thread is held up in
// read() while a reply is awaited. It finds the link in links_ and flags it, and the waiting read
// then returns Aborted. The calls carry no message data, so the small record limit is enough.
void Server::serveVxi11Abort(int fd) {
    SocketReader reader(fd, busy_);
    std::string record;
    while (readRecord(reader, record, kRecordOverhead) == RecordResult::Record) {
        reader.release();
        XdrIn in(record);
        Call call;
        if (!readCall(in, call))
            break;
        std::string answer;
        if (call.program != Async) {
            answer = reply(call.xid, ProgramUnavailable);
        } else if (call.version != 1) {
            answer = reply(call.xid, ProgramMismatch, XdrOut().u32(1).u32(1).bytes());
        } else if (call.procedure != DeviceAbort) {
            answer = reply(call.xid, call.procedure == Null ? Success : ProcedureUnavailable);
        } else {
            const std::int32_t lid = in.i32();
            std::int32_t error = InvalidLink;
            {
                std::lock_guard lock(mutex_);
                // Looked up without regard to the connection, since links are made on the core
                // channel and none belongs to this one.
                const auto it = links_.find(lid);
                if (in.ok() && it != links_.end()) {
                    error = NoError;
                    // Copying waiting instead of storing true keeps an abort that arrives between
                    // two reads from ending the next one. The call reports NoError either way.
                    it->second->aborted = it->second->waiting; // nothing to end otherwise
                }
            }
            // The flag was set under the mutex that the read waits with, so the read either sees
            // it before it sleeps or is woken here.
            stopped_.notify_all();
            answer = in.ok() ? reply(call.xid, Success, errorOnly(error))
                             : reply(call.xid, GarbageArguments);
        }
        if (stopping_ || !hislip::sendAll(fd, answer.data(), answer.size()))
            break;
    }
    ::shutdown(fd, SHUT_RDWR);
}

} // namespace velloran::sim
