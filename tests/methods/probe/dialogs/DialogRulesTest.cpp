// The probe dialogs' rules as tables: every check and its message, every clamp, what each
// page shows, and what the commands apply.

#include "instruments/fake/FakeMeas.h"
#include "methods/probe/channel/Probe.h"
#include "methods/probe/channel/VexaSwitchState.h"
#include "methods/probe/dialogs/ConfigureCal.h"
#include "methods/probe/dialogs/SelectionRules.h"
#include "methods/probe/dialogs/SweepPage.h"
#include "tests/methods/probe/support/ProbeOperator.h"
#include "tests/platform/registry/TempDir.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <optional>
#include <string>

namespace {

namespace probe = velloran::probe;
using velloran::instruments::FakeMeas;

// The current port counts from 1 while the list position counts from 0. Port 3 asked of a two-port
// analyzer falls back to the last entry, position 1, which reads back as port 2.
TEST(SelectProbe, PortsAndTheClampOfAPortBeyondTheAnalyzer) {
    struct Case {
        int count, current, selection;
    };
    for (const Case c : {Case{2, 3, 1}, Case{4, 3, 2}, Case{1, 1, 0}, Case{2, 2, 1}}) {
        probe::SelectProbeRules r(c.count, c.current);
        r.Initialise();
        EXPECT_EQ(r.Selection(), c.selection) << c.count << " " << c.current;
        EXPECT_EQ(r.Items().size(), static_cast<std::size_t>(c.count));
        EXPECT_EQ(r.ChosenPort(), c.selection + 1);
    }
    // The entries are the port numbers as text. Before Initialise is called, the list is already
    // filled and Choose already works; position 3 gives port 4.
    probe::SelectProbeRules r(4, 1);
    EXPECT_EQ(r.Items(), (std::vector<std::string>{"1", "2", "3", "4"}));
    r.Choose(3);
    EXPECT_EQ(r.ChosenPort(), 4);
}

// The rules get the channel's stored module text, a function that counts modules, one that names a
// module by index, and one that reads the count already known. The nameless entry at index 1 is
// left out of the list, so list position 1 stands for module index 2, and the two numbers must not
// be mixed up.
TEST(SelectVexa, TheListPreselectsTheChannelsModuleAndSkipsNamelessOnes) {
    std::vector<std::string> names = {"Model: A, S/N 1", "", "Model: B, S/N 3"};
    int counts = 0;
    int known = 0;
    // Stands for a detection: it updates the shared count as a side effect and records that it
    // ran. The rules see the new count through the last function handed to them, which reads the
    // same variable.
    auto count = [&] {
        ++counts;
        known = static_cast<int>(names.size());
        return known;
    };
    auto name = [&](int i) { return names.at(static_cast<std::size_t>(i)); };
    // The lambdas capture the names and counters by reference, so later changes to the list reach
    // the rules without building them again.
    probe::SelectVexaRules r("Model: B, S/N 3", count, name, [&] { return known; });
    r.Initialise();
    EXPECT_EQ(counts, 1); // the shared count was 0: counted first
    EXPECT_EQ(r.Items(), (std::vector<std::string>{"Model: A, S/N 1", "Model: B, S/N 3"}));
    EXPECT_EQ(r.Selection(), 1);
    EXPECT_EQ(r.ChosenIndex(), 2); // the module's own index, not the list position
    EXPECT_EQ(r.ChosenText(), "Model: B, S/N 3");
    // Unplugged: detecting again keeps the first entry chosen.
    names = {"Model: A, S/N 1"};
    // Detect counts again even though a count is known, which takes the number of counts to 2. The
    // module chosen before is no longer there, so the choice falls to position 0.
    r.Detect();
    EXPECT_EQ(counts, 2);
    EXPECT_EQ(r.Selection(), 0);
    EXPECT_EQ(r.ChosenText(), "Model: A, S/N 1");
    names.clear();
    r.Detect();
    EXPECT_TRUE(r.Items().empty());
    // With nothing listed the index is still 0, the same value a real first module gives. The
    // empty text is what tells the two cases apart here.
    EXPECT_EQ(r.ChosenIndex(), 0);
    EXPECT_EQ(r.ChosenText(), "");
}

// SweepPageCheck needs neither a channel nor an analyzer. It returns the message to show, or no
// value when the page passes.
TEST(SweepPage, ThePagesOwnChecks) {
    struct Case {
        double start;
        const char* startUnit;
        double stop;
        const char* stopUnit;
        int points, type;
        std::optional<std::string> message;
    };
    // The ends are compared after their units are applied: 3 GHz is 3e9 and 2000 MHz is 2e9, so
    // that pair is refused although 3 is the smaller number. Ten points are refused with sweep
    // type 1, the log sweep, and eleven pass.
    const std::vector<Case> cases = {
        {1, "MHz", 20, "GHz", 101, 0, std::nullopt},
        {3, "GHz", 2000, "MHz", 101, 0, "The start frequency must be less than the stop frequency."},
        {2, "GHz", 2000, "MHz", 101, 0, std::nullopt}, // equal counts
        {1, "MHz", 20, "GHz", 0, 0, "The number of points must be greater than zero."},
        {1, "MHz", 20, "GHz", 10, 1,
         "The number of points must be greater than 10 when the log sweep is used."},
        {1, "MHz", 20, "GHz", 11, 1, std::nullopt},
        {1, "kHz", 2, "Hz", 11, 0, std::nullopt}, // "kHz" counts as hertz
    };
    for (const Case& c : cases) {
        probe::SweepPageValues v;
        v.start = c.start;
        v.startUnit = c.startUnit;
        v.stop = c.stop;
        v.stopUnit = c.stopUnit;
        v.points = c.points;
        v.sweepType = c.type;
        EXPECT_EQ(probe::SweepPageCheck(v), c.message) << c.start << c.startUnit;
    }
}

// SweepLimitsCheck holds the page against the shared limits and, like SweepPageCheck, returns a
// message or no value. The limits are in hertz, and the messages turn them into MHz or GHz.
TEST(SweepPage, TheAnalyzersLimitsWithTheirMessages) {
    struct Case {
        double start, stop; // Hz
        int points;
        std::optional<std::string> message;
    };
    // A start of 9.9999995e6 lies 0.5 Hz under the minimum of 1e7 and passes, as does a stop 0.5
    // Hz over the maximum; 2 Hz over is refused. The point counts have no such slack: 2 fails
    // against a minimum of 3, and 1602 against a maximum of 1601.
    const std::vector<Case> cases = {
        {1e7, 2e10, 101, std::nullopt},
        {9.9999995e6, 2e10, 101, std::nullopt}, // within 1 Hz
        {9e6, 2e10, 101, "The start frequency must be greater than 10 MHz"},
        {2.5e10, 2.6e10, 101, "The start frequency must be less than 20 GHz"},
        {1e7, 2e10 + 0.5, 101, std::nullopt},
        {1e7, 2e10 + 2, 101, "The stop frequency must be less than 20 GHz"},
        {1e7, 2e10, 2, "The number of points must be greater than 3"},
        {1e7, 2e10, 1602, "The number of points must be less than 1601"},
    };
    auto meas = FakeMeas::create();
    CProbe channel;
    channel.SetInstrument(meas.get());
    for (const Case& c : cases) {
        // The limits belong to the class and not to one channel. Setting them again for each row,
        // in the order minimum and maximum frequency, then minimum and maximum points, keeps a row
        // independent of what an earlier call left there.
        CProbe::Limits() = {1e7, 2e10, 3, 1601};
        probe::SweepPageValues v;
        v.start = c.start;
        v.startUnit = "Hz";
        v.stop = c.stop;
        v.stopUnit = "Hz";
        v.points = c.points;
        EXPECT_EQ(probe::SweepLimitsCheck(channel, v), c.message) << c.start << " " << c.stop;
    }
    // The stop below the minimum.
    CProbe::Limits() = {1e7, 2e10, 3, 1601};
    // Both ends lie under the minimum, yet the message speaks of the start: one message comes
    // back, and the start's comes before the stop's.
    probe::SweepPageValues low;
    low.start = 5e6;
    low.startUnit = "Hz";
    low.stop = 5e6;
    low.stopUnit = "Hz";
    EXPECT_EQ(probe::SweepLimitsCheck(channel, low),
              std::optional<std::string>("The start frequency must be greater than 10 MHz"));
    // Without an instrument the limits of no analyzer.
    CProbe none;
    probe::SweepPageValues many;
    // The other fields keep their defaults, so the point count is what gets refused.
    many.points = 20000;
    probetest::ProbeOperator who;
    // Unlike the checks above, this call shows the message itself, through the operator. Here it
    // returns true together with a message, so true must not be read as a page that passed.
    EXPECT_TRUE(probe::ValidateSweepPage(none, many));
    EXPECT_EQ(who.op.Messages().back().text, "The number of points must be less than 16000");
    EXPECT_EQ(who.op.Messages().back().caption, "Frequency out of range");
    // The analyzer's limits set above are gone: the shared maximum has moved from 2e10 to 1e12.
    // Code that runs after this has to set the limits it relies on.
    EXPECT_EQ(CProbe::Limits().maxFrequency, 1e12);
}

// EditSweep fills a page from the channel, hands it to the callback that stands for the window,
// checks what comes back and shows the page again until it passes or is cancelled. An accepted
// page is then applied to the channel and the analyzer.
TEST(SweepPage, EditSweepFillsChecksAndApplies) {
    probetest::ProbeOperator who;
    auto meas = FakeMeas::create();
    meas->setIdentification("Trekla,T4428W,SIM,1.0");
    meas->setResult("HasListMode", 1); // no list mode: linear only
    probetest::TestProbeHost host;
    CProbe channel;
    channel.SetDocument(&host);
    channel.SetChannelNumber(4);
    // The channel asks for a log sweep. Since this analyzer cannot do one, the page opens with
    // type 0 instead.
    channel.m_nSweepType = 1;
    channel.SetInstrument(meas.get());
    CProbe::Limits() = {1e7, 2e10, 3, 1601};
    const auto page = probe::SweepPageFor(channel);
    EXPECT_FALSE(page.logAllowed);
    EXPECT_EQ(page.sweepType, 0);
    EXPECT_FALSE(page.showPower); // a T4428W handheld
    // Cancel: nothing changes.
    channel.m_bCalibrated = true;
    // The callback's false means Cancel. EditSweep passes it on and leaves the calibration flag
    // alone.
    EXPECT_FALSE(probe::EditSweep(channel, [](const std::string&, probe::SweepPageValues&) {
        return false;
    }));
    EXPECT_TRUE(channel.m_bCalibrated);
    // Refused by the limits, shown again with the entries, then accepted.
    std::vector<std::string> captions;
    int shows = 0;
    // These readings match the page accepted at the second showing: 20 MHz is 2e7 Hz, 3 GHz is 3e9
    // Hz, with 201 points. The values expected below therefore hold whether they come from the
    // page or are read back.
    meas->setNumber("ReadStartFrequency", 2e7);
    meas->setNumber("ReadStopFrequency", 3e9);
    meas->setNumber("ReadNumPoints", 201);
    EXPECT_TRUE(probe::EditSweep(channel, [&](const std::string& caption,
                                              probe::SweepPageValues& v) {
        captions.push_back(caption);
        // The first showing enters 1 MHz, which is 1e6 Hz and under the minimum of 1e7. The second
        // changes the number alone, so the unit must have come back as MHz too for 20 to mean 2e7
        // Hz.
        if (++shows == 1) {
            v.start = 1;
            v.startUnit = "MHz";
        } else {
            EXPECT_EQ(v.start, 1.0); // the entry came back
            v.start = 20;
        }
        v.stop = 3;
        v.stopUnit = "GHz";
        v.points = 201;
        return true;
    }));
    EXPECT_EQ(shows, 2);
    EXPECT_EQ(captions.front(), "Calibration - Channel 4");
    EXPECT_EQ(who.op.Messages().front().text, "The start frequency must be greater than 10 MHz");
    // An accepted sweep drops the calibration, in contrast to the cancelled one above.
    EXPECT_FALSE(channel.m_bCalibrated);
    EXPECT_EQ(channel.GetStartFrequency(), 2e7);
    EXPECT_EQ(channel.m_nPoints, 201);
    EXPECT_GE(meas->count("Setup_inst"), 1);
}

// LayoutOf decides from the model number which controls one standard shows. Model 0 has parameters
// without the alpha row, 1 adds that row, 2 renames it Beta, and 3 replaces the parameters with
// the table's file.
TEST(UserStdsPage, WhatEachModelShows) {
    struct Case {
        int model;
        bool parameters, alpha;
        const char* caption;
        bool file;
    };
    CUserStandard table;
    table.m_strFile = "/data/oil.prn";
    for (const Case c : {Case{0, true, false, "Alpha", false}, Case{1, true, true, "Alpha", false},
                         Case{2, true, true, "Beta", false}, Case{3, false, false, "Alpha", true}}) {
        probe::UserStdsPage page;
        // The page keeps pointers to the standards and does not copy them, so a standard has to
        // outlive the page's use of it.
        page.standards[1] = &table;
        page.models[1] = c.model;
        const auto l = page.LayoutOf(1);
        EXPECT_EQ(l.parameters, c.parameters) << c.model;
        EXPECT_EQ(l.alpha, c.alpha) << c.model;
        EXPECT_EQ(l.alphaCaption, c.caption) << c.model;
        EXPECT_EQ(l.file, c.file) << c.model;
        // The table has a path in all four cases, but the text stays empty unless the model is 3.
        EXPECT_EQ(l.fileText, c.file ? "File: /data/oil.prn" : "") << c.model;
    }
}

// OnModelChange takes the standard's position, the new model and a function that picks a file. For
// model 3 the file is read at once, and the model number changes after the reading has worked, so
// a cancelled or refused choice leaves the old one.
TEST(UserStdsPage, ATableFileIsReadWhenChosen) {
    TempDir dir;
    const std::string good = (dir.path() / "good.prn").string();
    const std::string bad = (dir.path() / "bad.prn").string();
    {
        std::ofstream g(good);
        // The header line is what marks a table file. The blank line at the end adds no row, so
        // two rows are expected. The bad file starts straight with numbers and is refused as the
        // wrong type.
        g << "Freq e' e''\n1e9 20 2\n2e9 19 2.5\n\n";
        std::ofstream b(bad);
        b << "1e9 20 2\n";
    }
    probetest::ProbeOperator who;
    CUserStandard standard;
    probe::UserStdsPage page;
    page.standards[0] = &standard;
    page.models[0] = 2;
    // Builds a picker that answers with a fixed path. An empty path plays the operator who
    // cancels.
    auto choose = [](std::string path) {
        return [path](std::string& out) {
            out = path;
            return !path.empty();
        };
    };
    page.OnModelChange(0, 3, choose("")); // cancelled
    EXPECT_EQ(page.models[0], 2);
    page.OnModelChange(0, 3, choose(bad));
    EXPECT_EQ(page.models[0], 2);
    EXPECT_EQ(who.op.Messages().back().text, "Improper file type. File: '" + bad + "'");
    EXPECT_EQ(who.op.Messages().back().caption, "User defined standard");
    page.OnModelChange(0, 3, choose(dir.path().string() + "/missing.prn"));
    EXPECT_EQ(who.op.Messages().back().text,
              "The file '" + dir.path().string() + "/missing.prn' could not be opened.");
    page.OnModelChange(0, 3, choose(good));
    EXPECT_EQ(page.models[0], 3);
    // An ASSERT, because the lines below read row 1 and must not run on a shorter table.
    ASSERT_EQ(standard.m_tableValues.GetSize(), 2);
    EXPECT_EQ(standard.m_tableValues[1].re, 19.0);
    // The loss e'' is stored as a negative imaginary part: 2.5 in the file becomes -2.5.
    EXPECT_EQ(standard.m_tableValues[1].im, -2.5);
    EXPECT_EQ(standard.m_tableFreqs[1], 2e9);
    EXPECT_EQ(standard.m_strFile, good);
}

// A table file chosen on the page that cannot be the standard's table is refused naming the
// file (and the line), and the page keeps the model and the table it had: what is no regular
// file (a FIFO without blocking), a header alone, rows of NaN, infinity or a number beyond
// single precision, junk rows and a row cut short.
TEST(UserStdsPage, AHostileTableFileIsRefusedNamingItAndChangesNothing) {
    TempDir dir;
    const std::string good = (dir.path() / "good.prn").string();
    std::ofstream(good) << "Freq e' e''\n1e9 20 2\n2e9 19 2.5\n";
    std::filesystem::create_directory(dir.path() / "folder.prn");
    // Nothing ever opens this pipe for writing, so a reader that opened it in the ordinary
    // blocking way would wait forever and hang the test.
    ASSERT_EQ(::mkfifo((dir.path() / "pipe.prn").c_str(), 0600), 0);
    struct Case {
        const char* name;
        const char* text; // null: made above
        // The empty file's text is just the closing quote, so for that row the test pins the
        // file's name and leaves the rest of the message open.
        std::string says; // after the file's name
    };
    const Case cases[] = {
        {"folder.prn", nullptr, "' could not be opened."},
        {"pipe.prn", nullptr, "' could not be opened."},
        {"empty.prn", "", "'"},
        {"header.prn", "Freq e' e''\n\n", "' holds no rows of frequency, e' and e'' (it ends at line 2)."},
        {"nan.prn", "Freq e' e''\n1e9 20 2\n2e9 nan 2.5\n",
         "' is damaged at line 3: a value is not a finite number."},
        {"inf.prn", "Freq e' e''\n1e9 inf 2\n", "' is damaged at line 2: a value is not a finite number."},
        {"huge.prn", "Freq e' e''\n1e9 20 1e39\n",
         "' is damaged at line 2: a value is not a finite number."},
        {"junk.prn", "Freq e' e''\n1e9 20 2\nmeasured by hand\n",
         "' is damaged at line 3: a row holds three numbers, frequency, e' and e''."},
        {"cut.prn", "Freq e' e''\n1e9 20 2\n2e9 19",
         "' is damaged at line 3: a row holds three numbers, frequency, e' and e''."},
    };
    probetest::ProbeOperator who;
    CUserStandard standard;
    probe::UserStdsPage page;
    page.standards[0] = &standard;
    page.models[0] = 3;
    // Loads a good table first, so that the refusals below have something they could destroy.
    page.OnModelChange(0, 3, [&](std::string& out) {
        out = good;
        return true;
    });
    ASSERT_EQ(standard.m_tableFreqs.GetSize(), 2);
    // The model is moved away from 3 so that a refused file which still switched the model would
    // show.
    page.models[0] = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = (dir.path() / c.name).string();
        if (c.text)
            std::ofstream(path, std::ios::binary) << c.text;
        page.OnModelChange(0, 3, [&](std::string& out) {
            out = path;
            return true;
        });
        EXPECT_EQ(page.models[0], 1);
        EXPECT_EQ(who.op.Messages().back().caption, "User defined standard");
        const std::string text = who.op.Messages().back().text;
        // Searches for the quoted path and what follows it, which leaves the wording before the
        // path free.
        EXPECT_NE(text.find("'" + path + c.says), std::string::npos) << text;
        EXPECT_EQ(standard.m_strFile, good);
        ASSERT_EQ(standard.m_tableFreqs.GetSize(), 2);
        EXPECT_EQ(standard.m_tableValues[1].re, 19.0);
    }
}

// ConfigureCal fills a sheet from the channel, hands it to the callback and, when that returns
// true, writes the sheet back to the channel.
TEST(ConfigureCal, FillsTheSheetAndAppliesIt) {
    probetest::ProbeOperator who;
    // The mnemonic analyzer's module: no built-in standards.
    probetest::TestProbeHost host{"{F6C91E5E-EFF4-11D2-9508-E759F1224F5B}"};
    CProbe channel;
    channel.SetDocument(&host);
    channel.SetChannelNumber(3);
    channel.m_nProbeType = 1;
    channel.m_adCoef[0] = 99.0; // a setup file's own coefficients
    channel.m_bCalibrated = true;
    int page = 1;
    // Cancel changes nothing.
    EXPECT_FALSE(probe::ConfigureCal(channel, page, [](probe::ConfigureCalSheet&) { return false; }));
    EXPECT_EQ(channel.m_adCoef[0], 99.0);
    probe::ConfigureCalSheet seen;
    ASSERT_TRUE(probe::ConfigureCal(channel, page, [&](probe::ConfigureCalSheet& s) {
        // Copied before the edits below, so it keeps what the sheet was filled with and not what
        // the operator entered.
        seen = s;
        s.calType.calType = 2;
        s.calType.probeType = 0;
        s.calType.waterTemp = 30.0;
        s.calType.refreshStd = 3; // no module connected
        s.calType.twin.load = 75.0;
        s.userStds.labels[2] = "Oil";
        s.page = 0;
        return true;
    }));
    EXPECT_EQ(seen.caption, "Calibration - Channel 3");
    EXPECT_EQ(seen.page, 1);
    EXPECT_EQ(seen.calType.calType, 1);
    EXPECT_EQ(seen.userStds.labels[2], "20C Water");
    EXPECT_EQ(channel.m_nCalType, 2);
    EXPECT_EQ(channel.m_nProbeType, 0);
    EXPECT_EQ(channel.m_dWaterTemp, 30.0);
    EXPECT_EQ(channel.m_dTwinLoad, 75.0);
    EXPECT_EQ(channel.m_strStdLabel[2], "Oil");
    // The refused refresh standard does not stop the rest: the other entries of the same sheet are
    // applied.
    EXPECT_EQ(channel.m_nRefreshStd, 0); // kept: no module
    EXPECT_EQ(who.op.Messages().back().text, "An Vexa module was not found.");
    EXPECT_EQ(who.op.Messages().back().caption, "Vexa Check");
    // Going from probe type 1 to 0 loads that type's coefficients over the channel's own 99.0. The
    // cancelled sheet above left them alone.
    EXPECT_EQ(channel.m_adCoef[0], 1.20639907451); // the type 0 column
    // The calibration was made with the type 1 model of the standards.
    EXPECT_FALSE(channel.m_bCalibrated);
    // The page number goes in and comes out, so the caller can open the sheet next time on the
    // page where it was closed.
    EXPECT_EQ(page, 0);
    // The same type again keeps a calibration.
    channel.m_bCalibrated = true;
    ASSERT_TRUE(probe::ConfigureCal(channel, page, [](probe::ConfigureCalSheet&) { return true; }));
    EXPECT_EQ(channel.m_nProbeType, 0);
    EXPECT_TRUE(channel.m_bCalibrated);
    // The flag says whether the analyzer has built-in standards; it changes the name of entry 3,
    // while the number stored for it stays 3.
    EXPECT_EQ(probe::RefreshStandardNames(true)[3], "QuickCal");
    EXPECT_EQ(probe::RefreshStandardNames(false)[3], "Vexa module");
}

// Modules that are counted and named; switching them does nothing.
class CountedModules : public velloran::probe::VexaSwitchState {
public:
    explicit CountedModules(int n) : n_(n) {}
    int GetNumberOfVexaModules() override { return n_; }
    int GetVexaModuleModelSerialNumbers(char* model, char* serial, int index) override {
        // Both buffers must hold kTextSize characters, the bound given to snprintf. The index
        // counts from 0 and the serial from 1, so index 0 is SN1.
        std::snprintf(model, kTextSize, "VX4420");
        std::snprintf(serial, kTextSize, "SN%d", index + 1);
        return 0;
    }
    int SetVexaOnePortState(int, int, int) override { return 0; }
    int SetVexaThruState(int, int, int) override { return 0; }
    void SetCancelCheck(CancelCheck) override {} // answers at once

private:
    int n_;
};

// Choosing refresh standard 3 makes ConfigureCal look for a module. With none, or with a cancelled
// choice among several, the channel keeps its former standard 1 and one message appears; the
// command itself still succeeds.
TEST(ConfigureCal, TheModuleAsRefreshStandardNeedsAModuleAtHand) {
    struct Case {
        int modules;
        int choice; // the operator's among several; -1 cancels
        int refreshStd;
        const char* message; // null: none
    };
    // A single module is taken without asking: the third row succeeds although its choice is -1.
    // With two modules the operator's answer decides.
    const Case cases[] = {
        {0, -1, 1, "An Vexa module was not found."},
        {2, -1, 1, "An Vexa module was not selected."},
        {1, -1, 3, nullptr},
        {2, 1, 3, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.modules << " modules, choice " << c.choice);
        probetest::ProbeOperator who;
        CountedModules library(c.modules);
        // Replaces the library that module calls go to and keeps the former one, so that it can be
        // put back.
        velloran::probe::VexaSwitchState* before = velloran::probe::InstallVexaLibrary(&library);
        probetest::TestProbeHost host{"{F6C91E5E-EFF4-11D2-9508-E759F1224F5B}"};
        host.choice = c.choice;
        CProbe channel;
        channel.SetDocument(&host);
        channel.m_nRefreshStd = 1;
        int page = 0;
        ASSERT_TRUE(probe::ConfigureCal(channel, page, [](probe::ConfigureCalSheet& s) {
            s.calType.refreshStd = 3;
            return true;
        }));
        // Put back while the local library still exists, and before the checks below, which may
        // leave the loop early.
        velloran::probe::InstallVexaLibrary(before);
        EXPECT_EQ(channel.m_nRefreshStd, c.refreshStd);
        if (c.message == nullptr) {
            EXPECT_TRUE(who.op.Messages().empty());
            // A lone module has index 0; among several, the selected index is the operator's
            // choice.
            EXPECT_EQ(channel.m_module.m_nSelected, c.modules == 1 ? 0 : c.choice);
            continue;
        }
        ASSERT_EQ(who.op.Messages().size(), 1u);
        EXPECT_EQ(who.op.Messages()[0].text, c.message);
        EXPECT_EQ(who.op.Messages()[0].caption, "Vexa Check");
        // The style also carries other bits, so the mask singles out the icon before comparing.
        EXPECT_EQ(who.op.Messages()[0].style & velloran::op::kIconMask,
                  velloran::op::kIconExclamation);
    }
}

} // namespace
