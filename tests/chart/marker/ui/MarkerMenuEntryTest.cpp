// The "Marker" dialog opened from the transmission-line application's Chart menu, as an
// operator opens it, over the reset document's "Data" trace: a marker turned on at a typed
// position and moved with Enter, each one undo step.

#include "chart/marker/Marker.h"
#include "chart/marker/ui/MarkerDialog.h"
#include "chart/trace/NewTrace.h"
#include "chart/view/NewPlot.h"
#include "chart/view/NewView.h"
#include "model/command/CommandHistory.h"
#include "model/containers/DataContainer.h"
#include "programs/vudo/VudoApp.h"
#include "programs/vudo/VudoResources.h"
#include "tests/platform/ui/QtTestSupport.h"
#include "tests/programs/vudo/OfflineWindow.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <functional>
#include <gtest/gtest.h>

namespace {

namespace ui = velloran::ui;

constexpr int kMarkerEntry = 32841;

class MarkerMenuEntry : public vudotest::OfflineWindow {
protected:
    void SetUp() override {
        GetCommandHistory().Clear();
        Open("velloran-markerui-");
        ASSERT_GE(Chart().GetTraceCount(), 1);
        ASSERT_NE(Chart().GetActiveTrace(), nullptr);
        // Results as a measurement would leave them (offline, the document has none).
        CDataContainer* results = Trace().GetDataContainer();
        ASSERT_NE(results, nullptr);
        results->SetFrequencies(std::vector<double>{1e9, 1.5e9, 2e9});
        results->SetData(CDataContainer::kPermittivityKey,
                         CDataContainer::Array{{3, -0.1}, {4, -0.2}, {5, -0.3}});
        results->valid = true;
        Trace().UpdateData();
    }
    void TearDown() override {
        GetCommandHistory().Clear();
        Close();
    }
    // Opens the Chart menu's entry, lets act work the dialog, then presses OK.
    std::string Run(const std::function<void(CMarkerDialog&)>& act) {
        return RunChartDialog(kMarkerEntry, [&](QWidget& modal) {
            if (auto* dialog = dynamic_cast<CMarkerDialog*>(&modal))
                act(*dialog);
        });
    }
    CPlotModel& Chart() { return *app->View().GetActivePlot(); }
    CNewTrace& Trace() { return *Chart().GetActiveTrace(); }
};

// One application per test program: both checks run on the same window.
TEST_F(MarkerMenuEntry, TurnsAMarkerOnAtTheTypedPositionAndMovesItWithEnter) {
    const std::string title = Run([](CMarkerDialog& d) {
        EXPECT_EQ(d.Slots()->currentIndex(), 1);                       // no active marker yet
        EXPECT_EQ(d.SetAtEdit()->text().toStdString(), "1500.000000"); // middle of 1-2 GHz
        d.Slots()->setCurrentIndex(3);
        d.SetAtEdit()->setText(QStringLiteral("1234.5"));
        d.OnBox()->click();
    });
    EXPECT_EQ(title, "Marker");
    const CMarker* marker = Trace().PeekMarker(3);
    ASSERT_NE(marker, nullptr);
    EXPECT_TRUE(marker->IsOn());
    EXPECT_DOUBLE_EQ(marker->GetPosition(), 1.2345e9);
    EXPECT_EQ(Trace().GetActiveMarkerIndex(), 3);
    EXPECT_EQ(GetCommandHistory().GetUndoName(), "Marker On");
    GetCommandHistory().Undo();
    EXPECT_FALSE(Trace().PeekMarker(3)->IsOn());
    EXPECT_FALSE(GetCommandHistory().CanUndo());

    // Enter in "Set At:" moves the marker and keeps the dialog open.
    bool openAfterEnter = false;
    Run([&](CMarkerDialog& d) {
        d.Slots()->setCurrentIndex(2);
        d.DiscreteBox()->setChecked(true);
        d.OnBox()->click();
        // 1.2 GHz is nearer 1 than 1.5 GHz: the discrete marker snaps to 1 GHz.
        d.SetAtEdit()->setText(QStringLiteral("1200"));
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QCoreApplication::sendEvent(d.SetAtEdit(), &enter);
        openAfterEnter = d.isVisible();
        EXPECT_EQ(d.SetAtEdit()->text().toStdString(), "1000.000000");
    });
    EXPECT_TRUE(openAfterEnter);
    ASSERT_NE(Trace().PeekMarker(2), nullptr);
    EXPECT_DOUBLE_EQ(Trace().PeekMarker(2)->GetPosition(), 1e9);
    EXPECT_EQ(GetCommandHistory().GetUndoName(), "Set Marker At");
    GetCommandHistory().Undo();
    EXPECT_DOUBLE_EQ(Trace().PeekMarker(2)->GetPosition(), 1.5e9);
    EXPECT_TRUE(Trace().PeekMarker(2)->IsOn());
    GetCommandHistory().Undo();
    EXPECT_FALSE(Trace().PeekMarker(2)->IsOn());
}

} // namespace
