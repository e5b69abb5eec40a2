// The arch document's analyzer connection against the analyzer simulator over a real loopback
// socket, through the handheld analyzers' module library: the open runs behind the
// "Connecting to instrument...." window, whose Cancel ends a wait for a silent analyzer; an
// address chosen now that does not answer offers Retry; the connected analyzer is lent to the
// active channel and its addresses are kept.

#include "instruments/core/IMeas.h"
#include "platform/com/Creation.h"
#include "platform/com/Guid.h"
#include "platform/registry/InstrumentKey.h"
#include "tests/methods/arch/document/ArchDocumentFixture.h"
#include "tests/sim/vna/SimulatorPeer.h"

#include <functional>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

namespace op = velloran::op;
namespace reg = velloran::registry;

constexpr const char* kTrekmodClsid = "{F6C91E5E-EFF4-11D2-9508-E759F1224F5D}";
constexpr const char* kIdentification = "Trekla,T4428W,SIM0042,2.1";

velloran::sim::AnalyzerConfig Config() {
    velloran::sim::AnalyzerConfig c;
    c.identification = kIdentification;
    return c;
}

// A loopback port nobody listens on: bound, then closed.
int ClosedPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t n = sizeof a;
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &n);
    ::close(fd);
    return ntohs(a.sin_port);
}

class ArchConnection : public ::testing::Test {
protected:
    ArchConnection() : sim(Config()) {
        f.doc->SetInstrumentFactory([](const std::string& clsid) -> IMeas* {
            const auto guid = velloran::com::parseGuid(clsid);
            void* object = nullptr;
            if (!guid ||
                velloran::com::createInstanceFromLibrary(TREKMOD_MODULE, *guid, nullptr, IMeas::iid,
                                                         &object) != velloran::com::S_OK)
                return nullptr;
            return static_cast<IMeas*>(object);
        });
    }
    void Select(const std::string& address) {
        f.doc->instrumentClsid = kTrekmodClsid;
        f.doc->cardClsid = kVisaCardClsid;
        f.doc->instrumentAddress = address;
    }
    std::string Stored(std::string_view name) {
        std::string text;
        f.store.getString(std::string(reg::kInstrumentKey), name, text);
        return text;
    }

    velloran::testing::SimulatorPeer sim;
    archdoctest::DocumentFixture f;
};

TEST_F(ArchConnection, TheOpenRunsBehindTheWaitWindowAndTheChannelGetsTheAnalyzer) {
    Select(sim.server.socketResource());
    f.op.AnswerMessage(op::kAnswerYes); // "Connect now?"
    ASSERT_TRUE(f.doc->EnsureInstrumentConnected());
    ASSERT_NE(f.doc->instrument, nullptr);
    ASSERT_GE(f.op.WindowCount(), 1);
    EXPECT_EQ(f.op.Window(0).text, "Connecting to instrument....");
    EXPECT_FALSE(f.op.Window(0).alive);
    EXPECT_GT(f.op.PumpCount(), 0); // the operator's events were served while it waited
    const CArch& arch = *f.doc->channels.GetActiveChannel();
    EXPECT_EQ(arch.GetInstrument(), f.doc->instrument);
    EXPECT_EQ(arch.InstrumentId().rfind("Trekla,T4428W", 0), 0u) << arch.InstrumentId();
    EXPECT_EQ(Stored(reg::instrument::kInstrumentClsid), kTrekmodClsid);
    EXPECT_EQ(Stored(reg::instrument::kInstrumentAddress), sim.server.socketResource());
    ASSERT_EQ(f.op.Messages().size(), 1u);
    EXPECT_TRUE(f.op.Unscripted().empty());

    f.doc->DisconnectInstrument();
    EXPECT_EQ(f.doc->instrument, nullptr);
    EXPECT_EQ(f.doc->channels.GetActiveChannel()->GetInstrument(), nullptr);
}

// A silent analyzer keeps the module's open busy; Cancel in the wait window ends the attempt
// at once, and a stored analyzer that did not open is forgotten without a question.
TEST_F(ArchConnection, CancelWhileASilentAnalyzerIsOpenedLeavesTheDocumentOffline) {
    velloran::sim::Fault silence;
    silence.kind = velloran::sim::Fault::Kind::NoReply;
    silence.match = "*IDN?";
    silence.times = -1;
    sim.server.inject(silence);
    Select(sim.server.socketResource());
    int pumps = 0;
    std::function<void()> pressLater;
    pressLater = [&] {
        if (++pumps == 3)
            f.op.PressCancel(0);
        else
            f.op.OnPump(pressLater);
    };
    f.op.OnPump(pressLater);
    EXPECT_FALSE(f.doc->ConnectInstrument());
    EXPECT_EQ(f.doc->instrument, nullptr);
    ASSERT_GE(f.op.WindowCount(), 1);
    EXPECT_EQ(f.op.Window(0).text, "Connecting to instrument....");
    EXPECT_TRUE(f.op.Window(0).cancelPressed);
    EXPECT_FALSE(f.op.Window(0).alive);
    EXPECT_TRUE(f.op.Messages().empty());
    EXPECT_EQ(f.doc->instrumentClsid, "");
    EXPECT_EQ(f.doc->channels.GetActiveChannel()->GetInstrument(), nullptr);
}

// Chosen now: a refused address is named with its cause and offers Retry; the second choice
// connects.
TEST_F(ArchConnection, ARefusedChoiceOffersRetryAndTheNextChoiceConnects) {
    const std::string refused = "TCPIP0::127.0.0.1::" + std::to_string(ClosedPort()) + "::SOCKET";
    std::vector<std::string> offered{refused, sim.server.socketResource()};
    std::vector<std::string> preselected;
    f.host.chooser = [&](const std::string& current) {
        preselected.push_back(current);
        std::optional<InstrumentChoice> choice;
        if (!offered.empty()) {
            choice = InstrumentChoice{offered.front(), kVisaCardClsid, kTrekmodClsid};
            offered.erase(offered.begin());
        }
        return choice;
    };
    f.op.AnswerMessage(op::kAnswerRetry);
    ASSERT_TRUE(f.doc->ConnectInstrument());
    ASSERT_EQ(f.op.Messages().size(), 1u);
    EXPECT_EQ(f.op.Messages()[0].caption, "Warning");
    EXPECT_EQ(f.op.Messages()[0].style, op::kRetryCancel | op::kIconExclamation);
    EXPECT_EQ(f.op.Messages()[0].text.rfind("The selected instrument could not be initialized."
                                            "\n\nAddress: " +
                                                refused +
                                                "\nCause: the connection "
                                                "was refused",
                                            0),
              0u)
        << f.op.Messages()[0].text;
    EXPECT_EQ(preselected, (std::vector<std::string>{"", refused}));
    EXPECT_EQ(f.doc->instrumentAddress, sim.server.socketResource());
    EXPECT_EQ(f.doc->channels.GetActiveChannel()->GetInstrument(), f.doc->instrument);
    EXPECT_EQ(f.op.WindowCount(), 2); // one wait window per try
}

} // namespace
