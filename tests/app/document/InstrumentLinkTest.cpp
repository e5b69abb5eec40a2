// The analyzer's link seen by the operator: why a connection failed (address and cause), and
// an analyzer lost while it measures (said aloud, the document offline, the next command
// offering to connect again). Against the analyzer simulator over real loopback sockets.

#include "app/frame/ConnectionDiagnosis.h"
#include "app/document/DocumentHost.h"
#include "app/document/TamrixDoc.h"
#include "platform/operator/ScriptedOperator.h"
#include "platform/ui/core/Profile.h"
#include "tests/app/document/InstrumentRegistry.h"
#include "tests/app/document/ModuleFactory.h"
#include "tests/app/frame/ChoosingHost.h"
#include "tests/sim/vna/SimulatorPeer.h"

#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <random>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

namespace reg = velloran::registry;
namespace op = velloran::op;
using namespace std::chrono_literals;
using velloran::document::DiagnoseOpenFailure;

constexpr const char* kTrekmodClsid = "{F6C91E5E-EFF4-11D2-9508-E759F1224F5D}";

// A loopback listener. With `accepting` false and its one-place queue filled, it answers no
// further connection: the SYNs are dropped, as on a route to a host that is not there.
class Listener {
public:
    explicit Listener(bool accepting) {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(fd_, accepting ? 8 : 0);
        socklen_t len = sizeof a;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
        if (!accepting) {
            // Fill the queue (backlog 0 holds one) and then some; nothing is ever accepted.
            for (int i = 0; i < 2; ++i) {
                const int c = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
                ::connect(c, reinterpret_cast<sockaddr*>(&a), sizeof a);
                fillers_.push_back(c);
            }
            std::this_thread::sleep_for(50ms);
        }
    }
    ~Listener() {
        for (int c : fillers_) {
            ::close(c);
        }
        ::close(fd_);
    }
    std::uint16_t port() const { return port_; }
    std::string address() const {
        return "TCPIP0::127.0.0.1::" + std::to_string(port_) + "::SOCKET";
    }

private:
    int fd_ = -1;
    std::uint16_t port_ = 0;
    std::vector<int> fillers_;
};

// A port nothing listens on: bound and closed again.
std::uint16_t ClosedPort() {
    Listener once(true);
    return once.port();
}

TEST(ConnectionDiagnosis, NamesTheCauseOfEachWayAnOpenFails) {
    Listener silent(false);
    Listener open(true);
    const std::string refused = "TCPIP0::127.0.0.1::" + std::to_string(ClosedPort()) + "::SOCKET";
    struct Case {
        const char* name;
        std::string address;
        std::string reply;
        std::string expected; // a part of the cause
    };
    const Case cases[] = {
        {"refused", refused, "", "the connection was refused: nothing listens on port"},
        {"unknown host", "TCPIP0::no-such-analyzer.invalid::5025::SOCKET", "",
         "unknown host \"no-such-analyzer.invalid\""},
        {"no answer", silent.address(), "", "no answer within the time-out (30 s)"},
        {"connected, silent", open.address(), "",
         "the connection was made, but the analyzer did not answer its identification query"},
        {"another analyzer", open.address(), "Acme,Z9,1,1.0\n",
         "the analyzer replied \"Acme,Z9,1,1.0\", which is not a model the selected instrument "
         "module serves"},
        {"not an address", "192.168.0.5", "", "\"192.168.0.5\" is not an instrument address"},
        {"HiSLIP on its default port", "TCPIP0::no-such-analyzer.invalid::hislip0::INSTR", "",
         "unknown host"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto started = std::chrono::steady_clock::now();
        const std::string cause = DiagnoseOpenFailure(c.address, c.reply, 300ms);
        EXPECT_NE(cause.find(c.expected), std::string::npos) << cause;
        // The look takes no longer than its own time-out (and the name look-up).
        EXPECT_LT(std::chrono::steady_clock::now() - started, 5s);
    }
    EXPECT_EQ(velloran::document::OpenFailureMessage("TCPIP0::h::1::SOCKET", "it broke"),
              "The selected instrument could not be initialized.\n\nAddress: "
              "TCPIP0::h::1::SOCKET\nCause: it broke.");
}

// Counts the refreshes of the instrument pane and whether the document was offline then.
class PaneHost : public frametest::ChoosingHost<NoDocumentHost> {
public:
    explicit PaneHost(const CTamrixDoc*& doc) : doc_(doc) {}
    void UpdateInstrumentPane() override {
        ++refreshes;
        offlineAtLastRefresh = doc_ && doc_->instrument == nullptr;
    }
    int refreshes = 0;
    bool offlineAtLastRefresh = false;

private:
    const CTamrixDoc*& doc_;
};

// The analyzer's clock is virtual and the module waits in real time: while a measurement
// runs, a ticker moves the simulator's clock along.
class Ticker {
public:
    explicit Ticker(velloran::clock::VirtualClock& clock)
        : thread_([this, &clock] {
              while (!done_.load()) {
                  clock.advance(20ms);
                  std::this_thread::sleep_for(2ms);
              }
          }) {}
    ~Ticker() {
        done_ = true;
        thread_.join();
    }

private:
    std::atomic<bool> done_{false};
    std::thread thread_;
};

class InstrumentLink : public ::testing::Test {
protected:
    InstrumentLink()
        : dir(std::filesystem::temp_directory_path() /
              ("velloran-link-" + std::to_string(std::random_device{}()))),
          sim(Config()), useOp(ops), host(docView) {
        std::filesystem::create_directories(dir);
        store = std::make_unique<reg::Store>(dir / "registry.txt");
        doctest::StoreInstrument(*store, kTrekmodClsid, sim.server.socketResource());
        doc = std::make_unique<CTamrixDoc>(profile, *store, headless);
        docView = doc.get();
        doc->SetHost(host);
        doc->SetDocumentsFolder(dir / "Documents");
        doc->SetInstrumentFactory(doctest::ModuleFactory(TREKMOD_MODULE));
    }
    ~InstrumentLink() override {
        doc.reset();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    static velloran::sim::AnalyzerConfig Config() {
        velloran::sim::AnalyzerConfig c;
        c.identification = "Trekla,T4428W,SIM0042,2.1";
        c.maxPoints = 1601;
        c.minFrequency = 30e3;
        c.maxFrequency = 6e9;
        c.slab.epsilon = {4.0, -0.2};
        c.slab.thickness = 0.01;
        return c;
    }
    // The index of the first logged message at or after `from` that holds `part`, or -1.
    int Logged(const std::string& part, std::size_t from = 0) {
        const auto messages = sim.server.log().messages();
        for (std::size_t i = from; i < messages.size(); ++i) {
            if (messages[i].find(part) != std::string::npos) {
                return static_cast<int>(i);
            }
        }
        return -1;
    }
    std::string Texts() const {
        std::string all;
        for (const auto& m : ops.Messages()) {
            all += m.text + " | ";
        }
        return all;
    }
    void ConnectAndDefine() {
        doc->RunFirstIdleStep();
        ASSERT_NE(doc->instrument, nullptr);
        CLine& line = *doc->channels.GetActiveChannel();
        line.holder.holderType = COAX;
        line.holder.lengthUnit = MM;
        line.holder.holderLength = 10;
        line.holder.sampleThickness = 10;
        line.holder.distanceToSample = 0;
        line.options.model = NRW;
        line.SetStartFrequency(1e9);
        line.SetStopFrequency(5e9);
        line.sweep.numPoints = 41;
        doc->SetupActiveInstrument();
        sim.server.withAnalyzer([](auto& a) {
            a.setTrueCorrection();
            a.state().correction = velloran::sim::AnalyzerState::CorrectionKind::TwoPort;
            a.state().correctionPorts = {1, 2};
            return 0;
        });
    }

    // The link goes (every message drops the connection, so no new one holds): the trigger
    // lets the analyzer go; then the analyzer answers again.
    void LoseTheLinkThenBringItBack() {
        velloran::sim::Fault gone;
        gone.kind = velloran::sim::Fault::Kind::DropConnection;
        gone.times = -1;
        sim.server.inject(gone);
        {
            Ticker ticker(sim.clock);
            EXPECT_EQ(doc->TriggerMeasurement(), 1);
        }
        ASSERT_EQ(doc->instrument, nullptr) << Texts();
        sim.server.clearFaults();
    }

    std::filesystem::path dir;
    velloran::testing::SimulatorPeer sim;
    velloran::ui::MemoryProfile profile;
    std::unique_ptr<reg::Store> store;
    op::ScriptedOperator ops;
    op::ScopedOperator useOp;
    const CTamrixDoc* docView = nullptr;
    PaneHost host;
    NoDocumentHost headless;
    std::unique_ptr<CTamrixDoc> doc;
};

TEST_F(InstrumentLink, AFailedSelectionNamesTheAddressAndWhatTheAnalyzerReplied) {
    sim.server.withAnalyzer([](auto& a) {
        a.config().identification = "Acme,Z9,77,1.0";
        return 0;
    });
    host.chooser = [&](const std::string&) {
        return std::optional<InstrumentChoice>(InstrumentChoice{
            sim.server.socketResource(), doctest::kNoCardClsid, kTrekmodClsid});
    };
    std::strcpy(doc->instrumentClsid, ""); // ask for a selection
    ops.AnswerMessage(op::kAnswerCancel);
    EXPECT_FALSE(doc->ConnectInstrument());
    ASSERT_EQ(ops.Messages().size(), 1u);
    const std::string& text = ops.Messages()[0].text;
    EXPECT_EQ(text, "The selected instrument could not be initialized.\n\nAddress: " +
                        sim.server.socketResource() +
                        "\nCause: the analyzer replied \"Acme,Z9,77,1.0\", which is not a model "
                        "the selected instrument module serves.");
    EXPECT_EQ(ops.Messages()[0].style, op::kRetryCancel | op::kIconExclamation);
}

TEST_F(InstrumentLink, AFailedSelectionOfARefusingAddressSaysRefused) {
    const std::string refused = "TCPIP0::127.0.0.1::" + std::to_string(ClosedPort()) + "::SOCKET";
    host.chooser = [&](const std::string&) {
        return std::optional<InstrumentChoice>(
            InstrumentChoice{refused, doctest::kNoCardClsid, kTrekmodClsid});
    };
    std::strcpy(doc->instrumentClsid, "");
    ops.AnswerMessage(op::kAnswerCancel);
    EXPECT_FALSE(doc->ConnectInstrument());
    ASSERT_EQ(ops.Messages().size(), 1u);
    EXPECT_NE(ops.Messages()[0].text.find("Address: " + refused + "\nCause: the connection was "
                                          "refused"),
              std::string::npos)
        << ops.Messages()[0].text;
}

struct LossCase {
    const char* name;
    bool slowSweep;                 // a sweep long enough to die in
    velloran::sim::Fault::Kind kind; // with `match`, a fault that holds the analyzer there
    const char* match;              // the message the analyzer dies after
};

class LostAnalyzer : public InstrumentLink, public ::testing::WithParamInterface<LossCase> {};

TEST_P(LostAnalyzer, IsSaidAloudLeavesTheDocumentOfflineAndTheNextCommandOffersToConnect) {
    ConnectAndDefine();
    ASSERT_FALSE(HasFailure());
    const int refreshesBefore = host.refreshes;
    const std::size_t start = sim.server.log().messages().size();
    if (GetParam().slowSweep) {
        // 41 points of 0.5 s: some two seconds of real time under the ticker.
        sim.server.withAnalyzer([](auto& a) {
            a.config().sweepTimePerPoint = std::chrono::milliseconds(500);
            return 0;
        });
    } else {
        velloran::sim::Fault fault;
        fault.kind = GetParam().kind;
        fault.match = GetParam().match;
        fault.bytes = 100; // a block that stops in its middle
        fault.times = -1;
        sim.server.inject(fault);
    }
    // The analyzer dies while the channel waits for the sweep or reads its block.
    std::atomic<bool> killed{false};
    std::thread killer([&] {
        const auto until = std::chrono::steady_clock::now() + 20s;
        while (Logged(GetParam().match, start) < 0 && std::chrono::steady_clock::now() < until) {
            std::this_thread::sleep_for(5ms);
        }
        std::this_thread::sleep_for(200ms);
        sim.server.stop();
        killed = true;
    });
    long result = 0;
    {
        Ticker ticker(sim.clock);
        result = doc->TriggerMeasurement();
    }
    killer.join();
    ASSERT_TRUE(killed.load());
    ASSERT_GE(Logged("INIT", start), 0); // it did die mid-measurement
    EXPECT_EQ(result, 1);
    // One message, naming the command and the address; nothing blamed on the calibration.
    ASSERT_EQ(ops.Messages().size(), 1u) << Texts();
    EXPECT_EQ(ops.Messages()[0].text,
              "The connection to the analyzer at " + sim.server.socketResource() +
                  " was lost during Trigger Measurement: it stopped answering.\nThe "
                  "instrument is now "
                  "offline. The next command that needs it offers to connect again; check that "
                  "the analyzer is switched on and connected first.");
    EXPECT_EQ(ops.Messages()[0].caption, "Instrument");
    EXPECT_EQ(ops.Messages()[0].style, op::kOk | op::kIconExclamation);
    // Offline, and the status pane was told so.
    EXPECT_EQ(doc->instrument, nullptr);
    EXPECT_FALSE(doc->instrumentReady);
    EXPECT_EQ(doc->channels.GetActiveChannel()->instrument, nullptr);
    EXPECT_GT(host.refreshes, refreshesBefore);
    EXPECT_TRUE(host.offlineAtLastRefresh);
    // The stored choice stays: reconnecting goes back to the same analyzer.
    EXPECT_STREQ(doc->instrumentClsid, kTrekmodClsid);
    EXPECT_FALSE(doc->IsTraceSlotFilled(0));

    // The next trigger offers to connect; declined, nothing else is said or measured.
    ops.AnswerMessage(op::kAnswerNo);
    EXPECT_EQ(doc->TriggerMeasurement(), 1);
    ASSERT_EQ(ops.Messages().size(), 2u);
    EXPECT_EQ(ops.Messages()[1].text, "This function requires an instrument. Connect now?");
    EXPECT_EQ(ops.Messages()[1].caption, "Connect Instrument?");
}

INSTANTIATE_TEST_SUITE_P(
    MidSweepAndMidBlock, LostAnalyzer,
    ::testing::Values(LossCase{"MidSweep", true, velloran::sim::Fault::Kind::NoReply, "INIT:IMM"},
                      LossCase{"MidBlock", false, velloran::sim::Fault::Kind::ShortBlock,
                               "TRAC:DATA?"}),
    [](const auto& info) { return std::string(info.param.name); });

// A refusal that is not a loss stays what it was: the analyzer still answers.
TEST_F(InstrumentLink, AMeasurementRefusedByALiveAnalyzerKeepsTheConnection) {
    ConnectAndDefine();
    sim.server.withAnalyzer([](auto& a) {
        a.state().correction = velloran::sim::AnalyzerState::CorrectionKind::None;
        return 0;
    });
    {
        Ticker ticker(sim.clock);
        EXPECT_EQ(doc->TriggerMeasurement(), 1);
    }
    ASSERT_EQ(ops.Messages().size(), 1u);
    EXPECT_EQ(ops.Messages()[0].text,
              "A two port calibration must be turned on in order to make the current measurement.");
    EXPECT_NE(doc->instrument, nullptr);
}

} // namespace

namespace {

// The link goes while the analyzer keeps the calibration made at its panel; once it answers
// again, the next trigger connects anew. The analyzer is not preset: the correction stays on
// and the sample is measured through it (e' of the slab, 4.0).
TEST_F(InstrumentLink, AnAnalyzerThatComesBackCalibratedIsNotPresetAndMeasuresThroughIt) {
    ConnectAndDefine();
    ASSERT_FALSE(HasFailure());
    LoseTheLinkThenBringItBack();
    ASSERT_FALSE(HasFailure());
    const std::size_t told = ops.Messages().size();
    const std::size_t start = sim.server.log().messages().size();
    ops.AnswerMessage(op::kAnswerYes); // "Connect now?"
    {
        Ticker ticker(sim.clock);
        EXPECT_EQ(doc->TriggerMeasurement(), 0) << Texts();
    }
    ASSERT_NE(doc->instrument, nullptr);
    EXPECT_LT(Logged("*RST", start), 0);
    EXPECT_TRUE(sim.server.withAnalyzer([](auto& a) { return a.correctionActive(); }));
    ASSERT_EQ(ops.Messages().size(), told + 1) << Texts();
    EXPECT_EQ(ops.Messages()[told].text, "This function requires an instrument. Connect now?");
    EXPECT_NEAR(doc->legacyTraces[0].eArray[7].re, 4.0, 4e-3);
}

} // namespace

namespace {

// Go To Local after the link went takes the measurement's road back to the analyzer: it offers
// to connect, and the analyzer that kept its calibration is set up without a preset.
TEST_F(InstrumentLink, GoToLocalAfterALostLinkConnectsAgainWithoutAPreset) {
    ConnectAndDefine();
    ASSERT_FALSE(HasFailure());
    LoseTheLinkThenBringItBack();
    ASSERT_FALSE(HasFailure());
    const std::size_t told = ops.Messages().size();
    const std::size_t start = sim.server.log().messages().size();
    ops.AnswerMessage(op::kAnswerYes); // "Connect now?"
    {
        Ticker ticker(sim.clock);
        doc->OnGoToLocal();
    }
    ASSERT_NE(doc->instrument, nullptr) << Texts();
    EXPECT_LT(Logged("*RST", start), 0);
    EXPECT_TRUE(sim.server.withAnalyzer([](auto& a) { return a.correctionActive(); }));
    ASSERT_EQ(ops.Messages().size(), told + 1) << Texts();
    EXPECT_EQ(ops.Messages()[told].text, "This function requires an instrument. Connect now?");
}

} // namespace
