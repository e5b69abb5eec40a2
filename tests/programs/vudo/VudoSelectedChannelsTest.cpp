// "All Selected Channels" through vudo's window: the application in this process (offscreen Qt)
// with its Trekmod module loaded by class id as the program loads it, and vna-sim as its own
// process over loopback with the transmission-line holder. The test is the operator: it makes
// and ticks the channels in the Channels dialog, calibrates at the analyzer's front panel and
// triggers from the Measure menu. That module's set-up switches the analyzer's correction off
// and it keeps no error terms to send back, so only the calibration on the analyzer serves the
// channels. Every point's result is checked against the sample the test gave the simulator.

#include "app/document/DocumentCommands.h"
#include "app/document/TamrixDoc.h"
#include "engine/line/LineEnums.h"
#include "model/containers/ActiveMeasMgr.h"
#include "model/containers/DataContainer.h"
#include "programs/vudo/VudoApp.h"
#include "tests/programs/vudo/VudoOnSimulator.h"

#include <QAbstractButton>
#include <QAction>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <complex>
#include <functional>
#include <gtest/gtest.h>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr const char* kTrekmodClsid = "{F6C91E5E-EFF4-11D2-9508-E759F1224F5D}";
constexpr int kPoints = 31;
constexpr double kStart = 1e9, kStop = 4e9;

class VudoSelectedChannels : public vudotest::VudoOnSimulator {
protected:
    // 10 mm of e = 4 - j0.2, u = 1.5 - j0.05, 10 mm from port 1 of a 50 mm coaxial holder.
    void SetUp() override {
        Start({.folder = "velloran-vudo-selected-", .clsid = kTrekmodClsid},
              MagneticSampleInCoax());
        if (HasFatalFailure())
            return;
        DefineChannel(MagneticSampleChannel(kStart, kStop, kPoints));
    }

    // "Channels..." of the Measure menu with the operator's work in the dialog, which is then
    // closed with its Close button.
    void InChannelsDialog(const std::function<void(QWidget&)>& work) {
        bool opened = false;
        operate = [&](QWidget& modal) {
            if (!modal.windowTitle().startsWith(QStringLiteral("Channels")) || opened)
                return false;
            opened = true;
            work(modal);
            auto* close = modal.findChild<QPushButton*>(QStringLiteral("closeButton"));
            if (close == nullptr) {
                ADD_FAILURE() << "the Channels dialog has no Close button";
                modal.close();
                return true;
            }
            close->click();
            return true;
        };
        QAction* channels = app->Frame().MenuAction(vudo_cmd::kChannels);
        ASSERT_TRUE(channels != nullptr && channels->isEnabled());
        channels->trigger();
        operate = nullptr;
        EXPECT_TRUE(opened) << "the Channels dialog did not open";
    }
    template <class Widget> static Widget& Child(QWidget& dialog, const char* name) {
        auto* child = dialog.findChild<Widget*>(QString::fromLatin1(name));
        if (child == nullptr)
            throw std::runtime_error(std::string("the Channels dialog has no ") + name);
        return *child;
    }

    // "Trigger Measurement..." of the Measure menu; the texts of the message boxes it showed,
    // in order, each answered with its default button.
    std::vector<std::string> Trigger() {
        std::vector<std::string> shown;
        AnswerMessageBoxes(shown);
        QAction* trigger = app->Frame().MenuAction(vudo_cmd::kTriggerMeasurement);
        EXPECT_TRUE(trigger != nullptr && trigger->isEnabled());
        if (trigger != nullptr)
            trigger->trigger();
        operate = nullptr;
        return shown;
    }

    // Every point of the channel's own results against the sample's e and u, losses positive,
    // over the channel's sweep.
    static void ExpectChannelMaterial(int channel, std::complex<double> e, std::complex<double> u) {
        SCOPED_TRACE("channel " + std::to_string(channel));
        const CDataContainer* held = GetActiveMeasMgr()->GetContainer(8, CMeasDataId(channel, 0));
        ASSERT_NE(held, nullptr);
        ASSERT_TRUE(held->valid);
        const CDataContainer::Array* eps = held->GetData(CDataContainer::kPermittivityKey);
        const CDataContainer::Array* mu = held->GetData(CDataContainer::kPermeabilityKey);
        ASSERT_TRUE(eps != nullptr && mu != nullptr);
        const std::vector<double>& f = held->GetFrequencies();
        ASSERT_EQ(f.size(), static_cast<std::size_t>(kPoints));
        ASSERT_EQ(eps->size(), f.size());
        ASSERT_EQ(mu->size(), f.size());
        EXPECT_NEAR(f.front(), kStart, 1e-3);
        EXPECT_NEAR(f.back(), kStop, 1e-3);
        for (std::size_t i = 0; i < f.size(); ++i) {
            EXPECT_NEAR((*eps)[i].re, e.real(), 1e-6) << "e' at " << f[i];
            EXPECT_NEAR((*eps)[i].im, e.imag(), 1e-6) << "e'' at " << f[i];
            EXPECT_NEAR((*mu)[i].re, u.real(), 1e-6) << "u' at " << f[i];
            EXPECT_NEAR((*mu)[i].im, u.imag(), 1e-6) << "u'' at " << f[i];
        }
    }
};

// A copy of the channel, both ticked under "All Selected Channels" and channel 1 made active
// again, then one calibration at the analyzer's panel for their common sweep: one trigger
// measures both through it, and channel 1 measured alone afterwards still is. A channel given
// another sweep is told it lost the calibration before its measurement is refused.
TEST_F(VudoSelectedChannels, ChannelsOfOneSweepKeepTheAnalyzersCalibration) {
    CTamrixDoc& doc = app->Document();
    InChannelsDialog([](QWidget& dialog) {
        Child<QPushButton>(dialog, "copyButton").click();
        Child<QRadioButton>(dialog, "selectedScope").click();
        auto& list = Child<QTreeWidget>(dialog, "channelList");
        ASSERT_EQ(list.topLevelItemCount(), 2);
        for (int row = 0; row < 2; ++row)
            list.topLevelItem(row)->setCheckState(0, Qt::Checked);
        list.setCurrentItem(list.topLevelItem(0));
        Child<QPushButton>(dialog, "activateButton").click();
    });
    ASSERT_EQ(doc.channels.GetChannelCount(), 2);
    ASSERT_EQ(doc.channels.GetTriggerScope(), 1);
    ASSERT_EQ(doc.channels.GetActiveChannelNumber(), 1);
    for (int number : {1, 2})
        ASSERT_TRUE(doc.channels.GetChannel(number)->IsChannelSelected()) << number;
    // The activation set the analyzer up afresh: the operator calibrates it afterwards.
    ASSERT_EQ(Control("analyzer calibrate"), "OK");

    const std::complex<double> e(4.0, 0.2), u(1.5, 0.05);
    std::vector<std::string> shown = Trigger();
    EXPECT_TRUE(shown.empty()) << shown.front();
    EXPECT_EQ(doc.channels.GetActiveChannelNumber(), 1);
    ExpectChannelMaterial(1, e, u);
    ExpectChannelMaterial(2, e, u);

    // Channel 1 alone, on another sample: measured through the same calibration.
    ASSERT_EQ(Control("sample epsilon 3,-0.1"), "OK");
    InChannelsDialog([](QWidget& dialog) { Child<QRadioButton>(dialog, "activeScope").click(); });
    ASSERT_EQ(doc.channels.GetTriggerScope(), 0);
    shown = Trigger();
    EXPECT_TRUE(shown.empty()) << shown.front();
    ExpectChannelMaterial(1, {3.0, 0.1}, u);
    ExpectChannelMaterial(2, e, u);

    // Channel 2 sweeps 2-4 GHz now: the calibration of 1-4 GHz does not hold for it.
    CLine& other = *doc.channels.GetChannel(2);
    other.SetStartFrequency(2e9);
    other.BuildFrequencyList();
    InChannelsDialog([](QWidget& dialog) { Child<QRadioButton>(dialog, "selectedScope").click(); });
    ASSERT_EQ(doc.channels.GetTriggerScope(), 1);
    shown = Trigger();
    EXPECT_EQ(shown,
              (std::vector<std::string>{
                  "Setting up the analyzer for channel 2 switched its calibration off: it was "
                  "calibrated for the sweep of channel 1, which channel 2 does not share.",
                  "A two port calibration must be turned on in order to make the current "
                  "measurement."}));
    EXPECT_EQ(doc.channels.GetActiveChannelNumber(), 1);
    ExpectChannelMaterial(1, {3.0, 0.1}, u);
}

} // namespace

// The analyzer calibrated at its panel for channel 1's sweep: every road that makes another
// channel of that sweep active (the Channels dialog's Copy and Activate, Activate over the
// bus) leaves the correction on, as the panel shows it, and the channel measured
// then is measured through it. A channel of another sweep is told it lost the calibration.
TEST_F(VudoSelectedChannels, EveryActivationOfAChannelOfTheCalibratedSweepKeepsTheCorrection) {
    CTamrixDoc& doc = app->Document();
    ASSERT_EQ(Control("analyzer calibrate"), "OK");
    ASSERT_EQ(Control("analyzer correction?"), "on");
    std::vector<std::string> shown;
    InChannelsDialog([this](QWidget& dialog) {
        Child<QPushButton>(dialog, "copyButton").click();
        EXPECT_EQ(Control("analyzer correction?"), "on") << "after Copy";
        auto& list = Child<QTreeWidget>(dialog, "channelList");
        ASSERT_EQ(list.topLevelItemCount(), 2);
        list.setCurrentItem(list.topLevelItem(0));
        Child<QPushButton>(dialog, "activateButton").click();
        EXPECT_EQ(Control("analyzer correction?"), "on") << "after Activate";
    });
    ASSERT_EQ(doc.channels.GetActiveChannelNumber(), 1);
    ASSERT_EQ(doc.AutomationActivate(2), 0);
    EXPECT_EQ(Control("analyzer correction?"), "on") << "after Activate over the bus";
    ASSERT_EQ(doc.channels.GetActiveChannelNumber(), 2);

    const std::complex<double> e(4.0, 0.2), u(1.5, 0.05);
    shown = Trigger();
    EXPECT_TRUE(shown.empty()) << shown.front();
    ExpectChannelMaterial(2, e, u);

    ASSERT_EQ(doc.AutomationActivate(1), 0);
    EXPECT_EQ(Control("analyzer correction?"), "on") << "after Activate over the bus";
    CLine& other = *doc.channels.GetChannel(2);
    other.SetStartFrequency(2e9);
    other.BuildFrequencyList();
    AnswerMessageBoxes(shown);
    ASSERT_EQ(doc.AutomationActivate(2), 0);
    operate = nullptr;
    EXPECT_EQ(Control("analyzer correction?"), "off");
    EXPECT_EQ(shown, (std::vector<std::string>{
                         "Setting up the analyzer for channel 2 switched its calibration off: it "
                         "was calibrated for the sweep of channel 1, which channel 2 does not "
                         "share."}));
}
