// The cavity engine's work against the analyzer simulator over loopback, through the handheld
// analyzers' instrument module created by its class id: f and Q of resonances the tests
// choose, the cavity-perturbation and split-post results against the tests' own closed
// forms, the resonator file's refusals, and the setup and data files.
#include "methods/cavity/engine/CavityEngineCore.h"
#include "methods/cavity/engine/Perturbation.h"
#include "platform/operator/ScriptedOperator.h"
#include "platform/registry/InstrumentKey.h"
#include "sim/vna/Fault.h"
#include "sim/vna/Resonator.h"
#include "tests/methods/cavity/TestStore.h"
#include "tests/sim/vna/SimulatorPeer.h"

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <iomanip>
#include <iterator>
#include <memory>
#include <optional>
#include <sstream>
#include <sys/stat.h>
#include <vector>

namespace {

using cavity::CavityEngineCore;
using velloran::sim::AnalyzerConfig;
using velloran::sim::Resonator;

// Answers the engine's questions from the test's script and counts its refreshes.
struct ScriptedUi : cavity::CavityEngineUi {
    // Empty stands for Cancel in the chooser.
    std::optional<cavity::InstrumentChoice> choice;
    int askedInstrument = 0;
    std::string savePath, openPath;
    int port1 = 1, port2 = 2;
    bool portsOk = false;
    int changed = 0, busy = 0;

    std::optional<cavity::InstrumentChoice> ChooseInstrument(const std::string&,
                                                             const std::string&) override {
        ++askedInstrument;
        return choice;
    }
    // A cancelled dialog returns false and leaves the caller's ports as they were.
    bool AskPorts(int& p1, int& p2, int) override {
        if (portsOk) {
            p1 = port1;
            p2 = port2;
        }
        return portsOk;
    }
    std::string AskOpenPath(const std::string&) override { return openPath; }
    std::string AskSavePath(const std::string&, const std::string&) override { return savePath; }
    void ShowAbout() override {}
    void ShowNoHelp() override {}
    // Counts nesting, so a balanced engine brings `busy` back to 0. A path that forgets to switch
    // it off leaves a positive count.
    void SetBusy(bool on) override { busy += on ? 1 : -1; }
    void Changed() override { ++changed; }
};

// An analyzer with a cavity and no sample set. The volume of 2.0e-5 is the vc that the
// perturbation test passes to CalculateASTM; the two must agree for its results to come out.
AnalyzerConfig CavityConfig(double f0, double q) {
    AnalyzerConfig c;
    c.identification = "Trekla,T4428W,SIM0045,1.0";
    c.resonator.kind = Resonator::Kind::Cavity;
    c.resonator.resonance = f0;
    c.resonator.q = q;
    c.resonator.volume = 2.0e-5;
    return c;
}

// The engine is declared last, so it is destroyed first, while the analyzer it talks to, the store
// and the UI it refers to still exist.
class Engine : public ::testing::Test {
protected:
    std::unique_ptr<velloran::testing::SimulatorPeer> sim;
    cavitytest::TestStore store;
    ScriptedUi ui;
    std::unique_ptr<CavityEngineCore> engine;

    // Connects a new engine to a new simulator. The old engine goes first, so its session ends
    // before its analyzer does, and the address is stored before the engine looks for it. May be
    // called repeatedly in one test.
    void Start(const AnalyzerConfig& config) {
        engine.reset();
        sim = std::make_unique<velloran::testing::SimulatorPeer>(config);
        store.StoreInstrument(sim->server.socketResource());
        engine = std::make_unique<CavityEngineCore>(store.Store(), ui);
        // With flag 1 the engine takes the stored analyzer and asks only when there is none; flag
        // 0 opens the chooser. The stored address is in place here, so no question is expected.
        const cavity::EngineResult connected = engine->SelectInstrument(1);
        ASSERT_TRUE(connected.ok) << connected.error;
        EXPECT_EQ(ui.askedInstrument, 0);
    }
    // Changes the running analyzer's sample, so an empty and a loaded measurement share one
    // session. Loss is a negative imaginary part here (e' - j e''), while the engine reports it as
    // a positive number.
    void SetSample(double volume, double thickness, std::complex<double> eps) {
        sim->server.withAnalyzer([&](velloran::sim::Analyzer& a) {
            a.config().resonator.sampleVolume = volume;
            a.config().resonator.sampleThickness = thickness;
            a.config().slab.epsilon = eps;
            return 0;
        });
    }
    // Measures around `centre` (Hz), `bandwidths` of f/Q wide.
    void Measure(double centre, double q, double bandwidths, int points, double& fs, double& qs) {
        // The sweep is sized by the expected resonance: 10 bandwidths at 2.45 GHz and Q 3000 are
        // 10 * 816.7 kHz, about 8.17 MHz.
        const double span = bandwidths * centre / q;
        const auto set = engine->SetRange(centre - span / 2, centre + span / 2, -10, 1000, points);
        // An ASSERT in a helper leaves the helper only. The test goes on with the outputs it
        // passed in, so callers start them at 0 for the later checks to fail as well.
        ASSERT_TRUE(set.ok) << set.error;
        const auto measured = engine->MeasureFandQ(fs, qs);
        ASSERT_TRUE(measured.ok) << measured.error;
    }
    std::filesystem::path File(const std::string& name, const std::string& text) const {
        const auto path = store.Dir() / name;
        // Binary mode keeps the bytes as given, including a missing last line end, which some
        // cases are about. The temporary stream closes at the end of the statement, so the text is
        // on disk before the path is returned.
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
};

TEST_F(Engine, FindsTheResonanceAndQOfChosenCavitiesFromAFewHundredPoints) {
    struct Case {
        double f0, q, bandwidths, offset; // offset: the sweep's centre off the peak, bandwidths
        int points;
    };
    // Offsets stay within half the sweep, so the peak is inside it though not centred: -3
    // bandwidths in a sweep reaching 10 to each side, 1 in a sweep reaching 3.
    for (const Case c : {Case{2.45e9, 3000, 8, 0.0, 401}, Case{5.8e9, 12000, 6, 1.0, 201},
                         Case{1.2e9, 800, 20, -3.0, 301}, Case{915e6, 45000, 10, 0.5, 401}}) {
        SCOPED_TRACE(c.f0);
        Start(CavityConfig(c.f0, c.q));
        double fs = 0, q = 0;
        // Moves the centre by `offset` bandwidths, since f0 / q is one bandwidth. For 5.8 GHz, Q
        // 12000 and offset 1 the centre lies 483 kHz above the peak in a sweep 2.9 MHz wide.
        Measure(c.f0 * (1.0 + c.offset / c.q), c.q, c.bandwidths, c.points, fs, q);
        // One part in a million is 2.45 kHz at 2.45 GHz, against a bandwidth of 817 kHz for Q
        // 3000. The Q is held to 1 %.
        EXPECT_NEAR(fs, c.f0, 1e-6 * c.f0);
        EXPECT_NEAR(q, c.q, 0.01 * c.q);
        EXPECT_TRUE(engine->Results().measured);
        EXPECT_EQ(engine->SweepFrequencies().size(), static_cast<std::size_t>(c.points));
    }
    // Checked after all the cases: each switch to busy was matched by a switch back.
    EXPECT_EQ(ui.busy, 0);
}

TEST_F(Engine, ASweepThatMissesTheResonanceIsRefusedAndZoomCentresOnIt) {
    Start(CavityConfig(2.45e9, 2000));
    double fs = 0, q = 0;
    // The resonance lies 350 MHz above the end of this sweep, some 286 of its 1.225 MHz
    // bandwidths, so nothing in the trace looks like a peak.
    ASSERT_TRUE(engine->SetRange(2.0e9, 2.1e9, 0, 1000, 201).ok);
    const auto missed = engine->MeasureFandQ(fs, q);
    EXPECT_FALSE(missed.ok);
    EXPECT_NE(missed.error.find("No resonance"), std::string::npos) << missed.error;
    EXPECT_FALSE(engine->Zoom().ok); // nothing to zoom to yet
    // A coarse sweep over 200 bandwidths, then the zoom to ten bandwidths around the peak.
    Measure(2.45e9, 2000, 200, 801, fs, q);
    // The coarse sweep covers 245 MHz in 800 steps of about 306 kHz, so only about four points
    // fall within the bandwidth. The f and Q found from them have to be good enough to place the
    // zoom.
    ASSERT_TRUE(engine->Zoom().ok);
    const double bandwidth = 2.45e9 / 2000;
    // Ten bandwidths are 12.25 MHz, and the width may miss that by 24.5 kHz. As the width follows
    // from the measured Q, this also bounds the error of the coarse Q to about 0.2 %.
    EXPECT_NEAR(engine->Settings().stop - engine->Settings().start, 10 * bandwidth,
                0.02 * bandwidth);
    EXPECT_NEAR(0.5 * (engine->Settings().start + engine->Settings().stop), 2.45e9,
                0.01 * bandwidth);
    EXPECT_NEAR(engine->Results().fs, 2.45e9, 1e-6 * 2.45e9);
    EXPECT_NEAR(engine->Results().q, 2000, 20);
}

// The first-order perturbation assumes the sample leaves the cavity's field as it is empty:
// a result whose resonance shift 2 (e' - 1) Vs / Vc passes 2 % says so beside the values; one
// within it says nothing.
TEST(Perturbation, ASampleTooLargeForTheFirstOrderIsSaidBesideTheResult) {
    const double vc = 2e-5, fc = 2.45e9, qc = 4000, qs = 3000;
    struct Case {
        double vs, er; // sample volume, e' whose shift the loaded resonance carries
        bool caution;
    };
    // The shifts are 0.64 %, 1.6 %, 6.4 % and 30 %, two on each side of the 2 % limit. For the
    // first, 2 * 1.6 * 4e-8 / 2e-5 = 0.0064.
    for (const Case c : {Case{4e-8, 2.6, false}, Case{1e-7, 2.6, false}, Case{4e-7, 2.6, true},
                         Case{1e-6, 4.0, true}}) {
        const double shift = 2 * (c.er - 1) * c.vs / vc;
        // Inverts the perturbation formula, whose shift is (fc - fs) / fs, relative to the loaded
        // resonance and not the empty one. A shift of 30 % therefore means fs = fc / 1.3. The
        // calculation must return c.er almost exactly.
        const double fs = fc / (1 + shift);
        const cavity::Permittivity p = cavity::CavityPerturbation(vc, fc, qc, c.vs, fs, qs);
        // The caution does not make the result a failure: the values are still given for the 30 %
        // case.
        ASSERT_TRUE(p.ok) << p.error;
        EXPECT_NEAR(p.real, c.er, 1e-9 * c.er);
        EXPECT_EQ(!p.caution.empty(), c.caution) << shift << ": " << p.caution;
        if (c.caution) {
            std::ostringstream percent;
            // Three significant digits without trailing zeros, as the message must print them:
            // "6.4 %" and "30 %".
            percent << std::setprecision(3) << 100 * shift << " %";
            EXPECT_NE(p.caution.find("shifts the resonance by " + percent.str()), std::string::npos)
                << p.caution;
            EXPECT_NE(p.caution.find("first-order perturbation"), std::string::npos);
        }
    }
}

TEST_F(Engine, TheEmptyAndLoadedCavityGiveTheSampleByCavityPerturbation) {
    const double vc = 2.0e-5;
    struct Case {
        double vs, e1, e2;
    };
    for (const Case c : {Case{4e-8, 2.6, 0.02}, Case{1.5e-8, 6.0, 0.6}}) {
        // Starting anew for each case also removes the previous sample, so fc and qc are those of
        // an empty cavity.
        Start(CavityConfig(2.45e9, 4000));
        double fc = 0, qc = 0, fs = 0, qs = 0;
        Measure(2.45e9, 4000, 10, 401, fc, qc);
        SetSample(c.vs, 0, {c.e1, -c.e2});
        // Where the loaded peak lies, from the perturbation relation the other way round.
        const double expectedFs = 2.45e9 / (1 + 2 * (c.e1 - 1) * c.vs / vc);
        // For the first sample the loaded peak is at 2.45 GHz / 1.0064 = 2.4344 GHz, 15.6 MHz
        // lower and outside the empty cavity's sweep, so a new centre is needed. The 3000 only
        // sets the width, about 8.1 MHz. By the closed form the loaded Q is about 2440 for the
        // first sample and 490 for the second.
        Measure(expectedFs, 3000, 10, 401, fs, qs);
        double er = 0, ei = 0;
        const auto calculated = engine->CalculateASTM(vc, fc, qc, c.vs, fs, qs, er, ei);
        ASSERT_TRUE(calculated.ok) << calculated.error;
        // Compared with the simulator's sample, so the errors of the two measurements count, and
        // the loss gets the wider margin. The checks below compare with the formula on the same
        // measured numbers and allow only rounding.
        EXPECT_NEAR(er, c.e1, 1e-4 * c.e1);
        EXPECT_NEAR(ei, c.e2, 0.02 * c.e2);
        // The method's own closed form on the measured values.
        EXPECT_DOUBLE_EQ(er, 1 + (fc - fs) * vc / (2 * fs * c.vs));
        EXPECT_DOUBLE_EQ(ei, vc / (4 * c.vs) * (1 / qs - 1 / qc));
    }
    double er = 0, ei = 0;
    // A sample larger than its cavity, then an empty Q of 0, which would be divided by. Both are
    // reported as invalid arguments.
    EXPECT_TRUE(engine->CalculateASTM(1e-6, 2e9, 1000, 2e-6, 1.9e9, 900, er, ei).invalidArgument);
    EXPECT_TRUE(engine->CalculateASTM(1e-5, 2e9, 0, 1e-7, 1.9e9, 900, er, ei).invalidArgument);
}

TEST_F(Engine, TheSplitPostResonatorGivesTheSampleThroughItsConstantsFile) {
    // K(e') = 30 - 0.5 (e' - 1) 1/m, as the simulator's split post has it; the file's rows lie
    // on that line, so its interpolation is exact.
    double er = 0, ei = 0;
    AnalyzerConfig config;
    config.resonator.kind = Resonator::Kind::SplitPost;
    config.resonator.resonance = 5.0e9;
    config.resonator.q = 9000;
    config.resonator.k0 = 30;
    config.resonator.k1 = -0.5;
    Start(config);
    // Each K row holds thickness, e' and K. At e' = 11 the line gives 30 - 0.5 * 10 = 25, at 15 it
    // gives 23. The thicknesses 0.1 mm and 2 mm enclose the 0.5 mm and 1.2 mm samples, and e' from
    // 1 to 15 encloses 3.8 and 10.2.
    const auto file = File("spdr.txt", "VELLORAN SPDR 1\nname SPDR 5 GHz\n"
                                       "K 0.0001 1 30\nK 0.0001 11 25\nK 0.0001 15 23\n"
                                       "K 0.002 1 30\nK 0.002 15 23\n");
    struct Case {
        double h, e1, e2;
    };
    for (const Case c : {Case{0.5e-3, 3.8, 0.004}, Case{1.2e-3, 10.2, 0.05}}) {
        SCOPED_TRACE(c.e1);
        // One session serves both cases, so the previous sample has to be taken out before the
        // empty resonator is measured.
        SetSample(0, 0, {1, 0});
        double fc = 0, qc = 0, fs = 0, qs = 0;
        Measure(5e9, 9000, 10, 401, fc, qc);
        SetSample(0, c.h, {c.e1, -c.e2});
        // First case: K = 30 - 0.5 * 2.8 = 28.6, a relative shift of 0.0005 * 28.6 * 2.8 = 0.04
        // and so a peak near 4.8 GHz. The loss adds 0.0005 * 28.6 * 0.004 = 5.72e-5 to 1/9000,
        // which gives a Q of about 5940.
        const double k = 30 - 0.5 * (c.e1 - 1);
        const double expectedFs = 5e9 * (1 - c.h * k * (c.e1 - 1));
        const double expectedQs = 1 / (1 / 9000.0 + c.h * k * c.e2);
        Measure(expectedFs, expectedQs, 10, 401, fs, qs);
        const auto calculated = engine->CalculateSPDR(c.h, fc, qc, fs, qs, file.string(), er, ei);
        ASSERT_TRUE(calculated.ok) << calculated.error;
        EXPECT_NEAR(er, c.e1, 1e-4 * c.e1);
        EXPECT_NEAR(ei, c.e2, 0.02 * c.e2);
        // The method's closed form: e' from the shift, tan d = (1/Qs - 1/Qc) / (h e' K(e')).
        const double kr = 30 - 0.5 * (er - 1);
        // The shift is relative to the empty resonance here, unlike the cavity formula, which
        // divides by the loaded one. K is taken at the calculated e', so this checks that the
        // engine's e' and K agree with each other.
        EXPECT_NEAR((fc - fs) / fc, c.h * kr * (er - 1), 1e-12);
        EXPECT_NEAR(ei, er * (1 / qs - 1 / qc) / (c.h * er * kr), 1e-9 * ei);
    }
}

TEST_F(Engine, AMissingOrDamagedResonatorFileIsRefusedNamingWhatIsWrong) {
    Start(CavityConfig(2.45e9, 3000));
    struct Case {
        const char* name;
        const char* text; // null: no file
        const char* says;
    };
    const Case cases[] = {
        {"missing.spdr", nullptr, "could not be opened"},
        {"empty.spdr", "", "is empty"},
        {"header.spdr", "VELLORAN CAVITY SETUP 1\nK 0.001 1 30\n", "VELLORAN SPDR 1"},
        {"version.spdr", "VELLORAN SPDR 7\n", "version 7"},
        {"short.spdr", "VELLORAN SPDR 1\nK 0.001 1 30\nK 0.001 5\n", "line 3"},
        {"text.spdr", "VELLORAN SPDR 1\nK 0.001 1 thirty\n", "line 2"},
        {"negative.spdr", "VELLORAN SPDR 1\nK 0.001 1 30\nK 0.001 21 -10\n", "line 3"},
        {"norows.spdr", "VELLORAN SPDR 1\nname empty\n", "no K rows"},
        {"single.spdr", "VELLORAN SPDR 1\nK 0.001 1 30\nK 0.002 1 30\nK 0.002 9 14\n",
         "single K row"},
        {"twice.spdr", "VELLORAN SPDR 1\nK 0.001 1 30\nK 0.001 1 29\n", "second K row"},
        {"cut.spdr", "VELLORAN SPDR 1\nK 0.001 1 30\nK 0.001 9 2", "(line 3) has no line end"},
        {"thin.spdr", "VELLORAN SPDR 1\nK 0.002 1 30\nK 0.002 15 2\nK 0.004 1 30\nK 0.004 15 2\n",
         "outside the resonator file's table"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A null text means that the file is not created, so the path leads nowhere.
        const auto path = c.text ? File(c.name, c.text) : store.Dir() / c.name;
        double er = -1, ei = -1;
        const auto r = engine->CalculateSPDR(1e-3, 5e9, 1e4, 4.9e9, 9e3, path.string(), er, ei);
        EXPECT_FALSE(r.ok);
        EXPECT_NE(r.error.find(c.says), std::string::npos) << r.error;
        // This refusal concerns the thickness asked for, not the file's contents, so it need not
        // name the path.
        if (std::string(c.says) != "outside the resonator file's table") {
            EXPECT_NE(r.error.find(path.string()), std::string::npos) << r.error;
        }
        // A refused calculation leaves the caller's outputs alone, here still at -1, and does not
        // mark a result as calculated.
        EXPECT_EQ(er, -1);
        EXPECT_FALSE(engine->Results().calculated);
    }
}

TEST_F(Engine, TheSetupFileCarriesTheSweepPortsAndResultsAndADamagedOneChangesNothing) {
    Start(CavityConfig(2.45e9, 3000));
    double fs = 0, q = 0;
    Measure(2.45e9, 3000, 10, 301, fs, q);
    // Swaps the ports from the usual 1 and 2, so that a setup file which lost them could not pass
    // by reading back the defaults.
    ui.portsOk = true;
    ui.port1 = 2;
    ui.port2 = 1;
    ASSERT_TRUE(engine->Ports().ok);
    int p1 = 0, p2 = 0;
    engine->GetPorts(p1, p2);
    EXPECT_EQ(p1, 2);
    EXPECT_EQ(p2, 1);
    double er = 0, ei = 0;
    ASSERT_TRUE(engine->CalculateASTM(2e-5, 2.45e9, 3000, 4e-8, 2.4e9, 2500, er, ei).ok);
    const auto saved = store.Dir() / "setup.cav";
    ui.savePath = saved.string();
    ASSERT_TRUE(engine->SaveSetup().ok);
    std::ifstream in(saved);
    std::string first;
    std::getline(in, first);
    EXPECT_EQ(first, "VELLORAN CAVITY SETUP 1");

    cavitytest::TestStore other;
    ScriptedUi otherUi;
    // This engine never selects an instrument, so opening a setup must work without an analyzer.
    CavityEngineCore fresh(store.Store(), otherUi);
    ASSERT_TRUE(fresh.OpenSetupFile(saved.string()).ok);
    // Exact comparison: the file has to carry enough digits for each double to read back as the
    // same value, measured and calculated results included.
    EXPECT_EQ(fresh.Settings().start, engine->Settings().start);
    EXPECT_EQ(fresh.Settings().stop, engine->Settings().stop);
    EXPECT_EQ(fresh.Settings().points, 301);
    EXPECT_EQ(fresh.Settings().power, -10);
    EXPECT_EQ(fresh.Settings().ifbw, 1000);
    EXPECT_EQ(fresh.Settings().port1, 2);
    EXPECT_EQ(fresh.Settings().port2, 1);
    EXPECT_EQ(fresh.Results().fs, fs);
    EXPECT_EQ(fresh.Results().q, q);
    EXPECT_EQ(fresh.Results().er, er);
    EXPECT_EQ(fresh.Results().ei, ei);

    // A value that is no number, a start above the stop, and a wrong first line. The start record
    // before the bad one is valid, yet nothing of the file may be taken over.
    for (const char* damaged : {"VELLORAN CAVITY SETUP 1\nstart 1e9\nstop x\n",
                                "VELLORAN CAVITY SETUP 1\nstart 3e9\nstop 1e9\n", "cavity\n"}) {
        const auto path = File("damaged.cav", damaged);
        const auto r = fresh.OpenSetupFile(path.string());
        EXPECT_FALSE(r.ok) << damaged;
        EXPECT_FALSE(r.error.empty());
        EXPECT_EQ(fresh.Settings().points, 301);
    }
    EXPECT_FALSE(fresh.OpenSetupFile((store.Dir() / "none.cav").string()).ok);
    // Cancelled save dialogs write nothing and are no failure.
    ui.savePath.clear();
    // An empty path is how the UI reports Cancel.
    EXPECT_TRUE(engine->SaveSetup().ok);
}

// Files no setup could have written are refused naming the file, and leave the engine's
// settings and results as they were: what is not a regular file (read as it stands, a FIFO
// without blocking), damage, values outside what a setup holds, and a saved file cut short.
TEST_F(Engine, AHostileSetupFileIsRefusedNamingItAndChangesNothing) {
    Start(CavityConfig(2.45e9, 3000));
    double fs = 0, q = 0;
    Measure(2.45e9, 3000, 10, 301, fs, q);
    double er = 0, ei = 0;
    ASSERT_TRUE(engine->CalculateASTM(2e-5, 2.45e9, 3000, 4e-8, 2.4e9, 2500, er, ei).ok);
    const auto saved = store.Dir() / "saved.cav";
    ui.savePath = saved.string();
    ASSERT_TRUE(engine->SaveSetup().ok);
    std::ifstream in(saved, std::ios::binary);
    const std::string whole{std::istreambuf_iterator<char>(in), {}};
    // Makes sure the saved file reaches to the calculated results, so the cuts further down also
    // fall among the measured and calculated records.
    ASSERT_NE(whole.find("\nei "), std::string::npos);
    const std::string head = "VELLORAN CAVITY SETUP 1\n";
    const std::string sweep = "start 2e9\nstop 3e9\npower -10\nifbw 1000\npoints 201\nports 1 2\n";
    std::filesystem::create_directory(store.Dir() / "folder.cav");
    // Opening a FIFO for reading blocks until a writer appears, and this one has none. A reader
    // that opened it plainly would hang the test instead of failing it.
    ASSERT_EQ(::mkfifo((store.Dir() / "pipe.cav").c_str(), 0600), 0);
    struct Case {
        const char* name;
        std::optional<std::string> text; // nullopt: a path made above, or /dev/zero
        const char* says;
    };
    // The values are chosen to pass a mere number check: 1e308 and 1e300 are finite doubles and
    // 2147483647 fits an int, so only range checks can refuse them. "long.cav" holds a complete
    // setup and is over the size limit only through its blank lines.
    const Case cases[] = {
        {"folder.cav", std::nullopt, "is a folder, not a file"},
        {"pipe.cav", std::nullopt, "is a named pipe, not a file"},
        {"/dev/zero", std::nullopt, "is a device, not a file"},
        {"empty.cav", "", "is empty"},
        {"header.cav", head, "has no \"start\" record"},
        {"nan.cav", head + "start nan\nstop 3e9\n", "line 2"},
        {"inf.cav", head + sweep + "fs inf\nq 100\n", "line 8"},
        {"junk.cav", head + sweep + "junk 12\n", "line 8"},
        {"twice.cav", head + sweep + "points 301\n", "line 8"},
        {"stop.cav", head + "start 2e9\nstop 1e308\npower -10\nifbw 1000\npoints 201\nports 1 2\n",
         "1 THz"},
        {"ports.cav",
         head + "start 2e9\nstop 3e9\npower -10\nifbw 1000\npoints 201\nports 1 2147483647\n",
         "from 1 to 64"},
        {"power.cav", head + "start 2e9\nstop 3e9\npower 1e300\nifbw 1000\npoints 201\nports 1 2\n",
         "dBm"},
        {"fs.cav", head + sweep + "fs -5\nq 100\n", "line 8"},
        {"q.cav", head + sweep + "fs 2.4e9\nq -1\n", "line 9"},
        {"pair.cav", head + sweep + "fs 2.4e9\n", "come as a pair"},
        {"cut.cav", whole.substr(0, whole.find("ports")), "has no \"ports\" record"},
        {"long.cav", head + sweep + std::string(70000, '\n'), "more than 65536 bytes"},
    };
    const cavity::CavitySettings before = engine->Settings();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A name starting with a slash is used as it stands, a case with text is written to the
        // store's folder, and the rest are the folder and the pipe made above.
        const std::filesystem::path path =
            c.name[0] == '/' ? std::filesystem::path(c.name)
                             : (c.text ? File(c.name, *c.text) : store.Dir() / c.name);
        const cavity::EngineResult r = engine->OpenSetupFile(path.string());
        EXPECT_FALSE(r.ok);
        EXPECT_NE(r.error.find(path.string()), std::string::npos) << r.error;
        EXPECT_NE(r.error.find(c.says), std::string::npos) << r.error;
        // Several cases carry a complete valid sweep before the bad record, with start 2e9 and 201
        // points. The engine holds about 2.446e9 and 301, so a reader that applied records as it
        // went would show here.
        EXPECT_EQ(engine->Settings().start, before.start);
        EXPECT_EQ(engine->Settings().points, before.points);
        EXPECT_EQ(engine->Results().fs, fs);
    }
    // Cut anywhere inside a line, the saved file is refused: its last number may be cut. A cut
    // at a line end leaves a file of whole records, which no reader can tell from one written so.
    for (int percent = 10; percent <= 99; ++percent) {
        const std::string cut =
            whole.substr(0, whole.size() * static_cast<std::size_t>(percent) / 100);
        // A cut that ends at a line end is left out, as is an empty one; the remaining cuts end
        // inside a line.
        if (cut.empty() || cut.back() == '\n')
            continue;
        SCOPED_TRACE(percent);
        const auto path = File("cut-" + std::to_string(percent) + ".cav", cut);
        const cavity::EngineResult r = engine->OpenSetupFile(path.string());
        EXPECT_FALSE(r.ok);
        EXPECT_NE(r.error.find(path.string()), std::string::npos) << r.error;
        EXPECT_EQ(engine->Settings().points, before.points);
        EXPECT_EQ(engine->Results().er, er);
    }
    // The file saved whole still opens.
    EXPECT_TRUE(engine->OpenSetupFile(saved.string()).ok);
}

// The resonator file is read the same way: nothing but a regular file of its size.
TEST_F(Engine, AResonatorPathThatIsNoFileIsRefusedNamingIt) {
    Start(CavityConfig(2.45e9, 3000));
    std::filesystem::create_directory(store.Dir() / "folder.spdr");
    ASSERT_EQ(::mkfifo((store.Dir() / "pipe.spdr").c_str(), 0600), 0);
    // The first line is a valid header and the rest one line of 1,100,000 characters. It must be
    // refused with the same message as the folder, the pipe and the device.
    const auto huge = File("huge.spdr", "VELLORAN SPDR 1\n" + std::string(1100000, '#'));
    for (const std::filesystem::path& path :
         {store.Dir() / "folder.spdr", store.Dir() / "pipe.spdr",
          std::filesystem::path("/dev/zero"), huge}) {
        SCOPED_TRACE(path);
        double er = -1, ei = -1;
        const auto r = engine->CalculateSPDR(1e-3, 5e9, 1e4, 4.9e9, 9e3, path.string(), er, ei);
        EXPECT_FALSE(r.ok);
        EXPECT_NE(r.error.find("The resonator file could not be opened: " + path.string()),
                  std::string::npos)
            << r.error;
        EXPECT_EQ(er, -1);
        EXPECT_FALSE(engine->Results().calculated);
    }
}

// Cavity perturbation holds for a sample that lowers the resonance and its Q; the other way
// round it would answer e' below 1 or negative losses, so it answers why not instead.
TEST_F(Engine, ASTMRefusesALoadedResonanceOrQAboveTheEmptyOne) {
    Start(CavityConfig(2.45e9, 3000));
    struct Case {
        double fc, qc, fs, qs;
        const char* says;
    };
    // Each case breaks one condition alone: the resonance rises by 10 MHz with a lower Q, then the
    // Q rises by 100 with a lower resonance.
    for (const Case c : {Case{2.45e9, 3000, 2.46e9, 2500, "loaded resonance lies above"},
                         Case{2.45e9, 3000, 2.40e9, 3100, "loaded Q lies above"}}) {
        double er = -1, ei = -1;
        const auto r = engine->CalculateASTM(2e-5, c.fc, c.qc, 4e-8, c.fs, c.qs, er, ei);
        EXPECT_TRUE(r.invalidArgument) << c.says;
        EXPECT_NE(r.error.find(c.says), std::string::npos) << r.error;
        EXPECT_EQ(er, -1);
        EXPECT_FALSE(engine->Results().calculated);
    }
    // The same resonance and Q loaded and empty: a sample of air.
    double er = 0, ei = 0;
    // Equality is allowed; only values above the empty ones are refused. Both differences are
    // exactly zero, so the results are exactly 1 and 0 and need no tolerance.
    ASSERT_TRUE(engine->CalculateASTM(2e-5, 2.45e9, 3000, 4e-8, 2.45e9, 3000, er, ei).ok);
    EXPECT_EQ(er, 1.0);
    EXPECT_EQ(ei, 0.0);
}

TEST_F(Engine, TheDataFileHoldsTheResultsAndEveryPointOfTheLastSweep) {
    Start(CavityConfig(2.45e9, 3000));
    ui.savePath = (store.Dir() / "data.csv").string();
    // The save path is already set, so this failure comes from the missing sweep and not from a
    // cancelled dialog.
    EXPECT_FALSE(engine->SaveData().ok); // no sweep yet
    double fs = 0, q = 0;
    Measure(2.45e9, 3000, 10, 201, fs, q);
    ASSERT_TRUE(engine->SaveData().ok);
    std::ifstream in(ui.savePath);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line.substr(0, line.find('\r')));
    // Four lines come before the data: title, resonant frequency, one more and the column heads.
    // After them comes one line for each of the 201 points.
    ASSERT_EQ(lines.size(), 4u + 201u);
    EXPECT_EQ(lines[0], "Resonant Cavity Method");
    EXPECT_EQ(lines[1].rfind("Resonant frequency (Hz),", 0), 0u);
    EXPECT_NEAR(std::stod(lines[1].substr(lines[1].find(',') + 1)), 2.45e9, 1e3);
    EXPECT_EQ(lines[3], "Frequency (Hz),S21 real,S21 imaginary,S21 (dB)");
    // The point at the peak reads back as the simulator's |S21| of -20 dB.
    double best = -1e9;
    for (std::size_t i = 4; i < lines.size(); ++i) {
        std::istringstream row(lines[i]);
        std::string f, re, im, db;
        std::getline(row, f, ',');
        std::getline(row, re, ',');
        std::getline(row, im, ',');
        std::getline(row, db, ',');
        // The dB column must follow from the real and imaginary columns of the same row: a
        // magnitude of 0.1 gives -20.
        EXPECT_NEAR(std::stod(db), 20 * std::log10(std::hypot(std::stod(re), std::stod(im))), 1e-9);
        best = std::max(best, std::stod(db));
    }
    // With an odd number of points the middle one falls on the sweep's centre, which is the
    // resonance. An even number would leave the nearest points half a step off the peak, and the
    // maximum slightly lower.
    EXPECT_NEAR(best, -20, 0.01);
}

TEST_F(Engine, WithoutAnAnalyzerTheMeasurementIsRefusedAndTheStatusSaysOffline) {
    // Start is not called, so there is no simulator and no stored analyzer. The last two status
    // fields, frequency and Q, are empty.
    engine = std::make_unique<CavityEngineCore>(store.Store(), ui);
    EXPECT_EQ(engine->StatusText(), "No instrument,Offline,,");
    double fs = 0, q = 0;
    const auto r = engine->MeasureFandQ(fs, q);
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.error.find("No instrument"), std::string::npos);
    EXPECT_FALSE(engine->GoToLocal().ok);
    // Start-up without a stored analyzer asks; Cancel keeps the engine offline.
    EXPECT_TRUE(engine->SelectInstrument(1).ok);
    EXPECT_EQ(ui.askedInstrument, 1);
    EXPECT_FALSE(engine->Connected());
    // A module that is not installed is refused.
    ui.choice =
        cavity::InstrumentChoice{.address = "TCPIP0::127.0.0.1::1::SOCKET",
                                 .cardClsid = "",
                                 .instrumentClsid = "{01234567-89AB-CDEF-0123-456789ABCDEF}"};
    // Flag 0 asks the UI, which now answers with a class id that has no registration. That is an
    // error, whereas the cancelled choice above was not.
    const auto missing = engine->SelectInstrument(0);
    EXPECT_FALSE(missing.ok);
    EXPECT_NE(missing.error.find("not installed"), std::string::npos);
    // The sweep's own limits are checked even when offline: a start above the stop, and 2 points,
    // which are too few.
    EXPECT_TRUE(engine->SetRange(3e9, 2e9, 0, 1000, 201).invalidArgument);
    EXPECT_TRUE(engine->SetRange(2e9, 3e9, 0, 1000, 2).invalidArgument);
}

TEST_F(Engine, TheChooserIsAskedFromTheMenuAndItsChoiceIsStored) {
    Start(CavityConfig(2.45e9, 3000));
    // The commas of the analyzer's identification have become blanks, since a comma separates the
    // status fields.
    EXPECT_EQ(engine->StatusText().substr(0, engine->StatusText().find(',')),
              "Trekla T4428W SIM0045 1.0");
    velloran::testing::SimulatorPeer second(CavityConfig(1.5e9, 1000));
    ui.choice = cavity::InstrumentChoice{.address = second.server.socketResource(),
                                         .cardClsid = "{00000000-0000-0000-0000-000000000000}",
                                         .instrumentClsid = cavitytest::kTrekmodClsid};
    // The chooser's answer replaces the first analyzer. Measuring the second one's 1.5 GHz below
    // shows that the engine really talks to the new address.
    ASSERT_TRUE(engine->SelectInstrument(0).ok);
    EXPECT_EQ(ui.askedInstrument, 1);
    std::string address;
    store.Store().getString(velloran::registry::kInstrumentKey,
                            velloran::registry::instrument::kInstrumentAddress, address);
    EXPECT_EQ(address, second.server.socketResource());
    double fs = 0, q = 0;
    Measure(1.5e9, 1000, 10, 201, fs, q);
    EXPECT_NEAR(fs, 1.5e9, 1.5e3);
    const std::string status = engine->StatusText();
    EXPECT_NE(status.find(",Online,"), std::string::npos) << status;
    EXPECT_TRUE(engine->SetRange(1e9, 7e9, 0, 1000, 201).invalidArgument); // above 6 GHz
    // 5000 points are refused although the frequencies are in range, so this checks the limit on
    // the number of points alone.
    EXPECT_TRUE(engine->SetRange(1e9, 2e9, 0, 1000, 5000).invalidArgument);
    EXPECT_TRUE(engine->GoToLocal().ok);
}

} // namespace

namespace {

// The wait limit of every driver wait, in seconds (the suite's Instrument key).
void StoreWaitLimit(const cavitytest::TestStore& store, std::uint32_t seconds) {
    // The key is created first because this runs before Start has stored an instrument in it.
    const velloran::registry::Store s = store.Store();
    s.createKey(std::string(velloran::registry::kInstrumentKey));
    s.setDword(std::string(velloran::registry::kInstrumentKey), "InstrumentWaitLimit", seconds);
}

// A fault that makes the simulator withhold its reply to a command matching the given text.
velloran::sim::Fault Silent(const char* match) {
    velloran::sim::Fault f;
    f.kind = velloran::sim::Fault::Kind::NoReply;
    f.match = match;
    return f;
}

} // namespace

// An analyzer that stops answering a query of the sweep: the measurement fails within the
// wait's bound, or at the Cancel of the status window the wait shows, naming the analyzer's
// address; the next measurement works, the session back in step.
TEST_F(Engine, ASilentAnalyzerFailsTheMeasurementAtItsBoundOrAtCancelAndTheNextOneWorks) {
    velloran::op::ScriptedOperator who;
    velloran::op::ScopedOperator use(who);
    struct Case {
        const char* name;
        std::uint32_t limitSeconds;
        bool cancel;
        const char* failure;
    };
    // The first case ends through the 2 s limit. In the second the limit is an hour, far beyond
    // the 60 s allowed below, so only the Cancel can end the wait in time.
    for (const Case c : {Case{"bounded", 2, false, "is not answering"},
                         Case{"cancelled in its window", 3600, true, "was cancelled"}}) {
        SCOPED_TRACE(c.name);
        // Stored before Start, so the limit is in place when the engine creates its driver.
        StoreWaitLimit(store, c.limitSeconds);
        Start(CavityConfig(2.45e9, 3000));
        const double bandwidth = 2.45e9 / 3000;
        ASSERT_TRUE(
            engine->SetRange(2.45e9 - 5 * bandwidth, 2.45e9 + 5 * bandwidth, -10, 1000, 201).ok);
        // The operator keeps the windows of both cases in one list. Counting from here leaves out
        // those of the previous case.
        const int windowsBefore = who.WindowCount();
        if (c.cancel) {
            // Pressed once the wait's window shows its Cancel.
            std::function<void()> press = [&] {
                for (int i = windowsBefore; i < who.WindowCount(); ++i) {
                    if (who.Window(i).alive && who.Window(i).visible &&
                        who.Window(i).cancelVisible) {
                        who.PressCancel(i);
                        return;
                    }
                }
                who.OnPump(press);
            };
            who.OnPump(press);
        }
        // Injected after SetRange, so connecting and setting the sweep go through and the silence
        // falls within the measurement.
        sim->server.inject(Silent("SENS:FREQ:STAR?"));
        const auto t0 = std::chrono::steady_clock::now();
        double fs = 0, q = 0;
        const auto failed = engine->MeasureFandQ(fs, q);
        EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(60)) << "bounded";
        EXPECT_FALSE(failed.ok);
        EXPECT_NE(failed.error.find(sim->server.socketResource()), std::string::npos)
            << failed.error;
        EXPECT_NE(failed.error.find(c.failure), std::string::npos) << failed.error;
        // The message has to quote the query that got no answer, as well as the address and the
        // reason.
        EXPECT_NE(failed.error.find("\"SENS:FREQ:STAR?"), std::string::npos) << failed.error;
        EXPECT_GT(who.WindowCount(), windowsBefore) << "the wait showed its window";
        for (int i = windowsBefore; i < who.WindowCount(); ++i)
            EXPECT_FALSE(who.Window(i).alive) << "the wait's window went with it";
        // Nothing is reconnected or reset in between. A reply left over from the failed query
        // would be taken as the answer to a later one, so f and Q are compared as well as the
        // success.
        const auto measured = engine->MeasureFandQ(fs, q);
        ASSERT_TRUE(measured.ok) << measured.error;
        EXPECT_NEAR(fs, 2.45e9, 1e-6 * 2.45e9);
        EXPECT_NEAR(q, 3000, 30);
    }
}
