// "Trigger Measurement" in the probe window to its redrawn charts at 1,601 points: the
// document's trigger over the active channel (set-up check, one sweep, the inverse solver at
// every point, the results into the data managers as an undoable measurement) and the chart
// view painted again. The analyzer is the recording fake, which answers at once: the share
// measured is the application's, without the analyzer's own sweep.

#include "chart/view/NewView.h"
#include "instruments/fake/FakeMeas.h"
#include "methods/probe/document/VovurCommandIds.h"
#include "methods/probe/models/ForwardModel.h"
#include "platform/operator/HeadlessOperator.h"
#include "platform/ui/core/RegistryProfile.h"
#include "programs/vovur/VovurApp.h"
#include "programs/vovur/VovurResources.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <filesystem>
#include <random>

namespace {

QApplication& App() {
    static int argc = 1;
    static char name[] = "vovur-trigger-bench";
    static char* argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

void TriggerToRedrawnCharts(benchmark::State& state) {
    App();
    const int points = static_cast<int>(state.range(0));
    const auto dir = std::filesystem::temp_directory_path() /
                     ("vovur-bench-" + std::to_string(std::random_device{}()));
    std::filesystem::create_directories(dir);
    {
        velloran::registry::Store store(dir / "registry.txt");
        velloran::ui::RegistryProfile profile(
            velloran::registry::Profile("Corvane\\Velloran", vovur::kAppTitle, store));
        profile.WriteInt("Preferences", "Offline", 1);
        vovur::VovurApp app(profile, store);
        app.Frame().resize(1366, 768);
        app.Show();
        QApplication::processEvents();
        CVovurDoc& doc = app.Document();
        CProbe& probe = *doc.Active();
        probe.SetStartFrequency(200e6);
        probe.SetStopFrequency(20e9);
        probe.SetNumPoints(points);
        probe.BuildFrequencyList();
        // The corrected reflection of a Debye liquid under the probe, as the analyzer returns it.
        auto meas = velloran::instruments::FakeMeas::create();
        std::vector<CComplex> gamma;
        for (int i = 0; i < probe.m_freqs.GetSize(); ++i) {
            const double f = probe.m_freqs[i];
            const double w = 2 * 3.141592653589793 * f * 8e-12;
            const CComplex eps(5 + 70 / (1 + w * w), -70 * w / (1 + w * w));
            gamma.push_back(velloran::probe::ModelReflection(probe.Model(), f, eps));
        }
        meas->setTrace("S11", gamma);
        meas->setNumber("ReadStartFrequency", probe.GetStartFrequency());
        meas->setNumber("ReadStopFrequency", probe.GetStopFrequency());
        meas->setNumber("ReadNumPoints", points);
        doc.instrument = meas.get();
        doc.instrument->AddRef();
        probe.SetInstrument(doc.instrument);
        probe.m_bCalibrated = true;
        // Nobody answers a message box here: one would stop the run.
        struct Telling : velloran::op::HeadlessOperator {
            int MessageBox(std::string_view text, std::string_view caption,
                           unsigned style) override {
                std::fprintf(stderr, "%.*s: %.*s\n", static_cast<int>(caption.size()),
                             caption.data(), static_cast<int>(text.size()), text.data());
                return HeadlessOperator::MessageBox(text, caption, style);
            }
        } quiet;
        velloran::op::ScopedOperator use(quiet);
        QImage frame(app.View().size(), QImage::Format_ARGB32_Premultiplied);
        for (auto _ : state) {
            app.Frame().RunCommand(vovur::id::kTriggerMeasurement);
            QPainter painter(&frame);
            app.View().render(&painter);
            benchmark::ClobberMemory();
        }
        probe.ClearInstrument();
        doc.DisconnectInstrument();
    }
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}

BENCHMARK(TriggerToRedrawnCharts)->Arg(1601)->Unit(benchmark::kMillisecond);

} // namespace
