// "Import...": Touchstone files written by hand in the test, checked as a table (extensions in
// capitals, point counts, the relative 1e-6 frequency rule, files without S21 and S12), the
// new channel's sweep and reflectivity against the dB of the file's own coefficients, and undo
// and redo of the one step.

#include "ArchDocumentFixture.h"

#include "methods/arch/document/ArchDataSets.h"
#include "methods/arch/document/ArchImport.h"
#include "model/command/CommandHistory.h"
#include "model/containers/ActiveMeasMgr.h"
#include "model/containers/DataContainer.h"

#include <cmath>
#include <complex>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

using archdoctest::DocumentFixture;

// A two-port RI file of n points from 8 GHz in 1 GHz steps; point `shifted` moved by `ppm`
// parts in a million. S21 = (0.5, 0.1 k), S12 = (-0.25, 0) (scaled by `scale`).
std::string TwoPort(int n, int shifted = -1, double ppm = 0.0, double scale = 1.0) {
    std::string text = "! test\n# Hz S RI R 50\n";
    for (int k = 0; k < n; ++k) {
        double f = 8e9 + 1e9 * k;
        if (k == shifted)
            f *= 1.0 + ppm * 1e-6;
        char line[256];
        std::snprintf(line, sizeof line, "%.10e 0 0 %.6f %.6f %.6f 0 0 0\n", f, 0.5 * scale,
                      0.1 * k * scale, -0.25 * scale);
        text += line;
    }
    return text;
}

const char kOnePortTs[] = "[Version] 2.0\n# Hz S RI R 50\n[Number of Ports] 1\n"
                          "[Number of Frequencies] 2\n[Network Data]\n8e9 0.1 0\n9e9 0.2 0\n"
                          "[End]\n";

struct ImportCase {
    const char* name;
    const char* teFile;
    std::string te;
    const char* tmFile;
    std::string tm;
    bool teAndTm;
    const char* message; // null: imported
};

class ArchImportChecks : public ::testing::TestWithParam<ImportCase> {};

TEST_P(ArchImportChecks, RefusedOrImported) {
    const ImportCase c = GetParam();
    DocumentFixture f;
    f.doc->channels.GetActiveChannel()->m_teAndTm = c.teAndTm;
    const std::string te = (f.dir / c.teFile).string(), tm = (f.dir / c.tmFile).string();
    std::ofstream(te) << c.te;
    std::ofstream(tm) << c.tm;
    const int number = archimport::Import(*f.doc, te, tm);
    if (c.message == nullptr) {
        EXPECT_EQ(number, 2);
        EXPECT_EQ(f.doc->channels.GetChannelCount(), 2);
        EXPECT_TRUE(f.op.Messages().empty()) << f.op.Messages()[0].text;
        return;
    }
    EXPECT_EQ(number, 0);
    EXPECT_EQ(f.doc->channels.GetChannelCount(), 1);
    ASSERT_EQ(f.op.Messages().size(), 1u);
    EXPECT_EQ(f.op.Messages()[0].text, c.message);
    EXPECT_EQ(f.op.Messages()[0].caption, "Error");
}

INSTANTIATE_TEST_SUITE_P(
    Table, ArchImportChecks,
    ::testing::Values(
        ImportCase{"te_only", "a.s2p", TwoPort(5), "b.s2p", "not read", false, nullptr},
        ImportCase{"capital_extension", "a.S2P", TwoPort(5), "b.s2p", TwoPort(5), true, nullptr},
        ImportCase{"half_a_ppm_passes", "a.s2p", TwoPort(201), "b.s2p", TwoPort(201, 100, 0.5),
                   true, nullptr},
        ImportCase{"two_ppm_refused", "a.s2p", TwoPort(201), "b.s2p", TwoPort(201, 100, 2.0),
                   true, "Two files don't have the same frequency settings"},
        ImportCase{"counts_differ", "a.s2p", TwoPort(5), "b.s2p", TwoPort(6), true,
                   "Two files don't have the same number of points"},
        ImportCase{"unsupported", "a.txt", TwoPort(5), "b.s2p", TwoPort(5), true,
                   "Unsupported file format"},
        ImportCase{"tm_unsupported", "a.s2p", TwoPort(5), "b.s3p", TwoPort(5), true,
                   "Unsupported file format"},
        ImportCase{"one_port", "a.ts", kOnePortTs, "b.s2p", TwoPort(2), false,
                   "The file holds no S21 and S12 of two ports."}),
    [](const auto& info) { return std::string(info.param.name); });

// A file kept against 75 ohms holds other coefficients than the analyzer's 50: the network
// of the test, a series impedance Z between the ports, has S21 = 2 R / (Z + 2 R) against a
// reference R, written at 75 ohms and expected at 50.
TEST(ArchImport, AFileAgainstAnotherReferenceIsRenormalisedToFiftyOhms) {
    DocumentFixture f;
    f.doc->channels.GetActiveChannel()->m_teAndTm = false;
    const std::complex<double> z(25.0, 10.0);
    const auto s21 = [&](double r) { return 2 * r / (z + 2 * r); };
    const auto s11 = [&](double r) { return z / (z + 2 * r); };
    std::string text = "# Hz S RI R 75\n";
    for (int k = 0; k < 3; ++k) {
        char line[256];
        std::snprintf(line, sizeof line, "%.10e %.12f %.12f %.12f %.12f %.12f %.12f %.12f %.12f\n",
                      8e9 + 1e9 * k, s11(75).real(), s11(75).imag(), s21(75).real(),
                      s21(75).imag(), s21(75).real(), s21(75).imag(), s11(75).real(),
                      s11(75).imag());
        text += line;
    }
    const std::string te = (f.dir / "75 ohm.s2p").string();
    std::ofstream(te) << text;
    ASSERT_EQ(archimport::Import(*f.doc, te, ""), 2);
    const CArch* arch = f.doc->channels.GetChannel(2);
    ASSERT_NE(arch, nullptr);
    ASSERT_EQ(arch->m_teReflectivityS21.GetSize(), 3);
    for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(arch->m_teReflectivityS21[k].re, s21(50).real(), 1e-9);
        EXPECT_NEAR(arch->m_teReflectivityS21[k].im, s21(50).imag(), 1e-9);
        EXPECT_NEAR(arch->m_teReflectivityS12[k].re, s21(50).real(), 1e-9);
    }
}

// A Touchstone path that is no file is refused by its name before anything is imported; a FIFO
// without a writer does not hold the import.
TEST(ArchImport, APathThatIsNoFileIsRefusedByItsName) {
    DocumentFixture f;
    f.doc->channels.GetActiveChannel()->m_teAndTm = false;
    std::filesystem::create_directory(f.dir / "folder.s2p");
    ASSERT_EQ(::mkfifo((f.dir / "pipe.s2p").c_str(), 0600), 0);
    for (const char* name : {"folder.s2p", "pipe.s2p"}) {
        const std::string path = (f.dir / name).string();
        EXPECT_EQ(archimport::Import(*f.doc, path, ""), 0) << name;
        ASSERT_FALSE(f.op.Messages().empty());
        EXPECT_EQ(f.op.Messages().back().caption, "Error");
        EXPECT_EQ(f.op.Messages().back().text.rfind(path + ": a ", 0), 0u)
            << f.op.Messages().back().text;
        EXPECT_EQ(f.doc->channels.GetChannelCount(), 1);
    }
}

TEST(ArchImport, NewChannelTakesTheFilesSweepAndReflectivityAndUndoes) {
    DocumentFixture f;
    const std::string te = (f.dir / "sheet te.s2p").string(), tm = (f.dir / "t.s2p").string();
    std::ofstream(te) << TwoPort(5);
    std::ofstream(tm) << TwoPort(5, -1, 0.0, 0.5);
    const CMyTrace before = f.doc->legacyTraces[0];
    ASSERT_EQ(archimport::Import(*f.doc, te, tm), 2);
    EXPECT_EQ(GetCommandHistory().GetUndoName(), "Import SNP");
    const CArch* arch = f.doc->channels.GetChannel(2);
    ASSERT_NE(arch, nullptr);
    EXPECT_EQ(arch->GetDescription(), "sheet te");
    EXPECT_EQ(arch->m_numPoints, 5);
    EXPECT_EQ(arch->StartHz(), 8e9);
    EXPECT_EQ(arch->StopHz(), 12e9);
    EXPECT_EQ(arch->m_sweepType, 0);
    ASSERT_EQ(arch->m_frequencies.GetSize(), 5);
    EXPECT_EQ(arch->m_frequencies[4], 12e9);
    // The active channel's result slot is left as it was.
    EXPECT_EQ(f.doc->legacyTraces[0].eArray.GetSize(), before.eArray.GetSize());

    const CDataContainer* result = GetActiveMeasMgr()->GetContainer(
        velloran::arch::kResultType, CMeasDataId(2, 0));
    ASSERT_TRUE(result->valid);
    std::vector<double> fr, x, teDb, tmDb;
    ASSERT_TRUE(result->GetPlotData(1, fr, x, teDb));
    ASSERT_TRUE(result->GetPlotData(2, fr, x, tmDb));
    for (int k = 0; k < 5; ++k) {
        const double magnitude = std::hypot(0.5, 0.1 * k);
        EXPECT_NEAR(teDb[static_cast<std::size_t>(k)], 20 * std::log10(magnitude), 1e-9);
        EXPECT_NEAR(tmDb[static_cast<std::size_t>(k)], 20 * std::log10(0.5 * magnitude), 1e-9);
    }

    GetCommandHistory().Undo();
    EXPECT_EQ(f.doc->channels.GetChannel(2), nullptr);
    EXPECT_EQ(f.doc->channels.GetChannelCount(), 1);
    EXPECT_FALSE(result->valid);
    GetCommandHistory().Redo();
    ASSERT_NE(f.doc->channels.GetChannel(2), nullptr);
    EXPECT_EQ(f.doc->channels.GetChannel(2)->GetDescription(), "sheet te");
    EXPECT_TRUE(result->valid);
    EXPECT_EQ(f.doc->channels.GetChannel(2)->m_teReflectivityS21.GetSize(), 5);
}

} // namespace
