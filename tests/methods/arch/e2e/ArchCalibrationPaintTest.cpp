// Dera's calibration is some eighty seconds of the analyzer's pauses: seven to thirteen for
// each measurement of the pages (empty fixture and plate, TE and TM), some forty after Finish.
// Against the simulator's arch on the virtual clock, the windows are served all through it while
// the suite's status window stands over the work, never further apart than the longest run of
// pauses a parameter selection makes without a wait of the analyzer's in between: a
// completion poll's 100 ms, the 500 ms before "INIT:CONT?", the sweep's 100 ms and the 500 ms
// before "INIT:IMM", 1.2 s, and the simulated sweep.

#include "methods/arch/channel/Arch.h"
#include "platform/operator/ScriptedOperator.h"
#include "tests/instruments/trekmod/TrekmodPeer.h"
#include "tests/methods/arch/channel/TestArchHost.h"
#include "tests/methods/arch/support/ArchOnSimulator.h"

#include <algorithm>
#include <chrono>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using std::chrono::duration_cast;
using std::chrono::milliseconds;

constexpr const char* kStatusText = "Calculating calibration coefficients...";
// Also through a page's first sweep, when the analyzer still sweeps continuously: one call
// with four pauses and no wait between them (500 ms before "INIT:CONT?", 500 ms before
// "INIT:CONT 0", 100 ms, 500 ms before "INIT:IMM"), served during the pauses.
constexpr milliseconds kLongestGap{1250};

// Moves the arch when asked, and notes the analyzer's time of every pump with the text of
// the status window that stood then (empty: none), of every prompt and of every beep.
class PaintingOperator : public archtest::AtTheArch<velloran::op::ScriptedOperator> {
public:
    struct Moment {
        milliseconds at;
        std::string what;
    };
    using AtTheArch::AtTheArch;
    int MessageBox(std::string_view text, std::string_view caption, unsigned style) override {
        MoveIfAsked(text);
        moments.push_back({Now(), "prompt " + std::string(text)});
        return ScriptedOperator::MessageBox(text, caption, style);
    }
    bool PumpMessages() override {
        std::string up;
        for (int w = 0; w < WindowCount(); ++w)
            if (Window(w).alive && Window(w).visible)
                up = Window(w).text;
        moments.push_back({Now(), up});
        return ScriptedOperator::PumpMessages();
    }
    void Beep() override {
        moments.push_back({Now(), "beep"});
        ScriptedOperator::Beep();
    }
    milliseconds Now() const { return duration_cast<milliseconds>(peer_.sim.clock.now()); }
    std::vector<Moment> moments;
};

milliseconds LongestGap(const std::vector<milliseconds>& times) {
    milliseconds longest{0};
    for (std::size_t k = 1; k < times.size(); ++k)
        longest = std::max(longest, times[k] - times[k - 1]);
    return longest;
}

class ArchCalibrationPaint : public ::testing::Test {
protected:
    ArchCalibrationPaint() : peer(archtest::ArchFixtureConfig()), op(peer), use(op) {
        archtest::ActivateOnPeer(arch, host, peer, 201);
    }
    // The whole wizard: the operator empties the arch before the empty page and loads the
    // plate before the plate page.
    bool Calibrate() {
        return archtest::CalibrateEmptyThenPlate(
            arch, [this](const std::string& line) { op.Control(line); });
    }

    trektest::TrekmodPeer peer;
    PaintingOperator op;
    velloran::op::ScopedOperator use;
    TestArchHost host;
    CArch arch;
};

TEST_F(ArchCalibrationPaint, TheStatusWindowIsServedThroughTheGating) {
    ASSERT_EQ(peer.opened, 0);
    ASSERT_TRUE(Calibrate());
    ASSERT_TRUE(arch.m_archCalibrated);

    std::vector<milliseconds> served;
    for (const auto& m : op.moments)
        if (m.what == kStatusText)
            served.push_back(m.at);
    // Both positions gated: 26 parameter selections of some 1.45 s each.
    ASSERT_GE(served.size(), 2u);
    const milliseconds span = served.back() - served.front();
    EXPECT_GT(span, milliseconds(30000));
    EXPECT_LE(LongestGap(served), kLongestGap)
        << served.size() << " pumps over " << span.count() << " ms";
    EXPECT_GE(served.size(), static_cast<std::size_t>(span / kLongestGap));
}

// Each page runs from its TE prompt through the TM prompt to its beep; in between only the
// measuring window stands, without Cancel, and the windows are served.
TEST_F(ArchCalibrationPaint, EveryMeasuringPageIsServed) {
    ASSERT_EQ(peer.opened, 0);
    ASSERT_TRUE(Calibrate());
    ASSERT_TRUE(arch.m_archCalibrated);

    struct Page {
        const char* standard;
        int measuringWindows = 0;
        std::vector<milliseconds> times;
        std::vector<std::string> steps;
    };
    Page pages[] = {{"the empty fixture", 0, {}, {}}, {"the metal plate", 0, {}, {}}};
    std::size_t at = 0;
    for (Page& page : pages) {
        const std::string lead = std::string("Measuring ") + page.standard + " in the ";
        while (at < op.moments.size() && op.moments[at].what != "prompt Switch the arch to the "
                                                                "TE position.")
            ++at;
        ASSERT_LT(at, op.moments.size()) << page.standard;
        for (; at < op.moments.size(); ++at) {
            const auto& m = op.moments[at];
            page.times.push_back(m.at);
            if (m.what == "beep")
                break;
            if (m.what.rfind("prompt ", 0) == 0)
                continue;
            ASSERT_EQ(m.what.rfind(lead, 0), 0u)
                << "served at " << m.at.count() << " ms: \"" << m.what << "\"";
            if (page.steps.empty() || page.steps.back() != m.what)
                page.steps.push_back(m.what);
        }
        ASSERT_LT(at, op.moments.size()) << page.standard << " never ended";
        const milliseconds span = page.times.back() - page.times.front();
        EXPECT_GT(span, milliseconds(5000)) << page.standard;
        // times[0] is the TE prompt, times[1] the window's first serving as it opens,
        // times[2] the first wait of the first sweep.
        ASSERT_GE(page.times.size(), 3u) << page.standard;
        EXPECT_LE(page.times[1] - page.times[0], kLongestGap) << page.standard;
        EXPECT_LE(page.times[2] - page.times[1], kLongestGap) << page.standard;
        EXPECT_LE(LongestGap({page.times.begin() + 2, page.times.end()}), kLongestGap)
            << page.standard << ": " << page.times.size() << " moments over " << span.count()
            << " ms";
    }
    // The text follows the steps: the empty fixture's transmissions, the plate's four
    // parameters, in each position.
    const std::vector<std::string> emptySteps = {
        "Measuring the empty fixture in the TE position: sweep...",
        "Measuring the empty fixture in the TE position: S21...",
        "Measuring the empty fixture in the TE position: S12...",
        "Measuring the empty fixture in the TM position: sweep...",
        "Measuring the empty fixture in the TM position: S21...",
        "Measuring the empty fixture in the TM position: S12...",
    };
    EXPECT_EQ(pages[0].steps, emptySteps);
    ASSERT_EQ(pages[1].steps.size(), 10u);
    EXPECT_EQ(pages[1].steps[1], "Measuring the metal plate in the TE position: S11...");
    EXPECT_EQ(pages[1].steps[9], "Measuring the metal plate in the TM position: S12...");

    int measuring = 0;
    for (int w = 0; w < op.WindowCount(); ++w) {
        const auto& window = op.Window(w);
        if (window.text.rfind("Measuring ", 0) != 0)
            continue;
        ++measuring;
        EXPECT_FALSE(window.alive) << w;
        EXPECT_FALSE(window.cancelVisible) << w;
        EXPECT_EQ(window.title, "Dera Calibration") << w;
        EXPECT_EQ(window.dialogId, CArch::kStatusDialogId) << w;
    }
    EXPECT_EQ(measuring, 4); // two standards, two positions
}

} // namespace
