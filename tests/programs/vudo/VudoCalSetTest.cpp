// Cal sets in the window, with analyzers of the families that keep them: the upload offered
// after a setup file is opened asks where on the save page and sends the stored terms there;
// the cal-set page tells each sequence's purpose and offers interpolation.

#include "app/document/DocumentCommands.h"
#include "engine/line/Line.h"
#include "platform/automation/BusServer.h"
#include "setup/line/calwizard/ui/CalibrationPageWidget.h"
#include "setup/line/calwizard/ui/CalibrationPropertySheet.h"
#include "tests/programs/vudo/FakeAnalyzerWindow.h"
#include "tests/support/bus/TestBus.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEventLoop>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTimer>
#include <QWizard>

namespace {

namespace op = velloran::op;
using velloran::calwizardui::CCalibrationPropertySheet;

// Passed to Connect to choose the analyzer. With this id the upload sheet is expected to show the
// description edit and hide the location list; with the next id it is the reverse.
constexpr const char* k5FClsid = "{F6C91E5E-EFF4-11D2-9508-E759F1224F5F}";
constexpr const char* k6EClsid = "{F6C91E5E-EFF4-11D2-9508-E759F1224F6E}";

// Term t at point i, each telling itself apart.
CComplex Term(int t, int i) {
    // Steps of 0.01 per term and 1e-4 per point make a swapped term or a shifted point fail the
    // comparison: Term(0, 0) is (0.01, -0.002) and Term(11, 3) is (0.1203, -0.024). The imaginary
    // part depends on the term alone, so it still separates two terms whose real parts meet, as
    // Term(0, 100) and Term(1, 0) do.
    return CComplex(0.01 * (t + 1) + 1e-4 * i, -0.002 * (t + 1));
}

class VudoCalSet : public vudotest::FakeAnalyzerWindow {
protected:
    void TearDown() override {
        // Same order as at the end of each upload case. After that test's last case this runs on a
        // window already closed, so both steps have to bear being repeated.
        useOps.reset();
        Close();
    }
    // A setup file whose channel keeps the analyzer's two-port calibration.
    std::string SaveWithCalibration() {
        std::array<std::vector<CComplex>, 12> terms;
        for (int t = 0; t < 12; ++t) {
            for (int i = 0; i < kPoints; ++i) {
                terms[static_cast<std::size_t>(t)].push_back(Term(t, i));
            }
        }
        // The terms have to be in the analyzer before the document is saved, and the tests call
        // this after Connect. The kind checked after the save shows that the line took up a
        // two-port calibration, without which reopening the file would give nothing to upload.
        meas->setErrorTerms(terms);
        const std::string path = (dir / "calibrated.tst").string();
        // EXPECT rather than ASSERT, because a fatal assertion can't be used in a function that
        // returns a value.
        EXPECT_TRUE(app->Document().OnSaveDocument(path));
        EXPECT_EQ(Line().calibration.errorTermKind, ERROR_TERMS_TWO_PORT);
        return path;
    }
};

struct UploadCase {
    const char* clsid;
    bool descriptionShown; // the 5F and 6A modules name their cal sets
    const char* typed;     // into the description, or null
    // Zero-based index in the list, while the name sent counts from one: index 2 is sent as "3".
    int location;          // chosen, or -1
    bool finish;           // else Cancel
    const char* sent;      // cal-set name the analyzer gets, or null for nothing sent
};

TEST_F(VudoCalSet, UploadAfterOpeningAFileSendsTheTermsWhereTheOperatorSays) {
    // The first case types a name and leaves the list alone, the second picks a location and types
    // nothing, and the third picks a location but cancels, so its choice must never reach the
    // analyzer.
    const UploadCase cases[] = {
        {k5FClsid, true, "Fixture A", -1, true, "Fixture A"},
        {k6EClsid, false, nullptr, 2, true, "3"},
        {k6EClsid, false, nullptr, 5, false, nullptr},
    };
    for (const UploadCase& c : cases) {
        SCOPED_TRACE(std::string(c.clsid) + (c.finish ? " finish" : " cancel"));
        Connect("velloran-vudo-calset-", c.clsid);
        const std::string path = SaveWithCalibration();
        // Connecting and saving may talk to the analyzer too; clearing here leaves just the calls
        // made by opening the file.
        meas->clearCalls();
        baseline = ops.Messages().size();
        // The answer and the modal handler below are both set up before OpenDocumentFile, since
        // the question and the sheet come up inside that call and nothing after it runs until the
        // sheet is closed.
        ops.AnswerMessage(op::kAnswerYes);
        std::string title, label;
        bool editShown = false, listShown = false;
        velloran::ui::test::WhenModal([&](QWidget* modal) {
            auto* sheet = dynamic_cast<CCalibrationPropertySheet*>(modal);
            ASSERT_NE(sheet, nullptr) << modal->windowTitle().toStdString();
            title = sheet->windowTitle().toStdString();
            auto* page = sheet->PageWidget(sheet->currentId());
            ASSERT_NE(page, nullptr);
            // The label is found by how its text begins. If none matches, the string stays empty
            // and the comparison after the call fails.
            for (QLabel* l : page->findChildren<QLabel*>()) {
                if (l->text().startsWith(QStringLiteral("Enter a"))) {
                    label = l->text().toStdString();
                }
            }
            // Visibility is read while the sheet is still open; once it closes, its child widgets
            // report themselves hidden whatever the page had shown.
            editShown = page->Edit(0)->isVisible();
            listShown = page->List()->isVisible();
            if (c.typed != nullptr) {
                page->Edit(0)->setText(QString::fromLatin1(c.typed));
            }
            if (c.location >= 0) {
                page->List()->setCurrentIndex(c.location);
            }
            // Must come last in the handler: the click ends the sheet, and the values gathered
            // above are checked after OpenDocumentFile returns.
            sheet->button(c.finish ? QWizard::FinishButton : QWizard::CancelButton)->click();
        });
        ASSERT_TRUE(app->App().OpenDocumentFile(path));
        ASSERT_FALSE(Shown().empty());
        EXPECT_EQ(Shown().back().text, "Would you like to upload the calset to the analyzer?");
        EXPECT_EQ(Shown().back().caption, "Upload Calibration");
        EXPECT_EQ(title, "Upload Calibration");
        EXPECT_EQ(editShown, c.descriptionShown);
        EXPECT_EQ(listShown, !c.descriptionShown);
        EXPECT_EQ(label, c.descriptionShown
                             ? "Enter a description for the freespace cal set."
                             : "Enter a location for the freespace cal set.  Not required if "
                               "using a R604.");
        std::vector<std::string> sent;
        for (const auto& call : meas->calls()) {
            // Other calls are left out, so the sequence of these four can be compared exactly
            // without depending on what else the window asks of the analyzer.
            if (call.op == "CreateTwoPortCalSet" || call.op == "CorrectionOff" ||
                call.op == "DownloadTwoPortCal" || call.op == "CorrectionOn") {
                sent.push_back(call.op);
            }
            if (call.op == "CreateTwoPortCalSet") {
                ASSERT_EQ(call.args.size(), 1u);
                // The empty string stands in for null because a std::string can't be compared with
                // a null pointer. In the cancelled case a create call is also caught by the check
                // that nothing was sent.
                EXPECT_EQ(call.args[0], c.sent != nullptr ? c.sent : "");
            }
            if (call.op == "DownloadTwoPortCal") {
                ASSERT_EQ(call.arrays.size(), 12u);
                for (int t = 0; t < 12; ++t) {
                    ASSERT_EQ(call.arrays[t].size(), static_cast<std::size_t>(kPoints));
                    for (int i = 0; i < kPoints; ++i) {
                        // Compared without tolerance: the terms have to come through the save, the
                        // reopening and the upload unchanged.
                        EXPECT_EQ(call.arrays[t][i].re, Term(t, i).re) << t << " " << i;
                        EXPECT_EQ(call.arrays[t][i].im, Term(t, i).im) << t << " " << i;
                    }
                }
            }
        }
        if (c.sent != nullptr) {
            // Correction goes off before the terms are replaced and on again after, so a
            // reordering fails here even when all four calls are made.
            EXPECT_EQ(sent, (std::vector<std::string>{"CreateTwoPortCalSet", "CorrectionOff",
                                                      "DownloadTwoPortCal", "CorrectionOn"}));
        } else {
            EXPECT_TRUE(sent.empty());
        }
        useOps.reset();
        Close();
    }
}

// The cal-set page of "Select Cal Set..." and of the GRL calibration: each sequence's message
// under the instruction, the list in its "Description :GUID" group, and "&Interpolation On"
// from the preference, kept when the page is left.
TEST_F(VudoCalSet, TheCalSetPageTellsEachSequencesPurpose) {
    Connect("velloran-vudo-calpage-", k5FClsid);
    // Two entries separated by a comma, each a description followed by its GUID in braces; index
    // 1, picked below, is "Fixture".
    meas->setText("GetCalSetList", "Factory :{A1}, Fixture :{B2}");
    meas->setResult("TwoPortOn", 1); // no calibration on: the selection is offered
    profile->WriteInt("Preferences", "Interpolation", 1);
    Line().holder.holderType = FREESPACE;
    // Holds copies of the texts and states, as the widgets may be gone by the time the checks run.
    struct Seen {
        std::string message, group, check;
        bool checkShown = false, checked = false;
    };
    const auto look = [](QWidget* modal, Seen& seen) {
        auto* sheet = dynamic_cast<CCalibrationPropertySheet*>(modal);
        ASSERT_NE(sheet, nullptr);
        auto* page = sheet->PageWidget(sheet->currentId());
        ASSERT_NE(page, nullptr);
        seen.message = page->findChild<QLabel*>(QStringLiteral("message"))->text().toStdString();
        // The group box has to be the list's direct parent. With any other parent the title stays
        // empty and the comparison with "Description :GUID" fails.
        auto* group = page->List()->parentWidget();
        auto* box = qobject_cast<QGroupBox*>(group);
        seen.group = box != nullptr ? box->title().toStdString() : "";
        ASSERT_NE(page->CheckBox(), nullptr);
        seen.check = page->CheckBox()->text().toStdString();
        seen.checkShown = page->CheckBox()->isVisible();
        seen.checked = page->CheckBox()->isChecked();
        // Unchecked after its state has been recorded, so that finishing the page has a changed
        // value to store: the preference goes from 1 to 0.
        page->CheckBox()->setChecked(false);
        page->List()->setCurrentIndex(1);
    };

    Seen selection;
    velloran::ui::test::WhenModal([&](QWidget* modal) {
        // A failed ASSERT in look returns from look alone, so the click still follows and the
        // sheet doesn't stay open.
        look(modal, selection);
        static_cast<QWizard*>(modal)->button(QWizard::FinishButton)->click();
    });
    Choose(vudo_cmd::kSelectCalSet);
    EXPECT_EQ(selection.message, "Select a cal Set");
    EXPECT_EQ(selection.group, "Description :GUID");
    EXPECT_EQ(selection.check, "&Interpolation On");
    EXPECT_TRUE(selection.checkShown);
    EXPECT_TRUE(selection.checked);
    // The default of -1 tells a missing entry from a stored 0.
    EXPECT_EQ(profile->GetInt("Preferences", "Interpolation", -1), 0);
    EXPECT_EQ(meas->count("RecallCalSet"), 1);

    // The first sheet left 0 here; without setting it back, the box of the second sheet would
    // start unchecked.
    profile->WriteInt("Preferences", "Interpolation", 1);
    Seen grl;
    velloran::ui::test::WhenModal([&](QWidget* modal) {
        look(modal, grl);
        static_cast<QWizard*>(modal)->button(QWizard::CancelButton)->click();
    });
    Choose(vudo_cmd::kGrlFromCalSet);
    EXPECT_EQ(grl.message, "Select the cal set to be converted to a freespace cal set.");
    EXPECT_EQ(grl.group, "Description :GUID");
    EXPECT_TRUE(grl.checkShown);
    EXPECT_TRUE(grl.checked);
}

// TriggerMeasurement from another program (gdbus on a bus of the test's own) while no two-port
// calibration is on: the "Select Cal Set" sheet that the window would offer does not open
// during the call, nothing is measured, and the answer says what the measurement needs.
TEST_F(VudoCalSet, ABusMeasurementNeedingACalSetRefusesWithTheReason) {
    // The application object has to exist before the timer, the process and the event loop below
    // can work.
    velloran::ui::test::QtApp();
    velloran::testing::PrivateBus bus;
    ASSERT_TRUE(bus.Start()) << bus.Failure().toStdString();
    // The window's automation serves on that bus.
    qputenv("DBUS_SESSION_BUS_ADDRESS", bus.Address().toUtf8());
    Connect("velloran-vudo-buscalset-", k5FClsid);
    meas->setText("GetCalSetList", "Factory :{A1}, Fixture :{B2}");
    meas->setResult("TwoPortOn", 1);
    Line().options.model = NRW;
    // A precondition for the refusal: the test relies on the line checking for a calibration
    // before it measures.
    ASSERT_TRUE(Line().options.checkCalibration);
    ASSERT_EQ(app->RegisterAutomation(), velloran::automation::BusServer::Registration::Registered);
    meas->clearCalls();

    std::vector<std::string> opened; // windows that became modal during the call
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&opened] {
        // Sampled every 10 ms, so a window that stays open adds its title many times over. The
        // test passes when the list is empty, and the titles show what opened if it isn't.
        if (QWidget* modal = QApplication::activeModalWidget()) {
            opened.push_back(modal->windowTitle().toStdString());
        }
    });
    watch.start(10);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    bus.AddTo(env);
    QProcess gdbus;
    gdbus.setProcessEnvironment(env);
    // Error output is merged into the reply, so if the call fails, gdbus's own message appears in
    // the failure text.
    gdbus.setProcessChannelMode(QProcess::MergedChannels);
    // The window answering the call lives in this same process, so events must keep running while
    // gdbus waits; a blocking wait would keep the request from being served.
    QEventLoop loop;
    QObject::connect(&gdbus, &QProcess::finished, &loop, &QEventLoop::quit);
    // Longer than the 30 seconds given to gdbus, so a call without an answer normally ends with
    // gdbus's own error before this limit stops the loop.
    QTimer::singleShot(40000, &loop, &QEventLoop::quit);
    gdbus.start(QStringLiteral("gdbus"),
                {QStringLiteral("call"), QStringLiteral("--session"), QStringLiteral("--timeout"),
                 QStringLiteral("30"), QStringLiteral("--dest"),
                 QStringLiteral("com.corvane.Velloran.Class_7F4CE382_BF50_11D2_9508_9168139D2027"),
                 QStringLiteral("--object-path"), QStringLiteral("/Object"),
                 QStringLiteral("--method"), QStringLiteral("Dadu.Dadavivu.TriggerMeasurement")});
    ASSERT_TRUE(gdbus.waitForStarted(10000)) << "gdbus (libglib2.0-bin) is not installed";
    loop.exec();
    watch.stop();
    ASSERT_EQ(gdbus.state(), QProcess::NotRunning) << "the call did not end";
    const std::string reply = gdbus.readAll().trimmed().toStdString();
    // Searching backwards from position 0 tests the beginning alone: the answer must open with the
    // number 1, followed by the text that holds the reason.
    EXPECT_EQ(reply.rfind("(1, '", 0), 0u) << reply;
    EXPECT_NE(reply.find("A two port calibration must be turned on in order to make the current "
                         "measurement.  Select a Cal Set from the list or click on the Wizard "
                         "Button to perform a new calibration."),
              std::string::npos)
        << reply;
    EXPECT_NE(reply.find("The window \"Select Cal Set\" needs the operator"), std::string::npos)
        << reply;
    EXPECT_EQ(opened, std::vector<std::string>{});
    EXPECT_EQ(meas->count("RecallCalSet"), 0);
    EXPECT_EQ(meas->count("MeasStd"), 0);
    // Shows that the analyzer was asked about its calibration during the call, so the refusal
    // didn't come from some earlier failure.
    EXPECT_NE(meas->count("TwoPortOn"), 0);
}

} // namespace
