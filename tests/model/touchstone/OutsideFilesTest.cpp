// Touchstone files written by simulators and analyzers of several makers, as Debian's
// python3-scikit-rf installs them, read by our reader and compared with scikit-rf's own
// reading of the same files.

#include "model/touchstone/TS2Parser.h"
#include "model/touchstone/TSParser.h"
#include "model/touchstone/TSParserException.h"
#include "model/touchstone/TouchstoneValues.h"
#include "platform/text/TextFile.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <regex>
#include <sstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

const fs::path kPackage = "/usr/lib/python3/dist-packages/skrf";
const char kPython[] = "/usr/bin/python3";

struct Oracle {
    std::string error;
    int ports = 0;
    std::vector<std::vector<double>> rows; // frequency, then re/im of S[i][j] row by row
};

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

std::string Quote(const std::string& s) {
    std::string q = "'";
    for (char c : s)
        q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

std::map<std::string, Oracle> AskScikitRf(const std::vector<fs::path>& files) {
    std::map<std::string, Oracle> out;
    const char* src = std::getenv("VELLORAN_SOURCE_DIR");
    const fs::path script = fs::path(src ? src : ".") / "tests/model/touchstone/skrf_dump.py";
    std::string cmd = std::string(kPython) + " " + Quote(script.string());
    for (const auto& f : files)
        cmd += " " + Quote(f.string());
    cmd += " 2>/dev/null";
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(cmd.c_str(), "r"), pclose);
    if (!pipe)
        return out;
    std::string text;
    char buf[1 << 16];
    std::size_t n;
    while ((n = fread(buf, 1, sizeof buf, pipe.get())) > 0)
        text.append(buf, n);
    std::istringstream in(text);
    std::string line;
    Oracle* current = nullptr;
    while (std::getline(in, line)) {
        if (line.rfind("FILE ", 0) == 0) {
            current = &out[line.substr(5)];
        } else if (!current) {
            continue;
        } else if (line.rfind("ERROR", 0) == 0) {
            current->error = line;
        } else if (line.rfind("N ", 0) == 0) {
            current->ports = std::stoi(line.substr(2));
        } else {
            std::istringstream row(line);
            std::vector<double> values;
            std::string token;
            while (row >> token)
                values.push_back(std::strtod(token.c_str(), nullptr));
            current->rows.push_back(std::move(values));
        }
    }
    return out;
}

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
        const int ports = ext[2] - '0';
        // Version 2 files may carry the version 1 extension: the 2.0 reader takes them, and
        // the 1.x reader must refuse rather than misread them.
        const bool version2 =
            velloran::text::ReadTextFile(file).find("[Version]") != std::string::npos;
        CSnPData set;
        try {
            if (version2) {
                CSnPData misread;
                EXPECT_THROW(TSParser(ports).Read(file, misread), TSParserException);
                TS2Parser().Read(file, set);
            } else {
                TSParser(ports).Read(file, set);
            }
        } catch (const TSParserException& e) {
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
            ASSERT_EQ(row.size(), static_cast<std::size_t>(1 + 2 * ports * ports));
            ASSERT_NEAR(set[k], row[0], 1e-6 * std::fabs(row[0]) + 1e-9) << "frequency " << k;
            for (int i = 1; i <= ports; ++i) {
                for (int j = 1; j <= ports; ++j) {
                    const CSParameter* p = set.Lookup(CSParameter::MakeName(i, j, ""));
                    ASSERT_NE(p, nullptr);
                    const std::size_t at = 1 + 2 * ((i - 1) * ports + (j - 1));
                    const double tol = 1e-12 + 1e-12 * std::hypot(row[at], row[at + 1]);
                    ASSERT_NEAR(p->values[k].re, row[at], tol) << p->GetName() << " at " << k;
                    ASSERT_NEAR(p->values[k].im, row[at + 1], tol) << p->GetName() << " at " << k;
                }
            }
        }
        ++compared;
        versionTwo += version2;
    }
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
        for (int format : {0, 1, 2}) {
            // The caller hands the writer pairs already in the file's number format.
            CSnPData pairs;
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
            h.frequencyUnit = "MHz";
            const fs::path out = dir / ("back" + file.extension().string());
            TSParser(ports).Write(out, h, pairs);
            CSnPData back;
            TSParser(ports).Read(out, back);
            ASSERT_EQ(back.GetSize(), original.GetSize());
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
                        const double tol = 2e-8 * m + (format == 1 ? 1.5e-6 : 1e-300);
                        ASSERT_NEAR(y.re, x.re, tol) << name << " format " << format << " at " << k;
                        ASSERT_NEAR(y.im, x.im, tol) << name << " format " << format << " at " << k;
                    }
                }
            }
        }
        ++written;
    }
    fs::remove_all(dir);
    EXPECT_EQ(written, static_cast<int>(files.size()));
}

} // namespace
