#pragma once

#include "platform/clock/Clock.h"
#include "sim/vna/Analyzer.h"
#include "sim/vna/CommandLog.h"
#include "sim/vna/DescriptorReserve.h"
#include "sim/vna/Fault.h"
#include "sim/vna/Personality.h"

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace velloran::sim {

// The analyzer simulator as a network peer on 127.0.0.1: raw SCPI on one port (messages end
// with '\n'), HiSLIP on another and VXI-11 on a third (its own portmapper and core channel
// over TCP, the portmapper over UDP on the same port number, the abort channel on a port of
// its own), all served by one Personality over one Analyzer.
// Ports 0 pick free ones. Each connection runs on its own thread, which closes its socket and
// is joined when the connection ends; the destructor stops all. A message longer than the
// analyzer's input buffer (AnalyzerConfig::maxMessageBytes) is refused with the transport's
// error; when the process has no descriptor left, new connections are accepted and closed.
class Server {
public:
    Server(AnalyzerConfig config, std::unique_ptr<Personality> personality,
           clock::Clock& clock = clock::realClock(), std::uint16_t socketPort = 0,
           std::uint16_t hislipPort = 0, std::uint16_t vxi11Port = 0);
    ~Server();
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    std::uint16_t socketPort() const { return socketPort_; }
    std::uint16_t hislipPort() const { return hislipPort_; }
    std::uint16_t vxi11Port() const { return vxi11Port_; }
    std::string socketResource() const; // "TCPIP0::127.0.0.1::<port>::SOCKET"
    std::string hislipResource() const; // "TCPIP0::127.0.0.1::hislip0,<port>::INSTR"
    std::string vxi11Resource() const;  // "TCPIP0::127.0.0.1:<port>::inst0::INSTR"

    // Runs f on the analyzer with its mutex held (the server's threads use the same mutex).
    template <typename F> auto withAnalyzer(F&& f) {
        std::lock_guard lock(analyzer_.mutex());
        return f(analyzer_);
    }
    CommandLog& log() { return log_; }

    void inject(Fault fault);
    void clearFaults();
    void stop();

    // Blocks until every byte the controllers have sent is received and its message carried
    // out (responses may still be on their way), or `cap` of real time has passed. Returns
    // at once on the server's own threads. With a VirtualClock's settle step this makes the
    // log's time stamps exact: no controller sleep overtakes a message still in flight.
    void waitUntilIdle(std::chrono::milliseconds cap = std::chrono::milliseconds(2000));

private:
    enum class Link { Socket, Hislip, Vxi11, Vxi11Abort };
    struct Connection;
    struct HislipSession;
    struct Vxi11Link;
    class Vxi11Calls;

    int listen(std::uint16_t& port);
    void closeDescriptors();
    void acceptLoop(int listenFd, Link link);
    void launch(std::shared_ptr<Connection> c);
    void retire(const std::shared_ptr<Connection>& c, std::uint64_t worker);
    void serveSocket(std::shared_ptr<Connection> c);
    void serveHislip(std::shared_ptr<Connection> c);
    void serveHislipSync(std::shared_ptr<Connection> c, std::shared_ptr<HislipSession> s,
                         std::vector<unsigned char> buffered);
    void serveHislipAsync(std::shared_ptr<Connection> c, std::shared_ptr<HislipSession> s,
                          std::vector<unsigned char> buffered);
    void serveVxi11(int fd);
    void serveVxi11Abort(int fd);
    void servePortmapUdp();
    // The VXI-11 listener and the portmapper's datagram socket on one port number.
    void listenVxi11();
    void queueTooMuchData();

    // A response and the real time to hold it back first.
    struct Response {
        std::string bytes;
        std::chrono::milliseconds delay{0};
        enum class Pace { Whole, Drip, Flood } pace = Pace::Whole;
        std::chrono::milliseconds interval{0}; // between the bytes of a dripping response
    };
    // Carries out one message; returns the responses to send (none, one, or several copies)
    // or sets `drop`.
    std::vector<Response> process(int connection, bool hislip, std::string text, bool& drop);
    bool send(int fd, const Response& response, bool hislip, std::uint32_t messageId);
    bool takeFault(const std::string& text, Fault& fault);
    void dropSession(int connection);
    // AsyncLock: a request waits up to `timeoutMs` for the lock; the response's control code.
    unsigned char hislipLock(HislipSession& s, unsigned char control, std::uint32_t timeoutMs,
                             const std::string& key);
    void sleepReal(std::chrono::milliseconds d);

    Analyzer analyzer_;
    std::unique_ptr<Personality> personality_;
    clock::Clock& clock_;
    CommandLog log_;

    std::mutex faultMutex_;
    std::vector<Fault> faults_;

    std::size_t maxMessage_;

    std::mutex mutex_; // connections, sessions, workers
    std::condition_variable stopped_;
    std::atomic<bool> stopping_{false};
    std::atomic<std::uint64_t> clears_{0}; // device clears so far: they end a response under way
    int socketListen_ = -1, hislipListen_ = -1, vxi11Listen_ = -1, abortListen_ = -1;
    int portmapUdp_ = -1;
    std::uint16_t socketPort_ = 0, hislipPort_ = 0, vxi11Port_ = 0, abortPort_ = 0;
    int wakePipe_[2] = {-1, -1};
    DescriptorReserve reserve_;
    std::thread socketAcceptor_, hislipAcceptor_, vxi11Acceptor_, abortAcceptor_, portmapUdpThread_;
    // Connection threads by number while they run; ended ones wait in finished_ until the
    // next one to end (or stop) joins them, so at most one is left unjoined.
    std::map<std::uint64_t, std::thread> workers_;
    std::vector<std::thread> finished_;
    std::uint64_t nextWorker_ = 0;
    std::vector<std::shared_ptr<Connection>> connections_;
    std::map<std::uint16_t, std::shared_ptr<HislipSession>> sessions_;
    std::uint16_t nextSessionId_ = 1;
    // VXI-11 links by id; the id of the link holding the device's lock (0: none). Waits
    // on them (lock, a reply, an abort) use stopped_.
    std::map<std::int32_t, std::shared_ptr<Vxi11Link>> links_;
    std::int32_t nextLink_ = 1;
    std::int32_t lockHolder_ = 0;
    std::atomic<int> nextConnection_{1};
    std::atomic<int> busy_{0}; // connections holding bytes they have not carried out
};

} // namespace velloran::sim
