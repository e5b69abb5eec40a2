// Calibration modules of one process reached from another over a local socket: the served
// bus and the socket bus list the same members, the library on the socket bus counts, names
// and switches them and follows plugs and unplugs; the caller's cancel check ends the wait
// for a module that never answers; the simulator's probe fixture served by
// vna-sim --module-socket changes what port 1 sees with every switch.
#include "platform/clock/VirtualClock.h"
#include "sim/usbcal/ModuleBusServer.h"
#include "sim/vna/Analyzer.h"
#include "sim/vna/ScpiPersonality.h"
#include "tests/sim/vna/RawClient.h"
#include "tests/support/child/TiedChild.h"
#include "tests/usbcal/UsbcalPeer.h"
#include "usbcal/ModuleSocketStart.h"
#include "usbcal/ModuleWire.h"
#include "usbcal/SocketModuleBus.h"
#include "usbcal/switchstate/SwitchStates.h"
#include "usbcal/switchstate/switchstate.h"

#include <complex>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace usbcaltest;

namespace {

// One module of generation 3 under kusbtmc in this process, served on a socket, and the
// socket bus that reaches it as another process would.
struct ServedModule {
    // The order of the members matters: each is built from those above it, and destruction runs
    // backwards, so the socket bus and the server end before the bus, the rack and the folder they
    // depend on.
    RuntimeFolder runtime;
    sim::ModuleRack rack;
    sim::CalibrationModule* module = rack.plug(levelThree());
    usbcal::KernelModuleBus served{rack.kernel()};
    std::string path = runtime.path + "/modules.sock";
    sim::ModuleBusServer server{served, path};
    usbcal::SocketModuleBus remote{path};
};

TEST(ModuleSocket, TheLibraryServesAnotherProcesssModulesAsItsOwn) {
    ServedModule m;
    sim::ModuleRack& rack = m.rack;
    sim::CalibrationModule* module = m.module;
    ASSERT_NE(module, nullptr);
    usbcal::KernelModuleBus& served = m.served;
    usbcal::SocketModuleBus& remote = m.remote;
    // Members are compared index by index, so both buses must also list them in the same order.
    for (int interfaceClass : {0, 1, 2}) {
        const auto here = served.members(interfaceClass);
        const auto there = remote.members(interfaceClass);
        ASSERT_EQ(there.size(), here.size()) << interfaceClass;
        for (std::size_t i = 0; i < here.size(); ++i) {
            EXPECT_EQ(there[i].path, here[i].path);
            EXPECT_EQ(there[i].hardwareId, here[i].hardwareId);
        }
    }
    // The loop above would pass with two empty lists; this makes sure there was a module to
    // compare.
    ASSERT_EQ(served.members(2).size(), 1u);

    auto app = std::make_shared<usbcal::VexadrvrApp>(remote, usbcal::HardwareIds::testValues(),
                                                     std::make_shared<usbcal::FileLock>());
    // The app is started before it is installed, so the library's plain functions, which take no
    // app, find the modules already listed.
    app->start();
    usbcal::installApp(app);
    EXPECT_EQ(GetNumberOfVexaModules(), 1);
    char model[512], serial[512];
    ASSERT_EQ(GetVexaModuleModelSerialNumbers(model, serial, 0), 0);
    EXPECT_STREQ(model, "VX4420");
    EXPECT_STREQ(serial, "SN000001");
    struct Case {
        int side, standard; // -1: thru
        std::uint16_t word;
    };
    // In these words the low digit is the standard plus one and side B adds 0x10: short on A is
    // 0x02, open on B is 0x11. Thru has a word of its own, 0x05.
    for (const Case c : {Case{0, 1, 0x02}, Case{1, 0, 0x11}, Case{0, 2, 0x03}, Case{-1, 0, 0x05}}) {
        SCOPED_TRACE(c.word);
        EXPECT_EQ(
            c.side < 0 ? SetVexaThruState(0, 1, 0) : SetVexaOnePortState(c.side, c.standard, 0), 0);
        EXPECT_EQ(module->switchState(), c.word);
    }
    module->refuseNext(1);
    EXPECT_EQ(SetVexaOnePortState(0, 1, 0), 8) << "the module's refusal crosses the socket";

    // Plugs and unplugs in the serving process reach the library through its watch.
    Identity second = levelTwo();
    second.serial = "SN000002";
    sim::CalibrationModule* other = rack.plug(second);
    ASSERT_NE(other, nullptr);
    // Waits for the next rebuild until the count is right, since one plug may cause more than one.
    // A rebuild that slips in between the two calls costs one timeout, after which the count is
    // looked at again.
    for (int i = 0; i < 50 && app->moduleCount() != 2; ++i)
        app->waitForRebuilds(app->rebuilds() + 1, std::chrono::seconds(20));
    EXPECT_EQ(app->moduleCount(), 2);
    rack.unplug(other);
    for (int i = 0; i < 50 && app->moduleCount() != 1; ++i)
        app->waitForRebuilds(app->rebuilds() + 1, std::chrono::seconds(20));
    EXPECT_EQ(app->moduleCount(), 1);
    // Taken out while m still exists, as its socket bus and server end when the test returns.
    usbcal::installApp(nullptr);
}

TEST(ModuleSocket, TheCallersCheckEndsTheWaitForAModuleThatNeverAnswers) {
    ServedModule m;
    sim::CalibrationModule* module = m.module;
    ASSERT_NE(module, nullptr);
    auto app = std::make_shared<usbcal::VexadrvrApp>(m.remote, usbcal::HardwareIds::testValues(),
                                                     std::make_shared<usbcal::FileLock>());
    app->start();
    usbcal::installApp(app);
    ASSERT_EQ(GetNumberOfVexaModules(), 1);

    // From here the module takes every request and answers none, until released.
    std::mutex mutex;
    std::condition_variable released;
    bool release = false;
    // Holds each request inside the module until release is set. The handler refers to this test's
    // locals, so it has to be let go and replaced before they leave scope.
    module->onRequest([&](const usb::SetupPacket&) {
        std::unique_lock lock(mutex);
        released.wait(lock, [&] { return release; });
    });
    CancelAt cancel;
    SetVexaCancelCheck(&CancelAt::check, &cancel);
    struct Case {
        const char* name;
        std::function<int()> call;
    };
    unsigned char bytes[16] = {};
    const Case cases[] = {
        {"a switch", [] { return SetVexaThruState(0, 1, 0); }},
        {"a memory read", [&] { return ReadModuleData(bytes, 0, sizeof bytes, 0x8000); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Reset for each case, so that the count and the 400 ms belong to this call alone.
        cancel.asked = 0;
        const auto t0 = std::chrono::steady_clock::now();
        cancel.at = t0 + std::chrono::milliseconds(400);
        // 1024 is the result of a cancelled call, distinct from the 8 of a switch the module
        // refuses.
        EXPECT_EQ(c.call(), 1024);
        // The Cancel, then at most a slice: not the two minutes the answer is given.
        EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(1400));
        EXPECT_GE(cancel.asked, 3) << "asked while it waited, not only before";
    }
    // Removed before the last switch: the time in cancel.at has passed by then, and a check still
    // in place would cancel that call too.
    SetVexaCancelCheck(nullptr, nullptr);
    {
        // The flag changes under the mutex, so a handler cannot test it, miss the notification and
        // then sleep for good.
        std::lock_guard lock(mutex);
        release = true;
    }
    // All are woken, since more than one held request may be waiting.
    released.notify_all();
    // With the handler gone, the module answers requests by itself again.
    module->onRequest({});
    // Nothing of the cancelled calls stays behind: the next switch goes through.
    EXPECT_EQ(SetVexaOnePortState(0, 2, 0), 0);
    EXPECT_EQ(module->switchState(), usbcal::onePortState(0, 2));
    usbcal::installApp(nullptr);
}

// A connection to the server's socket, for what the library never sends.
int connectTo(const std::string& path) {
    // The caller owns the descriptor and closes it. Close-on-exec keeps it out of any program this
    // process starts.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    // Cuts the path to the size of sun_path and always ends it with a zero byte.
    std::snprintf(a.sun_path, sizeof a.sun_path, "%s", path.c_str());
    EXPECT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    return fd;
}

TEST(ModuleSocket, RequestsItCannotTakeEndTheirConnectionAndNothingElse) {
    ServedModule m;
    ASSERT_NE(m.module, nullptr);
    usbcal::KernelModuleBus& served = m.served;
    const std::string& path = m.path;
    // A second server must not take over a path at which another one is listening.
    EXPECT_THROW(sim::ModuleBusServer(served, path), std::runtime_error) << "a live socket";
    // A real member's path, so that the cases which open it get past the open and reach the bad
    // request behind it.
    const std::string link = served.members(2).at(0).path;
    struct Case {
        const char* what;
        std::string bytes;
    };
    // Numbers travel as four bytes, lowest first: u32(3) is 03 00 00 00.
    const auto u32 = [](std::uint32_t v) {
        return std::string{static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF),
                           static_cast<char>((v >> 16) & 0xFF), static_cast<char>(v >> 24)};
    };
    // An open is "O", the path's length and bytes, three numbers and one byte, the same values as
    // in open(link, 2, 3, 0, false) below. The zero byte is built with std::string(1, '\0')
    // because a literal would end at it. The overlong path announces 1073741824 bytes and sends
    // none.
    const Case cases[] = {
        {"an unknown operation", "X"},
        {"a list cut short", "L\x02"},
        {"a path longer than any", "O" + u32(1u << 30)},
        {"an opened path's unknown request", "O" + u32(static_cast<std::uint32_t>(link.size())) +
                                                 link + u32(2) + u32(3) + u32(0) +
                                                 std::string(1, '\0') + "Z"},
        {"a read larger than any block", "O" + u32(static_cast<std::uint32_t>(link.size())) + link +
                                             u32(2) + u32(3) + u32(0) + std::string(1, '\0') + "R" +
                                             u32(0xFFFFFFFFu)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int fd = connectTo(path);
        ASSERT_TRUE(usbcal::wire::sendAll(fd, c.bytes));
        ::shutdown(fd, SHUT_WR); // nothing more comes
        char rest[64];
        // recv gives 0 when the peer closes in order and a negative value on an error such as a
        // reset, so n after the loop tells the two apart. The total stays 0 where the open itself
        // is refused.
        ssize_t n = 0, total = 0;
        while ((n = ::recv(fd, rest, sizeof rest, 0)) > 0)
            total += n; // at most an open's ok byte before the end
        EXPECT_EQ(n, 0) << "the server ends the connection";
        EXPECT_LE(total, 1);
        ::close(fd);
    }
    EXPECT_EQ(m.remote.members(2).size(), 1u) << "the server still serves";
    // An unknown path yields a null result, not an exception, and so does a socket nobody serves;
    // the list of such a socket is empty.
    EXPECT_EQ(m.remote.open("nothing", 2, 3, 0, false), nullptr);
    usbcal::SocketModuleBus nobody(m.runtime.path + "/none.sock");
    EXPECT_TRUE(nobody.members(2).empty());
    EXPECT_EQ(nobody.open(link, 2, 3, 0, false), nullptr);
}

// S11 of three points as the analyzer reads it now.
std::vector<std::complex<double>> s11(const std::string& reply) {
    std::vector<double> v;
    // strtod stops at the comma, which is stepped over; the line end finishes the loop.
    // "1,0,0.5,-0.25" gives four numbers, paired below into 1+0i and 0.5-0.25i.
    for (const char* p = reply.c_str(); *p && *p != '\n';) {
        char* end = nullptr;
        v.push_back(std::strtod(p, &end));
        p = *end == ',' ? end + 1 : end;
    }
    std::vector<std::complex<double>> out;
    // Takes real and imaginary parts in turn; an empty reply gives an empty vector, and a last
    // number without a partner is dropped.
    for (std::size_t i = 0; i + 1 < v.size(); i += 2)
        out.emplace_back(v[i], v[i + 1]);
    return out;
}

// Sent unchanged to the simulator process and to the analyzer in this process, so both measure the
// same three points. The closing *OPC? gives the one reply to wait for before the data is read.
constexpr const char* kSweep =
    "SENS:FREQ:STAR 300MHZ;STOP 3GHZ;SENS:SWE:POIN 3;FORM:DATA ASC,0;CALC:PAR:DEF S11;INIT:IMM;"
    "*OPC?";

TEST(ModuleSocket, TheSimulatorsProbeModuleSwitchesWhatPortOneSees) {
    RuntimeFolder runtime;
    const std::string path = runtime.path + "/probe-module.sock";
    // One pipe is the simulator's standard input and the other its standard output. This test
    // keeps the writing end of toChild open for as long as the simulator is to run.
    int toChild[2], fromChild[2];
    ASSERT_EQ(::pipe(toChild), 0);
    ASSERT_EQ(::pipe(fromChild), 0);
    // Tied: it shares this test's standard error.
    const pid_t pid = velloran::testing::ForkTied();
    // The child replaces itself at once. If that fails, it leaves by _exit, which runs none of
    // this test's destructors, so the runtime folder is left to the parent; 127 then shows up in
    // the exit status.
    if (pid == 0) {
        ::dup2(toChild[0], 0);
        ::dup2(fromChild[1], 1);
        ::close(toChild[1]);
        ::close(fromChild[0]);
        ::execl(VNA_SIM_PROGRAM, VNA_SIM_PROGRAM, "--fixture", "probe", "--module-socket",
                path.c_str(), "--material", "short", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(toChild[0]);
    ::close(fromChild[1]);
    // The stream takes over the descriptor, and fclose at the end closes both.
    std::FILE* out = ::fdopen(fromChild[0], "r");
    unsigned port = 0;
    // Blocks until the simulator prints its port. The parent has closed its own copy of the
    // writing end, so a child that dies early gives end of file here and not an endless wait.
    ASSERT_EQ(std::fscanf(out, "SOCKET %u", &port), 1);
    velloran::testing::RawClient analyzer(static_cast<std::uint16_t>(port));
    ASSERT_TRUE(analyzer.connected());
    // Each call sweeps anew and waits for the "1" before it asks for data, so the trace belongs to
    // the module's present state and not to the one before the last switch.
    const auto read = [&] {
        analyzer.send(std::string(kSweep) + "\n");
        EXPECT_EQ(analyzer.readLine(), "1\n");
        analyzer.send("CALC:DATA:SDAT?\n");
        return s11(analyzer.readLine());
    };

    // The same fixture in this process, its module in the state the library sets.
    velloran::clock::VirtualClock clock;
    // Mirrors the child's command line: the probe fixture with its module, and the short as
    // material.
    sim::AnalyzerConfig config;
    config.probe.fitted = true;
    config.probe.moduleFitted = true;
    ASSERT_EQ(sim::probeControl(config.probe, "probe short"), "OK");
    // Works on a copy of the configuration, so one module state does not carry over into the next.
    // A query without a reply becomes an empty vector, which the size comparisons then catch.
    const auto expected = [&](const char* line) {
        sim::AnalyzerConfig c = config;
        EXPECT_EQ(sim::probeControl(c.probe, line), "OK");
        sim::Analyzer a(c, clock);
        sim::ScpiPersonality scpi;
        scpi.handle(kSweep, a);
        return s11(scpi.handle("CALC:DATA:SDAT?", a).value_or(""));
    };

    ::setenv(usbcal::kModuleSocketVariable, path.c_str(), 1);
    // Reads the socket's path from the variable set just above, so the order of the two lines
    // matters.
    ASSERT_TRUE(usbcal::StartOnModuleSocketFromEnvironment());
    EXPECT_FALSE(usbcal::StartOnModuleSocketFromEnvironment()) << "one instance";
    ASSERT_EQ(GetNumberOfVexaModules(), 1);
    struct Case {
        const char* line; // the fixture's state the switch makes
        int side, standard;
    };
    const auto thru = read(); // the library set the module's stored default state
    EXPECT_EQ(thru, expected("module thru"));
    // Guards the index 1 used on this trace in the loop below.
    ASSERT_EQ(thru.size(), 3u);
    // Side -1 selects the thru call. Thru comes last, so the way back from a standard is tested as
    // well.
    for (const Case c : {Case{"module open A", 0, 0}, Case{"module short A", 0, 1},
                         Case{"module load B", 1, 2}, Case{"module thru", -1, 0}}) {
        SCOPED_TRACE(c.line);
        ASSERT_EQ(
            c.side < 0 ? SetVexaThruState(0, 1, 0) : SetVexaOnePortState(c.side, c.standard, 0), 0);
        const auto seen = read();
        const auto want = expected(c.line);
        ASSERT_EQ(seen.size(), want.size());
        for (std::size_t i = 0; i < seen.size(); ++i)
            EXPECT_NEAR(std::abs(seen[i] - want[i]), 0.0, 1e-12) << i;
        if (c.side >= 0) {
            // Agreement with the expected trace alone would also hold if neither side reacted to
            // the module. The middle point must therefore move away from the thru trace by more
            // than 0.05.
            EXPECT_GT(std::abs(seen[1] - thru[1]), 0.05) << "the standard, not the probe";
        }
    }
    ::close(toChild[1]); // the simulator ends with its input
    // Waits for the child's own end, so the checks below see what it left behind; a failed start
    // would show here as 127.
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    std::fclose(out);
    EXPECT_NE(::access(path.c_str(), F_OK), 0) << "the socket is removed";
    const auto app = usbcal::currentApp();
    // The library learns of the loss through its watch, some time after the process has ended, so
    // the count is awaited before it is checked.
    for (int i = 0; i < 50 && app->moduleCount() != 0; ++i)
        app->waitForRebuilds(app->rebuilds() + 1, std::chrono::seconds(20));
    EXPECT_EQ(GetNumberOfVexaModules(), 0) << "the module went with the simulator";
}

} // namespace
