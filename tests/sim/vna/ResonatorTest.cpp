// The simulator's resonators: the loaded resonance against the inverse relations of the
// cavity-perturbation and split-post methods (written here from their published forms), the
// transmission curve's peak and half-power points, the command-line rules, and the program
// serving a cavity's peak where the sample put it.
#include "platform/visa/ResourceManager.h"
#include "sim/vna/Resonator.h"
#include "sim/vna/ResonatorOptions.h"

#include <cmath>
#include <cstdio>
#include <gtest/gtest.h>
#include <stdexcept>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace velloran::sim;

namespace {

// Only the sample's volume varies, and the shift depends on its ratio to the cavity's: 2e-8 in
// 2e-5 is 0.001. Zero makes the cavity empty.
Resonator Cavity(double vs) {
    Resonator r;
    r.kind = Resonator::Kind::Cavity;
    r.resonance = 2.45e9;
    r.q = 3000;
    r.volume = 2.0e-5;
    r.sampleVolume = vs;
    return r;
}

// The filling constant is K(e') = k0 + k1 (e' - 1), here 30 at e' = 1 and falling by 2 for each
// unit: 27.6 at 2.2 and 12.8 at 9.6.
Resonator SplitPost(double h) {
    Resonator r;
    r.kind = Resonator::Kind::SplitPost;
    r.resonance = 5.0e9;
    r.q = 8000;
    r.sampleThickness = h;
    r.k0 = 30.0;
    r.k1 = -2.0;
    return r;
}

TEST(Resonator, TheCavityShiftInvertsToTheSampleByTheCavityPerturbationFormulas) {
    struct Case {
        double vs, e1, e2;
    };
    for (const Case c : {Case{2e-8, 2.1, 0.001}, Case{5e-8, 4.5, 0.3}, Case{1e-8, 10.0, 1.2}}) {
        const Resonator r = Cavity(c.vs);
        // Loss is a negative imaginary part, hence the sign. In the first case e' - 1 = 1.1 and Vs
        // / Vc = 0.001, so fs = fc / 1.0022, about 5.4 MHz lower, and 1/Q rises by 4 * 0.001 *
        // 0.001 = 4e-6, from Q 3000 to about 2964.
        const Resonance s = loadedResonance(r, {c.e1, -c.e2});
        // e' = 1 + (fc - fs) Vc / (2 fs Vs), e'' = Vc / (4 Vs) (1/Qs - 1/Qc)
        const double e1 = 1.0 + (r.resonance - s.frequency) * r.volume / (2.0 * s.frequency * c.vs);
        const double e2 = r.volume / (4.0 * c.vs) * (1.0 / s.q - 1.0 / r.q);
        EXPECT_NEAR(e1, c.e1, 1e-12 * c.e1);
        EXPECT_NEAR(e2, c.e2, 1e-9 * c.e2);
        EXPECT_LT(s.frequency, r.resonance);
        EXPECT_LT(s.q, r.q);
    }
}

TEST(Resonator, TheSplitPostShiftInvertsToTheSampleThroughItsFillingConstant) {
    struct Case {
        double h, e1, e2;
    };
    for (const Case c : {Case{0.5e-3, 2.2, 0.002}, Case{1.0e-3, 3.8, 0.04}, Case{0.25e-3, 9.6, 0.1}}) {
        const Resonator r = SplitPost(c.h);
        const Resonance s = loadedResonance(r, {c.e1, -c.e2});
        // This repeats k0 and k1 from SplitPost and must change with them. For h = 0.5e-3 and e' =
        // 2.2, K is 27.6 and the shift is 1.2 * 0.5e-3 * 27.6 = 0.01656 of fc, or 82.8 MHz.
        const double k = 30.0 - 2.0 * (c.e1 - 1.0);
        // e' = 1 + (fc - fs) / (h fc K(e')), tan d = (1/Qs - 1/Qc) / (h e' K(e'))
        EXPECT_NEAR(1.0 + (r.resonance - s.frequency) / (c.h * r.resonance * k), c.e1, 1e-12 * c.e1);
        const double tanDelta = (1.0 / s.q - 1.0 / r.q) / (c.h * c.e1 * k);
        // The relation yields tan d = e'' / e', so multiplying by e' brings back the e'' that went
        // in.
        EXPECT_NEAR(tanDelta * c.e1, c.e2, 1e-9 * c.e2);
    }
}

TEST(Resonator, TheEmptyResonatorIsItsOwnResonance) {
    for (const Resonator& r : {Cavity(0.0), SplitPost(0.0)}) {
        // With no sample volume or thickness, even this lossy permittivity must have no influence,
        // so the results are compared exactly.
        const Resonance s = loadedResonance(r, {5.0, -0.5});
        EXPECT_EQ(s.frequency, r.resonance);
        EXPECT_EQ(s.q, r.q);
    }
}

// |S21|^2 halves where Q (f/f0 - f0/f) = +-1, that is f = f0 (sqrt(1 + 1/(4 Q^2)) +- 1/(2 Q)).
TEST(Resonator, TheCurvePeaksAtTheLoadedResonanceAndHalvesItsPowerAQBandwidthApart) {
    const Resonator r = Cavity(3e-8);
    const cplx eps{3.0, -0.05};
    const Resonance s = loadedResonance(r, eps);
    // The transmission peak falls in proportion to the loaded Q: here 1/Q grows from 3.33e-4 to
    // 6.33e-4, so Q drops from 3000 to about 1579.
    const double peak = r.peak * s.q / r.q;
    const SParameters at = resonatorSParameters(r, eps, s.frequency);
    EXPECT_NEAR(at.s21.real(), peak, 1e-15);
    EXPECT_NEAR(at.s21.imag(), 0.0, 1e-15);
    EXPECT_NEAR(std::abs(at.s11 - (1.0 - peak)), 0.0, 1e-15);
    EXPECT_EQ(at.s12, at.s21);
    const double root = std::sqrt(1.0 + 1.0 / (4.0 * s.q * s.q));
    for (double sign : {-1.0, 1.0}) {
        const double f = s.frequency * (root + sign / (2.0 * s.q));
        EXPECT_NEAR(std::abs(resonatorSParameters(r, eps, f).s21), peak / std::sqrt(2.0), 1e-12);
    }
    // One percent off resonance, Q (f/f0 - f0/f) is about 1579 * 0.0199 = 31, so the transmission
    // is about 1/31 of the peak.
    EXPECT_LT(std::abs(resonatorSParameters(r, eps, s.frequency * 1.01).s21), peak / 10.0);
}

AnalyzerConfig Apply(const std::vector<std::string>& args) {
    AnalyzerConfig config;
    for (std::size_t i = 0; i + 1 < args.size(); i += 2) {
        // The permittivity is stored with the slab and parsed here, because applyResonatorOption
        // is not asked for it; the value must contain a comma.
        if (args[i] == "--epsilon")
            config.slab.epsilon = {std::stod(args[i + 1].substr(0, args[i + 1].find(','))),
                                   std::stod(args[i + 1].substr(args[i + 1].find(',') + 1))};
        else if (!applyResonatorOption(config, args[i], args[i + 1]))
            throw std::logic_error("not a resonator option: " + args[i]);
    }
    // The check runs after all options are in, because its rules tie several of them together,
    // such as sample volume and cavity volume, whatever their order.
    checkResonator(config);
    return config;
}

TEST(ResonatorOptions, TheLastOccurrenceOfAnOptionCounts) {
    const AnalyzerConfig c =
        Apply({"--fixture", "spdr", "--resonance", "1e9", "--q", "100", "--fixture", "cavity",
               "--resonance", "2.45e9", "--q", "2500", "--volume", "1e-5", "--volume", "2e-5",
               "--sample-volume", "3e-8", "--spdr-k", "31.5,-1.25"});
    EXPECT_EQ(c.resonator.kind, Resonator::Kind::Cavity);
    EXPECT_EQ(c.resonator.resonance, 2.45e9);
    EXPECT_EQ(c.resonator.q, 2500);
    EXPECT_EQ(c.resonator.volume, 2e-5);
    EXPECT_EQ(c.resonator.sampleVolume, 3e-8);
    EXPECT_EQ(c.resonator.k0, 31.5);
    EXPECT_EQ(c.resonator.k1, -1.25);
    EXPECT_FALSE(applyResonatorOption(const_cast<AnalyzerConfig&>(c), "--thickness", "0.01"));
}

TEST(ResonatorOptions, AResonatorThatCannotExistIsRefusedNamingTheOption) {
    struct Case {
        std::vector<std::string> args;
        const char* names;
    };
    // In the last row the shift would be h K (e' - 1) = 1e-2 * 50 * 9 = 4.5 times fc, putting the
    // resonance below zero. The "3,0.1" row fails on the sign of its imaginary part, which would
    // mean gain.
    const std::vector<Case> cases = {
        {{"--fixture", "waveguide"}, "--fixture"},
        {{"--fixture", "cavity", "--q", "100"}, "--resonance"},
        {{"--fixture", "cavity", "--resonance", "1e9"}, "--q"},
        {{"--fixture", "cavity", "--resonance", "1e9", "--q", "1e3", "--q", "x"}, "--q"},
        {{"--fixture", "cavity", "--resonance", "1e9", "--q", "1e3", "--sample-volume", "1e-6"},
         "--volume"},
        {{"--fixture", "cavity", "--resonance", "1e9", "--q", "1e3", "--volume", "1e-5",
          "--sample-volume", "1e-7", "--epsilon", "3,0.1"},
         "--epsilon"},
        {{"--fixture", "spdr", "--resonance", "5e9", "--q", "1e4", "--sample-thickness", "1e-3"},
         "--spdr-k"},
        {{"--fixture", "spdr", "--resonance", "5e9", "--q", "1e4", "--sample-thickness", "1e-2",
          "--spdr-k", "50", "--epsilon", "10,0"},
         "--epsilon"},
    };
    for (const Case& c : cases) {
        try {
            Apply(c.args);
            ADD_FAILURE() << "accepted: " << c.names;
        } catch (const std::invalid_argument& e) {
            // The message must name the option at fault, so a refusal for another reason fails the
            // test too. The logic_error that Apply throws for a foreign option is not caught here.
            EXPECT_NE(std::string(e.what()).find(c.names), std::string::npos) << e.what();
        }
    }
}

// The checks are EXPECT because the ASSERT forms return without a value and cannot be used in a
// function that returns a string.
std::string Query(velloran::visa::Session& s, const std::string& q) {
    EXPECT_EQ(s.writeText(q + "\n"), velloran::visa::Status::Success);
    std::string reply;
    EXPECT_EQ(s.readMessage(reply), velloran::visa::Status::Success) << q;
    return reply;
}

// Holds the parent's ends of the two pipes: `in` writes to the program's standard input, `out`
// reads its output. Finish releases both and reaps the process, so call it once for each started
// child.
struct Child {
    pid_t pid = -1;
    int in = -1;
    FILE* out = nullptr;
    std::string err;
};

// Starts the simulator with both output streams on one pipe. If a pipe or the fork fails, pid
// stays -1, so callers assert on pid before they use the rest.
Child Start(std::vector<std::string> args) {
    args.insert(args.begin(), VNA_SIM_PROGRAM);
    int toChild[2], fromChild[2];
    Child c;
    if (pipe(toChild) != 0 || pipe(fromChild) != 0)
        return c;
    c.pid = fork();
    if (c.pid == 0) {
        dup2(toChild[0], 0);
        dup2(fromChild[1], 1);
        dup2(fromChild[1], 2);
        // A copy of the writing end left open in the child would keep its own standard input from
        // ever reaching its end.
        close(toChild[1]);
        close(fromChild[0]);
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        // _exit skips the exit handlers and buffered output that the child inherited from the test
        // process; it is reached only when execv fails.
        _exit(127);
    }
    close(toChild[0]);
    // Unless the parent drops its copy of the writing end, reading `out` would never see the end
    // of file after the program exits.
    close(fromChild[1]);
    c.in = toChild[1];
    c.out = fdopen(fromChild[0], "r");
    return c;
}

int Finish(Child& c) {
    // Ending the program's input comes first because waitpid has no time limit. The output pipe
    // stays open until the program has gone, so its last writes still have a reader.
    close(c.in);
    int status = 0;
    waitpid(c.pid, &status, 0);
    std::fclose(c.out);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(ResonatorProgram, ServesTheCavitysPeakWhereTheSampleMovedIt) {
    Resonator r = Cavity(4e-8);
    // Matches the second --q given below; the first one, 900, must have no effect.
    r.q = 2500;
    const cplx eps{2.6, -0.02};
    const Resonance s = loadedResonance(r, eps);
    Child c = Start({"--fixture", "cavity", "--resonance", "2.45e9", "--q", "900", "--q", "2500",
                     "--volume", "2e-5", "--sample-volume", "4e-8", "--epsilon", "2.6,-0.02"});
    ASSERT_GT(c.pid, 0);
    // Its standard error shares the pipe: a system portmapper's registration line may come first.
    unsigned socketPort = 0;
    char line[256] = {};
    // Lines that do not match leave the port at 0 and are skipped; the loop also ends when the
    // program closes its output, and the assertion then fails.
    while (socketPort == 0 && std::fgets(line, sizeof line, c.out))
        std::sscanf(line, "SOCKET %u", &socketPort);
    ASSERT_NE(socketPort, 0u);
    velloran::visa::ResourceManager rm;
    std::unique_ptr<velloran::visa::Session> session;
    ASSERT_EQ(rm.open("TCPIP::127.0.0.1::" + std::to_string(socketPort) + "::SOCKET",
                      std::chrono::milliseconds(2000), session),
              velloran::visa::Status::Success);
    session->setTimeout(std::chrono::milliseconds(5000));
    // The sweep covers 20 half-power bandwidths around the expected peak; 1600 steps make each one
    // 1/80 of a bandwidth, about 17 kHz.
    const double span = 20.0 * s.frequency / s.q;
    const int points = 1601;
    const double step = span / (points - 1);
    ASSERT_EQ(session->writeText("CALC:PAR:DEF S21;:SENS:FREQ:STAR " +
                                 std::to_string(s.frequency - span / 2) + ";STOP " +
                                 std::to_string(s.frequency + span / 2) + ";:SENS:SWE:POIN " +
                                 std::to_string(points) +
                                 ";:INIT:CONT OFF;:INIT;:CALC:FORM MLOG;:CALC:MARK:FUNC:MAX\n"),
              velloran::visa::Status::Success);
    const double x = std::stod(Query(*session, "CALC:MARK:X?"));
    const double y = std::stod(Query(*session, "CALC:MARK:Y?"));
    // The marker sits on a sweep point, so it can miss the true peak by a fraction of a step.
    EXPECT_NEAR(x, s.frequency, step);
    // 0.1 is the peak with Q at 2500. The sample adds 4 * 0.02 * 0.002 = 1.6e-4 to 1/Q = 4e-4, so
    // Q is about 1786 and the peak 0.0714, or -22.9 dB.
    EXPECT_NEAR(y, 20.0 * std::log10(0.1 * s.q / 2500.0), 0.01);
    session.reset();
    EXPECT_EQ(Finish(c), 0);
}

TEST(ResonatorProgram, AnImpossibleResonatorEndsTheProgramWithItsReason) {
    Child c = Start({"--fixture", "cavity", "--resonance", "2.45e9"});
    ASSERT_GT(c.pid, 0);
    char line[256] = {};
    // The reason may arrive on standard error, which Start joins to this pipe, and it has to be
    // the first line.
    ASSERT_NE(std::fgets(line, sizeof line, c.out), nullptr);
    EXPECT_NE(std::string(line).find("--q"), std::string::npos) << line;
    EXPECT_EQ(Finish(c), 1);
}

} // namespace
