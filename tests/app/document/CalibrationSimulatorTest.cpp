// The calibration menu of the document against the analyzer simulator's free-space fixture,
// through the Trekmod module's analyzer class over a loopback socket: the GRL entry with a
// scripted wizard, then Trigger Measurement gives the slab's material. A cancelled wizard
// and an analyzer that refuses keep the previous calibration.

#include "app/document/DocumentCommands.h"
#include "app/document/TamrixDoc.h"
#include "engine/line/LineEnums.h"
#include "instruments/core/IMeas.h"
#include "instruments/core/KnownModules.h"
#include "instruments/core/Meas.h"
#include "instruments/trekmod/Q36x.h"
#include "platform/operator/ScriptedOperator.h"
#include "platform/ui/core/Profile.h"
#include "tests/engine/line_calibration/FixtureAnalyzer.h"
#include "tests/setup/line/calibration/ScriptedRunner.h"
#include "tests/app/document/InstrumentRegistry.h"
#include "tests/sim/vna/SimulatorPeer.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

namespace {

namespace reg = velloran::registry;
namespace op = velloran::op;
namespace wiz = velloran::calwizard;
using namespace grltest;
using Standard = velloran::sim::Fixture::Standard;

constexpr const char* kTrekmodClsid = "{F6C91E5E-EFF4-11D2-9508-E759F1224F5D}";

// A host without windows whose calibration sheet is the test's script.
class ScriptedSheetHost : public NoDocumentHost {
public:
    explicit ScriptedSheetHost(wiz::WizardRunner& runner) : runner_(runner) {}
    wiz::WizardRunner* CalibrationRunner() override { return &runner_; }

private:
    wiz::WizardRunner& runner_;
};

class CalibrationSimulator : public ::testing::Test {
protected:
    CalibrationSimulator()
        : dir(std::filesystem::temp_directory_path() /
              ("velloran-calsim-" + std::to_string(std::random_device{}()))),
          sim(FixtureAnalyzer()), useOp(ops) {
        std::filesystem::create_directories(dir);
        store = std::make_unique<reg::Store>(dir / "registry.txt");
        doctest::StoreInstrument(*store, kTrekmodClsid, sim.server.socketResource());
        doc = std::make_unique<CTamrixDoc>(profile, *store, host);
        doc->SetDocumentsFolder(dir / "Documents");
        // The module's analyzer class on the simulator's virtual clock, so that its waits
        // for sweeps take no real time.
        doc->SetInstrumentFactory([this](const std::string& clsid) -> IMeas* {
            if (clsid != kTrekmodClsid) {
                return nullptr;
            }
            auto driver = std::make_unique<CQ36x>(
                sim.clock,
                velloran::trekmod::TrekmodSettings(
                    *store, reg::Profile("Brisdel", "Brisdel Technologies Lumex", *store)));
            return new CMeas(velloran::instruments::TrekmodModuleInfo(), std::move(driver));
        });
        doc->RunFirstIdleStep();
        if (doc->instrument == nullptr) {
            ADD_FAILURE() << "the document did not connect";
            return;
        }
        CLine& line = Line();
        line.holder.holderType = FREESPACE;
        line.holder.lengthUnit = MM;
        line.holder.holderLength = HolderLength() * 1000.0;
        line.holder.sampleThickness = HolderLength() * 1000.0;
        line.holder.distanceToSample = 0;
        line.holder.cutoffFrequency = 0;
        line.options.model = NRW;
        line.SetStartFrequency(kStart);
        line.SetStopFrequency(kStop);
        line.sweep.numPoints = kPoints;
        line.calibration.calSetName = "Before";
        doc->SetupActiveInstrument();
        mark = ops.Messages().size();
    }
    ~CalibrationSimulator() override {
        doc.reset();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }

    CLine& Line() { return *doc->channels.GetActiveChannel(); }
    // What the operator was told since the mark.
    std::vector<std::string> Told() const {
        std::vector<std::string> texts;
        for (std::size_t i = mark; i < ops.Messages().size(); ++i) {
            texts.push_back(ops.Messages()[i].text);
        }
        return texts;
    }
    void Fit(Standard s) {
        sim.server.waitUntilIdle();
        sim.server.withAnalyzer([s](velloran::sim::Analyzer& a) {
            a.config().fixture.standard = s;
            return 0;
        });
    }

    // The operator on the free-space wizard: the analyzer's port calibration chosen, the
    // plate's echo searched from 50 ps to 0.5 ns, the plate and the empty holder put in
    // before their pages measure them.
    int Operate(wiz::CalibrationSheet& sheet) {
        for (size_t i = static_cast<size_t>(sheet.startPage); i < sheet.pages.size(); ++i) {
            const bool ok = std::visit(
                [&](auto* page) {
                    using Page = std::remove_pointer_t<decltype(page)>;
                    page->OnSetActive();
                    if constexpr (std::is_same_v<Page, wiz::CCalToModify>) {
                        page->selectedIndex = 0;
                        return page->OnWizardNext();
                    } else if constexpr (std::is_same_v<Page, wiz::CTimeDomainParameters>) {
                        page->edits.searchStart = "0.05";
                        page->edits.searchStop = "0.5";
                        page->edits.gateSpan = "0.2";
                        page->edits.shapeIndex = 2; // "Normal"
                        page->OnKillActive();
                        return true;
                    } else if constexpr (std::is_same_v<Page, wiz::CMeasurePlate>) {
                        Fit(Standard::Plate);
                        page->OnMeasure();
                        return page->measured;
                    } else if constexpr (std::is_same_v<Page, wiz::CMeasureEmpty>) {
                        Fit(Standard::Empty);
                        page->OnMeasure();
                        return page->measured;
                    } else if constexpr (std::is_same_v<Page, wiz::CSaveCalibration>) {
                        page->editText = "Horn fixture";
                        if (page->lastPage) {
                            page->OnWizardFinish();
                            return true;
                        }
                        return page->OnKillActive();
                    } else {
                        return false;
                    }
                },
                sheet.pages[i]);
            if (!ok) {
                return wiz::kSheetCancel;
            }
        }
        return wiz::kSheetOk;
    }

    std::filesystem::path dir;
    velloran::testing::SimulatorPeer sim;
    velloran::ui::MemoryProfile profile;
    std::unique_ptr<reg::Store> store;
    op::ScriptedOperator ops;
    op::ScopedOperator useOp;
    wiz::testing::ScriptedRunner runner;
    ScriptedSheetHost host{runner};
    std::unique_ptr<CTamrixDoc> doc;
    std::size_t mark = 0;
};

TEST_F(CalibrationSimulator, GrlFromTheMenuThenTriggerGivesTheSlabsMaterial) {
    ASSERT_NE(doc->instrument, nullptr);
    runner.Then([this](wiz::CalibrationSheet& sheet) { return Operate(sheet); });
    ops.AnswerMessage(op::kAnswerNo); // measure ungated: the calibration alone corrects
    EXPECT_TRUE(doc->ExecuteCommand(vudo_cmd::kGrlFromCalSet));
    ASSERT_EQ(runner.captions, std::vector<std::string>{"Freespace Calibration"});
    ASSERT_EQ(Told().size(), 1u) << Told()[0];
    EXPECT_EQ(ops.Messages().back().caption, "Gated resp/isol");
    EXPECT_TRUE(Line().calibration.grlCalDone);
    EXPECT_FALSE(Line().calibration.gatedCalArmed);

    Fit(Standard::Sample);
    EXPECT_EQ(doc->TriggerMeasurement(), 0);
    ASSERT_EQ(Told().size(), 1u) << Told().back();
    ASSERT_TRUE(doc->IsTraceSlotFilled(0));
    const CMyTrace& data = doc->legacyTraces[0];
    ASSERT_EQ(data.eArray.GetSize(), kPoints);
    // The calibration at the faces is exact to the rounding of the link (about 1e-11 in the
    // S-parameters); NRW turns that into well below 1e-6 of the material.
    for (int i = 0; i < kPoints; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(data.eArray[i].re, kEps.real(), 1e-6);
        EXPECT_NEAR(data.eArray[i].im, -kEps.imag(), 1e-6);
        EXPECT_NEAR(data.uArray[i].re, kMu.real(), 1e-6);
        EXPECT_NEAR(data.uArray[i].im, -kMu.imag(), 1e-6);
    }
}

// A wizard the operator cancels and an analyzer that does not answer a peak search: the
// entry fails, the channel's calibration stays as it was.
TEST_F(CalibrationSimulator, ACancelledWizardOrARefusalKeepsThePreviousCalibration) {
    ASSERT_NE(doc->instrument, nullptr);
    struct Case {
        const char* name;
        bool cancel;
        const char* message; // the last the operator was told, "" none
    };
    const Case cases[] = {
        {"cancelled", true, ""},
        {"refused", false,
         "The free-space calibration was not completed: the analyzer did not carry out a "
         "request. The previous calibration is kept."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        mark = ops.Messages().size();
        if (c.cancel) {
            runner.ThenCancel();
        } else {
            runner.Then([this](wiz::CalibrationSheet& sheet) { return Operate(sheet); });
            velloran::sim::Fault garbage;
            garbage.kind = velloran::sim::Fault::Kind::ReplaceReply;
            garbage.match = "CALC:MARK:X?";
            garbage.reply = "peak?";
            sim.server.inject(garbage);
        }
        EXPECT_TRUE(doc->ExecuteCommand(vudo_cmd::kGrlFromCalSet));
        EXPECT_FALSE(Line().calibration.grlCalDone);
        EXPECT_FALSE(Line().calibration.calibratedAtFixture);
        EXPECT_EQ(Line().calibration.calSetName, "Before");
        if (*c.message == '\0') {
            EXPECT_EQ(Told(), std::vector<std::string>{});
        } else {
            ASSERT_FALSE(Told().empty());
            EXPECT_EQ(Told().back(), c.message);
        }
    }
}

// The channel's calibration check offers the "Select Cal Set" sheet: one cal-set page with
// the channel's prompt; OK recalls the chosen cal set, after which the calibration is on.
// Cancel leaves it off.
TEST_F(CalibrationSimulator, SelectCalSetSheetRecallsTheChosenCalSet) {
    ASSERT_NE(doc->instrument, nullptr);
    const std::string prompt = "A two port calibration must be turned on.";
    ASSERT_NE(doc->instrument->TwoPortOn(), 0); // the set-up switched the correction off
    runner.ThenCancel();
    EXPECT_FALSE(doc->RunCalSetSelection(Line(), prompt));
    EXPECT_NE(doc->instrument->TwoPortOn(), 0);

    std::vector<std::string> listed;
    std::string instruction;
    runner.Then([&](wiz::CalibrationSheet& sheet) {
        EXPECT_FALSE(sheet.wizardMode);
        auto* page = std::get<wiz::CCalToModify*>(sheet.pages.at(0));
        listed = page->calSets;
        instruction = page->instruction;
        page->OnSetActive();
        page->selectedIndex = 0;
        return page->AcceptSelection() ? wiz::kSheetOk : wiz::kSheetCancel;
    });
    EXPECT_TRUE(doc->RunCalSetSelection(Line(), prompt));
    EXPECT_EQ(runner.captions.back(), "Select Cal Set");
    EXPECT_EQ(listed, std::vector<std::string>{"STATE :slab-cal.sta"});
    EXPECT_EQ(instruction, prompt);
    EXPECT_EQ(doc->instrument->TwoPortOn(), 0);
    EXPECT_EQ(Told(), std::vector<std::string>{});
}

} // namespace
