// "Import...": a one-port Touchstone file of the simulator's own probe model (a second
// implementation of the probe's reflection) solved into the material it was made from, in a
// new channel that keeps the file's frequencies and shows its "Data" trace, one undoable step
// whose note can be suppressed; a two-port file's S11; refusals.

#include "chart/plot/PlotModel.h"
#include "chart/trace/NewTrace.h"
#include "methods/probe/document/VovurDoc.h"
#include "model/command/CommandHistory.h"
#include "model/containers/ActiveMeasMgr.h"
#include "model/containers/DataContainer.h"
#include "platform/operator/ScriptedOperator.h"
#include "platform/ui/core/Profile.h"
#include "sim/vna/ProbeAperture.h"
#include "tests/methods/probe/support/ChartsHost.h"
#include "tests/platform/registry/TempDir.h"

#include <complex>
#include <cstdio>
#include <fstream>
#include <gtest/gtest.h>

namespace {

namespace op = velloran::op;
using cplx = std::complex<double>;

// Members are declared in the order they are needed: doc is built from profile and dir, and use
// installs who before doc exists. Destruction runs backwards, so doc goes while the folder and the
// operator are still there.
struct Doc {
    Doc() : doc(profile, velloran::registry::Store(dir.path() / "r.txt")) {
        // The manager is reached through a global function, so data left by an earlier test could
        // otherwise satisfy the HasData check.
        GetActiveMeasMgr()->RemoveAll();
        who.AnswerMessage(op::kAnswerOk);
    }
    TempDir dir;
    velloran::ui::MemoryProfile profile;
    op::ScriptedOperator who;
    op::ScopedOperator use{who};
    CVovurDoc doc;
};

// A non-uniform list of frequencies in GHz and the probe's reflection on eps at each.
const double kGhz[] = {0.5, 0.8, 1.7, 2.0, 3.1};
const cplx kEps(30.0, -4.0);

// Seventeen significant digits bring a double back unchanged, so the text adds no error to the
// solved material. Nine are enough for the short frequencies in kGhz.
std::string Record(double ghz, cplx g) {
    char line[200];
    std::snprintf(line, sizeof line, "%.9g %.17g %.17g", ghz, g.real(), g.imag());
    return line;
}

TEST(VovurImport, OnePortFileSolvedInANewChannel) {
    Doc d;
    const auto file = d.dir.path() / "oil.s1p";
    {
        std::ofstream out(file);
        out << "! simulated\n# GHz S RI R 50\n";
        // The file states GHz but the simulator takes Hz: the first row says 0.5 and is simulated
        // at 5e8.
        for (double f : kGhz)
            out << Record(f, velloran::sim::probeReflection(1, false, f * 1e9, kEps)) << "\n";
    }
    ASSERT_TRUE(d.doc.ImportTouchstone(file.string()));
    // A new document has one channel and numbers count from one, so the import lands in channel 2.
    ASSERT_EQ(d.doc.channels.GetChannelCount(), 2);
    const CProbe& p = *d.doc.channels.GetChannel(2);
    EXPECT_EQ(p.GetDescription(), "oil");
    ASSERT_EQ(p.m_freqs.GetSize(), 5);
    for (int i = 0; i < 5; ++i) {
        EXPECT_DOUBLE_EQ(p.m_freqs[i], kGhz[i] * 1e9);
        // Results hold losses positive.
        EXPECT_NEAR(p.m_result[i].re, kEps.real(), 1e-6 * std::abs(kEps));
        // The model's eps is 30 - 4j, so the stored imaginary part must be +4, within 1e-6 x
        // |eps|, about 3e-5.
        EXPECT_NEAR(p.m_result[i].im, -kEps.imag(), 1e-6 * std::abs(kEps));
    }
    EXPECT_TRUE(GetActiveMeasMgr()->HasData(8, CMeasDataId(2, 0)));
    EXPECT_EQ(d.doc.legacyTraces[0].eArray.GetSize(), 5);
}

TEST(VovurImport, TwoPortFileUsesItsS11) {
    Doc d;
    const auto file = d.dir.path() / "two.S2P";
    {
        std::ofstream out(file);
        out << "# GHz S RI R 50\n";
        // A two-port row holds S11, S21, S12 and S22 as pairs. S11 alone carries the probe's
        // reflection, so solving from another pair would miss kEps.
        for (double f : kGhz)
            out << Record(f, velloran::sim::probeReflection(1, false, f * 1e9, kEps))
                << " 0.1 0 0.1 0 0.5 0\n";
    }
    ASSERT_TRUE(d.doc.ImportTouchstone(file.string()));
    const CProbe& p = *d.doc.channels.GetChannel(2);
    EXPECT_NEAR(p.m_result[2].re, kEps.real(), 1e-6 * std::abs(kEps));
}

TEST(VovurImport, OtherExtensionsAndBrokenFilesAreRefused) {
    Doc d;
    const auto txt = d.dir.path() / "data.txt";
    // The temporary stream is closed at the end of the statement, so the file is complete before
    // the import. Its content is well formed, which leaves the extension as the reason for
    // refusal.
    std::ofstream(txt) << "# GHz S RI R 50\n1 0.5 0\n";
    EXPECT_FALSE(d.doc.ImportTouchstone(txt.string()));
    EXPECT_EQ(d.who.Messages().back().text, "Unsupported file format");
    EXPECT_EQ(d.who.Messages().back().caption, "Error");
    const auto bad = d.dir.path() / "bad.s1p";
    std::ofstream(bad) << "# GHz S RI R 50\n1 x 0\n";
    EXPECT_FALSE(d.doc.ImportTouchstone(bad.string()));
    EXPECT_EQ(d.doc.channels.GetChannelCount(), 1);
}

// The operator ticks the note's "do not show again" box the first time.
class TickingHost : public probetest::ChartsHost {
public:
    // Returning true stands for the ticked box; the note is recorded first, so a second showing
    // would lengthen the list.
    bool ShowSuppressible(const std::string& text, const std::string& caption) override {
        notes.push_back(caption + ": " + text);
        return true;
    }
    std::vector<std::string> notes;
};

TEST(VovurImport, OneUndoTakesTheChannelAndItsTraceAwayAndTheNoteCanBeSuppressed) {
    Doc d;
    TickingHost host;
    host.charts.ResetView();
    d.doc.SetHost(&host);
    const auto file = d.dir.path() / "oil.s1p";
    {
        std::ofstream out(file);
        out << "# GHz S RI R 50\n";
        for (double f : kGhz)
            out << Record(f, velloran::sim::probeReflection(1, false, f * 1e9, kEps)) << "\n";
    }
    CPlotModel* chart = host.charts.GetActivePlot();
    ASSERT_NE(chart, nullptr);
    // Trace indexes count from zero, so the count before the import is also the index of the trace
    // it appends.
    const int traces = chart->GetTraceCount();
    ASSERT_TRUE(d.doc.ImportTouchstone(file.string()));
    EXPECT_EQ(GetCommandHistory().GetUndoName(), "Import SNP");
    EXPECT_EQ(host.notes, (std::vector<std::string>{
                              "Import: The data trace will be created in a new channel."}));
    ASSERT_EQ(chart->GetTraceCount(), traces + 1);
    const CNewTrace* data = chart->GetTrace(traces);
    EXPECT_EQ(data->GetName(), "Data");
    EXPECT_EQ(data->GetChannel(), 2);
    std::vector<double> f, x, y;
    ASSERT_TRUE(data->GetDataContainer()->GetPlotData(1, f, x, y));
    ASSERT_EQ(y.size(), 5u);
    EXPECT_NEAR(y[2], kEps.real(), 1e-6 * std::abs(kEps));

    GetCommandHistory().Undo();
    EXPECT_EQ(d.doc.channels.GetChannelCount(), 1);
    EXPECT_EQ(chart->GetTraceCount(), traces);
    GetCommandHistory().Redo();
    ASSERT_EQ(d.doc.channels.GetChannelCount(), 2);
    EXPECT_EQ(d.doc.channels.GetChannel(2)->GetDescription(), "oil");
    EXPECT_EQ(chart->GetTraceCount(), traces + 1);

    // Ticked once, the note stays away.
    ASSERT_TRUE(d.doc.ImportTouchstone(file.string()));
    EXPECT_EQ(host.notes.size(), 1u);
    // One channel from the start, one brought back by Redo and one from this second import.
    EXPECT_EQ(d.doc.channels.GetChannelCount(), 3);
    // The host is declared after d and so is destroyed first; the document has to let go of it
    // before that.
    d.doc.SetHost(nullptr);
}

} // namespace
