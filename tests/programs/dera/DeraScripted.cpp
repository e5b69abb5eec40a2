// The arch application run by a script instead of an operator, for the main job: dera's own
// application object (window offscreen, its document served on the session bus), connected to
// the analyzer stored in the settings, an operator at the fixture who answers the prompts and
// moves the simulator's arch through its control lines, the calibration wizard's empty and
// plate steps walked as an operator would, and a TE-and-TM measurement triggered from the
// Measure menu. Prints frequency, measured TE and TM reflectivity and the simulator's closed
// form, and saves the setup file, the .prn, the .csv, the TE and TM Touchstone files and the
// PDF report into the output folder.
//
//   dera-scripted --control FIFO --replies FILE --epsilon RE,IM --thickness M --incidence DEG
//                 --out DIR
//     FIFO: the simulator's standard input; FILE: its standard output (the control lines'
//     answers are counted there).

#include "tests/methods/arch/wizard/ScriptedArchWizard.h"

#include "app/frame/ui/FrameApp.h"
#include "chart/report/PdfReport.h"
#include "chart/view/NewView.h"
#include "methods/arch/document/ArchDataFiles.h"
#include "methods/arch/document/ArchDataSets.h"
#include "methods/arch/document/ArchReport.h"
#include "methods/arch/document/ArchSetupFile.h"
#include "methods/arch/document/DeraCommandIds.h"
#include "methods/arch/document/DeraIdentity.h"
#include "methods/arch/wizard/ArchCalibrationWizard.h"
#include "model/containers/ActiveMeasMgr.h"
#include "model/containers/DataContainer.h"
#include "platform/automation/core/Dispatch.h"
#include "platform/operator/CallOperator.h"
#include "platform/operator/ScriptedOperator.h"
#include "platform/registry/InstrumentKey.h"
#include "platform/ui/core/RegistryProfile.h"
#include "programs/dera/DeraApp.h"
#include "sim/vna/ArchFixture.h"

#include <QApplication>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <thread>

namespace {

namespace op = velloran::op;
namespace au = velloran::automation;

int CountAnswers(const std::string& path) {
    std::ifstream in(path);
    std::string line;
    int n = 0;
    while (std::getline(in, line))
        if (line.rfind("OK", 0) == 0 || line.rfind("ERROR", 0) == 0)
            ++n;
    return n;
}

// The operator at the fixture: moves the arch by the simulator's control lines, waiting for
// each line's answer, and answers every question with its default (Yes to connecting).
class FixtureOperator : public op::ScriptedOperator {
public:
    FixtureOperator(std::string control, std::string replies)
        : control_(std::move(control)), replies_(std::move(replies)) {}
    int MessageBox(std::string_view text, std::string_view caption, unsigned style) override {
        if (text == "Switch the arch to the TE position.")
            Control("arch position te");
        else if (text == "Switch the arch to the TM position.")
            Control("arch position tm");
        else if (text == "This function requires an instrument. Connect now?")
            AnswerMessage(op::kAnswerYes);
        return ScriptedOperator::MessageBox(text, caption, style);
    }
    bool Control(const std::string& line) {
        const int before = CountAnswers(replies_);
        {
            std::ofstream out(control_, std::ios::app);
            out << line << '\n';
        }
        for (int i = 0; i < 200; ++i) {
            if (CountAnswers(replies_) > before)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
        }
        std::cerr << "the simulator did not answer '" << line << "'\n";
        return false;
    }

private:
    std::string control_, replies_;
};

std::map<std::string, std::string> Options(int argc, char** argv) {
    std::map<std::string, std::string> options;
    for (int i = 1; i + 1 < argc; i += 2)
        options[argv[i]] = argv[i + 1];
    return options;
}

double Db(velloran::sim::cplx r) {
    const double magnitude = std::abs(r);
    return magnitude > 0.0 ? 20.0 * std::log10(magnitude) : -200.0;
}

} // namespace

int main(int argc, char** argv) {
    // Each step's line as it comes: the main job reads this through a pipe, which would hold
    // them all until the end.
    std::setvbuf(stdout, nullptr, _IOLBF, BUFSIZ);
    QApplication qt(argc, argv);
    auto options = Options(argc, argv);
    for (const char* needed :
         {"--control", "--replies", "--epsilon", "--thickness", "--incidence", "--out"}) {
        if (options.count(needed) == 0) {
            std::cerr << "usage: dera-scripted --control FIFO --replies FILE --epsilon RE,IM "
                         "--thickness M --incidence DEG --out DIR\n";
            return 2;
        }
    }
    velloran::sim::Slab slab;
    {
        std::istringstream eps(options["--epsilon"]);
        char comma = 0;
        double re = 0, im = 0;
        eps >> re >> comma >> im;
        slab.epsilon = {re, im};
        slab.thickness = std::stod(options["--thickness"]);
    }
    const double incidence = std::stod(options["--incidence"]); // degrees
    const std::string out = options["--out"];

    velloran::registry::Store store = velloran::registry::Store::user();
    velloran::ui::RegistryProfile profile(velloran::registry::Profile(
        std::string(velloran::registry::kSuiteRoot), dera::kAppTitle, store));
    profile.WriteInt("Preferences", "Offline", 1); // connected below, when asked
    dera::DeraApp app(profile, store);
    app.RegisterAutomation();
    app.Show(true);
    FixtureOperator fixture(options["--control"], options["--replies"]);
    op::ScopedOperator use(fixture);
    CArchDoc& doc = app.Document();

    // The sweep as a setup file, opened through Dera.Document.
    {
        CArch& arch = *doc.channels.GetActiveChannel();
        arch.SetStartFrequency(2e9);
        arch.SetStopFrequency(18e9);
        arch.m_numPoints = 201;
        arch.m_teAndTm = true;
        std::ofstream(out + "/arch-sweep.arc", std::ios::binary) << archfile::SaveBytes(doc);
        doc.ResetDocument();
    }
    std::vector<au::Value> args{au::Value::String(out + "/arch-sweep.arc")};
    std::int32_t result = 1;
    {
        op::CallOperator call;
        au::InvokeChecked(app.Automation(), dera::kOpenSetupFile, args, result);
        std::cout << "Dera.Document.OpenSetupFile arch-sweep.arc: " << result << " '" << call.Text()
                  << "'\n";
    }
    if (result != 0)
        return 1;

    if (!doc.EnsureInstrumentConnected()) {
        std::cerr << "dera did not connect to the simulator\n";
        return 1;
    }
    CArch& arch = *doc.channels.GetActiveChannel();
    std::cout << "connected to " << arch.InstrumentId() << "; " << arch.m_frequencies.GetSize()
              << " points from " << arch.StartHz() / 1e9 << " to " << arch.StopHz() / 1e9
              << " GHz\n";

    archtest::ScriptedArchWizard wizard;
    wizard.steps.push_back([](auto& s) {
        s.calSet.OnSetActive();
        return s.calSet.OnWizardNext();
    });
    wizard.steps.push_back([](auto& s) {
        s.timeDomain.OnSetActive();
        s.timeDomain.OnKillActive();
        return true;
    });
    wizard.steps.push_back([&fixture](auto& s) {
        fixture.Control("arch load empty");
        s.empty.OnSetActive();
        return s.empty.OnMeasure();
    });
    wizard.steps.push_back([&fixture](auto& s) {
        fixture.Control("arch load plate");
        s.plate.OnSetActive();
        return s.plate.OnMeasure();
    });
    const bool calibrated = velloran::arch::PerformArchCalibration(arch, wizard);
    doc.StoreCalibration(arch);
    std::cout << "Dera Calibration (empty and plate, TE and TM): "
              << (calibrated ? "calibrated" : "failed") << "\n";
    if (!calibrated)
        return 1;

    fixture.Control("arch load sample");
    if (!app.Frame().RunCommand(dera::id::kTriggerMeasurement) ||
        !GetActiveMeasMgr()->GetContainer(velloran::arch::kResultType, CMeasDataId(1, 0))->valid) {
        std::cerr << "the measurement failed\n";
        return 1;
    }
    app.Frame().RunCommand(dera::id::kNewTraceTm); // the chart shows TM beside TE
    std::cout << "Trigger Measurement: done\n\n";
    std::printf("%10s  %10s %10s   %10s %10s\n", "f / GHz", "TE / dB", "TM / dB",
                "sim TE", "sim TM");
    int failed = 0;
    for (int i : {50, 75, 100, 125, 150}) {
        const double f = arch.m_frequencies[i];
        const double te = doc.legacyTraces[0].eArray[i].re;
        const double tm = doc.legacyTraces[0].eArray[i].im;
        const double simTe = Db(velloran::sim::metalBackedSlabReflection(
            velloran::sim::ArchFixture::Position::TE, slab, incidence, f));
        const double simTm = Db(velloran::sim::metalBackedSlabReflection(
            velloran::sim::ArchFixture::Position::TM, slab, incidence, f));
        std::printf("%10.4f  %10.3f %10.3f   %10.3f %10.3f\n", f / 1e9, te, tm, simTe, simTm);
        if (std::abs(te - simTe) > 0.2 || std::abs(tm - simTm) > 0.2)
            failed = 1;
    }
    std::cout << "\n";
    const std::string saved = out + "/arch.arc";
    if (!doc.OnSaveDocument(saved)) {
        std::cerr << "the setup file could not be written\n";
        return 1;
    }
    const std::string prn = out + "/arch.prn", csv = out + "/arch.csv";
    const std::string pdf = out + "/arch-report.pdf";
    bool files = archfiles::WritePrn(arch, prn, {doc.settings.chartTitle, std::nullopt}) &&
                 archfiles::WriteCsv(doc, app.View().GetDocument(), csv);
    const std::vector<std::string> touchstone =
        archfiles::SaveSParameters(doc, out + "/arch.s2p");
    files = files && touchstone.size() == 2;
    CChannelReportData record = archreport::ChannelRecord(doc, 1);
    record.reportPath = pdf;
    record.fileType = ".pdf";
    record.frequencyUnit = "GHz";
    CReportSettings settings;
    archreport::ShowTeAndTmColumns(settings);
    const auto report = velloran::report::WritePdfReportByChannel(settings, {&record});
    files = files && report.written;
    std::cout << "the measurement's files are in " << out << ":\n  " << saved << "\n  " << prn
              << "\n  " << csv << "\n";
    for (const std::string& t : touchstone)
        std::cout << "  " << t << "\n";
    std::cout << "  " << pdf << (report.written ? "" : " (not written: " + report.error + ")")
              << "\n";
    return failed || !files ? 1 : 0;
}
