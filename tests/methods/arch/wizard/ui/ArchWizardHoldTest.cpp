// Dera's calibration wizard on Qt (offscreen) with the Qt operator, against the simulator's
// arch on the virtual clock: while a page measures, the windows are served (posted events
// are delivered) under the status window, and the wizard takes no input meanwhile: a click
// on Back, Next, Finish or Cancel, Escape or a close request posted mid-measurement does not
// run, the page measures to its end and the wizard stays where the measurement leaves it.

#include "methods/arch/channel/Arch.h"
#include "methods/arch/wizard/ArchCalibrationWizard.h"
#include "methods/arch/wizard/ui/ArchWizardDialog.h"
#include "methods/arch/wizard/ui/ArchWizardPages.h"
#include "platform/ui/QtOperator.h"
#include "platform/ui/QtWindows.h"
#include "tests/instruments/trekmod/TrekmodPeer.h"
#include "tests/methods/arch/channel/TestArchHost.h"
#include "tests/methods/arch/support/ArchOnSimulator.h"
#include "tests/platform/ui/QtTestSupport.h"

#include <QAbstractButton>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <vector>

namespace {

using velloran::arch::ui::ArchWizardDialog;
using velloran::arch::ui::StandardPageWidget;

// The text of the measuring status window that stands now; empty when none does.
std::string MeasuringText() {
    for (QWidget* top : QApplication::topLevelWidgets()) {
        auto* status = dynamic_cast<velloran::ui::QtStatusDialog*>(top);
        if (status != nullptr && status->isVisible() &&
            status->text->text().startsWith("Measuring "))
            return status->text->text().toStdString();
    }
    return {};
}

void PostClick(QWidget* target) {
    const QPointF at = QRectF(target->rect()).center();
    const QPointF global = target->mapToGlobal(at);
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease})
        QCoreApplication::postEvent(
            target,
            new QMouseEvent(type, at, global, Qt::LeftButton,
                            type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                            Qt::NoModifier));
}

void PostEscape(QWidget* target) {
    for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease})
        QCoreApplication::postEvent(target, new QKeyEvent(type, Qt::Key_Escape, Qt::NoModifier));
}

// The Qt operator, but the arch is moved instead of asking, and the first time a measuring
// window stands in each measurement, the test's input is posted.
class ArchOperator : public archtest::AtTheArch<velloran::ui::QtOperator> {
public:
    using AtTheArch::AtTheArch;
    int MessageBox(std::string_view text, std::string_view, unsigned) override {
        if (!MoveIfAsked(text))
            unexpected.emplace_back(text);
        return velloran::op::kAnswerOk;
    }
    bool PumpMessages() override {
        const std::string measuring = MeasuringText();
        if (!measuring.empty()) {
            ++measuringPumps;
            if (post) {
                post();
                post = nullptr;
                posted = true;
            }
        }
        return QtOperator::PumpMessages();
    }
    std::function<void()> post; // run once inside the next measuring pump
    bool posted = false;
    int measuringPumps = 0;
    std::vector<std::string> unexpected;
};

// One input posted in one of the four measurements of a walk through the wizard.
enum class Phase { EmptyFirst, EmptyAgain, PlateFirst, PlateAgain };
enum class Input { Click, Escape, CloseBox };
struct HeldInput {
    const char* name;
    Phase phase;
    Input input;
    QWizard::WizardButton button = QWizard::BackButton; // for Click
};
void PrintTo(const HeldInput& held, std::ostream* os) {
    *os << held.name;
}

class ArchWizardHold : public ::testing::TestWithParam<HeldInput> {
protected:
    ArchWizardHold() : peer(archtest::ArchFixtureConfig()), op(peer) {
        archtest::ActivateOnPeer(arch, host, peer, 201);
        // What the wizard did, each with the measuring text that stood then.
        QObject::connect(&dialog, &QWizard::currentIdChanged, [this](int id) {
            moves.push_back("page " + std::to_string(id) + " " + MeasuringText());
        });
        QObject::connect(&dialog, &QDialog::finished, [this](int result) {
            moves.push_back("finished " + std::to_string(result) + " " + MeasuringText());
        });
    }
    StandardPageWidget* Page(int id) {
        return static_cast<StandardPageWidget*>(dialog.PageWidget(id));
    }
    // Measure on page `id`, with the case's input posted mid-measurement when this is its
    // phase; the wizard must then be where the measurement alone leaves it.
    void Measure(Phase phase, int id, int expectedPage) {
        const HeldInput& held = GetParam();
        const bool withInput = held.phase == phase;
        SCOPED_TRACE("page " + std::to_string(id) + (withInput ? " with input" : ""));
        if (withInput) {
            QWidget* target = nullptr;
            if (held.input == Input::Click) {
                target = dialog.button(held.button);
                // Offered now, so that only the hold keeps it from running.
                ASSERT_TRUE(target->isEnabled() && target->isVisible());
            }
            op.post = [this, &held, target] {
                if (held.input == Input::Click)
                    PostClick(target);
                else if (held.input == Input::Escape)
                    PostEscape(Page(dialog.currentId())->MeasureButton());
                else
                    QCoreApplication::postEvent(&dialog, new QCloseEvent);
            };
        }
        const auto movesBefore = moves.size();
        const int pumpsBefore = op.measuringPumps;
        op.posted = false;
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
        QTest::mouseClick(Page(id)->MeasureButton(), Qt::LeftButton);
        EXPECT_EQ(op.posted, withInput);
        op.post = nullptr;
        EXPECT_GT(op.measuringPumps - pumpsBefore, 10);
        // Whatever was held is gone once the measurement ended.
        QCoreApplication::processEvents();
        EXPECT_TRUE(dialog.isVisible());
        // The status window took the focus while it stood: the wizard has it back.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&dialog, 1000));
        EXPECT_EQ(dialog.currentId(), expectedPage);
        EXPECT_EQ(Page(id)->MeasureButton()->text(), "Re-Measure");
        for (auto k = movesBefore; k < moves.size(); ++k)
            EXPECT_EQ(moves[k].find("Measuring"), std::string::npos) << moves[k];
    }

    QApplication& app = velloran::ui::test::QtApp(); // before any widget
    trektest::TrekmodPeer peer;
    ArchOperator op;
    TestArchHost host;
    CArch arch;
    ArchWizardDialog dialog;
    std::vector<std::string> moves;
};

TEST_P(ArchWizardHold, NoInputReachesTheWizardWhileAPageMeasures) {
    ASSERT_EQ(peer.opened, 0);
    velloran::op::ScopedOperator use(op);
    bool ran = false;
    velloran::ui::test::WhenModal([&](QWidget*) {
        ran = true;
        // A walk that went astray must still end the wizard, as a failure, not a hang.
        struct EndWizard {
            ArchWizardDialog& dialog;
            ~EndWizard() {
                if (dialog.isVisible()) {
                    ADD_FAILURE() << "the walk did not end the wizard";
                    dialog.reject();
                }
            }
        } end{dialog};
        dialog.next();
        dialog.next();
        ASSERT_EQ(dialog.currentId(), 2);
        op.Control("arch load empty");
        Measure(Phase::EmptyFirst, 2, 3); // moves on by itself
        dialog.back();
        Measure(Phase::EmptyAgain, 2, 2); // measured: Next is offered
        dialog.next();
        op.Control("arch load plate");
        Measure(Phase::PlateFirst, 3, 3);
        Measure(Phase::PlateAgain, 3, 3); // measured: Finish is offered
        // Once the measurement ended, the wizard takes input again.
        QTest::mouseClick(dialog.button(QWizard::FinishButton), Qt::LeftButton);
    });
    EXPECT_TRUE(velloran::arch::PerformArchCalibration(arch, dialog));
    EXPECT_TRUE(ran);
    EXPECT_TRUE(arch.m_archCalibrated);
    EXPECT_TRUE(op.unexpected.empty()) << op.unexpected.front();
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, ArchWizardHold,
    ::testing::Values(HeldInput{"Back", Phase::EmptyFirst, Input::Click, QWizard::BackButton},
                      HeldInput{"Cancel", Phase::EmptyFirst, Input::Click, QWizard::CancelButton},
                      HeldInput{"Escape", Phase::EmptyFirst, Input::Escape},
                      HeldInput{"CloseBox", Phase::EmptyFirst, Input::CloseBox},
                      HeldInput{"Next", Phase::EmptyAgain, Input::Click, QWizard::NextButton},
                      HeldInput{"BackOnPlate", Phase::PlateFirst, Input::Click},
                      HeldInput{"Finish", Phase::PlateAgain, Input::Click, QWizard::FinishButton}),
    [](const ::testing::TestParamInfo<HeldInput>& info) { return info.param.name; });

} // namespace
