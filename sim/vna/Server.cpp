#include "sim/vna/Server.h"

#include "sim/vna/HislipWire.h"
#include "sim/vna/LineFramer.h"
#include "sim/vna/SocketReader.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <optional>
#include <poll.h>
#include <stdexcept>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <utility>

namespace velloran::sim {
namespace {

using namespace hislip;

thread_local bool tlServerThread = false;

// A frame that cannot be taken ends the connection; the peer is told why where the protocol
// has a word for it.
void refuseFrame(int fd, ReadResult result) {
    if (result == ReadResult::NotHislip)
        sendFrame(fd, FatalError, PoorlyFormedHeader, 0, "Poorly formed message header");
    else if (result == ReadResult::TooLarge)
        sendFrame(fd, FatalError, PoorlyFormedHeader, 0, "Message too large");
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
    Link link = Link::Socket;
};

struct Server::HislipSession {
    std::uint16_t id = 0;
    int number = 0;
    std::shared_ptr<Connection> sync, async;
    // The lock this session holds (under the server's mutex): exclusive, or shared under a key.
    bool exclusive = false;
    std::optional<std::string> sharedKey;
};

Server::Server(AnalyzerConfig config, std::unique_ptr<Personality> personality, clock::Clock& clock,
               std::uint16_t socketPort, std::uint16_t hislipPort, std::uint16_t vxi11Port)
    : analyzer_(std::move(config), clock), personality_(std::move(personality)), clock_(clock),
      maxMessage_(analyzer_.config().maxMessageBytes), socketPort_(socketPort),
      hislipPort_(hislipPort), vxi11Port_(vxi11Port) {
    if (::pipe2(wakePipe_, O_CLOEXEC) != 0)
        throw std::runtime_error("simulator: no pipe");
    try {
        socketListen_ = listen(socketPort_);
        hislipListen_ = listen(hislipPort_);
        listenVxi11();
        abortListen_ = listen(abortPort_);
        socketAcceptor_ = std::thread([this] { acceptLoop(socketListen_, Link::Socket); });
        hislipAcceptor_ = std::thread([this] { acceptLoop(hislipListen_, Link::Hislip); });
        vxi11Acceptor_ = std::thread([this] { acceptLoop(vxi11Listen_, Link::Vxi11); });
        abortAcceptor_ = std::thread([this] { acceptLoop(abortListen_, Link::Vxi11Abort); });
        portmapUdpThread_ = std::thread([this] { servePortmapUdp(); });
    } catch (...) {
        stop();
        closeDescriptors();
        throw;
    }
}

Server::~Server() {
    stop();
    closeDescriptors();
}

void Server::closeDescriptors() {
    for (int* fd : {&socketListen_, &hislipListen_, &vxi11Listen_, &abortListen_, &portmapUdp_,
                    &wakePipe_[0], &wakePipe_[1]})
        if (*fd >= 0)
            ::close(std::exchange(*fd, -1));
}

std::string Server::socketResource() const {
    return "TCPIP0::127.0.0.1::" + std::to_string(socketPort_) + "::SOCKET";
}

std::string Server::hislipResource() const {
    return "TCPIP0::127.0.0.1::hislip0," + std::to_string(hislipPort_) + "::INSTR";
}

std::string Server::vxi11Resource() const {
    return "TCPIP0::127.0.0.1:" + std::to_string(vxi11Port_) + "::inst0::INSTR";
}

int Server::listen(std::uint16_t& port) {
    // Non-blocking: a connection reset between poll and accept must not block the loop.
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        throw std::runtime_error("simulator: no socket");
    int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(port);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
        ::listen(fd, SOMAXCONN) != 0) {
        ::close(fd);
        throw std::runtime_error("simulator: cannot listen on port " + std::to_string(port));
    }
    socklen_t len = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    port = ntohs(a.sin_port);
    return fd;
}

void Server::listenVxi11() {
    const std::uint16_t wanted = vxi11Port_;
    // A free TCP port may be taken for UDP: then another one is tried.
    for (int attempt = 0;; ++attempt) {
        std::uint16_t port = wanted;
        const int tcp = listen(port);
        const int udp = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(port);
        if (udp >= 0 && ::bind(udp, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) {
            vxi11Listen_ = tcp;
            portmapUdp_ = udp;
            vxi11Port_ = port;
            return;
        }
        if (udp >= 0)
            ::close(udp);
        ::close(tcp);
        if (wanted != 0 || attempt >= 50)
            throw std::runtime_error("simulator: cannot serve the portmapper over UDP on port " +
                                     std::to_string(port));
    }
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
    for (std::thread* t :
         {&socketAcceptor_, &hislipAcceptor_, &vxi11Acceptor_, &abortAcceptor_, &portmapUdpThread_})
        if (t->joinable())
            t->join();
    // No connection starts now; join until every one that ran has ended.
    for (;;) {
        std::vector<std::thread> threads;
        {
            std::lock_guard lock(mutex_);
            threads = std::exchange(finished_, {});
            for (auto& [number, t] : workers_)
                threads.push_back(std::move(t));
            workers_.clear();
        }
        if (threads.empty())
            break;
        for (std::thread& t : threads)
            if (t.joinable())
                t.join();
    }
    std::lock_guard lock(mutex_);
    for (auto& c : connections_)
        ::close(std::exchange(c->fd, -1));
    connections_.clear();
    sessions_.clear();
    links_.clear();
}

void Server::waitUntilIdle(std::chrono::milliseconds cap) {
    if (tlServerThread)
        return;
    const auto deadline = std::chrono::steady_clock::now() + cap;
    while (std::chrono::steady_clock::now() < deadline) {
        bool idle = busy_.load() == 0;
        for (int fd : {socketListen_, hislipListen_, vxi11Listen_, abortListen_}) {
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

void Server::acceptLoop(int listenFd, Link link) {
    const bool hislip = link == Link::Hislip;
    tlServerThread = true;
    // What a HiSLIP client turned away at the descriptor limit reads before the end.
    const std::string tooManyClients =
        encodeFrame(FatalError, TooManyClients, 0,
                    "Server refused connection due to maximum number of clients exceeded");
    for (;;) {
        pollfd p[2] = {{listenFd, POLLIN, 0}, {wakePipe_[0], POLLIN, 0}};
        if (::poll(p, 2, -1) < 0 && errno != EINTR)
            return;
        if (stopping_ || (p[1].revents & POLLIN))
            return;
        if (!(p[0].revents & POLLIN))
            continue;
        ++busy_; // a connection between the backlog and the list of connections
        const auto [outcome, fd] = reserve_.accept(listenFd, hislip ? tooManyClients : "");
        if (outcome != DescriptorReserve::Outcome::Accepted) {
            --busy_;
            if (outcome == DescriptorReserve::Outcome::Exhausted) {
                pollfd wake{wakePipe_[0], POLLIN, 0}; // a pause, not a spin
                ::poll(&wake, 1, 100);
            }
            continue;
        }
        int one = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        auto c = std::make_shared<Connection>();
        c->fd = fd;
        c->link = link;
        if (link == Link::Socket) { // HiSLIP sessions and VXI-11 links are numbered when made
            c->number = nextConnection_++;
            log_.add({clock_.now(), LogEntry::Kind::Connect, c->number, false, {}});
        }
        launch(std::move(c));
        --busy_;
    }
}

void Server::launch(std::shared_ptr<Connection> c) {
    std::lock_guard lock(mutex_);
    if (stopping_) {
        ::close(c->fd);
        return;
    }
    connections_.push_back(c);
    const std::uint64_t worker = nextWorker_++;
    try {
        // The new thread retires under this mutex, so it finds itself in workers_.
        workers_.emplace(worker, std::thread([this, c, worker] {
                             switch (c->link) {
                             case Link::Socket:
                                 serveSocket(c);
                                 break;
                             case Link::Hislip:
                                 serveHislip(c);
                                 break;
                             case Link::Vxi11:
                                 tlServerThread = true;
                                 serveVxi11(c->fd);
                                 break;
                             case Link::Vxi11Abort:
                                 tlServerThread = true;
                                 serveVxi11Abort(c->fd);
                                 break;
                             }
                             retire(c, worker);
                         }));
    } catch (const std::system_error&) { // no thread to be had: the connection is refused
        connections_.pop_back();
        ::close(c->fd);
    }
}

// The last act of a connection's thread: its socket is closed (under the mutex, so that no
// other thread acts on the number once the system hands it out again), and it joins the
// threads that ended before it.
void Server::retire(const std::shared_ptr<Connection>& c, std::uint64_t worker) {
    std::vector<std::thread> ended;
    {
        std::lock_guard lock(mutex_);
        ::close(std::exchange(c->fd, -1));
        connections_.erase(std::remove(connections_.begin(), connections_.end(), c),
                           connections_.end());
        ended = std::exchange(finished_, {});
        const auto it = workers_.find(worker);
        if (it != workers_.end()) { // else stop() has taken it to join
            finished_.push_back(std::move(it->second));
            workers_.erase(it);
        }
    }
    for (std::thread& t : ended)
        t.join();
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
    case K::Drip:
    case K::Flood: {
        std::vector<Response> paced = plain();
        for (Response& r : paced) {
            r.pace = fault.kind == K::Drip ? Response::Pace::Drip : Response::Pace::Flood;
            r.interval = fault.delay;
        }
        return paced;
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
    using Pace = Response::Pace;
    if (r.pace == Pace::Whole)
        return hislip ? sendFrame(fd, DataEnd, 0, messageId, r.bytes)
                      : sendAll(fd, r.bytes.data(), r.bytes.size());
    // Pieces until the response is out, a device clear ends it, or the connection goes.
    const std::uint64_t clears = clears_;
    const auto piece = [&](std::string_view bytes, bool last) {
        return hislip ? sendFrame(fd, last ? DataEnd : Data, 0, messageId, bytes)
                      : sendAll(fd, bytes.data(), bytes.size());
    };
    const auto cut = [&] { return stopping_ || clears_ != clears; };
    if (r.pace == Pace::Drip) {
        for (std::size_t i = 0; i < r.bytes.size(); ++i) {
            if (i > 0)
                sleepReal(r.interval);
            if (cut())
                return !stopping_;
            if (!piece(std::string_view(r.bytes).substr(i, 1), i + 1 == r.bytes.size()))
                return false;
        }
        return true;
    }
    // A flood: the response without its end, then digits that never end.
    const std::string filler(65536, '9');
    std::string_view head(r.bytes);
    if (!head.empty() && head.back() == '\n')
        head.remove_suffix(1);
    if (!piece(head, false))
        return false;
    while (!cut())
        if (!piece(filler, false))
            return false;
    return !stopping_;
}

void Server::queueTooMuchData() {
    std::lock_guard lock(analyzer_.mutex());
    analyzer_.pushError(-223, "Too much data");
}

void Server::serveSocket(std::shared_ptr<Connection> c) {
    tlServerThread = true;
    SocketReader reader(c->fd, busy_);
    LineFramer framer(maxMessage_);
    bool drop = false;
    while (!drop && reader.some()) {
        std::vector<Response> replies;
        std::size_t replyBytes = 0;
        const auto sendReplies = [&] {
            bool sent = true;
            for (const Response& r : replies)
                sent = sent && send(c->fd, r, false, 0);
            drop = drop || !sent;
            replies.clear();
            replyBytes = 0;
        };
        for (LineFramer::Piece& piece : framer.feed(reader.unread())) {
            if (drop)
                break;
            if (piece.oversized) {
                queueTooMuchData(); // the message is dropped, the connection goes on
                continue;
            }
            for (Response& r : process(c->number, false, std::move(piece.text), drop)) {
                replyBytes += r.bytes.size();
                replies.push_back(std::move(r));
            }
            // A burst of queries in one receive: the answers go out before more are carried
            // out, so that they are never held in memory all at once.
            if (replyBytes > maxMessage_)
                sendReplies();
        }
        reader.consumeAll();
        reader.release(framer.holding());
        sendReplies();
    }
    ::shutdown(c->fd, SHUT_RDWR);
    log_.add({clock_.now(), LogEntry::Kind::Disconnect, c->number, false, {}});
}

void Server::serveHislip(std::shared_ptr<Connection> c) {
    tlServerThread = true;
    SocketReader reader(c->fd, busy_);
    Frame f;
    if (const ReadResult r = readFrame(reader, f, maxMessage_); r != ReadResult::Frame) {
        refuseFrame(c->fd, r);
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
            // Ids wrap after 65535 sessions; one still open keeps its own.
            while (nextSessionId_ == 0 || sessions_.count(nextSessionId_))
                ++nextSessionId_;
            s->id = nextSessionId_++;
            s->sync = c;
            s->number = c->number = nextConnection_++;
            sessions_[s->id] = s;
        }
        log_.add({clock_.now(), LogEntry::Kind::Connect, s->number, true, {}});
        Bytes rest = reader.takeUnread();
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
        Bytes rest = reader.takeUnread();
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
    SocketReader reader(c->fd, busy_, std::move(buffered));
    std::string message;
    bool tooLarge = false; // the message under way outgrew the input buffer: dropped to its END
    Frame f;
    ReadResult read = ReadResult::Closed;
    while ((read = readFrame(reader, f, maxMessage_)) == ReadResult::Frame) {
        if (f.type == Data || f.type == DataEnd) {
            if (!tooLarge && f.payload.size() > maxMessage_ - message.size()) {
                tooLarge = true;
                std::string().swap(message);
                queueTooMuchData();
                if (!sendFrame(c->fd, Error, MessageTooLarge, 0, "Message too large"))
                    break;
            }
            if (!tooLarge)
                message.append(f.payload.begin(), f.payload.end());
            if (f.type == Data)
                continue;
            if (tooLarge) {
                tooLarge = false;
                reader.release();
                continue;
            }
            bool drop = false;
            const auto replies = process(s->number, true, std::exchange(message, {}), drop);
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
            tooLarge = false;
            reader.release();
            if (!sendFrame(c->fd, DeviceClearAcknowledge, f.control, 0))
                break;
        } else if (f.type == Trigger) {
            // A device trigger starts one sweep, as a group execute trigger does.
            {
                std::lock_guard lock(analyzer_.mutex());
                analyzer_.sweep();
            }
            reader.release();
        } else {
            reader.release();
            sendFrame(c->fd, Error, UnrecognizedMessageType, 0, "Unrecognized message type");
        }
    }
    refuseFrame(c->fd, read);
    dropSession(s->number);
    log_.add({clock_.now(), LogEntry::Kind::Disconnect, s->number, true, {}});
    {
        std::lock_guard lock(mutex_);
        sessions_.erase(s->id);
    }
    stopped_.notify_all(); // a lock it held is free now
}

unsigned char Server::hislipLock(HislipSession& s, unsigned char control, std::uint32_t timeoutMs,
                                 const std::string& key) {
    // Control codes of AsyncLock and of its response.
    constexpr unsigned char kRelease = 0, kRequest = 1;
    constexpr unsigned char kFailure = 0, kSuccess = 1, kSharedReleased = 2, kError = 3;
    std::unique_lock lock(mutex_);
    if (control == kRelease) {
        const unsigned char answer = s.exclusive   ? kSuccess
                                     : s.sharedKey ? kSharedReleased
                                                   : kError;
        s.exclusive = false;
        s.sharedKey.reset();
        lock.unlock();
        stopped_.notify_all();
        return answer;
    }
    if (control != kRequest || s.exclusive || s.sharedKey)
        return kError;
    // An exclusive lock (empty key) wants no other holder; a shared one only holders of its key.
    const auto free = [&] {
        for (const auto& [id, other] : sessions_) {
            if (other.get() == &s || (!other->exclusive && !other->sharedKey))
                continue;
            if (other->exclusive || key.empty() || *other->sharedKey != key)
                return false;
        }
        return true;
    };
    if (!free())
        stopped_.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                          [&] { return free() || stopping_.load(); });
    if (stopping_ || !free())
        return kFailure;
    if (key.empty())
        s.exclusive = true;
    else
        s.sharedKey = key;
    return kSuccess;
}

void Server::serveHislipAsync(std::shared_ptr<Connection> c, std::shared_ptr<HislipSession> s,
                              std::vector<unsigned char> buffered) {
    SocketReader reader(c->fd, busy_, std::move(buffered));
    Frame f;
    ReadResult read = ReadResult::Closed;
    while ((read = readFrame(reader, f, maxMessage_)) == ReadResult::Frame) {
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
            ++clears_;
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
            const std::uint64_t max = maxMessage_;
            for (int i = 0; i < 8; ++i)
                size[i] = static_cast<char>((max >> (56 - 8 * i)) & 0xFF);
            ok = sendFrame(c->fd, AsyncMaximumMessageSizeResponse, 0, 0, size);
            break;
        }
        case AsyncLock: {
            const std::string key(f.payload.begin(), f.payload.end());
            ok =
                sendFrame(c->fd, AsyncLockResponse, hislipLock(*s, f.control, f.parameter, key), 0);
            break;
        }
        default:
            ok = sendFrame(c->fd, Error, UnrecognizedMessageType, 0, "Unrecognized message type");
            break;
        }
        if (!ok)
            break;
    }
    if (read == ReadResult::NotHislip || read == ReadResult::TooLarge) {
        refuseFrame(c->fd, read);
        dropSession(s->number); // a fatal error closes both channels
    }
    ::shutdown(c->fd, SHUT_RDWR);
}

} // namespace velloran::sim
