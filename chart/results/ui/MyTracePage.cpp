/*
 * Edits one slot's label, font, colour and line width on a page and draws a preview of the result.
 * The slot itself is the shared state: the colour, font and slider handlers write to it at once
 * and ask for a repaint, and ShowLabelStyle and paintEvent read it back. Typed label text is the
 * exception, as it stays in the edit until Apply copies it over. The slot is held by reference, so
 * it has to outlive the page.
 */
#include "chart/results/ui/MyTracePage.h"

#include "chart/results/LogFont.h"
#include "chart/results/MyTrace.h"
#include "platform/ui/PenStyle.h"

#include <QColorDialog>
#include <QFontDialog>
#include <QFontInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QSlider>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace {

using velloran::ui::PenStyleOf;
// Red sits in the lowest byte, so 0x000000FF is pure red and 0x00FF0000 pure blue. The top byte is
// ignored.
QColor ColourOf(std::uint32_t ref) {
    return QColor(static_cast<int>(ref & 0xFF), static_cast<int>((ref >> 8) & 0xFF),
                  static_cast<int>((ref >> 16) & 0xFF));
}

// Inverse of ColourOf; alpha is dropped and the top byte is zero.
std::uint32_t RefOf(const QColor& c) {
    return static_cast<std::uint32_t>(c.red()) | static_cast<std::uint32_t>(c.green()) << 8 |
           static_cast<std::uint32_t>(c.blue()) << 16;
}

bool PlatformColour(QColor& colour, QWidget* parent) {
    const QColor chosen = QColorDialog::getColor(colour, parent);
    if (!chosen.isValid())
        return false;
    colour = chosen;
    return true;
}

bool PlatformFont(QFont& font, QWidget* parent) {
    bool ok = false;
    const QFont chosen = QFontDialog::getFont(&ok, font, parent);
    if (ok)
        font = chosen;
    return ok;
}
} // namespace

QFont CMyTracePage::FontOf(const CMyTrace& slot) {
    const SlotLogFont record = SlotLogFont::FromBytes(slot.logFont);
    QFont font(record.faceName.empty() ? QStringLiteral("Arial")
                                       : QString::fromStdString(record.faceName));
    // The sign is dropped, so -16 and 16 both give a 16 pixel font. A height of 0 leaves Qt's
    // default size.
    if (record.height != 0)
        font.setPixelSize(std::abs(record.height));
    // Zero or less leaves the default weight; other values are held to 100 to 900, so 1000 becomes
    // 900.
    if (record.weight > 0)
        font.setWeight(static_cast<QFont::Weight>(std::clamp<int>(record.weight, 100, 900)));
    font.setItalic(record.italic);
    font.setUnderline(record.underline);
    font.setStrikeOut(record.strikeOut);
    return font;
}

CMyTracePage::CMyTracePage(CMyTrace& slot, QWidget* parent)
    : QWidget(parent), slot(slot), chooseColour(PlatformColour), chooseFont(PlatformFont),
      colorButton(new QPushButton(QStringLiteral("Color"), this)), labelEdit(new QLineEdit(this)),
      labelCaption(new QLabel(QStringLiteral("Trace label"), this)),
      fontButton(new QPushButton(QStringLiteral("Font"), this)),
      previewGroup(new QGroupBox(QStringLiteral("Preview"), this)),
      widthSlider(new QSlider(Qt::Horizontal, this)),
      widthCaption(new QLabel(QStringLiteral("Vudo Thickness"), this)) {
    setWindowTitle(QString::fromLatin1(CMyTrace::kPageTitle));
    setObjectName(QStringLiteral("dialog106"));
    colorButton->setObjectName(QStringLiteral("button1009"));
    labelEdit->setObjectName(QStringLiteral("edit1011"));
    labelCaption->setObjectName(QStringLiteral("static1055"));
    fontButton->setObjectName(QStringLiteral("button1023"));
    previewGroup->setObjectName(QStringLiteral("group1054"));
    widthSlider->setObjectName(QStringLiteral("slider1085"));
    widthCaption->setObjectName(QStringLiteral("static1087"));

    auto* previewLayout = new QVBoxLayout(previewGroup);
    previewLayout->addWidget(labelEdit);
    auto* grid = new QGridLayout(this);
    grid->addWidget(labelCaption, 0, 0);
    grid->addWidget(previewGroup, 1, 0, 1, 2);
    grid->addWidget(colorButton, 2, 0);
    grid->addWidget(fontButton, 2, 1);
    grid->addWidget(widthCaption, 3, 0);
    grid->addWidget(widthSlider, 3, 1);
    grid->setRowStretch(4, 1);

    labelEdit->setText(QString::fromStdString(slot.label));
    widthSlider->setRange(0, 10);
    // The width is taken when the slider lets go (or a key moves it), not while it is dragged.
    widthSlider->setTracking(false);
    const bool line = slot.lineMode;
    labelEdit->setVisible(!line);
    previewGroup->setVisible(!line);
    fontButton->setVisible(!line);
    labelCaption->setVisible(!line);
    widthCaption->setVisible(line);
    widthSlider->setVisible(line);
    widthCaption->setEnabled(line);
    widthSlider->setEnabled(line);
    // The value is set before valueChanged is connected, so opening the page does not alter the
    // slot: a stored width of 25 shows as 10 but stays 25.
    widthSlider->setValue(std::clamp<int>(slot.lineWidth, 0, 10));
    ShowLabelStyle();

    connect(colorButton, &QPushButton::clicked, this, &CMyTracePage::OnColor);
    connect(fontButton, &QPushButton::clicked, this, &CMyTracePage::OnFont);
    // The constructor's parameter hides the member of the same name, hence this->slot: the lambda
    // captures only the page.
    connect(widthSlider, &QSlider::valueChanged, this, [this](int value) {
        this->slot.lineWidth = value;
        update();
    });
}

void CMyTracePage::Apply() {
    slot.label = labelEdit->text().toStdString();
}

void CMyTracePage::ShowLabelStyle() {
    labelEdit->setFont(FontOf(slot));
    QPalette palette = labelEdit->palette();
    palette.setColor(QPalette::Text, ColourOf(slot.color));
    labelEdit->setPalette(palette);
}

void CMyTracePage::OnColor() {
    QColor colour = ColourOf(slot.color);
    if (!chooseColour(colour, this))
        return;
    slot.color = RefOf(colour);
    ShowLabelStyle();
    update();
}

void CMyTracePage::OnFont() {
    QFont font = FontOf(slot);
    if (!chooseFont(font, this))
        return;
    // Starting from the stored record keeps what the chooser does not supply, such as escapement,
    // character set and pitch.
    SlotLogFont record = SlotLogFont::FromBytes(slot.logFont);
    record.faceName = font.family().toStdString();
    // A font sized in points reports a pixel size of -1; QFontInfo then gives the pixel size of
    // the font actually used.
    const int pixels = font.pixelSize() > 0 ? font.pixelSize() : QFontInfo(font).pixelSize();
    record.height = -pixels;
    record.weight = font.weight();
    record.italic = font.italic();
    record.underline = font.underline();
    record.strikeOut = font.strikeOut();
    slot.logFont = record.ToBytes();
    ShowLabelStyle();
    update();
}

void CMyTracePage::paintEvent(QPaintEvent* event) {
    QWidget::paintEvent(event);
    if (!slot.lineMode)
        return;
    {
        // The width may have changed outside the slider. Without the blocker, a width of 25 could
        // come back through valueChanged as 10, overwriting the slot and requesting another
        // repaint from within this one.
        const QSignalBlocker block(widthSlider);
        widthSlider->setValue(std::clamp<int>(slot.lineWidth, 0, 10));
    }
    // The pen over a display-sized rectangle and a grid at elevenths of the display.
    const QScreen* shown = screen();
    const QSize display = shown != nullptr ? shown->size() : size();
    QPainter p(this);
    QPen pen(ColourOf(slot.color));
    pen.setWidth(slot.lineWidth);
    pen.setStyle(PenStyleOf(slot.lineStyle));
    p.setPen(pen);
    p.drawRect(0, 0, display.width(), display.height());
    for (int k = 1; k <= 10; ++k) {
        // Multiplying before dividing keeps the lines evenly spread: at a width of 1920 the last
        // one falls at 19200 / 11 = 1745, while 10 times the truncated 174 would give 1740.
        const int x = display.width() * k / 11;
        const int y = display.height() * k / 11;
        p.drawLine(x, 0, x, display.height());
        p.drawLine(0, y, display.width(), y);
    }
}
