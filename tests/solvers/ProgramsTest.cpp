// moderun and freqseek as processes in a scratch folder: their files, their console
// lines, and what they do with input they cannot take.
#include "RunProgram.h"

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <iterator>
#include <numbers>
#include <sstream>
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
         "record 5 (sample permittivity): 1e+30 must lie above 0 and at most at 10000"},
        {withRecord(base, 5, "10000.1"), "record 5 (sample permittivity)"},
        {withRecord(base, 5, "0.0"), "record 5 (sample permittivity)"},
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
