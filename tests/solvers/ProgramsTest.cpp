// moderun and freqseek as processes in a scratch folder: their files, their console
// lines, and what they do with input they cannot take.
#include "RunProgram.h"

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <iomanip>
#include <iterator>
#include <locale>
#include <numbers>
#include <sstream>
#include <sys/stat.h>
#include <vector>

namespace {

const std::string kModerun = MODERUN_EXE;
const std::string kFreqseek = FREQSEEK_EXE;

std::string example(const std::string& name) {
    const char* source = std::getenv("VELLORAN_SOURCE_DIR");
    return (std::filesystem::path(source ? source : ".") / "resources" / "solvers" / name).string();
}

std::string readExample(const std::string& name) {
    std::ifstream in(example(name), std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_FALSE(text.empty()) << "cannot read " << example(name);
    return text;
}

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> result;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        result.push_back(line);
    return result;
}

// Replaces record `index` (1-based) of an input text.
std::string withRecord(const std::string& text, std::size_t index, const std::string& record) {
    std::vector<std::string> records = lines(text);
    records.at(index - 1) = record;
    std::string result;
    for (const std::string& r : records)
        result += r + "\n";
    return result;
}

double value(const std::string& line) {
    return std::strtod(line.c_str(), nullptr);
}

TEST(Moderun, ShippedExampleGivesFourFixedColumnRecords) {
    ScratchFolder folder;
    folder.write("ModerunInput.dat", readExample("ModerunInput.dat"));
    const ProgramRun run = runProgram(kModerun, folder.path());
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out,
              "Calculating Permittivity and Loss Tangent...\n\nCalculating Uncertainties...\n\n");
    EXPECT_EQ(run.err, "");
    const std::vector<std::string> out = lines(folder.read("ModerunOutput.dat"));
    ASSERT_EQ(out.size(), 4u);
    for (const std::string& line : out) {
        EXPECT_EQ(line.size(), 15u) << line;
        EXPECT_EQ(line.substr(line.size() - 8, 1), ".") << line;
    }
    // The example's resonance and Q were made for a sample of 3.45 with tan(delta) 0.0035.
    EXPECT_NEAR(value(out[0]), 3.45, 5e-6);
    EXPECT_NEAR(value(out[2]), 0.0035, 2e-7);
    EXPECT_GT(value(out[1]), 0.0);
    EXPECT_GT(value(out[3]), 2e-5);
    EXPECT_EQ(folder.entryCount(), 2u) << "no temporary file is left";

    // A second run overwrites the result with the same four records.
    const std::string first = folder.read("ModerunOutput.dat");
    folder.write("ModerunOutput.dat", "stale\nstale\nstale\nstale\nstale\nstale\n");
    ASSERT_EQ(runProgram(kModerun, folder.path()).status, 0);
    EXPECT_EQ(folder.read("ModerunOutput.dat"), first);
}

TEST(Moderun, EquivalentSpellingsOfTheInputGiveTheSameFile) {
    const std::string base = readExample("ModerunInput.dat");
    ScratchFolder reference;
    reference.write("ModerunInput.dat", base);
    ASSERT_EQ(runProgram(kModerun, reference.path()).status, 0);
    const std::string expected = reference.read("ModerunOutput.dat");

    std::string crlf;
    for (const std::string& line : lines(base))
        crlf += line + "\r\n";
    const std::string variants[] = {
        withRecord(base, 2, "19000"),       // implied decimals: 0.019000
        withRecord(base, 2, " 1.9 E-2"),    // blanks ignored, exponent
        withRecord(base, 1, "  10xyz"),     // columns beyond 4 are not read
        withRecord(base, 1, "10"),          // left-justified integer
        withRecord(base, 10, "9944.305D6"), // D exponent
        crlf,                               // Windows line ends
    };
    for (const std::string& input : variants) {
        ScratchFolder folder;
        folder.write("ModerunInput.dat", input);
        const ProgramRun run = runProgram(kModerun, folder.path());
        ASSERT_EQ(run.status, 0) << run.err << input;
        EXPECT_EQ(folder.read("ModerunOutput.dat"), expected) << input;
    }
}

TEST(Moderun, ZeroUncertaintiesLeaveTheFixedLossTangentAllowance) {
    std::string input = readExample("ModerunInput.dat");
    for (std::size_t record : {3u, 5u, 7u, 9u, 11u, 13u})
        input = withRecord(input, record, "0.0");
    ScratchFolder folder;
    folder.write("ModerunInput.dat", input);
    ASSERT_EQ(runProgram(kModerun, folder.path()).status, 0);
    const std::vector<std::string> out = lines(folder.read("ModerunOutput.dat"));
    ASSERT_EQ(out.size(), 4u);
    EXPECT_EQ(out[1], "      0.0000000");
    EXPECT_EQ(out[3], "      0.0000200");
}

TEST(Moderun, BadInputIsReportedAndWritesNothing) {
    const std::string base = readExample("ModerunInput.dat");
    std::string shortFile;
    for (int k = 0; k < 10; ++k)
        shortFile += lines(base)[k] + "\n";
    const struct {
        std::string input; // empty: no input file at all
        std::string message;
    } cases[] = {
        {"", "cannot open \"ModerunInput.dat\""},
        {shortFile, "ends after 10 records; 14 are needed"},
        {withRecord(base, 6, "0.5mm"), "record 6 (sample thickness)"},
        {withRecord(base, 1, "1.5"), "record 1 (number of cavity-region terms)"},
        {withRecord(base, 1, "   0"), "record 1"},
        {withRecord(base, 12, "0.0"), "record 12 (quality factor)"},
        {withRecord(base, 8, "-5.8E7"), "record 8 (wall conductivity)"},
        {withRecord(base, 2, ""), "record 2 (cavity radius)"},
        {withRecord(base, 14, "0.0"), "record 14 (starting permittivity)"},
        // Six implied decimals make "3" 0.000003, no permittivity at all.
        {withRecord(base, 14, "3"), "record 14 (starting permittivity): 3e-06 must be at least 1 "
                                    "(a value without a decimal point has six implied "
                                    "decimals: write 3.0)"},
        {withRecord(base, 14, "0.8"), "record 14 (starting permittivity): 0.8 must be at least 1"},
        {withRecord(base, 13, "-1."), "record 13 (uncertainty of the quality factor)"},
        // Values cut short by their field.
        {withRecord(base, 1, "1000000000"),
         "record 1 (number of cavity-region terms): \"1000000000\" runs past columns 1-4"},
        {withRecord(base, 8, "5.800000000000000000E7"),
         "record 8 (wall conductivity): \"5.800000000000000000E7\" runs past columns 1-20"},
        {withRecord(base, 10, "9944305000.00000000000"),
         "record 10 (resonant frequency): \"9944305000.00000000000\" runs past columns 1-20"},
    };
    for (const auto& c : cases) {
        ScratchFolder folder;
        if (!c.input.empty())
            folder.write("ModerunInput.dat", c.input);
        const ProgramRun run = runProgram(kModerun, folder.path());
        EXPECT_NE(run.status, 0) << c.message;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        EXPECT_FALSE(folder.exists("ModerunOutput.dat")) << c.message;
        EXPECT_EQ(folder.entryCount(), c.input.empty() ? 0u : 1u) << c.message;
    }
}

TEST(Moderun, ResultsTheModelCannotStandBehindAreRefused) {
    const std::string base = readExample("ModerunInput.dat");
    const struct {
        std::string input;
        std::string message;
    } cases[] = {
        // The search wanders at 1e10 and ends without a root.
        {withRecord(base, 14, "1.0E10"), "did not converge within 100 evaluations"},
        // Walls alone lose more than a Q of 1e300 allows.
        {withRecord(base, 12, "1.0E300"), "the loss tangent comes out negative"},
        // An uncertainty of a million metres gives one of the permittivity past its field.
        {withRecord(base, 3, "1.0E6"), "the uncertainty of the permittivity"},
    };
    for (const auto& c : cases) {
        ScratchFolder folder;
        folder.write("ModerunInput.dat", c.input);
        const ProgramRun run = runProgram(kModerun, folder.path());
        EXPECT_EQ(run.status, 1) << c.message;
        EXPECT_NE(run.err.find("moderun: "), std::string::npos) << run.err;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        EXPECT_FALSE(folder.exists("ModerunOutput.dat")) << c.message;
        EXPECT_EQ(folder.entryCount(), 1u) << c.message << ": no temporary file is left";
    }
}

// The loss tangent is ((W_s + W_c) w / Q - P_walls) / D: linear in 1/Q, zero at the Q the
// walls alone allow. Two runs of the shipped example at other Qs give that line; at a Q just
// above the walls' limit the sample's loss is zero within its uncertainty and is reported as
// zero, where it once ended the run and lost the permittivity; beyond the uncertainty the run
// is refused.
TEST(Moderun, ALossTangentWithinItsUncertaintyOfZeroIsReportedAsZero) {
    const std::string base = readExample("ModerunInput.dat");
    const auto run = [&base](double Q, ProgramRun& result) {
        ScratchFolder folder;
        std::ostringstream record;
        record.imbue(std::locale::classic());
        record << std::fixed << std::setprecision(3) << Q;
        folder.write("ModerunInput.dat", withRecord(base, 12, record.str()));
        result = runProgram(kModerun, folder.path());
        return folder.exists("ModerunOutput.dat") ? lines(folder.read("ModerunOutput.dat"))
                                                  : std::vector<std::string>{};
    };
    ProgramRun r;
    const double q1 = 2667.0, q2 = 10000.0;
    const std::vector<std::string> out1 = run(q1, r), out2 = run(q2, r);
    ASSERT_EQ(out1.size(), 4u);
    ASSERT_EQ(out2.size(), 4u);
    const double slope = (value(out1[2]) - value(out2[2])) / (1.0 / q1 - 1.0 / q2);
    const double walls = slope / q1 - value(out1[2]);
    const double limit = slope / walls; // about 30750
    // At the limit the uncertainty is that of the walls' Q, smaller than at q1.
    const std::vector<std::string> atLimit = run(limit, r);
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(atLimit.size(), 4u);
    EXPECT_NEAR(value(atLimit[0]), 3.45, 5e-6) << "the permittivity does not depend on Q";
    EXPECT_EQ(atLimit[2], "      0.0000000");
    const double u = value(atLimit[3]);
    ASSERT_GT(u, 2e-5);
    // Each Q by the loss tangent the line gives it, in units of u.
    for (const double below : {0.3, 0.9, 1.5, 3.0}) {
        SCOPED_TRACE(below);
        const std::vector<std::string> out = run(1.0 / (1.0 / limit - below * u / slope), r);
        if (below > 1.0) {
            EXPECT_EQ(r.status, 1);
            EXPECT_NE(r.err.find("the loss tangent comes out negative"), std::string::npos)
                << r.err;
            EXPECT_NE(r.err.find("beyond its uncertainty"), std::string::npos) << r.err;
            EXPECT_TRUE(out.empty());
            continue;
        }
        ASSERT_EQ(r.status, 0) << r.err;
        ASSERT_EQ(out.size(), 4u);
        EXPECT_EQ(out[0], atLimit[0]);
        EXPECT_EQ(out[2], "      0.0000000");
        EXPECT_NEAR(value(out[3]), u, 1e-6);
        EXPECT_NE(r.out.find("within its uncertainty"), std::string::npos) << r.out;
    }
}

TEST(Moderun, LargestTermCountConvergesOnTheSmallerOnes) {
    // The expansion converges as the term count grows, at least as fast as 1/N: the
    // result at N = 100 lies within |result(100) - result(50)| of the limit, so the
    // result at N = 200 lies that close to it, on the same side. F15.7 rounds each value
    // by up to half its last digit.
    const std::string base = readExample("ModerunInput.dat");
    std::vector<std::vector<std::string>> results;
    for (const char* N : {"  50", " 100", " 200"}) {
        ScratchFolder folder;
        folder.write("ModerunInput.dat", withRecord(base, 1, N));
        const ProgramRun run = runProgram(kModerun, folder.path());
        ASSERT_EQ(run.status, 0) << "N " << N << ": " << run.err;
        EXPECT_EQ(run.err, "") << "N " << N;
        results.push_back(lines(folder.read("ModerunOutput.dat")));
        ASSERT_EQ(results.back().size(), 4u) << "N " << N;
    }
    for (std::size_t record : {0u, 2u}) {
        const double r50 = value(results[0][record]), r100 = value(results[1][record]),
                     r200 = value(results[2][record]);
        const double rounding = 1e-7;
        EXPECT_LE(std::fabs(r200 - r100), std::fabs(r100 - r50) + rounding)
            << "record " << record + 1;
        EXPECT_GE((r200 - r100) * (r100 - r50), -rounding * std::fabs(r100 - r50))
            << "record " << record + 1 << ": " << r50 << " " << r100 << " " << r200;
    }
}

TEST(Freqseek, ShippedExampleGivesItsResonancesInGHz) {
    ScratchFolder folder;
    folder.write("FreqseekInput.dat", readExample("FreqseekInput.dat"));
    const ProgramRun run = runProgram(kFreqseek, folder.path());
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "Calculating Resonant Frequencies...\n");
    const std::vector<std::string> out = lines(folder.read("FreqseekOutput.dat"));
    ASSERT_EQ(out.size(), 3u);
    double previous = 0.0;
    for (const std::string& line : out) {
        ASSERT_EQ(line.size(), 15u) << line;
        EXPECT_EQ(line.substr(11), "    ") << line;
        EXPECT_GT(value(line), previous + 0.1);
        previous = value(line);
    }
    // The same sample lowers the empty resonator's TE011 (10.26 GHz for this cavity).
    EXPECT_GT(value(out[0]), 9.5);
    EXPECT_LT(value(out[0]), 10.26);
    EXPECT_EQ(folder.entryCount(), 2u);
}

TEST(Freqseek, EmptyResonatorGivesTheClosedCylinderModes) {
    ScratchFolder folder;
    const double a = 0.019, L = 0.019;
    folder.write("FreqseekInput.dat", "   3\n0.019\n0.019\n0.0\n1.0\n");
    ASSERT_EQ(runProgram(kFreqseek, folder.path()).status, 0);
    const std::vector<std::string> out = lines(folder.read("FreqseekOutput.dat"));
    ASSERT_EQ(out.size(), 3u);
    const double c = 1.0 / std::sqrt(8.854e-12 * 1.256637061e-6 * 1.0005);
    const auto te = [&](double x, int p) {
        return c / (2 * std::numbers::pi) * std::hypot(x / a, p * std::numbers::pi / (2 * L)) / 1e9;
    };
    const double expected[] = {te(3.831705970207512, 1), te(3.831705970207512, 3),
                               te(7.015586669815619, 1)};
    for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(value(out[k]), expected[k], 6e-6 * expected[k]) << out[k];

    // One resonance asked for: the same lowest one, alone.
    folder.write("FreqseekInput.dat", "   1\n0.019\n0.019\n0.0\n1.0\n");
    ASSERT_EQ(runProgram(kFreqseek, folder.path()).status, 0);
    EXPECT_EQ(folder.read("FreqseekOutput.dat"), out[0] + "\n");
}

// The TE011 resonance of a thin sample lies close to the cutoff of the empty cavity's TE01
// wave (fc = x01 c / (2 pi a)), above or below it; the scan once passed over the step that
// held the cutoff and reported the next mode as the lowest. The transverse resonance of the
// loaded cylinder, the sample filling the cavity's cross-section (its fringe beyond the wall
// left out, a few MHz), gives the frequency: bs tan(bs d / 2) = ba cot(ba L), where
// b^2 = e k0^2 - (x01 / a)^2 and ba is imaginary below the cutoff.
TEST(Freqseek, AResonanceBesideTheCutoffIsTheLowest) {
    const double a = 0.019, L = 0.0205, d = 0.000508, air = 1.0005;
    const double c = 1.0 / std::sqrt(8.854e-12 * 1.256637061e-6);
    const double h = 3.831705970207512 / a;
    const double fc = h * c / (2 * std::numbers::pi * std::sqrt(air));
    const double empty =
        c / (2 * std::numbers::pi * std::sqrt(air)) * std::hypot(h, std::numbers::pi / (2 * L));
    const auto closedForm = [&](double eps) {
        const auto g = [&](double f) {
            const double k = 2 * std::numbers::pi * f / c;
            const double bs = std::sqrt(eps * k * k - h * h);
            const double ba2 = air * k * k - h * h;
            const double side = ba2 > 0 ? std::sqrt(ba2) / std::tan(std::sqrt(ba2) * L)
                                        : std::sqrt(-ba2) / std::tanh(std::sqrt(-ba2) * L);
            return bs * std::tan(bs * d / 2) - side;
        };
        // g rises through its one root between 0.9 fc and the empty resonance.
        double lo = 0.9 * fc, hi = empty;
        for (int i = 0; i < 200; ++i)
            (g(0.5 * (lo + hi)) < 0 ? lo : hi) = 0.5 * (lo + hi);
        return 0.5 * (lo + hi);
    };
    for (const char* eps : {"5.5", "6.0"}) { // above the cutoff, and below it
        SCOPED_TRACE(eps);
        const double expected = closedForm(std::strtod(eps, nullptr));
        ASSERT_LT(std::fabs(expected - fc), 50e6) << "the sample's resonance beside the cutoff";
        ScratchFolder folder;
        folder.write("FreqseekInput.dat",
                     std::string("   2\n0.019\n0.0205\n0.000508\n") + eps + "\n");
        const ProgramRun run = runProgram(kFreqseek, folder.path());
        ASSERT_EQ(run.status, 0) << run.err;
        const std::vector<std::string> out = lines(folder.read("FreqseekOutput.dat"));
        ASSERT_EQ(out.size(), 2u);
        // Within 1 % of the sample's shift from the empty resonance.
        EXPECT_NEAR(value(out[0]) * 1e9, expected, 0.01 * (empty - expected)) << out[0];
        EXPECT_GT(value(out[1]), value(out[0]) + 1.0) << "the next mode, TE012, far above";
    }
}

// A named pipe in the input's place once held the program at the open for ever.
TEST(Freqseek, AnInputThatIsNoFileIsRefusedAtOnce) {
    ScratchFolder folder;
    ASSERT_EQ(::mkfifo((folder.path() / "FreqseekInput.dat").c_str(), 0600), 0);
    const ProgramRun run = runProgram(kFreqseek, folder.path());
    EXPECT_NE(run.status, 0);
    EXPECT_NE(run.err.find("FreqseekInput.dat is a named pipe, not a file"), std::string::npos)
        << run.err;
    EXPECT_FALSE(folder.exists("FreqseekOutput.dat"));
    std::filesystem::remove(folder.path() / "FreqseekInput.dat");
    std::filesystem::create_directory(folder.path() / "FreqseekInput.dat");
    EXPECT_NE(runProgram(kFreqseek, folder.path()).err.find("is a folder, not a file"),
              std::string::npos);
}

TEST(Freqseek, BadInputIsReportedAndWritesNothing) {
    const std::string base = readExample("FreqseekInput.dat");
    const struct {
        std::string input;
        std::string message;
    } cases[] = {
        {"", "cannot open \"FreqseekInput.dat\""},
        {"   3\n0.019\n", "ends after 2 records; 5 are needed"},
        {withRecord(base, 1, "   0"), "record 1 (number of resonant frequencies)"},
        {withRecord(base, 2, "-0.019"), "record 2 (cavity radius)"},
        {withRecord(base, 5, "three"), "record 5 (sample permittivity)"},
        // Once taken, and answered with the cut-off and higher modes as its resonances.
        {withRecord(base, 5, "1.0E30"),
         "record 5 (sample permittivity): 1e+30 must lie between 1 and 10000"},
        {withRecord(base, 5, "10000.1"), "record 5 (sample permittivity)"},
        {withRecord(base, 5, "0.0"), "record 5 (sample permittivity)"},
        // Once read as 0.000005 and answered with 10.3949 GHz, above the empty resonator.
        {withRecord(base, 5, "5"), "record 5 (sample permittivity): 5e-06 must be at least 1 "
                                   "(a value without a decimal point has six implied decimals: "
                                   "write 5.0)"},
        {withRecord(base, 5, "0.99"), "record 5 (sample permittivity): 0.99 must be at least 1"},
        {withRecord(base, 4, "-0.0005"), "record 4 (sample thickness)"},
        {withRecord(base, 1, "1000000000"),
         "record 1 (number of resonant frequencies): \"1000000000\" runs past columns 1-4"},
    };
    for (const auto& c : cases) {
        ScratchFolder folder;
        if (!c.input.empty())
            folder.write("FreqseekInput.dat", c.input);
        const ProgramRun run = runProgram(kFreqseek, folder.path());
        EXPECT_NE(run.status, 0) << c.message;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        EXPECT_FALSE(folder.exists("FreqseekOutput.dat")) << c.message;
    }
}

} // namespace
