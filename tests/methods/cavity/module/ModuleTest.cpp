// The cavity engine's module library as the Cavity application meets it: created by class id
// and ProgID through the module layer, measuring through the handheld analyzers' module
// against the simulator over loopback, describing its failures, and embedding its window.
#include "methods/cavity/engine/ICavityEngine.h"
#include "platform/com/ClassRegistry.h"
#include "platform/com/Creation.h"
#include "sim/vna/Resonator.h"
#include "tests/methods/cavity/TestStore.h"
#include "tests/sim/vna/SimulatorPeer.h"

#include <QApplication>
#include <QLabel>
#include <QWidget>
#include <cmath>
#include <gtest/gtest.h>
#include <memory>

namespace {

namespace com = velloran::com;

QApplication& App() {
    // QApplication keeps a reference to argc and uses the argv array for as long as it lives, so
    // these are static and not locals that end with the call. The list closes with a null pointer
    // as main's does, and argc counts the name alone.
    static int argc = 1;
    static char name[] = "cavity-module-test";
    static char* argv[] = {name, nullptr};
    // Never destroyed: widgets of the tests may outlive static destruction order.
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

// Asks the engine for its error interface, copies the text out and gives back the reference
// QueryInterface added. The marker for a missing interface differs from the empty text, so a test
// that expects "" cannot pass just because the interface is absent.
std::string Description(ICavityEngine* engine) {
    void* object = nullptr;
    if (engine->QueryInterface(IEngineErrorInfo::iid, &object) != com::S_OK)
        return "(no error info)";
    auto* info = static_cast<IEngineErrorInfo*>(object);
    com::BStr text;
    info->GetDescription(text.put());
    info->Release();
    return text.ansi();
}

// Each test gets an engine of its own. The store is a member, so it exists before SetUp creates
// the engine and is still there when TearDown releases it.
class EngineModule : public ::testing::Test {
protected:
    cavitytest::TestStore store;
    // The one reference the fixture owns. It stays null when SetUp stops at a failed assertion,
    // and a test that releases the engine itself must set it to null again.
    ICavityEngine* engine = nullptr;

    void SetUp() override {
        // Qt needs the application object before any widget is made.
        App();
        void* object = nullptr;
        // Creation hands out IUnknown and the engine's own interface is then queried from it,
        // which makes two references. The first is released below, so a single Release in TearDown
        // balances the count.
        ASSERT_EQ(com::CoCreateInstance(cavity::kEngineClsid, nullptr, com::CLSCTX_INPROC_SERVER,
                                        com::IUnknown::iid, &object),
                  com::S_OK)
            << com::lastCreationError();
        auto* unknown = static_cast<com::IUnknown*>(object);
        void* typed = nullptr;
        ASSERT_EQ(unknown->QueryInterface(ICavityEngine::iid, &typed), com::S_OK);
        unknown->Release();
        engine = static_cast<ICavityEngine*>(typed);
    }
    void TearDown() override {
        if (engine)
            engine->Release();
    }
};

// One unknown name makes the whole lookup answer DISP_E_UNKNOWNNAME, yet the names that were found
// still get their identifiers and the unknown one gets -1. The lower-case measurefandq finds 2, so
// case does not matter.
TEST_F(EngineModule, IsFoundByItsProgIdAndNamesItsOperationsInTableOrder) {
    com::CLSID clsid{};
    ASSERT_EQ(com::clsidFromProgId(store.Store(), "Cavity.FsQ.1", clsid), com::S_OK);
    EXPECT_EQ(clsid, cavity::kEngineClsid);
    const char* names[] = {"CreateView", "measurefandq", "GetStatusText", "GoToLocal", "Nothing"};
    std::int32_t ids[5] = {};
    EXPECT_EQ(engine->GetIDsOfNames(com::IID{}, names, 5, 0, ids), com::DISP_E_UNKNOWNNAME);
    EXPECT_EQ(ids[0], 1);
    EXPECT_EQ(ids[1], 2);
    EXPECT_EQ(ids[2], 16);
    EXPECT_EQ(ids[3], 19);
    EXPECT_EQ(ids[4], -1);
}

TEST_F(EngineModule, MeasuresTheResonanceThroughTheInstrumentModuleAndCalculates) {
    velloran::sim::AnalyzerConfig config;
    config.resonator.kind = velloran::sim::Resonator::Kind::Cavity;
    config.resonator.resonance = 3.2e9;
    config.resonator.q = 5000;
    velloran::testing::SimulatorPeer sim(config);
    // The simulator's address must be in the store before SelectInstrument, which connects through
    // it.
    store.StoreInstrument(sim.server.socketResource());
    ASSERT_EQ(engine->SelectInstrument(1), com::S_OK) << Description(engine);
    // Ten bandwidths around the peak: 3.2 GHz / 5000 is 640 kHz, so the sweep is 6.4 MHz wide,
    // from 3.1968 to 3.2032 GHz.
    const float span = 10 * 3.2e9f / 5000;
    ASSERT_EQ(engine->SetRange(3.2e9f - span / 2, 3.2e9f + span / 2, -5, 300, 301), com::S_OK);
    float fs = 0, q = 0;
    ASSERT_EQ(engine->MeasureFandQ(&fs, &q), com::S_OK) << Description(engine);
    // The tolerance is 3.2 kHz. Neighbouring floats at this frequency lie 256 Hz apart, so an
    // exact comparison would ask too much.
    EXPECT_NEAR(fs, 3.2e9, 1e-6 * 3.2e9);
    EXPECT_NEAR(q, 5000, 50);
    com::BStr status;
    ASSERT_EQ(engine->GetStatusText(status.put()), com::S_OK);
    // The commas on both sides pin the word to a field of its own, so the same word inside an
    // instrument name would not match.
    EXPECT_NE(status.ansi().find(",Online,"), std::string::npos) << status.ansi();
    std::int32_t p1 = 0, p2 = 0;
    ASSERT_EQ(engine->GetPorts(&p1, &p2), com::S_OK);
    EXPECT_EQ(p1, 1);
    EXPECT_EQ(p2, 2);
    float er = 0, ei = 0;
    // The arguments run Vc, fc, Qc, Vs, fs, Qs: the empty cavity first, then the sample.
    ASSERT_EQ(engine->CalculateASTM(2e-5f, 3.2e9f, 5000, 5e-8f, 3.1e9f, 4000, &er, &ei), com::S_OK);
    // e' = 1 + (fc - fs) Vc / (2 fs Vs), e'' = Vc / (4 Vs) (1/Qs - 1/Qc), in floats' precision
    EXPECT_NEAR(er, 1 + 0.1e9 * 2e-5 / (2 * 3.1e9 * 5e-8), 1e-5);
    // With these numbers e' is 1 + 2000 / 310 = 7.4516, and e'' is 100 * (0.00025 - 0.0002) =
    // 0.005.
    EXPECT_NEAR(ei, 2e-5 / (4 * 5e-8) * (1 / 4000.0 - 1 / 5000.0), 1e-7);
    EXPECT_EQ(engine->GoToLocal(), com::S_OK);
    // Shutdown ends the connection but not the object: the engine still answers GetStatusText, now
    // as offline.
    EXPECT_EQ(engine->Shutdown(), com::S_OK);
    // A result of its own: the caller frees each text it is handed.
    com::BStr offline;
    ASSERT_EQ(engine->GetStatusText(offline.put()), com::S_OK);
    EXPECT_NE(offline.ansi().find(",Offline,"), std::string::npos) << offline.ansi();
}

// The failures and the success share one engine, so each description must replace the one before
// it. The outputs start at -1, a value that shows whether a failed call wrote to them.
TEST_F(EngineModule, AFailedOperationAnswersAFailureCodeAndDescribesIt) {
    float fs = 0, q = 0, er = -1, ei = -1;
    // This test selects no instrument, so measuring has nothing to talk to.
    EXPECT_EQ(engine->MeasureFandQ(&fs, &q), com::E_FAIL);
    EXPECT_NE(Description(engine).find("No instrument is connected"), std::string::npos);
    const std::string missing = (store.Dir() / "missing.spdr").string();
    EXPECT_EQ(engine->CalculateSPDR(1e-3f, 5e9f, 1e4f, 4.9e9f, 9e3f, missing.c_str(), &er, &ei),
              com::E_FAIL);
    EXPECT_NE(Description(engine).find(missing), std::string::npos) << Description(engine);
    EXPECT_EQ(er, -1);
    // The start of 3 GHz lies above the stop of 2 GHz. A bad argument has its own code, apart from
    // the E_FAIL of an operation that could not be carried out.
    EXPECT_EQ(engine->SetRange(3e9f, 2e9f, 0, 1000, 201), com::E_INVALIDARG);
    EXPECT_NE(Description(engine).find("stop frequency"), std::string::npos);
    EXPECT_EQ(engine->CalculateASTM(2e-5f, 3.2e9f, 5000, 5e-8f, 3.1e9f, 4000, &er, &ei), com::S_OK);
    // A successful call clears the description left by the failed one.
    EXPECT_EQ(Description(engine), "");
    com::BStr path("/no/such/setup.cav");
    EXPECT_TRUE(com::failed(engine->OpenSetupFile(path.get())));
    EXPECT_NE(Description(engine).find("/no/such/setup.cav"), std::string::npos);
}

TEST_F(EngineModule, CreateViewMakesTheEngineWindowAChildOfTheParent) {
    QWidget parent;
    parent.resize(800, 600);
    std::int64_t window = 0;
    std::int32_t width = 0, height = 0;
    // The interface carries windows as 64-bit integers, and here the integer is the QWidget
    // pointer itself. It is cast back the same way below, which works because both sides share one
    // process.
    ASSERT_EQ(engine->CreateView(static_cast<std::int64_t>(reinterpret_cast<std::intptr_t>(&parent)),
                                 &window, &width, &height),
              com::S_OK);
    auto* child = reinterpret_cast<QWidget*>(static_cast<std::intptr_t>(window));
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(child->parentWidget(), &parent);
    // The engine reports the size it took: 760 of the parent's 800 in width and the full 600 in
    // height.
    EXPECT_EQ(width, 760);
    EXPECT_EQ(height, 600);
    auto* results = child->findChild<QLabel*>(QStringLiteral("results"));
    ASSERT_NE(results, nullptr);
    EXPECT_TRUE(results->text().contains(QStringLiteral("Resonance: not measured")));
    float er = 0, ei = 0;
    ASSERT_EQ(engine->CalculateASTM(2e-5f, 3.2e9f, 5000, 5e-8f, 3.1e9f, 4000, &er, &ei), com::S_OK);
    // The same label is read again without running the event loop, so the engine must refresh its
    // window within the call.
    EXPECT_TRUE(results->text().contains(QStringLiteral("Permittivity: e' = ")));
    // The engine goes first: its window goes with it, and the parent lives on.
    engine->Release();
    // Keeps TearDown from releasing the engine a second time.
    engine = nullptr;
    // No events are processed here after the release, so a window merely queued for deletion would
    // still be found.
    EXPECT_TRUE(parent.findChildren<QWidget*>(QStringLiteral("cavityEngineWindow")).isEmpty());
}

} // namespace
