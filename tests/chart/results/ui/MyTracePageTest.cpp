// A result slot's "Trace Information" page offscreen: the stored font record's layout, the
// label shown in the slot's font and colour, the choosers' results stored in the slot, and
// line mode's slider and pen picture.

#include "chart/results/ui/MyTracePage.h"

#include "chart/results/LogFont.h"
#include "chart/results/MyTrace.h"

#include <QApplication>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSlider>
#include <gtest/gtest.h>

namespace {

QApplication& App() {
    static int argc = 1;
    static char name[] = "velloran-trace-page-test";
    static char* argv[] = {name, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

// A font record written byte by byte as the stored form lays it out.
std::array<std::uint8_t, 60> Record(std::int32_t height, std::int32_t weight, bool italic,
                                    const char* face) {
    std::array<std::uint8_t, 60> b{};
    const auto put = [&b](std::size_t at, std::int32_t v) {
        const auto u = static_cast<std::uint32_t>(v);
        b[at] = u & 0xFF;
        b[at + 1] = (u >> 8) & 0xFF;
        b[at + 2] = (u >> 16) & 0xFF;
        b[at + 3] = (u >> 24) & 0xFF;
    };
    put(0, height);
    put(16, weight);
    b[20] = italic ? 1 : 0;
    b[23] = 0;    // ANSI character set
    b[27] = 0x22; // variable pitch, swiss family
    for (std::size_t k = 0; face[k] != 0; ++k)
        b[28 + k] = static_cast<std::uint8_t>(face[k]);
    return b;
}

TEST(SlotLogFont, ReadsAndWritesTheStoredLayout) {
    const auto bytes = Record(-19, 700, true, "Liberation Sans");
    const SlotLogFont f = SlotLogFont::FromBytes(bytes);
    EXPECT_EQ(f.height, -19);
    EXPECT_EQ(f.weight, 700);
    EXPECT_TRUE(f.italic);
    EXPECT_FALSE(f.underline);
    EXPECT_EQ(f.pitchAndFamily, 0x22);
    EXPECT_EQ(f.faceName, "Liberation Sans");
    EXPECT_EQ(f.ToBytes(), bytes);

    // A face name keeps 31 bytes and its terminating zero; Windows-1252 both ways.
    SlotLogFont longName;
    longName.faceName = std::string(40, 'x');
    const auto cut = longName.ToBytes();
    EXPECT_EQ(cut[28 + 30], 'x');
    EXPECT_EQ(cut[28 + 31], 0);
    EXPECT_EQ(SlotLogFont::FromBytes(cut).faceName, std::string(31, 'x'));
    SlotLogFont accented;
    accented.faceName = "Caf\xC3\xA9"; // UTF-8 e acute
    const auto stored = accented.ToBytes();
    EXPECT_EQ(stored[28 + 3], 0xE9);
    EXPECT_EQ(SlotLogFont::FromBytes(stored).faceName, accented.faceName);
}

class TracePage : public ::testing::Test {
protected:
    void SetUp() override {
        App();
        slot.logFont = Record(-20, 400, true, "DejaVu Sans");
        slot.color = 0x0000FF; // red
    }
    CMyTrace slot{CMyTrace::kMemory1CaptionId};
};

TEST_F(TracePage, ShowsTheLabelInTheSlotsFontAndColourAndStoresWhatIsChosen) {
    CMyTracePage page(slot);
    page.show();
    EXPECT_EQ(page.windowTitle(), QStringLiteral("Trace Information"));
    EXPECT_EQ(page.LabelEdit()->text(), QStringLiteral("< Memory 1"));
    EXPECT_EQ(page.LabelEdit()->font().pixelSize(), 20);
    EXPECT_TRUE(page.LabelEdit()->font().italic());
    EXPECT_EQ(page.LabelEdit()->font().family(), QStringLiteral("DejaVu Sans"));
    EXPECT_EQ(page.LabelEdit()->palette().color(QPalette::Text), QColor(255, 0, 0));
    EXPECT_FALSE(page.WidthSlider()->isVisible());
    EXPECT_TRUE(page.FontButton()->isVisible());

    // A cancelled chooser changes nothing.
    page.SetColourChooser([](QColor&, QWidget*) { return false; });
    page.ColorButton()->click();
    EXPECT_EQ(slot.color, 0x0000FFu);
    QColor offered;
    page.SetColourChooser([&offered](QColor& c, QWidget*) {
        offered = c;
        c = QColor(0, 128, 255);
        return true;
    });
    page.ColorButton()->click();
    EXPECT_EQ(offered, QColor(255, 0, 0)); // the chooser starts at the slot's colour
    EXPECT_EQ(slot.color, 0xFF8000u);      // 0x00BBGGRR
    EXPECT_EQ(page.LabelEdit()->palette().color(QPalette::Text), QColor(0, 128, 255));

    page.SetFontChooser([](QFont& f, QWidget*) {
        f = QFont(QStringLiteral("Liberation Serif"));
        f.setPixelSize(31);
        f.setWeight(QFont::Bold);
        f.setUnderline(true);
        return true;
    });
    page.FontButton()->click();
    const SlotLogFont stored = SlotLogFont::FromBytes(slot.logFont);
    EXPECT_EQ(stored.faceName, "Liberation Serif");
    EXPECT_EQ(stored.height, -31);
    EXPECT_EQ(stored.weight, 700);
    EXPECT_FALSE(stored.italic);
    EXPECT_TRUE(stored.underline);
    EXPECT_EQ(stored.pitchAndFamily, 0x22); // what the chooser does not give is kept
    EXPECT_EQ(page.LabelEdit()->font().pixelSize(), 31);

    page.LabelEdit()->setText(QStringLiteral("Sample A"));
    EXPECT_EQ(slot.label, "< Memory 1"); // until the page is applied
    page.Apply();
    EXPECT_EQ(slot.label, "Sample A");
}

TEST_F(TracePage, LineModeShowsTheWidthSliderAndDrawsTheSlotsPenOverAGrid) {
    slot.lineMode = true;
    slot.lineWidth = 3;
    CMyTracePage page(slot);
    const QSize display = page.screen()->size();
    // A row halfway between the fifth and sixth horizontal lines, below the page's controls.
    const int y = (display.height() * 5 / 11 + display.height() * 6 / 11) / 2;
    page.resize(400, y + 50);
    page.show();
    for (QWidget* hidden : std::initializer_list<QWidget*>{page.LabelEdit(), page.FontButton(),
                                                           page.findChild<QGroupBox*>("group1054"),
                                                           page.findChild<QLabel*>("static1055")})
        EXPECT_FALSE(hidden->isVisible()) << hidden->objectName().toStdString();
    EXPECT_TRUE(page.WidthSlider()->isVisible());
    EXPECT_TRUE(page.WidthSlider()->isEnabled());
    EXPECT_TRUE(page.findChild<QLabel*>("static1087")->isVisible());
    EXPECT_EQ(page.WidthSlider()->minimum(), 0);
    EXPECT_EQ(page.WidthSlider()->maximum(), 10);
    EXPECT_EQ(page.WidthSlider()->value(), 3);

    page.WidthSlider()->setValue(7); // as a release or a key leaves it
    EXPECT_EQ(slot.lineWidth, 7);

    // The grid's first vertical line lies at an eleventh of the display's width, in the pen's
    // colour; halfway between two lines the page's own background shows.
    const int x1 = display.width() / 11;
    ASSERT_LT(x1 + 1, page.width());
    const QImage picture = page.grab().toImage();
    EXPECT_EQ(QColor(picture.pixel(x1, y)), QColor(255, 0, 0));
    const int between = x1 / 2;
    EXPECT_NE(QColor(picture.pixel(between, y)), QColor(255, 0, 0));
}

} // namespace
