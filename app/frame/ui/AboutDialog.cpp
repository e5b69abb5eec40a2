/*
 * Builds a modal window of fixed size whose labels and button are placed by hand, without a
 * layout, over bands painted behind them. The constructor creates the widgets, lets them take
 * their natural size and only then positions them, since the positions are worked out from those
 * sizes. Painting uses the same band constants, so texts and background stay aligned only while
 * both follow them.
 */
#include "app/frame/ui/AboutDialog.h"

#include "app/update/UpdateSettings.h"

#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPushButton>
#include <cmath>

namespace frame {

namespace {

constexpr int kMargin = 12;

QFont ArialFont(int points, int weight, double dpiY) {
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(AboutDialog::PixelHeight(points, dpiY));
    font.setWeight(static_cast<QFont::Weight>(weight));
    return font;
}

// The label paints no background of its own, so the bands drawn by the dialog show through behind
// the text.
QLabel* TransparentLabel(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setAttribute(Qt::WA_TranslucentBackground);
    label->setAutoFillBackground(false);
    return label;
}

} // namespace

// A point is 1/72 inch: 24 points at 96 dpi give 24 * 96 / 72 = 32 pixels, and 10 points give
// 13.33, rounded to 13.
int AboutDialog::PixelHeight(int points, double dpiY) {
    return static_cast<int>(std::lround(points * dpiY / 72.0));
}

AboutDialog::AboutDialog(const QString& appTitle, const QPixmap& picture, QWidget* parent)
    : QDialog(parent) {
    setWindowTitle(QStringLiteral("About"));
    setModal(true);
    const double dpiY = logicalDpiY();
    picture_ = new QLabel(this);
    picture_->setPixmap(picture);
    picture_->setAttribute(Qt::WA_TranslucentBackground);
    title_ = TransparentLabel(QStringLiteral("Corvane Velloran"), this);
    title_->setFont(ArialFont(24, 700, dpiY));
    second_ = TransparentLabel(appTitle, this);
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
    // Without a layout nothing else sizes the labels; the width and height read below are right
    // only after this.
    for (QLabel* label : {picture_, title_, second_, version_}) {
        label->adjustSize();
    }
    close_->adjustSize();
    picture_->move(kMargin, 18);
    // A picture 96 pixels wide puts both title lines at x = 12 + 96 + 12 = 120.
    const int titleLeft = picture_->x() + picture_->width() + kMargin;
    title_->move(titleLeft, 18);
    second_->move(titleLeft, 18 + title_->height() + 30);
    version_->move(kMargin, kTopBand);
    // The button's lower right corner lies 12 pixels inside the right edge and above the bottom
    // band, at x = 664 and y = 341.
    close_->move(kWidth - kMargin - close_->width(), kBottomBand - kMargin - close_->height());
}

void AboutDialog::paintEvent(QPaintEvent*) {
    // Painted bands in place of the background pictures: the whole area, then the top
    // band and the bottom band over it.
    QPainter p(this);
    QLinearGradient whole(0, 0, 0, kHeight);
    whole.setColorAt(0.0, QColor(245, 247, 250));
    whole.setColorAt(1.0, QColor(220, 226, 236));
    p.fillRect(rect(), whole);
    QLinearGradient top(0, 0, kWidth, 0);
    top.setColorAt(0.0, QColor(30, 60, 120));
    top.setColorAt(1.0, QColor(110, 150, 210));
    p.fillRect(QRect(0, 0, kWidth, kTopBand), top);
    // Start and end share the same y, so the colour changes only from left to right, in the
    // reverse order of the top band.
    QLinearGradient bottom(0, kBottomBand, kWidth, kBottomBand);
    bottom.setColorAt(0.0, QColor(110, 150, 210));
    bottom.setColorAt(1.0, QColor(30, 60, 120));
    p.fillRect(QRect(0, kBottomBand, kWidth, kHeight - kBottomBand), bottom);
}

QPixmap AboutDialog::PaintPicture(const std::function<void(QPainter&)>& draw) {
    QPixmap picture(kPictureSize, kPictureSize);
    // A new pixmap's content is undefined until filled; this gives draw a clear ground.
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    draw(p);
    return picture;
}

} // namespace frame
