#include "sim/vna/Server.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <stdexcept>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <utility>

namespace velloran::sim {
namespace {

using Bytes = std::vector<unsigned char>;

enum HislipType : unsigned char {
    Initialize = 0,
    InitializeResponse = 1,
    FatalError = 2,
    Error = 3,
    Data = 6,
    DataEnd = 7,
    DeviceClearComplete = 8,
    DeviceClearAcknowledge = 9,
    AsyncRemoteLocalControl = 10,
    AsyncRemoteLocalResponse = 11,
    AsyncMaximumMessageSize = 15,
    AsyncMaximumMessageSizeResponse = 16,
    AsyncInitialize = 17,
    AsyncInitializeResponse = 18,
    AsyncDeviceClear = 19,
    AsyncStatusQuery = 21,
    AsyncStatusResponse = 22,
    AsyncDeviceClearAcknowledge = 23,
};

thread_local bool tlServerThread = false;

// Reads exact byte counts from a blocking socket, starting with bytes already received.
// While it holds bytes that are not yet carried out it counts as busy (see waitUntilIdle):
// it turns busy before it takes bytes off the socket, idle on release() with nothing left.
class Reader {
public:
    Reader(int fd, std::atomic<int>& busy) : fd_(fd), busy_(busy) {}
    ~Reader() {
        if (marked_)
            --busy_;
    }
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;

    bool exact(std::size_t n, Bytes& out) {
        while (buffer_.size() < n) {
            if (!some())
                return false;
        }
        out.assign(buffer_.begin(), buffer_.begin() + static_cast<long>(n));
        buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<long>(n));
        return true;
    }
    // Appends what the next receive brings; false at the end of the stream.
    bool some() {
        if (!marked_) {
            pollfd p{fd_, POLLIN, 0};
            while (::poll(&p, 1, -1) < 0 && errno == EINTR) {
            }
            ++busy_;
            marked_ = true;
        }
        unsigned char chunk[65536];
        for (;;) {
            const ssize_t got = ::recv(fd_, chunk, sizeof chunk, 0);
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
                return false;
            buffer_.insert(buffer_.end(), chunk, chunk + got);
            return true;
        }
    }
    Bytes& buffer() { return buffer_; }
    void release() {
        if (marked_ && buffer_.empty()) {
            --busy_;
            marked_ = false;
        }
    }

private:
    int fd_;
    std::atomic<int>& busy_;
    bool marked_ = false;
    Bytes buffer_;
};

struct Frame {
    unsigned char type = 0, control = 0;
    std::uint32_t parameter = 0;
    Bytes payload;
};

bool readFrame(Reader& r, Frame& f) {
    Bytes h;
    if (!r.exact(16, h) || h[0] != 'H' || h[1] != 'S')
        return false;
    f.type = h[2];
    f.control = h[3];
    f.parameter = (std::uint32_t(h[4]) << 24) | (std::uint32_t(h[5]) << 16) |
                  (std::uint32_t(h[6]) << 8) | h[7];
    std::uint64_t length = 0;
    for (int i = 8; i < 16; ++i)
        length = (length << 8) | h[i];
    if (length > (1ull << 30))
        return false;
    return r.exact(static_cast<std::size_t>(length), f.payload);
}

bool sendAll(int fd, const void* data, std::size_t n) {
    const char* p = static_cast<const char*>(data);
    while (n > 0) {
        const ssize_t sent = ::send(fd, p, n, MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent <= 0)
            return false;
        p += sent;
        n -= static_cast<std::size_t>(sent);
    }
    return true;
}

bool sendFrame(int fd, unsigned char type, unsigned char control, std::uint32_t parameter,
               std::string_view payload = {}) {
    std::string frame(16, '\0');
    frame[0] = 'H';
    frame[1] = 'S';
    frame[2] = static_cast<char>(type);
    frame[3] = static_cast<char>(control);
    for (int i = 0; i < 4; ++i)
        frame[4 + i] = static_cast<char>((parameter >> (24 - 8 * i)) & 0xFF);
    const std::uint64_t length = payload.size();
    for (int i = 0; i < 8; ++i)
        frame[8 + i] = static_cast<char>((length >> (56 - 8 * i)) & 0xFF);
    frame += payload;
    return sendAll(fd, frame.data(), frame.size());
}

std::string withoutNewline(std::string text) {
    if (!text.empty() && text.back() == '\n')
        text.pop_back();
    return text;
}

// "#<d><n><data>\n": the position and length of the data, false when not a block.
bool blockBounds(const std::string& reply, std::size_t& dataStart, std::size_t& dataLength) {
    if (reply.size() < 2 || reply[0] != '#' || reply[1] < '1' || reply[1] > '9')
        return false;
    const std::size_t digits = static_cast<std::size_t>(reply[1] - '0');
    if (reply.size() < 2 + digits)
        return false;
    dataLength = std::stoull(reply.substr(2, digits));
    dataStart = 2 + digits;
    return reply.size() >= dataStart + dataLength;
}

} // namespace

struct Server::Connection {
    int fd = -1;
    int number = 0;
    bool hislip = false;
};

struct Server::HislipSession {
    std::uint16_t id = 0;
    int number = 0;
    std::shared_ptr<Connection> sync, async;
};

Server::Server(AnalyzerConfig config, std::unique_ptr<Personality> personality, clock::Clock& clock,
               std::uint16_t socketPort, std::uint16_t hislipPort)
    : analyzer_(std::move(config), clock), personality_(std::move(personality)), clock_(clock),
      socketPort_(socketPort), hislipPort_(hislipPort) {
    if (::pipe(wakePipe_) != 0)
        throw std::runtime_error("simulator: no pipe");
    socketListen_ = listen(socketPort_);
    hislipListen_ = listen(hislipPort_);
    threads_.emplace_back([this] { acceptLoop(socketListen_, false); });
    threads_.emplace_back([this] { acceptLoop(hislipListen_, true); });
}

Server::~Server() {
    stop();
    for (int fd : {socketListen_, hislipListen_, wakePipe_[0], wakePipe_[1]})
        if (fd >= 0)
            ::close(fd);
}

std::string Server::socketResource() const {
    return "TCPIP0::127.0.0.1::" + std::to_string(socketPort_) + "::SOCKET";
}

std::string Server::hislipResource() const {
    return "TCPIP0::127.0.0.1::hislip0," + std::to_string(hislipPort_) + "::INSTR";
}

int Server::listen(std::uint16_t& port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        throw std::runtime_error("simulator: no socket");
    int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(port);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fd, 16) != 0) {
        ::close(fd);
        throw std::runtime_error("simulator: cannot listen on port " + std::to_string(port));
    }
    socklen_t len = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    port = ntohs(a.sin_port);
    return fd;
}

void Server::inject(Fault fault) {
    std::lock_guard lock(faultMutex_);
    faults_.push_back(std::move(fault));
}

void Server::clearFaults() {
    std::lock_guard lock(faultMutex_);
    faults_.clear();
}

bool Server::takeFault(const std::string& text, Fault& fault) {
    std::lock_guard lock(faultMutex_);
    for (auto it = faults_.begin(); it != faults_.end(); ++it) {
        if (!it->match.empty() && text.find(it->match) == std::string::npos)
            continue;
        fault = *it;
        if (it->times > 0 && --it->times == 0)
            faults_.erase(it);
        return true;
    }
    return false;
}

void Server::stop() {
    {
        std::lock_guard lock(mutex_);
        if (stopping_.exchange(true))
            return;
        const char wake = 1;
        [[maybe_unused]] const auto n = ::write(wakePipe_[1], &wake, 1);
        for (auto& c : connections_)
            ::shutdown(c->fd, SHUT_RDWR);
    }
    stopped_.notify_all();
    // Threads may still add entries while they finish; join until none is left.
    for (;;) {
        std::thread t;
        {
            std::lock_guard lock(mutex_);
            if (threads_.empty())
                break;
            t = std::move(threads_.front());
            threads_.pop_front();
        }
        if (t.joinable())
            t.join();
    }
    std::lock_guard lock(mutex_);
    for (auto& c : connections_)
        ::close(c->fd);
    connections_.clear();
    sessions_.clear();
}

void Server::waitUntilIdle(std::chrono::milliseconds cap) {
    if (tlServerThread)
        return;
    const auto deadline = std::chrono::steady_clock::now() + cap;
    while (std::chrono::steady_clock::now() < deadline) {
        bool idle = busy_.load() == 0;
        for (int fd : {socketListen_, hislipListen_}) {
            pollfd p{fd, POLLIN, 0};
            if (idle && ::poll(&p, 1, 0) > 0)
                idle = false; // a connection waits to be accepted
        }
        if (idle) {
            std::lock_guard lock(mutex_);
            for (const auto& c : connections_) {
                int queued = 0;
                if (::ioctl(c->fd, FIONREAD, &queued) == 0 && queued > 0) {
                    idle = false;
                    break;
                }
            }
        }
        if (idle && busy_.load() == 0)
            return;
        std::this_thread::sleep_for(std::chrono::microseconds(20));
    }
}

void Server::acceptLoop(int listenFd, bool hislip) {
    tlServerThread = true;
    for (;;) {
        pollfd p[2] = {{listenFd, POLLIN, 0}, {wakePipe_[0], POLLIN, 0}};
        if (::poll(p, 2, -1) < 0 && errno != EINTR)
            return;
        if (stopping_ || (p[1].revents & POLLIN))
            return;
        if (!(p[0].revents & POLLIN))
            continue;
        ++busy_; // a connection between the backlog and the list of connections
        const int fd = ::accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) {
            --busy_;
            continue;
        }
        int one = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        auto c = std::make_shared<Connection>();
        c->fd = fd;
        c->hislip = hislip;
        if (!hislip) { // a HiSLIP session is numbered when it initializes
            c->number = nextConnection_++;
            log_.add({clock_.now(), LogEntry::Kind::Connect, c->number, false, {}});
        }
        std::lock_guard lock(mutex_);
        --busy_;
        if (stopping_) {
            ::close(fd);
            return;
        }
        connections_.push_back(c);
        threads_.emplace_back([this, c, hislip] { hislip ? serveHislip(c) : serveSocket(c); });
    }
}

void Server::sleepReal(std::chrono::milliseconds d) {
    std::unique_lock lock(mutex_);
    stopped_.wait_for(lock, d, [this] { return stopping_.load(); });
}

std::vector<Server::Response> Server::process(int connection, bool hislip, std::string text,
                                              bool& drop) {
    drop = false;
    const std::string logged = withoutNewline(text); // the personality gets the bytes as sent
    log_.add({clock_.now(), LogEntry::Kind::Message, connection, hislip, logged});
    Fault fault;
    const bool faulty = takeFault(logged, fault);
    using K = Fault::Kind;
    if (faulty && fault.kind == K::DropConnection) {
        drop = true;
        return {};
    }
    std::optional<std::string> reply;
    {
        std::lock_guard lock(analyzer_.mutex());
        if (faulty && fault.kind == K::QueueError)
            analyzer_.pushError(fault.errorCode, fault.errorText);
        reply = personality_->handle(text, analyzer_);
    }
    const auto plain = [&]() -> std::vector<Response> {
        if (!reply)
            return {};
        return {{*reply, faulty && fault.kind == K::LateReply ? fault.delay
                                                              : std::chrono::milliseconds(0)}};
    };
    if (!faulty)
        return plain();
    switch (fault.kind) {
    case K::NoReply:
        return {};
    case K::ReplaceReply:
        return std::vector<Response>(static_cast<std::size_t>(std::max(fault.copies, 0)),
                                     Response{fault.reply + "\n"});
    case K::WrongBlockSize:
    case K::ShortBlock: {
        std::size_t start = 0, length = 0;
        if (!reply || !blockBounds(*reply, start, length))
            break;
        std::string data = reply->substr(start, length);
        if (fault.kind == K::ShortBlock) {
            const std::size_t cut = std::min(fault.bytes, data.size());
            return {{reply->substr(0, start) + data.substr(0, data.size() - cut)}};
        }
        data.resize(static_cast<std::size_t>(std::max(fault.points, 0)) * 16, '\0');
        const std::string count = std::to_string(data.size());
        return {{"#" + std::to_string(count.size()) + count + data + "\n"}};
    }
    case K::LateReply:
    case K::QueueError:
    case K::DropConnection:
        break;
    }
    return plain();
}

// Responses are held back only after the message was carried out, so a controller's virtual
// time may move on while it waits for a late reply.
bool Server::send(int fd, const Response& r, bool hislip, std::uint32_t messageId) {
    if (r.delay.count() > 0)
        sleepReal(r.delay);
    if (stopping_)
        return false;
    return hislip ? sendFrame(fd, DataEnd, 0, messageId, r.bytes)
                  : sendAll(fd, r.bytes.data(), r.bytes.size());
}

void Server::serveSocket(std::shared_ptr<Connection> c) {
    tlServerThread = true;
    Reader reader(c->fd, busy_);
    bool drop = false;
    while (!drop && reader.some()) {
        Bytes& pending = reader.buffer();
        std::vector<Response> replies;
        for (auto end = std::find(pending.begin(), pending.end(), '\n');
             !drop && end != pending.end(); end = std::find(pending.begin(), pending.end(), '\n')) {
            std::string text(pending.begin(), end);
            pending.erase(pending.begin(), end + 1);
            for (Response& r : process(c->number, false, std::move(text), drop))
                replies.push_back(std::move(r));
        }
        reader.release();
        for (const Response& r : replies)
            if (!send(c->fd, r, false, 0))
                drop = true;
    }
    ::shutdown(c->fd, SHUT_RDWR);
    log_.add({clock_.now(), LogEntry::Kind::Disconnect, c->number, false, {}});
}

void Server::serveHislip(std::shared_ptr<Connection> c) {
    tlServerThread = true;
    Reader reader(c->fd, busy_);
    Frame f;
    if (!readFrame(reader, f)) {
        ::shutdown(c->fd, SHUT_RDWR);
        return;
    }
    if (f.type == Initialize) {
        const std::string sub(f.payload.begin(), f.payload.end());
        std::string lower = sub;
        std::transform(lower.begin(), lower.end(), lower.begin(), ::tolower);
        if (lower.rfind("hislip", 0) != 0) {
            sendFrame(c->fd, FatalError, 3, 0, "Unknown sub-address " + sub);
            ::shutdown(c->fd, SHUT_RDWR);
            return;
        }
        auto s = std::make_shared<HislipSession>();
        {
            std::lock_guard lock(mutex_);
            s->id = nextSessionId_++;
            s->sync = c;
            sessions_[s->id] = s;
        }
        s->number = c->number = nextConnection_++;
        log_.add({clock_.now(), LogEntry::Kind::Connect, s->number, true, {}});
        Bytes rest = std::exchange(reader.buffer(), {});
        reader.release();
        sendFrame(c->fd, InitializeResponse, 0, (0x0100u << 16) | s->id);
        serveHislipSync(c, s, std::move(rest));
        return;
    }
    if (f.type == AsyncInitialize) {
        std::shared_ptr<HislipSession> s;
        {
            std::lock_guard lock(mutex_);
            const auto it = sessions_.find(static_cast<std::uint16_t>(f.parameter & 0xFFFF));
            if (it != sessions_.end() && !it->second->async) {
                s = it->second;
                s->async = c;
            }
        }
        if (!s) {
            sendFrame(c->fd, FatalError, 1, 0, "Unknown session");
            ::shutdown(c->fd, SHUT_RDWR);
            return;
        }
        c->number = s->number;
        Bytes rest = std::exchange(reader.buffer(), {});
        reader.release();
        sendFrame(c->fd, AsyncInitializeResponse, 0, ('V' << 8) | 'S');
        serveHislipAsync(c, s, std::move(rest));
        return;
    }
    sendFrame(c->fd, FatalError, 1, 0, "Expected initialization");
    ::shutdown(c->fd, SHUT_RDWR);
}

void Server::dropSession(int connection) {
    std::lock_guard lock(mutex_);
    for (auto& [id, s] : sessions_)
        if (s->number == connection) {
            for (auto& ch : {s->sync, s->async})
                if (ch)
                    ::shutdown(ch->fd, SHUT_RDWR);
        }
}

void Server::serveHislipSync(std::shared_ptr<Connection> c, std::shared_ptr<HislipSession> s,
                             std::vector<unsigned char> buffered) {
    Reader reader(c->fd, busy_);
    reader.buffer() = std::move(buffered);
    std::string message;
    Frame f;
    while (readFrame(reader, f)) {
        if (f.type == Data) {
            message.append(f.payload.begin(), f.payload.end());
        } else if (f.type == DataEnd) {
            message.append(f.payload.begin(), f.payload.end());
            bool drop = false;
            const auto replies = process(s->number, true, std::move(message), drop);
            message.clear();
            reader.release();
            if (drop) {
                dropSession(s->number);
                break;
            }
            bool ok = true;
            for (const Response& r : replies)
                ok = ok && send(c->fd, r, true, f.parameter);
            if (!ok)
                break;
        } else if (f.type == DeviceClearComplete) {
            message.clear();
            reader.release();
            if (!sendFrame(c->fd, DeviceClearAcknowledge, f.control, 0))
                break;
        } else if (f.type != 12) { // anything but Trigger is unexpected here
            reader.release();
            sendFrame(c->fd, Error, 0, 0, "Unexpected message");
        } else {
            reader.release();
        }
    }
    dropSession(s->number);
    log_.add({clock_.now(), LogEntry::Kind::Disconnect, s->number, true, {}});
    std::lock_guard lock(mutex_);
    sessions_.erase(s->id);
}

void Server::serveHislipAsync(std::shared_ptr<Connection> c, std::shared_ptr<HislipSession> s,
                              std::vector<unsigned char> buffered) {
    Reader reader(c->fd, busy_);
    reader.buffer() = std::move(buffered);
    Frame f;
    while (readFrame(reader, f)) {
        reader.release(); // requests are answered before the controller goes on
        bool ok = true;
        switch (f.type) {
        case AsyncStatusQuery: {
            log_.add({clock_.now(), LogEntry::Kind::StatusQuery, s->number, true, {}});
            std::uint8_t stb = 0;
            {
                std::lock_guard lock(analyzer_.mutex());
                stb = personality_->statusByte(analyzer_);
            }
            ok = sendFrame(c->fd, AsyncStatusResponse, stb, 0);
            break;
        }
        case AsyncDeviceClear: {
            log_.add({clock_.now(), LogEntry::Kind::DeviceClear, s->number, true, {}});
            {
                std::lock_guard lock(analyzer_.mutex());
                personality_->deviceClear(analyzer_);
            }
            ok = sendFrame(c->fd, AsyncDeviceClearAcknowledge, 0, 0);
            break;
        }
        case AsyncRemoteLocalControl: {
            log_.add({clock_.now(), LogEntry::Kind::RemoteLocal, s->number, true,
                      std::to_string(f.control)});
            {
                std::lock_guard lock(analyzer_.mutex());
                analyzer_.state().remoteLocal = f.control;
            }
            ok = sendFrame(c->fd, AsyncRemoteLocalResponse, 0, 0);
            break;
        }
        case AsyncMaximumMessageSize: {
            std::string size(8, '\0');
            const std::uint64_t max = 1ull << 30;
            for (int i = 0; i < 8; ++i)
                size[i] = static_cast<char>((max >> (56 - 8 * i)) & 0xFF);
            ok = sendFrame(c->fd, AsyncMaximumMessageSizeResponse, 0, 0, size);
            break;
        }
        default:
            break;
        }
        if (!ok)
            break;
    }
    ::shutdown(c->fd, SHUT_RDWR);
}

} // namespace velloran::sim
