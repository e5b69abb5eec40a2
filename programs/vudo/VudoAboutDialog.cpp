/*
 * Lays out a fixed-size About box by hand and paints its background in code, without picture
 * files. The constructor makes the labels, gives them fonts sized for the screen's resolution,
 * lets them take their natural size and only then places them. The labels are transparent, so the
 * bands drawn by paintEvent show through; positions and bands use the same constants and have to
 * be changed together.
 */
#include "programs/vudo/VudoAboutDialog.h"

#include "app/update/UpdateSettings.h"
#include "programs/vudo/VudoResources.h"

#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <cmath>

namespace vudo {

namespace {

constexpr int kMargin = 12;
constexpr int kPictureSize = 96;

QFont ArialFont(int points, int weight, double dpiY) {
    QFont font(QStringLiteral("Arial"));
    // Sized in pixels worked out from dpiY, so the text follows the resolution passed in rather
    // than Qt's own conversion from points.
    font.setPixelSize(VudoAboutDialog::PixelHeight(points, dpiY));
    font.setWeight(static_cast<QFont::Weight>(weight));
    return font;
}

// The product picture, drawn here: a transmission line with a sample in it.
QPixmap ProductPicture() {
    QPixmap picture(kPictureSize, kPictureSize);
    // A new pixmap starts with undefined content, so it is cleared before anything is drawn.
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(30, 50, 90), 3));
    p.setBrush(QColor(200, 210, 225));
    p.drawRoundedRect(6, 30, kPictureSize - 12, 36, 8, 8);
    p.setBrush(QColor(190, 120, 40));
    // The body runs from x = 6 to 90, and the sample, 16 wide, from 40 to 56, in the middle of the
    // 96 pixels. The two leads lie at y = 48, half the body's height of 36 below its top at 30.
    p.drawRect(kPictureSize / 2 - 8, 30, 16, 36);
    p.setPen(QPen(QColor(30, 50, 90), 2));
    p.drawLine(0, 48, 6, 48);
    p.drawLine(kPictureSize - 6, 48, kPictureSize, 48);
    return picture;
}

QLabel* TransparentLabel(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setAttribute(Qt::WA_TranslucentBackground);
    label->setAutoFillBackground(false);
    return label;
}

} // namespace

int VudoAboutDialog::PixelHeight(int points, double dpiY) {
    // A point is 1/72 inch: 24 points at 96 dpi give 32 pixels, and 10 points give 13.33, rounded
    // to 13.
    return static_cast<int>(std::lround(points * dpiY / 72.0));
}

VudoAboutDialog::VudoAboutDialog(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("About"));
    setModal(true);
    const double dpiY = logicalDpiY();
    picture_ = new QLabel(this);
    picture_->setPixmap(ProductPicture());
    picture_->setAttribute(Qt::WA_TranslucentBackground);
    title_ = TransparentLabel(QStringLiteral("Corvane Velloran"), this);
    title_->setFont(ArialFont(24, 700, dpiY));
    second_ = TransparentLabel(QString::fromLatin1(kAppTitle), this);
    second_->setFont(ArialFont(10, 400, dpiY));
    version_ = TransparentLabel(QStringLiteral("Version ") +
                                    QString::fromStdString(velloran::update::OwnProductVersion()),
                                this);
    version_->setFont(ArialFont(12, 400, dpiY));
    // Light texts on the dark top band.
    for (QLabel* label : {title_, second_}) {
        QPalette colours = label->palette();
        colours.setColor(QPalette::WindowText, Qt::white);
        label->setPalette(colours);
    }
    close_ = new QPushButton(QStringLiteral("Close"), this);
    close_->setDefault(true);
    connect(close_, &QPushButton::clicked, this, &QDialog::accept);

    resize(kWidth, kHeight);
    setFixedSize(kWidth, kHeight);
    // Done after fonts and texts are set and before the moves, since the positions below are
    // worked out from these sizes.
    for (QLabel* label : {picture_, title_, second_, version_}) {
        label->adjustSize();
    }
    close_->adjustSize();
    picture_->move(kMargin, 18);
    // With the 96-pixel picture at x = 12, the title starts at 12 + 96 + 12 = 120.
    const int titleLeft = picture_->x() + picture_->width() + kMargin;
    title_->move(titleLeft, 18);
    second_->move(titleLeft, 18 + title_->height() + 30);
    version_->move(kMargin, kTopBand);
    // Right-aligned, with its lower edge one margin above the bottom band.
    close_->move(kWidth - kMargin - close_->width(), kBottomBand - kMargin - close_->height());
}

void VudoAboutDialog::paintEvent(QPaintEvent*) {
    // Painted bands in place of the background pictures: the whole area, then the top
    // band and the bottom band over it.
    QPainter p(this);
    QLinearGradient whole(0, 0, 0, kHeight);
    whole.setColorAt(0.0, QColor(245, 247, 250));
    whole.setColorAt(1.0, QColor(220, 226, 236));
    p.fillRect(rect(), whole);
    // The top band is darkest at the left, under the white title; the bottom band runs the other
    // way.
    QLinearGradient top(0, 0, kWidth, 0);
    top.setColorAt(0.0, QColor(30, 60, 120));
    top.setColorAt(1.0, QColor(110, 150, 210));
    p.fillRect(QRect(0, 0, kWidth, kTopBand), top);
    QLinearGradient bottom(0, kBottomBand, kWidth, kBottomBand);
    bottom.setColorAt(0.0, QColor(110, 150, 210));
    bottom.setColorAt(1.0, QColor(30, 60, 120));
    p.fillRect(QRect(0, kBottomBand, kWidth, kHeight - kBottomBand), bottom);
}

} // namespace vudo
