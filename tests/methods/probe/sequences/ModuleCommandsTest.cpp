// The calibration-module commands of the probe document on a channel over the handheld
// analyzers' module and the simulator's probe fixture: the choice of a module, the
// repeatability of its states with a module whose states repeat and one whose states do not,
// the calibration short check, and the automatic refresh.

#include "methods/probe/channel/Probe.h"
#include "methods/probe/channel/ProbeModuleCommands.h"
#include "tests/instruments/trekmod/TrekmodPeer.h"
#include "tests/methods/probe/support/ProbeOperator.h"
#include "tests/methods/probe/support/SimulatedModules.h"

#include <gtest/gtest.h>
#include <string>

namespace {

namespace probe = velloran::probe;

// A whole probe channel, already connected and set up over the simulated analyzer, with the
// fixture module library installed in place of a real one. Each test builds its own bench and
// calls the module commands on its channel, then reads the outcome from the operator's messages,
// from the host's offered choices or from the library's record of calls.
struct ModuleBench {
    explicit ModuleBench(bool repeats, std::string id = "Trekla,T4451A,SIM0001,1.0",
                         int modules = 1)
        : sim(Config(repeats, std::move(id))), library(sim.sim.server), use(library) {
        // Set before the channel meets its instrument, so that a search for modules while
        // connecting already sees this number.
        library.modules = modules;
        channel.SetDocument(&host);
        channel.SetChannelNumber(1);
        channel.SetStartFrequency(300e6);
        channel.SetStopFrequency(3e9);
        channel.SetNumPoints(11);
        channel.SetInstrument(sim.meas);
        channel.InitInstrument();
        channel.SetUpInstrument();
        channel.CloseStatusDialog();
    }
    // Static because it runs in the initializer list, before the simulator it configures exists.
    static velloran::sim::AnalyzerConfig Config(bool repeats, std::string id) {
        velloran::sim::AnalyzerConfig c;
        c.identification = std::move(id);
        c.probe.fitted = true;
        c.probe.moduleFitted = true;
        c.probe.moduleRepeats = repeats;
        return c;
    }
    // Changes the simulated fixture from inside the analyzer, past the channel's link, so the
    // channel learns of it only through its next readings.
    std::string Control(const std::string& line) {
        return sim.analyzer([&](velloran::sim::Analyzer& a) {
            return velloran::sim::probeControl(a.config().probe, line);
        });
    }
    // At least one message must have been shown: back() on an empty list is undefined.
    const std::string& LastText() const { return who.op.Messages().back().text; }

    // The order of these members matters. The library takes the simulator's server and the
    // installer takes the library, so each stands below what it needs. The channel comes last and
    // is destroyed first, while the operator, host and instrument it was given still exist.
    probetest::ProbeOperator who;
    probetest::TestProbeHost host;
    trektest::TrekmodPeer sim;
    probetest::FixtureModuleLibrary library;
    probetest::UseLibrary use;
    CProbe channel;
};

// Reads the whole number that follows a phrase. With "The repeatability of the load is -52 dB."
// and the phrase up to "is ", stoi gets "-52 dB." and stops at the blank, giving -52. A phrase
// that is absent is reported together with the full text.
int DecibelsIn(const std::string& text, const std::string& before) {
    const auto at = text.find(before);
    EXPECT_NE(at, std::string::npos) << text;
    return std::stoi(text.substr(at + before.size()));
}

TEST(ModuleCommands, RepeatabilityOfEachStateWithModulesThatRepeatAndThatDoNot) {
    struct Case {
        probe::ModuleCheck check;
        const char* text;
        const char* caption;
    };
    const Case cases[] = {
        {probe::ModuleCheck::Thru, "The repeatability of the thru is ", "Vexa Thru Check"},
        {probe::ModuleCheck::Load, "The repeatability of the load is ", "Vexa Load Check"},
        {probe::ModuleCheck::Open, "The repeatability of the open is ", "Vexa Open Check"},
        {probe::ModuleCheck::Short, "The repeatability of the short is ", "Vexa Short Check"},
    };
    for (bool repeats : {true, false}) {
        SCOPED_TRACE(repeats);
        ModuleBench b(repeats);
        // The four checks share one bench and their messages pile up, so only the last message
        // belongs to the current case.
        for (const Case& c : cases) {
            SCOPED_TRACE(c.caption);
            ASSERT_TRUE(probe::CheckModuleState(b.channel, c.check));
            EXPECT_EQ(b.who.op.Messages().back().caption, c.caption);
            EXPECT_EQ(b.who.op.Messages().back().style, 0u); // no icon
            // The phrase names the state, so a message about another state fails here. On a scale
            // of 20 log10 a change of 0.3 percent is about -50 dB, well inside the range allowed
            // for moving states.
            const int db = DecibelsIn(b.LastText(), c.text);
            EXPECT_EQ(b.LastText().substr(b.LastText().size() - 4), " dB.");
            // Identical readings: the floor of the comparison. Moving states: some tenths of
            // a percent, between -70 and -10 dB.
            if (repeats)
                EXPECT_EQ(db, -300);
            else
                EXPECT_TRUE(db > -70 && db < -10) << db;
        }
    }
}

TEST(ModuleCommands, TheCalibrationShortCheck) {
    for (bool repeats : {true, false}) {
        SCOPED_TRACE(repeats);
        ModuleBench b(repeats);
        // With a module selected, the result text must open with the sentence about the thru
        // position; the test without a module expects that sentence to be gone.
        ASSERT_TRUE(probe::SelectVexaModule(b.channel));
        // Plays the operator's hands: each prompt moves the fixture before the check goes on to
        // measure. The two connect prompts are compared whole, the removal prompt only by its
        // beginning.
        b.who.op.onMessage = [&b](const std::string& text) {
            if (text == "Connect the calibration short" || text == "Reconnect the calibration short")
                b.Control("probe short");
            else if (text.rfind("Remove the calibration short", 0) == 0)
                b.Control("probe air");
        };
        ASSERT_TRUE(probe::CheckCalibrationShort(b.channel));
        const std::string& text = b.LastText();
        // rfind with position 0 can match only at the very start, so a result of 0 means that the
        // text begins with this phrase.
        EXPECT_EQ(text.rfind("The Vexa module is set to the thru position. The repeatability of "
                             "the calibration short is ",
                             0),
                  0u)
            << text;
        const int r = DecibelsIn(text, "calibration short is ");
        const int m = DecibelsIn(text, "difference between the short and air is ");
        // Short and air differ by close to 2 in reflection, seen through the error box: a
        // few dB at most.
        EXPECT_GT(m, -10);
        // A difference of exactly 2 is 20 log10(2) = 6.02 dB, hence 6 in whole decibels.
        EXPECT_LE(m, 6);
        // The short goes back exactly where it was; the module stays in thru meanwhile, so
        // a module whose states move does not change that.
        EXPECT_EQ(r, -300);
        // The prompts to connect, remove and reconnect the short, and then the result.
        EXPECT_EQ(b.who.op.Messages().size(), 4u);
    }
}

TEST(ModuleCommands, TheShortCheckWithoutAModuleSaysNothingOfOne) {
    // The simulated fixture still has its module; it is the library that reports none.
    ModuleBench b(true, "Trekla,T4451A,SIM0001,1.0", 0);
    ASSERT_TRUE(probe::CheckCalibrationShort(b.channel));
    EXPECT_EQ(b.LastText().rfind("The repeatability of the calibration short is ", 0), 0u);
}

// A bare channel with no document, instrument or library set by the test: each command must refuse
// with its own message instead of measuring.
TEST(ModuleCommands, WithoutAnInstrumentOrAModule) {
    probetest::ProbeOperator who;
    CProbe channel;
    EXPECT_FALSE(probe::CheckCalibrationShort(channel));
    EXPECT_EQ(who.op.Messages().back().text, "An instrument is required to perform this check.");
    EXPECT_FALSE(probe::CheckModuleState(channel, probe::ModuleCheck::Load));
    EXPECT_EQ(who.op.Messages().back().text, "An Vexa module was not found.");
    EXPECT_EQ(who.op.Messages().back().caption, "Vexa Check");
    probe::CheckForModule(channel);
    EXPECT_EQ(who.op.Messages().back().text, "An Vexa module was not found.");
    EXPECT_FALSE(probe::ToggleAutoRefresh(channel));
    EXPECT_FALSE(channel.m_bAutoRefresh);
}

TEST(ModuleCommands, OneModuleIsFoundAtOnceSeveralAreOffered) {
    {
        ModuleBench b(true);
        probe::CheckForModule(b.channel);
        EXPECT_EQ(b.LastText(), "An Vexa module was found.");
        EXPECT_TRUE(b.host.offered.empty());
    }
    {
        ModuleBench b(true, "Trekla,T4451A,SIM0001,1.0", 2);
        // The host answers with the second entry of the list, counted from 0.
        b.host.choice = 1;
        const auto before = b.who.op.Messages().size();
        probe::CheckForModule(b.channel);
        EXPECT_EQ(b.host.offered, (std::vector<std::string>{"Model: VX4420, S/N SN000001",
                                                            "Model: VX4420, S/N SN000002"}));
        EXPECT_EQ(b.channel.m_module.m_nSelected, 1);
        EXPECT_EQ(b.who.op.Messages().size(), before); // the choice was the answer
        // A module exchanged for another at the same index is not the channel's any more;
        // cancelling the choice leaves the channel without one.
        b.library.serialPrefix = "XN";
        // No command ran on the channel since the serial numbers changed, so the selection has to
        // be held against what the library reports now, not against the index alone.
        EXPECT_FALSE(b.channel.m_module.IsSelected());
        b.host.choice = -1;
        probe::CheckForModule(b.channel);
        // Makes sure that the text read next comes from the cancelled choice and is not an older
        // message.
        ASSERT_GT(b.who.op.Messages().size(), before);
        EXPECT_EQ(b.LastText(), "An Vexa module was not selected.");
    }
}

TEST(ModuleCommands, AutoRefreshOnInvalidatesTheCalibrationOffDoesNot) {
    ModuleBench b(true);
    b.channel.m_bCalibrated = true;
    ASSERT_TRUE(probe::ToggleAutoRefresh(b.channel));
    EXPECT_TRUE(b.channel.m_bAutoRefresh);
    EXPECT_FALSE(b.channel.m_bCalibrated);
    // Switching on also makes the module, number 3, the refresh standard.
    EXPECT_EQ(b.channel.m_nRefreshStd, 3);
    // Set by hand again, since switching on cleared it and the second toggle needs a calibration
    // to keep.
    b.channel.m_bCalibrated = true;
    ASSERT_TRUE(probe::ToggleAutoRefresh(b.channel));
    EXPECT_FALSE(b.channel.m_bAutoRefresh);
    EXPECT_TRUE(b.channel.m_bCalibrated);
}

TEST(ModuleCommands, TheBuiltInModuleNeedsNoLibrary) {
    ModuleBench b(true, "Trekla,T4428W,SIM0001,1.0", 0);
    // Drops the commands sent while connecting, so that the one looked for below must come from
    // the check itself.
    b.sim.sim.server.log().clear();
    ASSERT_TRUE(probe::CheckModuleState(b.channel, probe::ModuleCheck::Load));
    EXPECT_EQ(b.who.op.Messages().back().caption, "Vexa Load Check");
    const auto log = b.sim.messages();
    EXPECT_NE(std::find(log.begin(), log.end(), "DIAG:INCAL LOAD"), log.end());
    // The record was not cleared, so it covers the connection as well as the check.
    EXPECT_TRUE(b.library.calls.empty());
}

} // namespace
