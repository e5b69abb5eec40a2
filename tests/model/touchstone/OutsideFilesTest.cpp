// Touchstone files written by simulators and analyzers of several makers, as Debian's
// python3-scikit-rf installs them, read by our reader and compared with scikit-rf's own
// reading of the same files.

#include "model/touchstone/Renormalize.h"
#include "model/touchstone/TS2Parser.h"
#include "model/touchstone/TSParser.h"
#include "model/touchstone/TSParserException.h"
#include "model/touchstone/TouchstoneValues.h"
#include "model/touchstone/TouchstoneVersion.h"
#include "platform/text/TextFile.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <regex>
#include <sstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Where this folder does not exist, TouchstoneFiles returns an empty list and the tests skip
// instead of failing.
const fs::path kPackage = "/usr/lib/python3/dist-packages/skrf";
// Goes unquoted to the head of the shell command in AskScikitRf, so the path must hold no spaces
// or shell characters.
const char kPython[] = "/usr/bin/python3";

// What the script said of one file: either `error` is set, or `ports` and `rows` are filled. A
// full row holds 1 + 2 * ports * ports numbers, so 9 for a two-port and 33 for a four-port; the
// tests check that shape before they index into a row.
struct Oracle {
    std::string error;
    int ports = 0;
    std::vector<std::vector<double>> rows; // frequency, then re/im of S[i][j] row by row
};

// Gathers the files below kPackage whose extension is .sNp with a single digit, in either case.
// Callers read the port count straight from that one digit, so a wider pattern such as .s10p would
// break them. Directory iteration has no fixed order; sorting gives every run the same sequence of
// files.
std::vector<fs::path> TouchstoneFiles() {
    std::vector<fs::path> files;
    if (!fs::is_directory(kPackage))
        return files;
    const std::regex name(R"(.*\.[sS]([0-9])[pP])");
    for (const auto& e : fs::recursive_directory_iterator(kPackage))
        if (e.is_regular_file() && std::regex_match(e.path().filename().string(), name))
            files.push_back(e.path());
    std::sort(files.begin(), files.end());
    return files;
}

// Makes one shell word of a path. Single quotes switch off every special character but the quote
// itself, so a quote inside closes the word, adds an escaped quote and opens it again: it's
// becomes 'it'\''s'.
std::string Quote(const std::string& s) {
    std::string q = "'";
    for (char c : s)
        q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// scikit-rf's reading of the files; with `renormalizeTo` above 0, renormalised to it.
std::map<std::string, Oracle> AskScikitRf(const std::vector<fs::path>& files,
                                          double renormalizeTo = 0) {
    // The map stays empty when the command cannot be started or prints no "FILE " line.
    // AgreeWithScikitRf takes an empty map as a reason to skip, while
    // RenormalisationAgreesWithScikitRf fails on a missing entry.
    std::map<std::string, Oracle> out;
    // Without the variable the script is looked for relative to the working directory, so the test
    // must then run from the root of the source tree.
    const char* src = std::getenv("VELLORAN_SOURCE_DIR");
    const fs::path script = fs::path(src ? src : ".") / "tests/model/touchstone/skrf_dump.py";
    std::string cmd = std::string(kPython) + " " + Quote(script.string());
    // std::to_string writes six decimals, so 50 goes to the script as 50.000000.
    if (renormalizeTo > 0)
        cmd += " --renormalize " + std::to_string(renormalizeTo);
    for (const auto& f : files)
        cmd += " " + Quote(f.string());
    // Error output is thrown away; a script that fails is noticed by what is missing from its
    // standard output.
    cmd += " 2>/dev/null";
    // pclose as the deleter closes the pipe and waits for the child on every way out. A unique_ptr
    // does not call its deleter on a null pointer, so a failed popen is harmless here.
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(cmd.c_str(), "r"), pclose);
    if (!pipe)
        return out;
    std::string text;
    char buf[1 << 16];
    std::size_t n;
    // The output is collected whole before it is split into lines, so a line that straddles two
    // reads of the buffer stays in one piece.
    while ((n = fread(buf, 1, sizeof buf, pipe.get())) > 0)
        text.append(buf, n);
    std::istringstream in(text);
    std::string line;
    Oracle* current = nullptr;
    while (std::getline(in, line)) {
        // The output is a sequence of blocks: "FILE " and a path opens one, and the lines up to
        // the next "FILE " belong to it.
        if (line.rfind("FILE ", 0) == 0) {
            // The key is the path as the script printed it, and callers look it up with the string
            // they passed in, so the script must echo its arguments unchanged. The pointer stays
            // good while further files are added, because a std::map does not move its elements.
            current = &out[line.substr(5)];
        } else if (!current) {
            // Anything printed before the first "FILE " line belongs to no file and is dropped.
            continue;
        } else if (line.rfind("ERROR", 0) == 0) {
            current->error = line;
        } else if (line.rfind("N ", 0) == 0) {
            current->ports = std::stoi(line.substr(2));
        } else {
            std::istringstream row(line);
            std::vector<double> values;
            std::string token;
            // strtod also takes "nan" and "inf", which reading a double straight from the stream
            // may refuse, cutting the row short.
            while (row >> token)
                values.push_back(std::strtod(token.c_str(), nullptr));
            current->rows.push_back(std::move(values));
        }
    }
    return out;
}

// Reads every installed file with our reader and holds each frequency and S-parameter against the
// script's rows. A file our reader refuses counts as a failure even where scikit-rf cannot read it
// either, because the lookup in the oracle comes after the read.
TEST(OutsideFiles, AgreeWithScikitRf) {
    const auto files = TouchstoneFiles();
    if (files.empty())
        GTEST_SKIP() << "python3-scikit-rf is not installed";
    if (!fs::exists(kPython))
        GTEST_SKIP() << "no " << kPython;
    const auto oracle = AskScikitRf(files);
    if (oracle.empty())
        GTEST_SKIP() << "scikit-rf could not be run";
    int compared = 0;
    int versionTwo = 0;
    for (const fs::path& file : files) {
        SCOPED_TRACE(file.string());
        const std::string ext = file.extension().string();
        // For ".s2p" index 2 is the digit, after the dot and the letter: '2' - '0' gives 2.
        const int ports = ext[2] - '0';
        // Version 2 files may carry the version 1 extension: the 2.0 reader takes them, and
        // the 1.x reader must refuse rather than misread them.
        const bool version2 =
            velloran::text::ReadTextFile(file).find("[Version]") != std::string::npos;
        CSnPData set;
        try {
            if (version2) {
                // A set of its own takes the attempt that must fail, so nothing the 1.x reader
                // might leave behind can mix with what the 2.0 reader puts into `set`.
                CSnPData misread;
                EXPECT_THROW(TSParser(ports).Read(file, misread), TSParserException);
                TS2Parser().Read(file, set);
            } else {
                TSParser(ports).Read(file, set);
            }
        } catch (const TSParserException& e) {
            // Reports the refusal and goes on with the next file, so one run names all the refused
            // files; the ASSERT checks below end the whole test at the first mismatch.
            ADD_FAILURE() << "refused: " << e.message;
            continue;
        }
        ASSERT_GT(set.GetSize(), 0);
        const auto it = oracle.find(file.string());
        if (it == oracle.end() || !it->second.error.empty())
            continue; // scikit-rf itself cannot read it: our reading stands alone
        const Oracle& o = it->second;
        ASSERT_EQ(o.ports, ports);
        ASSERT_EQ(static_cast<int>(o.rows.size()), set.GetSize());
        for (int k = 0; k < set.GetSize(); ++k) {
            const auto& row = o.rows[static_cast<std::size_t>(k)];
            // Must come before the indexing below: a short row would otherwise be read past its
            // end.
            ASSERT_EQ(row.size(), static_cast<std::size_t>(1 + 2 * ports * ports));
            // Frequencies agree to one part in a million, 1000 Hz at 1 GHz. The small fixed term
            // keeps the tolerance above zero for a point at 0 Hz.
            ASSERT_NEAR(set[k], row[0], 1e-6 * std::fabs(row[0]) + 1e-9) << "frequency " << k;
            for (int i = 1; i <= ports; ++i) {
                for (int j = 1; j <= ports; ++j) {
                    const CSParameter* p = set.Lookup(CSParameter::MakeName(i, j, ""));
                    ASSERT_NE(p, nullptr);
                    // Index 0 is the frequency, then come pairs row by row. For S21 of a two-port,
                    // i = 2 and j = 1 give 1 + 2 * (1 * 2 + 0) = 5, so the real part is row[5] and
                    // the imaginary part row[6].
                    const std::size_t at = 1 + 2 * ((i - 1) * ports + (j - 1));
                    // Relative to the size of the parameter, with a fixed part that takes over for
                    // values near zero.
                    const double tol = 1e-12 + 1e-12 * std::hypot(row[at], row[at + 1]);
                    ASSERT_NEAR(p->values[k].re, row[at], tol) << p->GetName() << " at " << k;
                    ASSERT_NEAR(p->values[k].im, row[at + 1], tol) << p->GetName() << " at " << k;
                }
            }
        }
        ++compared;
        versionTwo += version2;
    }
    // Files scikit-rf cannot read are passed over without a failure, so these two floors keep the
    // test from succeeding on next to no comparisons, and make sure the 2.0 reader took part.
    EXPECT_GE(versionTwo, 1);
    EXPECT_GE(compared, 40) << "most of the installed files must have been compared";
}

} // namespace

namespace {

// Every installed file written again in each number format and read back: nine
// significant digits survive, whatever the port count.
TEST(OutsideFiles, WriteAndReadBackKeepNineDigits) {
    const auto files = TouchstoneFiles();
    if (files.empty())
        GTEST_SKIP() << "python3-scikit-rf is not installed";
    // The process id keeps test runs that go on at the same time out of each other's files.
    const fs::path dir =
        fs::temp_directory_path() / ("velloran-ts-back-" + std::to_string(getpid()));
    fs::create_directories(dir);
    int written = 0;
    for (const fs::path& file : files) {
        SCOPED_TRACE(file.string());
        const int ports = file.extension().string()[2] - '0';
        const bool version2 =
            velloran::text::ReadTextFile(file).find("[Version]") != std::string::npos;
        CSnPData original;
        if (version2)
            TS2Parser().Read(file, original);
        else
            TSParser(ports).Read(file, original);
        // 0 is magnitude and degrees, 1 is decibels and degrees, 2 is real and imaginary part, as
        // the conversion below picks them.
        for (int format : {0, 1, 2}) {
            // The caller hands the writer pairs already in the file's number format.
            CSnPData pairs;
            // The frequencies go in first: the set refuses a parameter whose number of values
            // differs from its number of points.
            for (int k = 0; k < original.GetSize(); ++k)
                pairs.Add(original[k]);
            for (int i = 1; i <= ports; ++i) {
                for (int j = 1; j <= ports; ++j) {
                    const CSParameter* p = original.Lookup(CSParameter::MakeName(i, j, ""));
                    ASSERT_NE(p, nullptr);
                    auto q = std::make_unique<CSParameter>(i, j, "");
                    for (const CComplex& z : p->values)
                        q->values.Add(format == 0   ? ComplexToMagDeg(z)
                                      : format == 1 ? ComplexToDbDeg(z)
                                                    : z);
                    ASSERT_TRUE(pairs.Add(std::move(q)));
                }
            }
            TSFileHeader h;
            h.dataFormat = format;
            // The set holds hertz and the file megahertz, so the round trip also covers the
            // scaling on writing and its reverse on reading.
            h.frequencyUnit = "MHz";
            const fs::path out = dir / ("back" + file.extension().string());
            // The output goes through the version 1 writer whichever version the original had, and
            // each format overwrites the file of the one before.
            TSParser(ports).Write(out, h, pairs);
            CSnPData back;
            TSParser(ports).Read(out, back);
            ASSERT_EQ(back.GetSize(), original.GetSize());
            // Nine significant digits round off at most 5 parts in 1e9, the worst case being a
            // number that starts with 1.00000000; 1e-8 leaves twice that.
            for (int k = 0; k < back.GetSize(); ++k)
                ASSERT_NEAR(back[k], original[k], 1e-8 * std::fabs(original[k])) << k;
            for (int i = 1; i <= ports; ++i) {
                for (int j = 1; j <= ports; ++j) {
                    const std::string name = CSParameter::MakeName(i, j, "");
                    const CSParameter* a = original.Lookup(name);
                    const CSParameter* b = back.Lookup(name);
                    ASSERT_NE(b, nullptr) << name;
                    for (int k = 0; k < back.GetSize(); ++k) {
                        const CComplex x = a->values[k], y = b->values[k];
                        // A zero magnitude comes back at the -120 dB floor of the format.
                        const double m = std::hypot(x.re, x.im);
                        // In magnitude and degrees two roundings add up: up to 5e-9 of the
                        // magnitude, and up to 5e-7 degrees, about 9e-9 radians, for an angle with
                        // three digits before the point. 2e-8 covers both. In decibels a zero
                        // comes back as 10^(-120/20) = 1e-6, which the fixed 1.5e-6 lets through.
                        const double tol = 2e-8 * m + (format == 1 ? 1.5e-6 : 1e-300);
                        ASSERT_NEAR(y.re, x.re, tol) << name << " format " << format << " at " << k;
                        ASSERT_NEAR(y.im, x.im, tol) << name << " format " << format << " at " << k;
                    }
                }
            }
        }
        ++written;
    }
    // A failed ASSERT returns before this line, so the folder then stays with the file that was
    // last written.
    fs::remove_all(dir);
    EXPECT_EQ(written, static_cast<int>(files.size()));
}

} // namespace

namespace {

// One file per way of giving references: R on a 1.x option line (two and four ports, three
// number formats) and "[Reference]" per port in a 2.0 file. Each is read with the reader its
// content asks for, renormalised to 50 ohms and compared with scikit-rf's renormalisation of
// the same file.
TEST(OutsideFiles, RenormalisationAgreesWithScikitRf) {
    if (!fs::exists(kPython) || !fs::is_directory(kPackage))
        GTEST_SKIP() << "python3-scikit-rf is not installed";
    const fs::path dir =
        fs::temp_directory_path() / ("velloran-ts-renorm-" + std::to_string(getpid()));
    fs::create_directories(dir);
    // A value for every parameter and point, well inside the unit circle and unlike its
    // reciprocal, so that every term of the renormalisation shows.
    auto magnitude = [](int i, int j, int k) { return 0.15 + 0.1 * i + 0.04 * j + 0.03 * k; };
    // Swapping the ports changes both functions, so a transposed matrix cannot pass: at k = 0, S12
    // is 0.33 at -58 degrees and S21 is 0.39 at 27 degrees. The largest magnitude, S44 at k = 2,
    // is 0.15 + 0.4 + 0.16 + 0.06 = 0.77.
    auto degrees = [](int i, int j, int k) { return 35.0 * i - 50.0 * j + 12.5 * k + 7; };
    // One generated file. `format` must name the same number format as the option line in `head`,
    // since it decides how the data is written. `references` is what the reader has to report, one
    // entry per port even where the file gives a single R for all of them.
    struct File {
        const char* name;
        int ports;
        std::string head; // up to the data
        const char* format;
        std::vector<double> references;
    };
    const File files[] = {
        {"two_75.s2p", 2, "! 75 ohm fixture\n# MHz S MA R 75\n", "MA", {75, 75}},
        {"two_25.s2p", 2, "# GHz S DB R 25\n", "DB", {25, 25}},
        // scikit-rf reads the option line's fields in their usual order only.
        {"four_100.s4p", 4, "# GHz S RI R 100\n", "RI", {100, 100, 100, 100}},
        {"three_refs.ts",
         3,
         "[Version] 2.0\n# GHz S RI R 50\n[Number of Ports] 3\n[Number of Frequencies] 3\n"
         "[Reference]\n75 60 100\n[Network Data]\n",
         "RI",
         {75, 60, 100}},
    };
    std::vector<fs::path> paths;
    for (const File& f : files) {
        std::ostringstream text;
        // 17 significant digits bring a double back unchanged from its decimal text, so the file
        // itself adds no rounding to the comparison.
        text.precision(17);
        text << f.head;
        for (int k = 0; k < 3; ++k) {
            text << (k + 1);
            // For two ports the inner counter b is the row index: a = 1, b = 2 writes S21, the
            // second pair of the record. For more ports a is the row.
            for (int a = 1; a <= f.ports; ++a) {
                for (int b = 1; b <= f.ports; ++b) {
                    // Two-port records hold S11 S21 S12 S22; all others row by row.
                    const int i = f.ports == 2 ? b : a, j = f.ports == 2 ? a : b;
                    const double m = magnitude(i, j, k), d = degrees(i, j, k);
                    const double rad = d * 3.14159265358979 / 180;
                    if (std::string(f.format) == "MA")
                        text << ' ' << m << ' ' << d;
                    else if (std::string(f.format) == "DB")
                        text << ' ' << 20 * std::log10(m) << ' ' << d;
                    else
                        text << ' ' << m * std::cos(rad) << ' ' << m * std::sin(rad);
                }
                if (f.ports > 2)
                    text << '\n'; // a matrix row a line
            }
            // Ends the single line of a two-port record; with more ports the last matrix row has
            // already ended its line, so this leaves a blank line between records.
            text << '\n';
        }
        if (f.head.find("[Version]") != std::string::npos)
            text << "[End]\n";
        paths.push_back(dir / f.name);
        // The stream is a temporary, destroyed at the end of this statement, so the file is
        // flushed and closed before the script opens it.
        std::ofstream(paths.back(), std::ios::binary) << text.str();
    }
    // One run of the script serves all four files, which is why they are all written before the
    // first is read.
    const auto oracle = AskScikitRf(paths, 50);
    for (std::size_t n = 0; n < paths.size(); ++n) {
        const File& f = files[n];
        SCOPED_TRACE(f.name);
        CSnPData set;
        if (DetectTouchstoneVersion(paths[n]) == TouchstoneVersion::kTwo)
            TS2Parser().Read(paths[n], set);
        else
            TSParser(f.ports).Read(paths[n], set);
        // Checked before renormalising, so that references misread from the file show up here and
        // not as wrong numbers further down.
        EXPECT_EQ(set.references, f.references);
        RenormalizeTo(set, f.ports, 50);
        // After the call the set must describe itself as being at 50 ohms on every port, or a
        // second renormalisation would start from the old references.
        EXPECT_EQ(set.references, std::vector<double>(static_cast<std::size_t>(f.ports), 50.0));
        const auto it = oracle.find(paths[n].string());
        ASSERT_NE(it, oracle.end()) << "scikit-rf could not be run";
        ASSERT_EQ(it->second.error, "");
        const Oracle& o = it->second;
        ASSERT_EQ(o.ports, f.ports);
        ASSERT_EQ(static_cast<int>(o.rows.size()), set.GetSize());
        // The largest distance between a renormalised value and the one written to the file. If
        // both sides ignored the references they would still agree with each other; this is what
        // tells that case apart.
        double largestChange = 0;
        for (int k = 0; k < set.GetSize(); ++k) {
            const auto& row = o.rows[static_cast<std::size_t>(k)];
            for (int i = 1; i <= f.ports; ++i) {
                for (int j = 1; j <= f.ports; ++j) {
                    const CComplex z = set.Lookup(CSParameter::MakeName(i, j, ""))->values[k];
                    const std::size_t at = 1 + 2 * ((i - 1) * f.ports + (j - 1));
                    EXPECT_NEAR(z.re, row[at], 1e-9) << "S" << i << j << " at " << k;
                    EXPECT_NEAR(z.im, row[at + 1], 1e-9) << "S" << i << j << " at " << k;
                    // The same shortened value of pi as in the writing loop, so the expected
                    // original is rebuilt just as it was written.
                    const double rad = degrees(i, j, k) * 3.14159265358979 / 180;
                    largestChange = std::max(largestChange,
                                             std::hypot(z.re - magnitude(i, j, k) * std::cos(rad),
                                                        z.im - magnitude(i, j, k) * std::sin(rad)));
                }
            }
        }
        EXPECT_GT(largestChange, 0.05) << "the references must have changed the numbers";
    }
    fs::remove_all(dir);
}

} // namespace
