// The library driving the real applications, each measuring the analyzer simulator (in this
// process, over loopback, through the handheld analyzers' module), each result against the
// simulator's own sample: TransmissionLine through vudo and CoaxialProbe through vovur (each
// attached to a running program, then starting one from the registration it wrote),
// ResonantCavity through cavity (started from its registration).

#include "automation/library/AttachParameters.h"
#include "platform/registry/InstrumentKey.h"
#include "sim/vna/ProbeAperture.h"
#include "sim/vna/ProbeFixture.h"
#include "sim/vna/Resonator.h"
#include "tests/automation/library/LibraryFixture.h"
#include "tests/sim/vna/SimulatorPeer.h"

#include <arpa/inet.h>
#include <cmath>
#include <complex>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace permivo::test {
namespace {

// One SCPI conversation with the simulator: the lines sent, and the reply to the last one.
std::string Query(int port, const std::string& text) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        if (fd >= 0) {
            ::close(fd);
        }
        return "no connection";
    }
    for (std::size_t sent = 0; sent < text.size();) {
        const ssize_t n = ::send(fd, text.data() + sent, text.size() - sent, 0);
        if (n <= 0) {
            break;
        }
        sent += static_cast<std::size_t>(n);
    }
    timeval timeout{20, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    std::string reply;
    for (char c = 0; ::recv(fd, &c, 1, 0) == 1 && c != '\n';) {
        reply += c;
    }
    ::close(fd);
    return reply;
}

// "TCPIP0::127.0.0.1::<port>::SOCKET"
int PortOf(const std::string& resource) {
    const std::size_t end = resource.rfind("::SOCKET");
    const std::size_t start = resource.rfind("::", end - 1);
    return std::stoi(resource.substr(start + 2, end - start - 2));
}

class LibraryEndToEnd : public LibraryTest {
protected:
    void SetUp() override {
        LibraryTest::SetUp();
        ::setenv("HOME", home_.path().toLocal8Bit().constData(), 1);
        // The applications started here come up within the class's settling time on an idle
        // machine, not on a loaded one: their starts may take the longest bound.
        const std::string key(kAutomationKey);
        ASSERT_EQ(Store().createKey(key), reg::Status::Ok);
        ASSERT_EQ(Store().setDword(key, std::string(kSettlingTimeValue), kLongestSettlingMs),
                  reg::Status::Ok);
    }
    void UseAnalyzer(const std::string& resource) {
        const reg::Store store = Store();
        const std::string key(reg::kInstrumentKey);
        ASSERT_EQ(store.createKey(key), reg::Status::Ok);
        store.setString(key, reg::instrument::kInstrumentClsid,
                        "{F6C91E5E-EFF4-11D2-9508-E759F1224F5D}");
        store.setString(key, reg::instrument::kInstrumentAddress, resource);
        store.setString(key, reg::instrument::kCardClsid, "{00000000-0000-0000-0000-000000000000}");
    }
    // A two-port calibration at the analyzer's front panel for its sweep of `points` points:
    // ideal error terms, collected and switched on.
    static bool CalibrateAtTheAnalyzer(int port, int points) {
        std::string zeros, ones;
        for (int i = 0; i < points; ++i) {
            zeros += ",0,0";
            ones += ",1,0";
        }
        std::string text;
        for (const char* p : {"1,1", "2,2"}) {
            text += std::string("SENS:CORR:COEF ED,") + p + zeros + "\n";
            text += std::string("SENS:CORR:COEF ER,") + p + ones + "\n";
            text += std::string("SENS:CORR:COEF ES,") + p + zeros + "\n";
        }
        for (const char* p : {"2,1", "1,2"}) {
            text += std::string("SENS:CORR:COEF EX,") + p + zeros + "\n";
            text += std::string("SENS:CORR:COEF ET,") + p + ones + "\n";
            text += std::string("SENS:CORR:COEF EL,") + p + zeros + "\n";
        }
        text += "SENS:CORR:COLL:METH:QSOL 1,2\nSENS:CORR:COLL:SAVE\nSENS:CORR:USER:STAT?\n";
        return Query(port, text) == "1";
    }
    // vudo answers ReadIFBW with the analyzer's value once it has connected to it.
    static bool Connected(ITransmissionLine& line) {
        return WaitUntil(
            [&] {
                float bw = -1.0F;
                return line.ReadIFBW(&bw) == 0 && bw > 0.0F;
            },
            60000);
    }
};

// A program started for automation by hand, ended after the test if it is still running.
class Program {
public:
    explicit Program(const char* path) {
        process_.setProcessChannelMode(QProcess::ForwardedChannels);
        // Tied: it shares this test's output.
        velloran::testing::TieToTest(process_);
        process_.start(QString::fromLocal8Bit(path), {QStringLiteral("-Embedding")});
    }
    ~Program() {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished(10000);
        }
    }
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;
    QProcess& process() { return process_; }

private:
    QProcess process_;
};

TEST_F(LibraryEndToEnd, TransmissionLineMeasuresTheSimulatorsSlabThroughVudo) {
    // 10 mm of e = 4 - j0.2, u = 1.5 - j0.05 in a coaxial line.
    velloran::sim::AnalyzerConfig config;
    config.slab.epsilon = {4.0, -0.2};
    config.slab.mu = {1.5, -0.05};
    config.slab.thickness = 0.010;
    velloran::testing::SimulatorPeer sim{config};
    UseAnalyzer(sim.server.socketResource());
    const int port = PortOf(sim.server.socketResource());

    // vudo started for automation by hand: it registers itself as the program of its class.
    Program vudo(VUDO_PROGRAM);
    ASSERT_TRUE(vudo.process().waitForStarted(10000));
    ASSERT_TRUE(WaitForServer(kLineClsid, 60000));
    // Written right after it took its bus name.
    std::string program;
    ASSERT_TRUE(WaitUntil([&] {
        return velloran::automation::LocalServerPath(Store(), kLineClsid, program) == com::S_OK;
    }));
    EXPECT_EQ(std::filesystem::canonical(program), std::filesystem::canonical(VUDO_PROGRAM));

    auto line = Create<ITransmissionLine>(CLSID_TransmissionLine);
    ASSERT_EQ(line->Init(), 0);
    ASSERT_TRUE(Connected(*line.get()));
    // The sweep, the sample holder and the model, a calibration at the analyzer for that
    // sweep, and the measurement. vudo's own start-up may still send its default setup
    // meanwhile (its results are not the library's to report): then all of it again.
    bool measured = false;
    for (int attempt = 0; attempt < 5 && !measured; ++attempt) {
        ASSERT_EQ(line->SetMeasurement(1e9, 5e9, 41, LINEAR_SWEEP), 0);
        if (!WaitUntil([&] { return std::atoi(Query(port, "SENS:SWE:POIN?\n").c_str()) == 41; },
                       5000) ||
            !CalibrateAtTheAnalyzer(port, 41)) {
            continue;
        }
        ASSERT_EQ(line->SetSampleHolder(10, 0, 10, MM, COAX, 0), 0);
        ASSERT_EQ(line->SetModel(NR), 0);
        ASSERT_EQ(line->TriggerMeasurement(), 0);
        float f = 0, er = 0, ei = 0, ur = 0, ui = 0;
        ASSERT_EQ(line->GetMeasurement(0, &f, &er, &ei, &ur, &ui), 0);
        measured = f == 1e9F;
    }
    ASSERT_TRUE(measured);
    for (const int point : {0, 10, 20, 30, 40}) {
        SCOPED_TRACE(point);
        float f = 0, er = 0, ei = 0, ur = 0, ui = 0;
        ASSERT_EQ(line->GetMeasurement(point, &f, &er, &ei, &ur, &ui), 0);
        EXPECT_NEAR(f, 1e9 + point * 1e8, 1.0);
        EXPECT_NEAR(er, 4.0, 2e-3);
        EXPECT_NEAR(ei, 0.2, 2e-3);
        EXPECT_NEAR(ur, 1.5, 2e-3);
        EXPECT_NEAR(ui, 0.05, 2e-3);
    }
    // Identifier 10 is vudo's SetIFBW: the analyzer takes the bandwidth.
    ASSERT_EQ(line->SetIFBW(300.0F), 0);
    float bw = 0;
    ASSERT_EQ(line->ReadIFBW(&bw), 0);
    EXPECT_EQ(bw, 300.0F);
    BSTR name = nullptr;
    ASSERT_EQ(line->GetTraceName(1, &name), 0);
    EXPECT_EQ(com::ansiFromBstr(name), "Tr 1  Data");
    com::SysFreeString(name);
    EXPECT_EQ(line->Quit(), 0);
    ASSERT_TRUE(vudo.process().waitForFinished(30000));
    ASSERT_TRUE(WaitForNoServer(kLineClsid));
    EXPECT_EQ(line->Show(), velloran::automation::kDisconnected) << "the application has gone";

    // None runs now: Init starts vudo from its registration and attaches to it.
    auto started = Create<ITransmissionLine>(CLSID_TransmissionLine);
    EXPECT_EQ(started->Hide(), 0);
    ASSERT_EQ(started->Init(), 0);
    NoteStarted(kLineClsid);
    ASSERT_TRUE(Connected(*started.get()));
    std::int32_t model = -1;
    ASSERT_EQ(started->SetModel(NIST), 0);
    ASSERT_EQ(started->GetModel(&model), 0);
    EXPECT_EQ(model, NIST);
    EXPECT_EQ(started->Quit(), 0);
}

TEST_F(LibraryEndToEnd, CoaxialProbeMeasuresTheSimulatorsProbeSampleThroughVovur) {
    // The high-temperature probe on the simulator's probe fixture; under it in turn the
    // calibration standards and a sample of e = 20 - j2.
    velloran::sim::AnalyzerConfig config;
    config.identification = "Trekla,T4451A,SIM0001,1.0";
    config.probe.fitted = true;
    config.probe.probeType = HIGH_TEMP_PROBE;
    velloran::testing::SimulatorPeer sim{config};
    UseAnalyzer(sim.server.socketResource());
    const int port = PortOf(sim.server.socketResource());
    const auto under = [&](const std::string& line) {
        return sim.server.withAnalyzer([&](velloran::sim::Analyzer& a) {
            return velloran::sim::probeControl(a.config().probe, line);
        });
    };
    const std::complex<double> sample(20.0, -2.0);

    Program vovur(VOVUR_PROGRAM);
    ASSERT_TRUE(vovur.process().waitForStarted(10000));
    ASSERT_TRUE(WaitForServer(kProbeClsid, 60000));
    std::string program;
    ASSERT_TRUE(WaitUntil([&] {
        return velloran::automation::LocalServerPath(Store(), kProbeClsid, program) == com::S_OK;
    }));
    EXPECT_EQ(std::filesystem::canonical(program), std::filesystem::canonical(VOVUR_PROGRAM));

    auto probe = Create<ICoaxialProbe>(CLSID_CoaxialProbe);
    ASSERT_EQ(probe->Init(), 0) << "attached and shown";
    // vovur answers ReadIFBW through the reference once it has connected to the analyzer.
    ASSERT_TRUE(WaitUntil(
        [&] {
            float bw = -1.0F;
            return probe->ReadIFBW(&bw) == 0 && bw > 0.0F;
        },
        60000));

    // Values, and copies of ints.
    ASSERT_EQ(probe->SetProbeType(HIGH_TEMP_PROBE), 0);
    ASSERT_EQ(probe->SetCalType(AIR_SHORT_WATER_CALTYPE), 0);
    ASSERT_EQ(probe->SetTemperature(25.0F), 0);
    int type = -1, cal = -1;
    ASSERT_EQ(probe->GetProbeType(&type), 0);
    ASSERT_EQ(probe->GetCalType(&cal), 0);
    EXPECT_EQ(type, HIGH_TEMP_PROBE);
    EXPECT_EQ(cal, AIR_SHORT_WATER_CALTYPE);
    float celsius = 0;
    ASSERT_EQ(probe->GetTemperature(&celsius), 0);
    EXPECT_EQ(celsius, 25.0F);

    // 11 points from 300 MHz to 3 GHz, the three standards and the sample. vovur's start-up
    // may still set the analyzer up meanwhile: then all of it again.
    bool measured = false;
    for (int attempt = 0; attempt < 5 && !measured; ++attempt) {
        ASSERT_EQ(probe->SetMeasurement(300e6, 3e9, 11, LINEAR_SWEEP), 0);
        if (!WaitUntil([&] { return std::atoi(Query(port, "SENS:SWE:POIN?\n").c_str()) == 11; },
                       5000)) {
            continue;
        }
        ASSERT_EQ(under("probe air"), "OK");
        ASSERT_EQ(probe->CalibrateProbeStd1(), 0);
        ASSERT_EQ(under("probe short"), "OK");
        ASSERT_EQ(probe->CalibrateProbeStd2(), 0);
        ASSERT_EQ(under("probe water 25"), "OK");
        ASSERT_EQ(probe->CalibrateProbeStd3(), 0);
        ASSERT_EQ(under("probe epsilon 20,-2"), "OK");
        ASSERT_EQ(probe->TriggerProbe(), 0);
        std::int32_t points = 0;
        float f = 0, er = 0, ei = 0;
        measured = probe->GetNumberPoints(&points) == 0 && points == 11 &&
                   probe->GetMeasurement(10, &f, &er, &ei) == 0 && f == 3e9F;
    }
    ASSERT_TRUE(measured);
    float start = 0, stop = 0;
    ASSERT_EQ(probe->GetStartFrequency(&start), 0);
    ASSERT_EQ(probe->GetStopFrequency(&stop), 0);
    EXPECT_EQ(start, 300e6F);
    EXPECT_EQ(stop, 3e9F);
    // References: the permittivity solved at each point (losses positive), and the calibrated
    // reflection, against the simulator's own aperture on its sample.
    for (const int point : {0, 3, 7, 10}) {
        SCOPED_TRACE(point);
        const double frequency = 300e6 + point * 270e6;
        float f = 0, er = 0, ei = 0;
        ASSERT_EQ(probe->GetMeasurement(point, &f, &er, &ei), 0);
        EXPECT_FLOAT_EQ(f, static_cast<float>(frequency));
        EXPECT_NEAR(er, sample.real(), 1e-3 * std::abs(sample));
        EXPECT_NEAR(ei, -sample.imag(), 1e-3 * std::abs(sample));
        float re = 0, im = 0;
        ASSERT_EQ(probe->GetS11Data(point, &f, &re, &im), 0);
        const std::complex<double> gamma =
            velloran::sim::probeReflection(HIGH_TEMP_PROBE, false, frequency, sample);
        EXPECT_NEAR(re, gamma.real(), 1e-3);
        EXPECT_NEAR(im, gamma.imag(), 1e-3);
    }

    // The analyzer's IF bandwidth and power, by reference, as the analyzer itself reports them.
    ASSERT_EQ(probe->SetIFBW(1000.0F), 0);
    float bw = 0;
    ASSERT_EQ(probe->ReadIFBW(&bw), 0);
    EXPECT_EQ(bw, std::stof(Query(port, "SENS:BWID?\n")));
    EXPECT_EQ(bw, 1000.0F);
    ASSERT_EQ(probe->SetPower(-5.0F), 0);
    float power = 0;
    ASSERT_EQ(probe->ReadPower(&power), 0);
    EXPECT_EQ(power, std::stof(Query(port, "SOUR:POW?\n")));
    EXPECT_EQ(power, -5.0F);

    // A long by reference, and an int copied back.
    std::int32_t on = -1;
    ASSERT_EQ(probe->AutoRefreshOn(), 0);
    ASSERT_EQ(probe->AutoRefreshOnOff(&on), 0);
    EXPECT_EQ(on, AUTO_ON);
    ASSERT_EQ(probe->AutoRefreshOff(), 0);
    ASSERT_EQ(probe->AutoRefreshOnOff(&on), 0);
    EXPECT_EQ(on, AUTO_OFF);
    int refresh = -1;
    ASSERT_EQ(probe->SetRefreshStd(SHORT_REFRESH), 0);
    ASSERT_EQ(probe->GetRefreshStd(&refresh), 0);
    EXPECT_EQ(refresh, SHORT_REFRESH);

    // Texts: a setup file saved and opened again under a name with a space and an umlaut
    // brings its probe type back; a memory trace of the measurement by name.
    const std::string setup = Path("Pr\xc3\xbc"
                                   "fung 1.prb");
    const QString wide = QString::fromStdString(setup);
    com::BSTR file = com::SysAllocStringLen(reinterpret_cast<const char16_t*>(wide.utf16()),
                                            static_cast<std::uint32_t>(wide.size()));
    ASSERT_EQ(probe->SaveSetupFile(file), 0);
    EXPECT_TRUE(std::filesystem::exists(setup));
    ASSERT_EQ(probe->SetProbeType(SLIM_FORM_PROBE), 0);
    ASSERT_EQ(probe->OpenSetupFile(file), 0);
    com::SysFreeString(file);
    ASSERT_EQ(probe->GetProbeType(&type), 0);
    EXPECT_EQ(type, HIGH_TEMP_PROBE);
    com::BStr memory("Mem A");
    EXPECT_EQ(probe->DataToMemory(memory.get()), 0);
    EXPECT_EQ(probe->Mean(), 0);

    EXPECT_EQ(probe->Quit(), 0);
    ASSERT_TRUE(vovur.process().waitForFinished(30000));
    ASSERT_TRUE(WaitForNoServer(kProbeClsid));
    EXPECT_EQ(probe->Show(), velloran::automation::kDisconnected) << "the application has gone";

    // None runs now: Init starts vovur from its registration and attaches to it unshown.
    auto started = Create<ICoaxialProbe>(CLSID_CoaxialProbe);
    EXPECT_EQ(started->Hide(), 0);
    ASSERT_EQ(started->Init(), 0);
    NoteStarted(kProbeClsid);
    ASSERT_EQ(started->SetTemperature(30.5F), 0);
    ASSERT_EQ(started->GetTemperature(&celsius), 0);
    EXPECT_EQ(celsius, 30.5F);
    EXPECT_EQ(started->Quit(), 0);
}

TEST_F(LibraryEndToEnd, ResonantCavityMeasuresTheSimulatorsResonatorThroughCavity) {
    // A cavity of 20 cm^3 resonating at 2.45 GHz with Q 3000, holding 0.04 cm^3 of e = 3 - j0.03.
    const double fc = 2.45e9, qc = 3000, vc = 2e-5, vs = 4e-8, e1 = 3.0, e2 = 0.03;
    velloran::sim::AnalyzerConfig config;
    config.resonator.kind = velloran::sim::Resonator::Kind::Cavity;
    config.resonator.resonance = fc;
    config.resonator.q = qc;
    config.resonator.volume = vc;
    config.resonator.sampleVolume = vs;
    config.slab.epsilon = {e1, -e2};
    velloran::testing::SimulatorPeer sim{config};
    UseAnalyzer(sim.server.socketResource());
    // The perturbation the simulated sample makes, from its closed form.
    const double fs = fc / (1 + 2 * (e1 - 1) * vs / vc);
    const double qs = 1 / (1 / qc + 4 * e2 * vs / vc);

    // A normal start registers the program; none runs when Init starts it.
    QProcess registration;
    registration.setProcessChannelMode(QProcess::ForwardedChannels);
    velloran::testing::TieToTest(registration);
    registration.start(QString::fromUtf8(CAVITY_PROGRAM), {QStringLiteral("-Regserver")});
    ASSERT_TRUE(registration.waitForFinished(30000));
    ASSERT_EQ(registration.exitCode(), 0);
    auto cavity = Create<IResonantCavity>(CLSID_ResonantCavity);
    ASSERT_EQ(cavity->Init(), 0);
    NoteStarted(kCavityClsid);

    const float bandwidth = static_cast<float>(fs / qs);
    ASSERT_EQ(cavity->SetRange(static_cast<float>(fs) - 4 * bandwidth,
                               static_cast<float>(fs) + 4 * bandwidth, -10.0F, 1000.0F, 301),
              0);
    float f = 0, q = 0;
    ASSERT_EQ(cavity->MeasureFandQ(&f, &q), 0);
    EXPECT_NEAR(f, fs, 1e-6 * fs);
    EXPECT_NEAR(q, qs, 0.01 * qs);
    float er = 0, ei = 0;
    ASSERT_EQ(cavity->CalculateASTM(static_cast<float>(vc), static_cast<float>(fc),
                                    static_cast<float>(qc), static_cast<float>(vs), f, q, &er, &ei),
              0);
    EXPECT_NEAR(er, e1, 0.01);
    EXPECT_NEAR(ei, e2, 0.003);
    // A resonator file that is not there: the engine's failure comes back as the call's.
    com::BStr missing("/no/resonator.spdr");
    EXPECT_EQ(cavity->CalculateSPDR(0.001F, 5e9F, 1e4F, 4.9e9F, 9e3F, missing.get(), &er, &ei),
              com::E_FAIL);
    EXPECT_EQ(cavity->ShowDialog(), 0);
}

} // namespace
} // namespace permivo::test
