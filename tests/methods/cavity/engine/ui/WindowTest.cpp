// The cavity engine's window as an operator uses it, offscreen: the sweep entered and the
// resonance measured with its own buttons against the simulator's cavity, Zoom around it, the
// two permittivity methods from their entries, each checked against the resonator's closed
// forms; and its screenshots read back: the resonance marked where the simulator put it, and
// the results box clear of every axis label at the sizes the Cavity view gives it.
#include "methods/cavity/engine/ui/CavityEngineWindow.h"
#include "methods/cavity/engine/ui/CavityPlot.h"
#include "sim/vna/Resonator.h"
#include "tests/methods/cavity/TestStore.h"
#include "tests/sim/vna/SimulatorPeer.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace cavity;

QApplication& Qt() {
    static int argc = 1;
    static char name[] = "cavity-window-test";
    static char* argv[] = {name, nullptr};
    // Never destroyed: widgets of the tests may outlive static destruction order.
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

constexpr double kF0 = 3.2e9;  // Hz, the simulator's empty resonance
constexpr double kQ0 = 5000.0; // its loaded Q
constexpr double kVc = 2.0e-5; // m^3

class Window : public ::testing::Test {
protected:
    Window() {
        Qt();
        velloran::sim::AnalyzerConfig config;
        config.identification = "Trekla,T4428W,SIM0057,1.0";
        config.resonator.kind = velloran::sim::Resonator::Kind::Cavity;
        config.resonator.resonance = kF0;
        config.resonator.q = kQ0;
        config.resonator.volume = kVc;
        sim = std::make_unique<velloran::testing::SimulatorPeer>(config);
        store.StoreInstrument(sim->server.socketResource());
        ui = std::make_unique<QtCavityEngineUi>(store.Store());
        core = std::make_unique<CavityEngineCore>(store.Store(), *ui);
        window = std::make_unique<CavityEngineWindow>(*core, *ui, nullptr);
        ui->SetWindow(window.get(), [this] { window->Refresh(); });
        const EngineResult connected = core->SelectInstrument(1);
        EXPECT_TRUE(connected.ok) << connected.error;
        window->show();
    }

    template <class T> T* Child(const char* name) {
        T* child = window->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(child, nullptr) << name;
        return child;
    }
    void Enter(const char* name, double value) {
        auto* box = Child<QDoubleSpinBox>(name);
        box->setValue(value);
        EXPECT_NEAR(box->value(), value, std::pow(10.0, -box->decimals())) << name;
    }
    void Click(const char* name) { Child<QAbstractButton>(name)->click(); }
    // A sweep `bandwidths` of f/Q wide around centre (Hz), measured with the buttons.
    void MeasureAround(double centre, double q, double bandwidths) {
        const double span = bandwidths * centre / q;
        Enter("start", (centre - span / 2) / 1e6);
        Enter("stop", (centre + span / 2) / 1e6);
        Enter("power", -10);
        Enter("ifbw", 1000);
        Child<QSpinBox>("points")->setValue(401);
        Click("measure");
    }
    void SetSample(double volume, std::complex<double> eps) {
        sim->server.withAnalyzer([&](velloran::sim::Analyzer& a) {
            a.config().resonator.sampleVolume = volume;
            a.config().slab.epsilon = eps;
            return 0;
        });
    }
    QImage Shot() {
        QApplication::processEvents();
        return window->grab().toImage();
    }

    // The application first: the timer below needs it.
    QApplication& qt = Qt();
    // The window's own message boxes, answered with OK as they open; their texts in order.
    struct Boxes {
        std::vector<std::string> texts;
        QTimer poll;
        Boxes() {
            QObject::connect(&poll, &QTimer::timeout, [this] {
                if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                    texts.push_back(box->text().toStdString());
                    box->accept();
                }
            });
            poll.start(10);
        }
    } boxes;
    cavitytest::TestStore store;
    std::unique_ptr<velloran::testing::SimulatorPeer> sim;
    std::unique_ptr<QtCavityEngineUi> ui;
    std::unique_ptr<CavityEngineCore> core;
    std::unique_ptr<CavityEngineWindow> window;
};

TEST_F(Window, MeasuresTheCavitysResonanceWithItsButtonsAndZoomsAroundIt) {
    // Zoom before any resonance is the engine's refusal, told to the operator.
    Click("zoom");
    ASSERT_EQ(boxes.texts.size(), 1u);
    EXPECT_NE(boxes.texts[0].find("There is no resonance to zoom to"), std::string::npos);

    MeasureAround(kF0 * (1 + 1.5 / kQ0), kQ0, 12);
    ASSERT_EQ(boxes.texts.size(), 1u) << boxes.texts.back();
    ASSERT_TRUE(core->Results().measured);
    EXPECT_NEAR(core->Results().fs, kF0, 1e-6 * kF0);
    EXPECT_NEAR(core->Results().q, kQ0, 0.01 * kQ0);
    EXPECT_EQ(core->SweepFrequencies().size(), 401u);
    const QString shown = window->ResultsText();
    const auto at = shown.indexOf(QStringLiteral("Resonance: fs = "));
    ASSERT_GE(at, 0) << shown.toStdString();
    EXPECT_NEAR(shown.mid(at + 16).section(QLatin1Char(' '), 0, 0).toDouble(), kF0, 1e-6 * kF0);

    // Zoom: ten bandwidths around the resonance, and the entries follow the new sweep.
    Click("zoom");
    ASSERT_EQ(boxes.texts.size(), 1u) << boxes.texts.back();
    const double span = 10 * kF0 / kQ0;
    EXPECT_NEAR(Child<QDoubleSpinBox>("start")->value() * 1e6, kF0 - span / 2, 0.002 * span);
    EXPECT_NEAR(Child<QDoubleSpinBox>("stop")->value() * 1e6, kF0 + span / 2, 0.002 * span);
    EXPECT_NEAR(core->Results().fs, kF0, 1e-6 * kF0);

    // A sweep the engine refuses keeps the old one and says why.
    Enter("start", 3300);
    Enter("stop", 3100);
    Click("setRange");
    ASSERT_EQ(boxes.texts.size(), 2u);
    EXPECT_NE(boxes.texts[1].find("stop frequency"), std::string::npos) << boxes.texts[1];
    EXPECT_NEAR(core->Settings().start, kF0 - span / 2, 0.002 * span);
}

TEST_F(Window, CalculatesThePermittivityOfTheSimulatorsSampleFromTheEntries) {
    const double vs = 5e-8; // m^3
    const std::complex<double> eps(4.0, 0.02);
    // The simulator's perturbed cavity: fs = fc / (1 + 2 (e' - 1) Vs / Vc),
    // 1/Qs = 1/Qc + 4 e'' Vs / Vc.
    const double fs = kF0 / (1 + 2 * (eps.real() - 1) * vs / kVc);
    const double qs = 1 / (1 / kQ0 + 4 * eps.imag() * vs / kVc);
    MeasureAround(kF0, kQ0, 10);
    const double fc = core->Results().fs, qc = core->Results().q;
    SetSample(vs, {eps.real(), -eps.imag()});
    MeasureAround(fs, qs, 10);
    ASSERT_TRUE(boxes.texts.empty()) << boxes.texts.front();
    EXPECT_NEAR(core->Results().fs, fs, 1e-6 * fs);
    EXPECT_NEAR(core->Results().q, qs, 0.01 * qs);

    Child<QTabWidget>("permittivity")->setCurrentIndex(0);
    Enter("astmVc", kVc / 1e-6);
    Enter("astmFc", fc / 1e6);
    Enter("astmQc", qc);
    Enter("astmVs", vs / 1e-6);
    Enter("astmFs", core->Results().fs / 1e6);
    Enter("astmQs", core->Results().q);
    Click("calculateAstm");
    ASSERT_TRUE(boxes.texts.empty()) << boxes.texts.front();
    ASSERT_TRUE(core->Results().calculated);
    EXPECT_NEAR(core->Results().er, eps.real(), 0.002 * eps.real());
    EXPECT_NEAR(core->Results().ei, eps.imag(), 0.05 * eps.imag());
    EXPECT_TRUE(window->ResultsText().contains(QStringLiteral("Permittivity: e' = 4")))
        << window->ResultsText().toStdString();

    // The split post from its entries and a constants file of one K: e' = 1 + (fc - fs) /
    // (fc h K), tan d = (1/Qs - 1/Qc) / (h e' K).
    const auto resonator = store.Dir() / "flat.spdr";
    std::ofstream(resonator) << "VELLORAN SPDR 1\nK 0.0001 1 25\nK 0.0001 20 25\n"
                                "K 0.005 1 25\nK 0.005 20 25\n";
    const double h = 1e-3, k = 25, sfc = 5e9, sqc = 1e4, sfs = 4.9e9, sqs = 8e3;
    const double er = 1 + (sfc - sfs) / (sfc * h * k);
    const double ei = er * (1 / sqs - 1 / sqc) / (h * er * k);
    Child<QTabWidget>("permittivity")->setCurrentIndex(1);
    Click("calculateSpdr"); // no file yet: said, nothing calculated
    ASSERT_EQ(boxes.texts.size(), 1u);
    Enter("spdrThickness", h / 1e-3);
    Enter("spdrFc", sfc / 1e6);
    Enter("spdrQc", sqc);
    Enter("spdrFs", sfs / 1e6);
    Enter("spdrQs", sqs);
    Child<QLineEdit>("spdrFile")->setText(QString::fromStdString(resonator.string()));
    Click("calculateSpdr");
    ASSERT_EQ(boxes.texts.size(), 1u) << boxes.texts.back();
    EXPECT_NEAR(core->Results().er, er, 1e-9 * er);
    EXPECT_NEAR(core->Results().ei, ei, 1e-9 * ei);
}

// Every entry of the two methods takes what is typed to its last digit: "0.00196" cm^3 is
// 0.00196, not the 0.0020 of four decimals, "2439.0275" is 2439.0275. The text shown gives the
// same value back when the entry is left.
TEST_F(Window, TheEntriesOfThePermittivityMethodsKeepWhatIsTyped) {
    const struct {
        const char* name;
        const char* typed;
        double value;
    } cases[] = {
        {"astmVc", "20.000125", 20.000125},        {"astmFc", "2450.0000015", 2450.0000015},
        {"astmQc", "2439.0275", 2439.0275},        {"astmVs", "0.00196", 0.00196},
        {"astmFs", "2449.2317851", 2449.2317851},  {"astmQs", "1999.98765", 1999.98765},
        {"spdrThickness", "0.0508125", 0.0508125}, {"spdrFc", "5012.3456789", 5012.3456789},
        {"spdrQc", "12345.6789", 12345.6789},      {"spdrFs", "4999.0000001", 4999.0000001},
        {"spdrQs", "2439.0275", 2439.0275},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Child<QTabWidget>("permittivity")
            ->setCurrentIndex(std::string(c.name).rfind("spdr", 0) == 0 ? 1 : 0);
        auto* box = Child<QDoubleSpinBox>(c.name);
        auto* edit = box->findChild<QLineEdit*>();
        ASSERT_NE(edit, nullptr);
        edit->setText(QString::fromLatin1(c.typed) + box->suffix());
        box->interpretText();
        EXPECT_EQ(box->value(), c.value);
        // Left and read again from what it shows.
        box->setValue(box->valueFromText(box->text()));
        EXPECT_EQ(box->value(), c.value) << box->text().toStdString();
    }

    // The small sample's permittivity from what was typed, by the perturbation's formulas:
    // e' = 1 + (fc - fs) Vc / (2 fs Vs), e'' = Vc / (4 Vs) (1/Qs - 1/Qc).
    Child<QTabWidget>("permittivity")->setCurrentIndex(0);
    Click("calculateAstm");
    ASSERT_TRUE(boxes.texts.empty()) << boxes.texts.front();
    const double vc = 20.000125, fc = 2450.0000015, qc = 2439.0275, vs = 0.00196, fs = 2449.2317851,
                 qs = 1999.98765;
    EXPECT_NEAR(core->Results().er, 1 + (fc - fs) * vc / (2 * fs * vs), 1e-9);
    EXPECT_NEAR(core->Results().ei, vc / (4 * vs) * (1 / qs - 1 / qc), 1e-12);
}

// A sample too large for the first-order perturbation (its resonance 16 % lower) gets its
// result with the word beside it; a small one without.
TEST_F(Window, TheAstmResultSaysWhenTheSampleIsTooLargeForItsFormula) {
    Child<QTabWidget>("permittivity")->setCurrentIndex(0);
    for (const double vs : {0.05, 1.0}) { // cm^3 in a 20 cm^3 cavity, e' = 2.6
        Enter("astmVc", 20.0);
        Enter("astmFc", 2450.0);
        Enter("astmQc", 4000.0);
        Enter("astmVs", vs);
        Enter("astmFs", 2450.0 / (1.0 + 2.0 * 1.6 * vs / 20.0));
        Enter("astmQs", 3000.0);
        Click("calculateAstm");
        ASSERT_TRUE(boxes.texts.empty()) << boxes.texts.front();
        EXPECT_NEAR(core->Results().er, 2.6, 1e-5);
        EXPECT_EQ(window->ResultsText().contains(QStringLiteral("first-order perturbation")),
                  vs > 0.5)
            << window->ResultsText().toStdString();
    }
}

// The columns of `image` inside `area` with the most pure red pixels: the marker line.
int RedColumn(const QImage& image, const QRect& area) {
    int best = -1, most = 0;
    for (int x = area.left(); x <= area.right(); ++x) {
        int count = 0;
        for (int y = area.top(); y <= area.bottom(); ++y) {
            const QColor c = image.pixelColor(x, y);
            count += c.red() > 200 && c.green() < 90 && c.blue() < 90;
        }
        if (count > most) {
            most = count;
            best = x;
        }
    }
    return best;
}

// Dark pixels (text) inside r.
int Ink(const QImage& image, const QRect& r) {
    int count = 0;
    for (int x = r.left(); x <= r.right(); ++x)
        for (int y = r.top(); y <= r.bottom(); ++y)
            count += image.pixelColor(x, y).lightness() < 128;
    return count;
}

TEST_F(Window, MarksTheResonanceAndDrawsTheResultsClearOfTheAxisLabelsAtEverySize) {
    // The resonance off-centre, so that a marker drawn at the sweep's centre would be seen.
    const double span = 12 * kF0 / kQ0;
    const double start = kF0 - span / 3, stop = kF0 + 2 * span / 3;
    Enter("start", start / 1e6);
    Enter("stop", stop / 1e6);
    Click("measure");
    ASSERT_TRUE(boxes.texts.empty()) << boxes.texts.front();
    EXPECT_NEAR(Child<QDoubleSpinBox>("start")->value() * 1e6, start, 1.0);
    auto* plot = Child<CavityPlot>("plot");
    auto* results = Child<QLabel>("results");
    // All of it fits the size the engine gives the view as its scroll extent.
    EXPECT_LE(window->minimumSizeHint().width(), CavityEngineWindow::kWidth);
    EXPECT_LE(window->minimumSizeHint().height(), CavityEngineWindow::kHeight);
    // The sizes the Cavity view hands the window: its own, the 800 x 720 frame's client area,
    // a tall one and a narrow one.
    for (const QSize size : {QSize(760, 600), QSize(800, 640), QSize(900, 800), QSize(640, 600)}) {
        SCOPED_TRACE(size.width() * 10000 + size.height());
        window->resize(size);
        const QImage shot = Shot();
        const QRect data = plot->DataRect().translated(plot->pos());
        // Labels every 10 dB from below the sweep's lowest |S21| (at its far edge: the peak's
        // -20 dB over |1 + j Q (f/f0 - f0/f)|) to the -20 dB peak, and the start, centre and
        // stop frequencies.
        const double lowest =
            -20 - 10 * std::log10(1 + std::pow(kQ0 * (stop / kF0 - kF0 / stop), 2));
        const auto levels = static_cast<std::size_t>((-20 - std::floor(lowest / 10) * 10) / 10 + 1);
        // (A narrow plot leaves out the centre frequency rather than overlap its neighbours.)
        const auto& labels = plot->LabelRects();
        ASSERT_GE(labels.size(), levels + 2);
        ASSERT_LE(labels.size(), levels + 3);
        for (std::size_t i = 0; i < labels.size(); ++i)
            for (std::size_t j = i + 1; j < labels.size(); ++j)
                EXPECT_FALSE(labels[i].intersects(labels[j])) << i << " " << j;
        const QRect box = results->geometry();
        EXPECT_GT(Ink(shot, box), 50);
        EXPECT_FALSE(box.intersects(plot->geometry()));
        for (const QRect& label : labels) {
            const QRect inWindow = label.translated(plot->pos());
            EXPECT_TRUE(plot->geometry().contains(inWindow));
            EXPECT_FALSE(inWindow.intersects(box));
            EXPECT_FALSE(inWindow.intersects(data));
            EXPECT_GT(Ink(shot, inWindow), 10);
        }
        // Every control lies inside the window, none over the plot or the results.
        for (QWidget* control : window->findChildren<QAbstractButton*>()) {
            if (!control->isVisibleTo(window.get()))
                continue;
            const QRect r(control->mapTo(window.get(), QPoint(0, 0)), control->size());
            EXPECT_TRUE(window->rect().contains(r)) << control->objectName().toStdString();
            EXPECT_FALSE(r.intersects(plot->geometry())) << control->objectName().toStdString();
        }
        const double expected = data.left() + (kF0 - start) / (stop - start) * data.width();
        EXPECT_NEAR(RedColumn(shot, data.adjusted(1, 1, -1, -1)), expected, 2.0);
    }
}

TEST_F(Window, TheFileChooserOpensWhereTheLastFileWent) {
    const auto folder = store.Dir() / "saved";
    std::filesystem::create_directories(folder);
    QString seen;
    const auto answer = [&](const std::filesystem::path& file) {
        QTimer::singleShot(0, [&, file] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            seen = dialog->directory().absolutePath();
            dialog->selectFile(QString::fromStdString(file.string()));
            QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
        });
    };
    answer(folder / "first.cav");
    EXPECT_EQ(ui->AskSavePath("Cavity Setup Files(*.cav)", ".cav"),
              (folder / "first.cav").string());
    // A second window of a later start opens in that folder.
    QtCavityEngineUi later(store.Store());
    later.SetWindow(window.get(), {});
    answer(folder / "second.csv");
    EXPECT_EQ(later.AskSavePath("Comma Separated Values(*.csv)", ".csv"),
              (folder / "second.csv").string());
    EXPECT_EQ(seen.toStdString(), folder.string());
}

} // namespace
