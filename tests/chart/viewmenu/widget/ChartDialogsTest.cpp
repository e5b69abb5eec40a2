// The chart view's dialogs opened from their commands and applied: Trace Settings (read back
// in the picture), Font, Set Marker At, and the Scale sheet of a chart.

#include "chart/marker/Marker.h"
#include "chart/scale/ui/ScaleSheet.h"
#include "chart/scale/ui/TracePropertyDlg.h"
#include "chart/view/fonts/FontMgr.h"
#include "chart/viewmenu/MarkerSetAtDlg.h"
#include "chart/viewmenu/SetFontDlg.h"
#include "model/format/DisplayFormat.h"
#include "tests/chart/viewmenu/widget/ViewMenuTestSupport.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTabWidget>
#include <QTest>

namespace velloran::chart::test {
namespace {

class ChartDialogs : public ViewMenuFixture {
protected:
    // The default palette is reached through a free function and not through the view, so a colour
    // set by one test could show up in the next. It is put back before the base class takes the
    // view down.
    void TearDown() override {
        InitDefaultTraceAttributes();
        ViewMenuFixture::TearDown();
    }
    // All 101 points have the value 2.5 in a range of 0 to 5, so the trace is a level line across
    // the middle of the grid. That makes its pixel count easy to predict from the line width and
    // the grid width.
    CNewTrace* Material() {
        return Insert(
            MakeTrace(1, Linspace(1e9, 2e9, 101), Linspace(2.5, 2.5, 101), 1e9, 2e9, 0, 5));
    }
    // Composes the picture anew before counting, so the number belongs to the current palette. A
    // distance below 40 also counts shades close to the colour, not just exact matches.
    int CountNear(const QColor& colour) {
        view->Compose();
        const QImage& image = view->GetComposedImage();
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (ColourDistance(image.pixel(x, y), colour) < 40)
                    ++n;
        return n;
    }
};

TEST_F(ChartDialogs, TraceSettingsGiveEveryChartTheNewPalette) {
    CNewTrace* trace = Material();
    const QColor magenta(255, 0, 255);
    EXPECT_EQ(CountNear(magenta), 0);
    // The handler has to be queued before the command runs. The command does not return while the
    // modal dialog is open, so the handler is called from the dialog's own event loop and must
    // close the dialog itself.
    WhenModal<CTracePropertyDlg>([](CTracePropertyDlg& d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Trace Settings"));
        EXPECT_EQ(d.TraceList()->count(), 16);
        EXPECT_EQ(d.TraceList()->itemText(15), QStringLiteral("Trace16"));
        EXPECT_EQ(d.SizeLabel()->text(), QStringLiteral("1 pixels"));
        // Replaces the colour choice with a fixed answer, so that the click on the browse button
        // yields magenta without a second dialog that would wait for a user. Returning true stands
        // for a confirmed choice.
        d.SetColourChooser([](std::int32_t& colour, QWidget*) {
            colour = MakeColour(255, 0, 255);
            return true;
        });
        d.BrowseButton()->click();
        d.SizeSlider()->setValue(4);
        EXPECT_EQ(d.SizeLabel()->text(), QStringLiteral("4 pixels"));
        // With a width of 4 the style list has to be disabled.
        EXPECT_FALSE(d.StyleList()->isEnabled());
        d.accept();
    });
    ASSERT_TRUE(commands->ExecuteCommand(32938));
    EXPECT_EQ(GetDefaultPalette()[0].colour, MakeColour(255, 0, 255));
    EXPECT_EQ(GetDefaultPalette()[0].width, 4);
    EXPECT_EQ(trace->GetAttribute().colour, MakeColour(255, 0, 255));
    // The chart keeps a palette of its own with use counts. After the new defaults arrive, entry 0
    // must still count the one trace that uses it.
    EXPECT_EQ(view->GetPlot(0)->GetPalette()[0].useCount, 1);
    // The trace is drawn in the new colour, four pixels wide along the grid's width.
    EXPECT_GT(CountNear(magenta), 4 * view->GetActivePlotView()->GetGridRect().Width() / 2);
}

TEST_F(ChartDialogs, TraceSettingsCancelChangesNothing) {
    Material();
    // This is a copy of the whole array. A reference would compare the palette with itself and
    // pass whatever the dialog did.
    const CTraceAttributeArray before = GetDefaultPalette();
    WhenModal<CTracePropertyDlg>([](CTracePropertyDlg& d) {
        d.SizeSlider()->setValue(7);
        d.reject();
    });
    commands->ExecuteCommand(32938);
    EXPECT_EQ(GetDefaultPalette(), before);
}

// A click on a size goes straight to the font manager, so rejecting the dialog does not take it
// back. The second opening then shows that the "Default" button does.
TEST_F(ChartDialogs, FontChoicesStayAfterCancelAndDefaultRestoresThem) {
    CFontMgr& fonts = GetFontMgr();
    WhenModal<CSetFontDlg>([](CSetFontDlg& d) {
        ASSERT_EQ(d.Targets()->count(), 5);
        // Sorted: "Grid" first and selected.
        EXPECT_EQ(d.Targets()->currentItem()->text(), QStringLiteral("Grid"));
        d.Targets()->setCurrentRow(3);
        ASSERT_EQ(d.Targets()->currentItem()->text(), QStringLiteral("Title"));
        const auto found = d.Sizes()->findItems(QStringLiteral("36"), Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1);
        // Raises the signal that a mouse click on the entry would raise, so the dialog's handler
        // runs without the test having to work out where the item is drawn.
        emit d.Sizes()->itemClicked(found.front());
        d.reject();
    });
    ASSERT_TRUE(commands->ExecuteCommand(33198));
    // The dialog was rejected, yet the 36 points chosen in it are stored, as 360 tenths.
    EXPECT_EQ(fonts.GetTitleFont()->height, 360);
    WhenModal<CSetFontDlg>([](CSetFontDlg& d) {
        d.DefaultButton()->click();
        d.accept();
    });
    commands->ExecuteCommand(33198);
    EXPECT_EQ(fonts.GetTitleFont()->height, 240);
}

// The trace has points at 1, 2 and 3 GHz only, and the dialog takes megahertz. 1500 lies midway
// between two points and goes to the lower one, 2600 goes to the nearer 3 GHz, and 9999 is beyond
// the range and ends at 3 GHz.
TEST_F(ChartDialogs, SetAtMovesTheActiveMarkerClampedAndSnapped) {
    CNewTrace* trace = Insert(MakeTrace(1, {1e9, 2e9, 3e9}, {1, 1, 1}, 1e9, 3e9, 0, 2));
    trace->TurnMarkerOn(2, 1e9, false, true);
    trace->ActivateMarker(2);
    struct Case {
        const char* typed;
        double expected;
    };
    const Case cases[] = {{"1500", 1e9}, {"2600", 3e9}, {"9999", 3e9}};
    for (const Case& c : cases) {
        const double before = trace->PeekMarker(2)->GetPosition();
        WhenModal<CMarkerSetAtDlg>([&c, before](CMarkerSetAtDlg& d) {
            // The field opens with the marker's present position in megahertz, for example "1000"
            // for 1e9.
            EXPECT_EQ(d.Edit()->text(), QString::number(before / 1e6, 'g', 12));
            d.Edit()->setText(QString::fromLatin1(c.typed));
            d.accept();
        });
        ASSERT_TRUE(commands->ExecuteCommand(32929));
        EXPECT_DOUBLE_EQ(trace->PeekMarker(2)->GetPosition(), c.expected) << c.typed;
    }
    // Each undo puts back the position the command found.
    for (double expected : {3e9, 1e9, 1e9}) {
        // The three commands found the marker at 1e9, 1e9 and 3e9, and undo meets them in reverse.
        // The first and the last command left the marker where it was, yet each still has its own
        // step in the history.
        commands->ExecuteCommand(33204);
        EXPECT_DOUBLE_EQ(trace->PeekMarker(2)->GetPosition(), expected);
    }
}

TEST_F(ChartDialogs, ScaleSheetAppliesBothPagesAndKeepsABadPageOpen) {
    CNewTrace* trace = Material();
    CPlotModel& chart = *view->GetActivePlot();
    // Set before the sheet is built. The page is then expected to show the upper limit of 2e9 as
    // "2" with "GHz" chosen from four units.
    trace->GetDisplayFormat()->SetXUnit("Hz");
    CScaleSheet sheet(chart, 0, view.get());
    sheet.show();
    CAxisScalePage& x = *sheet.Horizontal();
    EXPECT_EQ(x.MaximumEdit()->text(), QStringLiteral("2"));
    EXPECT_EQ(x.MaximumUnit()->currentText(), QStringLiteral("GHz"));
    EXPECT_EQ(x.MaximumUnit()->count(), 4);
    std::vector<std::string> messages;
    x.SetMessageSink([&](const std::string& m) { messages.push_back(m); });
    // Both pages report into the same list, so the count checked below covers messages from either
    // one.
    sheet.Vertical()->SetMessageSink([&](const std::string& m) { messages.push_back(m); });
    // Minimum above maximum: the sheet stays open on the page.
    x.MinimumEdit()->setText(QStringLiteral("3"));
    x.MinimumUnit()->setCurrentText(QStringLiteral("GHz"));
    x.MaximumEdit()->setText(QStringLiteral("1"));
    sheet.Pages()->setCurrentIndex(1);
    // Leaving a page checks its input first. With 3 GHz as minimum and 1 GHz as maximum the change
    // is refused and the first page stays in front.
    EXPECT_EQ(sheet.Pages()->currentIndex(), 0);
    sheet.accept();
    EXPECT_TRUE(sheet.isVisible());
    // One message comes from the refused page change, the other from the refused accept.
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0], "XMin >= XMax !  Please set scale again !");
    // Equal limits in hertz are accepted and widened by one hertz.
    x.MinimumEdit()->setText(QStringLiteral("2000"));
    x.MinimumUnit()->setCurrentText(QStringLiteral("MHz"));
    // The maximum's unit is still GHz, so "2" equals the minimum of 2000 MHz once both are turned
    // into hertz.
    x.MaximumEdit()->setText(QStringLiteral("2"));
    sheet.Pages()->setCurrentIndex(1);
    ASSERT_EQ(sheet.Pages()->currentIndex(), 1);
    sheet.Vertical()->MinimumEdit()->setText(QStringLiteral("1"));
    sheet.Vertical()->MaximumEdit()->setText(QStringLiteral("4"));
    sheet.Vertical()->LogButton()->setChecked(true);
    // Accepting applies the horizontal page, left some steps earlier, together with the vertical
    // page now in front.
    sheet.accept();
    EXPECT_EQ(sheet.result(), QDialog::Accepted);
    const CScale& s = *chart.GetScale();
    // Both limits were 2e9, and each is moved outwards by one hertz.
    EXPECT_DOUBLE_EQ(s.xMin, 2e9 - 1);
    EXPECT_DOUBLE_EQ(s.xMax, 2e9 + 1);
    EXPECT_DOUBLE_EQ(s.yMin, 1);
    EXPECT_DOUBLE_EQ(s.yMax, 4);
    EXPECT_TRUE(chart.IsYLog());
    EXPECT_FALSE(chart.IsXLog());
    EXPECT_EQ(sheet.ActivePage(), 1);
}

TEST_F(ChartDialogs, ScaleSheetLogModeNeedsAPositiveMinimum) {
    Material();
    // The second argument opens the sheet on the vertical page.
    CScaleSheet sheet(*view->GetActivePlot(), 1, view.get());
    sheet.show();
    std::vector<std::string> messages;
    sheet.Vertical()->SetMessageSink([&](const std::string& m) { messages.push_back(m); });
    sheet.Vertical()->MinimumEdit()->setText(QStringLiteral("0"));
    sheet.Vertical()->LogButton()->setChecked(true);
    sheet.accept();
    EXPECT_TRUE(sheet.isVisible());
    // Zero has no logarithm, so the page refuses it as a minimum in log mode and the sheet stays
    // open.
    EXPECT_EQ(messages, (std::vector<std::string>{"YMin is invalid !  Please set scale again !"}));
    // "Reset" shows the trace's default range again.
    sheet.Vertical()->LinearButton()->setChecked(true);
    sheet.Vertical()->ResetButton()->click();
    double a = 0, b = 0;
    view->GetActivePlot()->GetDefaultYRange(a, b);
    // The expected text uses the C locale and 12 significant digits, so the comparison does not
    // depend on the language settings of the machine.
    EXPECT_EQ(sheet.Vertical()->MinimumEdit()->text(), QLocale::c().toString(a, 'g', 12));
}

} // namespace
} // namespace velloran::chart::test
