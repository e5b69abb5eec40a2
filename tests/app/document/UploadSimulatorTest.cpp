// "Upload to Analyzer" against the analyzer simulator over loopback: each command's array, as
// the analyzer took it into its data trace, and the message with the command's caption.

#include "app/document/TamrixDoc.h"
#include "instruments/core/IMeas.h"
#include "platform/clock/Clock.h"
#include "platform/com/Creation.h"
#include "platform/operator/ScriptedOperator.h"
#include "platform/ui/core/Profile.h"
#include "sim/mnemonic/MnemonicPersonality.h"
#include "tests/sim/mnemonic/MnemonicPeer.h"
#include "tests/app/document/InstrumentRegistry.h"
#include "tests/sim/vna/SimulatorPeer.h"

#include <cmath>
#include <complex>
#include <filesystem>
#include <gtest/gtest.h>
#include <random>

namespace {

namespace reg = velloran::registry;
namespace op = velloran::op;
using cplx = std::complex<double>;

// The class of a module with upload support: the document decides by this text. The object
// behind it is the module library the test names, talking to the simulator.
constexpr const char* kUploadModuleClsid = "{F6C91E5E-EFF4-11D2-9508-E759F1224F5F}";

// Holder in millimetres: length, sample thickness, distance to the sample, port sections.
constexpr double kHolder = 30.0, kThickness = 10.0, kDistance = 5.0, kPort1 = 2.0, kPort2 = 3.0;

// The value point i of the array numbered k holds: every array and point tells itself apart.
cplx Pattern(int k, int i) {
    return {0.01 * (k + 1) + 1e-4 * i, -0.005 * (k + 1) - 2e-5 * i};
}

enum Source : int {
    kErrorTerm0 = 0, // ED11 .. ES22 as stored: 0 .. 11
    kPlate = 20,     // S11, S21, S12, S22: 20 .. 23
    kEmpty = 24,
    kKeptPlate = 30,
    kKeptEmpty = 34,
    kMeasured = 40,
};

struct UploadRow {
    unsigned id;
    const char* caption;
    bool measurement;
    int model;      // of the channel's last measurement
    int source;     // the pattern the expected array is made from
    double shift;   // mm of air line the expected array is moved through: exp(+j 2 pi f L / v)
    double section; // mm of port sections of relative permittivity 1 it is moved through
                    // (vacuum: exp(+j 2 pi f L / c))
};

// Written from the menu's table; the shifts are those of delay lines: the rotated sets move
// S11 by 2 d, the transmissions by the holder less the sample and the port sections, S22 by
// twice the holder less the sample, the distance and the sections; de-embedding sections of
// permittivity 1 moves each reflection by twice its section and the transmissions by both.
const double kShift11 = 2 * kDistance;
const double kShift21 = kHolder - kThickness - kPort1 - kPort2;
const double kShift22 = 2 * (kHolder - kThickness - kDistance - kPort1 - kPort2);
const UploadRow kUploads[] = {
    {33058, "Upload crosstalk (1,2)", false, 0, 6, 0, 0},
    {33059, "Upload crosstalk (2,1)", false, 0, 3, 0, 0},
    {33060, "Upload directivity (1,1)", false, 0, 0, 0, 0},
    {33061, "Upload directivity (2,2)", false, 0, 9, 0, 0},
    {33062, "Upload load match (1,2)", false, 0, 8, 0, 0},
    {33063, "Upload load match (2,1)", false, 0, 5, 0, 0},
    {33064, "Upload reflection tracking (1,1)", false, 0, 1, 0, 0},
    {33065, "Upload reflection tracking (2,2)", false, 0, 10, 0, 0},
    {33066, "Upload source match (1,1)", false, 0, 2, 0, 0},
    {33067, "Upload source match (2,2)", false, 0, 11, 0, 0},
    {33068, "Upload transmission tracking (1,2)", false, 0, 7, 0, 0},
    {33069, "Upload transmission tracking (2,1)", false, 0, 4, 0, 0},
    {33099, "Upload GRI transmission tracking (1,2)", false, 0, kEmpty + 2, 0, 0},
    {33100, "Upload GRI transmission tracking (2,1)", false, 0, kEmpty + 1, 0, 0},
    {33098, "Upload GRI transmission tracking (1,1)", false, 0, kPlate + 0, 0, 0},
    {33097, "Upload GRI transmission tracking (2,2)", false, 0, kPlate + 3, 0, 0},
    {33096, "Upload GRI transmission crosstalk (1,2)", false, 0, kPlate + 2, 0, 0},
    {33101, "Upload GRI transmission crosstalk (2,1)", false, 0, kPlate + 1, 0, 0},
    {33094, "Upload GRI reflection crosstalk (1,1)", false, 0, kEmpty + 0, 0, 0},
    {33095, "Upload GRI reflection crosstalk (2,2)", false, 0, kEmpty + 3, 0, 0},
    {33116, "Upload GRI plate S11 measurement", true, 0, kKeptPlate + 0, 0, 0},
    {33117, "Upload GRI plate S21 measurement", true, 0, kKeptPlate + 1, 0, 0},
    {33118, "Upload GRI plate S12 measurement", true, 0, kKeptPlate + 2, 0, 0},
    {33119, "Upload GRI plate S22 measurement", true, 0, kKeptPlate + 3, 0, 0},
    {33120, "Upload GRI empty S11 measurement", true, 0, kKeptEmpty + 0, 0, 0},
    {33121, "Upload GRI empty S21 measurement", true, 0, kKeptEmpty + 1, 0, 0},
    {33122, "Upload GRI empty S12 measurement", true, 0, kKeptEmpty + 2, 0, 0},
    {33123, "Upload GRI empty S22 measurement", true, 0, kKeptEmpty + 3, 0, 0},
    {33071, "Upload measured S11", true, 0, kMeasured + 0, 0, 0},
    {33072, "Upload measured S21", true, 0, kMeasured + 1, 0, 0},
    {33073, "Upload measured S12", true, 0, kMeasured + 2, 0, 0},
    {33074, "Upload measured S22", true, 0, kMeasured + 3, 0, 0},
    {33076, "Upload rotated S11", true, 0, kMeasured + 0, kShift11, 0},
    {33077, "Upload rotated S21", true, 0, kMeasured + 1, kShift21, 0},
    {33078, "Upload rotated S12", true, 0, kMeasured + 2, kShift21, 0},
    {33079, "Upload rotated S22", true, 0, kMeasured + 3, kShift22, 0},
    {33081, "Upload rotated and de-embeded S11", true, 0, kMeasured + 0, kShift11, 2 * kPort1},
    {33082, "Upload rotated and de-embeded S21", true, 0, kMeasured + 1, kShift21, kPort1 + kPort2},
    {33083, "Upload rotated and de-embeded S12", true, 0, kMeasured + 2, kShift21, kPort1 + kPort2},
    {33084, "Upload rotated and de-embeded S22", true, 0, kMeasured + 3, kShift22, 2 * kPort2},
    {33105, "Upload short backed sample  measurement", true, 3, kMeasured + 0, 0, 0},
    {33110, "Upload sample and backing measurement", true, 4, kMeasured + 0, 0, 0},
    {33111, "Upload backing measurement", true, 4, kMeasured + 3, 0, 0},
    {33112, "Upload single sample  measurement", true, 5, kMeasured + 0, 0, 0},
    {33113, "Upload single sample  measurement", true, 5, kMeasured + 3, 0, 0},
    {33108, "Upload sample and backing measurement", true, 6, kMeasured + 0, 0, 0},
    {33109, "Upload sample,backing and dielectric measurement", true, 6, kMeasured + 1, 0, 0},
};

void Fill(CData& data, int k, int points) {
    data.SetSize(points);
    for (int i = 0; i < points; ++i) {
        data[i] = CComplex(Pattern(k, i).real(), Pattern(k, i).imag());
    }
}

// Every array a command can send, from the patterns, for a channel whose last measurement was
// taken with model.
void FillChannel(CLine& line, int model) {
    const int n = line.sweep.numPoints;
    for (int t = 0; t < 12; ++t) {
        Fill(line.calibration.errorTerms[t], kErrorTerm0 + t, n);
    }
    const struct {
        TwoPortData* data;
        int first;
    } sets[] = {{&line.standards.plate, kPlate},
                {&line.standards.empty, kEmpty},
                {&line.standards.keptPlate, kKeptPlate},
                {&line.standards.keptEmpty, kKeptEmpty},
                {&line.measured, kMeasured}};
    for (const auto& set : sets) {
        int k = set.first;
        for (CData* a : set.data->All()) {
            Fill(*a, k++, n);
        }
    }
    line.options.model = model;
    line.options.measuredModel = model;
    line.hasMeasurement = 1;
    line.holder.holderType = COAX;
    line.holder.lengthUnit = MM;
    line.holder.holderLength = kHolder;
    line.holder.sampleThickness = kThickness;
    line.holder.distanceToSample = kDistance;
    line.holder.port1Thickness = kPort1;
    line.holder.port2Thickness = kPort2;
    line.holder.port1EpsReal = line.holder.port2EpsReal = 1.0; // air: pure delay lines
    line.holder.port1EpsImag = line.holder.port2EpsImag = 0.0;
    line.holder.cutoffFrequency = 0.0;
    line.corrections.deembed = 1;
}

IMeas* CreateFromLibrary(const char* library, const char* clsid) {
    const auto guid = velloran::com::parseGuid(clsid);
    void* object = nullptr;
    if (!guid || velloran::com::createInstanceFromLibrary(library, *guid, nullptr, IMeas::iid,
                                                          &object) != velloran::com::S_OK) {
        return nullptr;
    }
    return static_cast<IMeas*>(object);
}

// A document whose analyzer is the simulator behind address, reached by the module library.
class UploadDocument {
public:
    UploadDocument(const std::string& address, const char* library, const char* moduleClsid)
        : dir_(std::filesystem::temp_directory_path() /
               ("velloran-upload-" + std::to_string(std::random_device{}()))),
          useOp_(ops) {
        std::filesystem::create_directories(dir_);
        store_ = std::make_unique<reg::Store>(dir_ / "registry.txt");
        doctest::StoreInstrument(*store_, kUploadModuleClsid, address);
        doc = std::make_unique<CTamrixDoc>(profile_, *store_, headless);
        doc->SetDocumentsFolder(dir_ / "Documents");
        doc->SetInstrumentFactory([library, moduleClsid](const std::string&) {
            return CreateFromLibrary(library, moduleClsid);
        });
    }
    ~UploadDocument() {
        doc.reset();
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    UploadDocument(const UploadDocument&) = delete;
    UploadDocument& operator=(const UploadDocument&) = delete;

    // Connects as the first idle step does; the operator is told nothing on the way.
    CLine& Connect() {
        doc->RunFirstIdleStep();
        EXPECT_NE(doc->instrument, nullptr)
            << (ops.Messages().empty() ? "" : ops.Messages()[0].text);
        EXPECT_TRUE(ops.Messages().empty());
        return *doc->channels.GetActiveChannel();
    }

private:
    std::filesystem::path dir_;
    velloran::ui::MemoryProfile profile_;
    std::unique_ptr<reg::Store> store_;

public:
    op::ScriptedOperator ops;

private:
    op::ScopedOperator useOp_;

public:
    NoDocumentHost headless;
    std::unique_ptr<CTamrixDoc> doc;
};

velloran::sim::AnalyzerConfig HandheldConfig() {
    velloran::sim::AnalyzerConfig c;
    c.identification = "Trekla,T4428W,SIM0042,2.1";
    c.maxPoints = 1601;
    c.minFrequency = 30e3;
    c.maxFrequency = 6e9;
    return c;
}

using Downloads = std::map<std::pair<int, int>, std::vector<cplx>>;

TEST(UploadSimulator, EachCommandSendsItsArrayToTheAnalyzersDataTrace) {
    velloran::testing::SimulatorPeer sim(HandheldConfig());
    UploadDocument d(sim.server.socketResource(), TREKMOD_MODULE,
                     "{F6C91E5E-EFF4-11D2-9508-E759F1224F5D}");
    CLine& line = d.Connect();
    ASSERT_NE(d.doc->instrument, nullptr);
    const int n = line.sweep.numPoints;
    ASSERT_GT(n, 2);
    ASSERT_EQ(line.sweep.frequencyList.GetSize(), n);
    // The empty line is air: the channel's speed of light times its air velocity factor.
    const double airSpeed = line.constants.speedOfLight * line.constants.airVelocityFactor;
    const auto [receiver, source] = sim.server.withAnalyzer(
        [](auto& a) { return std::pair(a.state().receiverPort, a.state().sourcePort); });

    for (const UploadRow& row : kUploads) {
        SCOPED_TRACE(row.id);
        FillChannel(line, row.model);
        sim.server.withAnalyzer([](auto& a) {
            a.state().downloaded.clear();
            return 0;
        });
        const std::size_t shown = d.ops.Messages().size();
        ASSERT_TRUE(d.doc->ExecuteCommand(row.id));
        ASSERT_EQ(d.ops.Messages().size(), shown + 1);
        const auto& message = d.ops.Messages().back();
        EXPECT_EQ(message.caption, row.caption);
        EXPECT_EQ(message.text, row.measurement ? "The measurement was sent to data."
                                                : "The error term was sent to data.");
        EXPECT_EQ(message.style, 0u);

        sim.server.waitUntilIdle();
        const Downloads downloads =
            sim.server.withAnalyzer([](auto& a) { return a.state().downloaded; });
        ASSERT_EQ(downloads.size(), 1u);
        // Into the parameter the analyzer shows: the command selects none.
        EXPECT_EQ(downloads.begin()->first, std::pair(receiver, source));
        const std::vector<cplx>& got = downloads.begin()->second;
        ASSERT_EQ(static_cast<int>(got.size()), n);
        for (int i = 0; i < n; ++i) {
            const double f = line.sweep.frequencyList[i];
            const double phase = 2 * M_PI * f * 1e-3 *
                                 (row.shift / airSpeed + row.section / line.constants.speedOfLight);
            const cplx expected = Pattern(row.source, i) * std::polar(1.0, phase);
            EXPECT_NEAR(got[i].real(), expected.real(), 1e-9) << i;
            EXPECT_NEAR(got[i].imag(), expected.imag(), 1e-9) << i;
        }
    }
}

TEST(UploadSimulator, AnArrayOfAnotherSweepIsNotSent) {
    velloran::testing::SimulatorPeer sim(HandheldConfig());
    UploadDocument d(sim.server.socketResource(), TREKMOD_MODULE,
                     "{F6C91E5E-EFF4-11D2-9508-E759F1224F5D}");
    CLine& line = d.Connect();
    FillChannel(line, 0);
    // The points were changed and nothing was measured since.
    line.sweep.numPoints += 10;
    const std::size_t shown = d.ops.Messages().size();
    for (const UploadRow& row : kUploads) {
        d.doc->ExecuteCommand(row.id);
    }
    ASSERT_EQ(d.ops.Messages().size(), shown + std::size(kUploads));
    for (std::size_t r = 0; r < std::size(kUploads); ++r) {
        const auto& message = d.ops.Messages()[shown + r];
        EXPECT_EQ(message.caption, kUploads[r].caption);
        EXPECT_EQ(message.text, kUploads[r].measurement ? "The measurement does not exist."
                                                        : "The error term does not exist.");
    }
    sim.server.waitUntilIdle();
    EXPECT_TRUE(sim.server.withAnalyzer([](auto& a) { return a.state().downloaded.empty(); }));
}

// The module of the desktop analyzers refuses an array that does not fit the analyzer's sweep,
// as when the sweep was changed at the front panel after the measurement: the operator is told
// that nothing arrived, not that it was sent.
TEST(UploadSimulator, ADownloadTheModuleRefusesIsReportedAsNotSent) {
    // On real time, as the module library keeps it.
    velloran::sim::Server server(
        velloran::testing::mnemonicConfig("VELLORAN DalqmodA SIM0001 7.74"),
        std::make_unique<velloran::sim::MnemonicPersonality>(), velloran::clock::realClock());
    UploadDocument d(server.hislipResource(), DALQMOD_MODULE,
                     "{F6C91E5E-EFF4-11D2-9508-E759F1224F5B}");
    CLine& line = d.Connect();
    ASSERT_NE(d.doc->instrument, nullptr);
    FillChannel(line, 0);
    ASSERT_EQ(d.doc->instrument->SetS21(), 0);

    // The sweep as measured: the term arrives.
    std::size_t shown = d.ops.Messages().size();
    d.doc->ExecuteCommand(33059);
    ASSERT_EQ(d.ops.Messages().size(), shown + 1);
    EXPECT_EQ(d.ops.Messages().back().text, "The error term was sent to data.");
    server.waitUntilIdle();
    const std::vector<cplx> data = server.withAnalyzer([](auto& a) { return a.state().data; });
    ASSERT_EQ(static_cast<int>(data.size()), line.sweep.numPoints);
    for (int i = 0; i < line.sweep.numPoints; ++i) {
        EXPECT_EQ(data[i], Pattern(3, i)) << i; // binary: exact
    }

    const int analyzerPoints = server.withAnalyzer([&](auto& a) {
        a.state().points = line.sweep.numPoints + 50;
        return a.state().points;
    });
    ASSERT_NE(analyzerPoints, line.sweep.numPoints);
    for (unsigned id : {33059u, 33071u}) {
        SCOPED_TRACE(id);
        shown = d.ops.Messages().size();
        d.doc->ExecuteCommand(id);
        ASSERT_EQ(d.ops.Messages().size(), shown + 1);
        EXPECT_EQ(d.ops.Messages().back().text, "The data could not be sent to the analyzer.");
        EXPECT_EQ(d.ops.Messages().back().caption,
                  id == 33059u ? "Upload crosstalk (2,1)" : "Upload measured S11");
    }
}

} // namespace
