#include "platform/ui/ToolPictures.h"

#include <QFont>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPolygonF>
#include <cmath>
#include <functional>
#include <map>

namespace velloran::ui {

namespace {

// Pictures are drawn on a 16 x 16 grid, scaled to the pixmap's size.
using Draw = std::function<void(QPainter&)>;

const QColor kInk(40, 40, 40);
const QColor kPermittivity(20, 70, 170); // the e formats
const QColor kPermeability(20, 130, 60); // the u formats
const QColor kNetwork(120, 40, 120);     // the S-parameter formats
const QColor kFolder(220, 170, 40);
const QColor kDisk(40, 80, 150);
const QColor kGo(30, 150, 50);

QPen Pen(const QColor& c, double width = 1.2) {
    QPen pen(c, width);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    return pen;
}

// A short text centred in the picture, as large as fits (pixels, 0: by its length).
Draw Text(const QString& text, const QColor& colour, int pixels = 0) {
    return [text, colour, pixels](QPainter& p) {
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setBold(true);
        font.setPixelSize(pixels > 0 ? pixels : (text.size() <= 2 ? 10 : 7));
        p.setFont(font);
        p.setPen(colour);
        p.drawText(QRectF(0, 0, 16, 16), Qt::AlignCenter, text);
    };
}

void Folder(QPainter& p, const QColor& fill) {
    QPolygonF shape;
    shape << QPointF(1.5, 4) << QPointF(6, 4) << QPointF(7.5, 5.5) << QPointF(14.5, 5.5)
          << QPointF(14.5, 13.5) << QPointF(1.5, 13.5);
    p.setPen(Pen(kInk, 1));
    p.setBrush(fill);
    p.drawPolygon(shape);
}

void Disk(QPainter& p, const QColor& fill) {
    p.setPen(Pen(kInk, 1));
    p.setBrush(fill);
    p.drawRect(QRectF(2, 2, 12, 12));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(4.5, 2, 7, 4.5));
    p.setBrush(QColor(230, 230, 230));
    p.drawRect(QRectF(4, 9, 8, 5));
}

void Table(QPainter& p, double left, double top) {
    p.setPen(Pen(kGo, 1));
    for (int i = 0; i < 3; ++i)
        p.drawLine(QPointF(left, top + 1.6 * i), QPointF(left + 5, top + 1.6 * i));
}

void Sheet(QPainter& p, const QRectF& r) {
    p.setPen(Pen(kInk, 1));
    p.setBrush(Qt::white);
    p.drawRect(r);
    p.setPen(Pen(QColor(150, 150, 150), 0.8));
    for (double y = r.top() + 2.5; y < r.bottom() - 1; y += 2)
        p.drawLine(QPointF(r.left() + 1.5, y), QPointF(r.right() - 1.5, y));
}

// A curve of the given colour over a small frame, with a label above it.
Draw Trace(const QString& label, const QColor& colour, bool down) {
    return [label, colour, down](QPainter& p) {
        QPainterPath path;
        path.moveTo(2, down ? 9 : 14);
        path.cubicTo(6, down ? 9 : 14, 9, down ? 15 : 8, 14, down ? 14 : 9);
        p.setPen(Pen(colour, 1.4));
        p.setBrush(Qt::NoBrush);
        p.drawPath(path);
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setBold(true);
        font.setPixelSize(8);
        p.setFont(font);
        p.drawText(QRectF(0, -1, 16, 9), Qt::AlignCenter, label);
    };
}

Draw ColeCole(const QColor& colour) {
    return [colour](QPainter& p) {
        p.setPen(Pen(kInk, 0.8));
        p.drawLine(QPointF(1.5, 13), QPointF(14.5, 13));
        p.drawLine(QPointF(2, 2), QPointF(2, 13.5));
        p.setPen(Pen(colour, 1.4));
        p.drawArc(QRectF(3, 5, 11, 15), 0, 180 * 16);
    };
}

void Circle(QPainter& p) {
    p.setPen(Pen(kNetwork, 1.2));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
    p.drawLine(QPointF(1.5, 8), QPointF(14.5, 8));
}

// An axis-aligned arrow with a head at both ends, 2.5 deep and 4 wide.
void DoubleArrow(QPainter& p, const QPointF& a, const QPointF& b) {
    const QPointF along = a.x() == b.x() ? QPointF(0, b.y() > a.y() ? 2.5 : -2.5)
                                         : QPointF(b.x() > a.x() ? 2.5 : -2.5, 0);
    const QPointF across(along.y() == 0 ? 0 : 2, along.x() == 0 ? 0 : 2);
    p.drawLine(a, b);
    p.drawLine(a, a + along - across);
    p.drawLine(a, a + along + across);
    p.drawLine(b, b - along - across);
    p.drawLine(b, b - along + across);
}

// A loss tangent: the right triangle of the loss angle, its arc at the origin, with the
// quantity's letter above it.
Draw LossAngle(const QString& letter, const QColor& colour) {
    return [letter, colour](QPainter& p) {
        QPolygonF triangle;
        triangle << QPointF(1.5, 14.5) << QPointF(14.5, 14.5) << QPointF(14.5, 5.5);
        p.setPen(Pen(colour, 1.4));
        p.setBrush(Qt::NoBrush);
        p.drawPolygon(triangle);
        p.drawArc(QRectF(-4.5, 8.5, 12, 12), 0, 35 * 16);
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setBold(true);
        font.setPixelSize(10);
        p.setFont(font);
        p.drawText(QRectF(0, -2, 9, 11), Qt::AlignCenter, letter);
    };
}

// A standing wave: the field's magnitude between its maximum and minimum lines.
void StandingWave(QPainter& p) {
    p.setPen(Pen(kInk, 0.8));
    p.drawLine(QPointF(1, 2.5), QPointF(15, 2.5));
    p.drawLine(QPointF(1, 13.5), QPointF(15, 13.5));
    QPainterPath wave;
    for (int i = 0; i <= 28; ++i) {
        const double x = 1.0 + i * 0.5;
        const double y = 13.0 - 10.0 * std::fabs(std::sin((x - 1.0) * 3.14159265 / 7.0));
        i == 0 ? wave.moveTo(x, y) : wave.lineTo(x, y);
    }
    p.setPen(Pen(kNetwork, 1.5));
    p.setBrush(Qt::NoBrush);
    p.drawPath(wave);
}

// A calibration: the standard's target, rings and cross.
void Calibration(QPainter& p) {
    p.setPen(Pen(kGo, 1.4));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
    p.drawEllipse(QRectF(5, 5, 6, 6));
    p.drawLine(QPointF(8, 0.5), QPointF(8, 15.5));
    p.drawLine(QPointF(0.5, 8), QPointF(15.5, 8));
}

const std::map<ToolPicture, Draw>& Pictures() {
    static const std::map<ToolPicture, Draw> pictures = {
        {ToolPicture::OpenSetup, [](QPainter& p) { Folder(p, kFolder); }},
        {ToolPicture::OpenData,
         [](QPainter& p) {
             Folder(p, kFolder);
             Table(p, 5.5, 8);
         }},
        {ToolPicture::SaveSetup, [](QPainter& p) { Disk(p, kDisk); }},
        {ToolPicture::SaveData,
         [](QPainter& p) {
             Disk(p, kDisk);
             Table(p, 5.5, 10);
         }},
        {ToolPicture::Copy,
         [](QPainter& p) {
             Sheet(p, QRectF(1.5, 1.5, 8, 10));
             Sheet(p, QRectF(6.5, 4.5, 8, 10));
         }},
        {ToolPicture::Print,
         [](QPainter& p) {
             p.setPen(Pen(kInk, 1));
             p.setBrush(Qt::white);
             p.drawRect(QRectF(4, 1.5, 8, 5));
             p.setBrush(QColor(170, 170, 170));
             p.drawRect(QRectF(1.5, 6, 13, 6));
             p.setBrush(Qt::white);
             p.drawRect(QRectF(4, 10, 8, 4.5));
         }},
        {ToolPicture::Channels,
         [](QPainter& p) {
             p.setPen(Pen(kInk, 1));
             const QColor fills[] = {QColor(220, 60, 60), QColor(60, 120, 220), kGo};
             for (int i = 0; i < 3; ++i) {
                 p.setBrush(fills[i]);
                 p.drawRect(QRectF(2, 2 + 4.5 * i, 12, 3));
             }
         }},
        {ToolPicture::DefineMeasurement,
         [](QPainter& p) {
             Sheet(p, QRectF(2.5, 1.5, 11, 13));
             p.setPen(Pen(kGo, 1.6));
             p.drawLine(QPointF(5, 9), QPointF(7, 11.5));
             p.drawLine(QPointF(7, 11.5), QPointF(11.5, 5));
         }},
        {ToolPicture::TriggerMeasurement,
         [](QPainter& p) {
             QPolygonF play;
             play << QPointF(4, 2) << QPointF(13.5, 8) << QPointF(4, 14);
             p.setPen(Pen(kInk, 1));
             p.setBrush(kGo);
             p.drawPolygon(play);
         }},
        {ToolPicture::Recalculate,
         [](QPainter& p) {
             p.setPen(Pen(kDisk, 1.6));
             p.setBrush(Qt::NoBrush);
             p.drawArc(QRectF(2.5, 2.5, 11, 11), 60 * 16, 280 * 16);
             QPolygonF head;
             head << QPointF(10, 0.5) << QPointF(13.5, 3.5) << QPointF(9, 5.5);
             p.setBrush(kDisk);
             p.drawPolygon(head);
         }},
        {ToolPicture::PerformCal, Calibration},
        {ToolPicture::EpsReal, Trace(QStringLiteral("e'"), kPermittivity, true)},
        {ToolPicture::EpsImag, Trace(QStringLiteral("e''"), kPermittivity, false)},
        {ToolPicture::EpsLossTangent, LossAngle(QStringLiteral("e"), kPermittivity)},
        {ToolPicture::EpsColeCole, ColeCole(kPermittivity)},
        {ToolPicture::MuReal, Trace(QStringLiteral("u'"), kPermeability, true)},
        {ToolPicture::MuImag, Trace(QStringLiteral("u''"), kPermeability, false)},
        {ToolPicture::MuLossTangent, LossAngle(QStringLiteral("u"), kPermeability)},
        {ToolPicture::MuColeCole, ColeCole(kPermeability)},
        {ToolPicture::LogMag, Trace(QStringLiteral("dB"), kNetwork, true)},
        {ToolPicture::LinearMag, Trace(QStringLiteral("lin"), kNetwork, true)},
        {ToolPicture::Phase, Text(QStringLiteral("\u2220"), kNetwork, 14)},
        {ToolPicture::PhaseUnwrapped, Text(QStringLiteral("\u2220u"), kNetwork)},
        {ToolPicture::GroupDelay, Text(QStringLiteral("\u03c4"), kNetwork, 14)},
        {ToolPicture::Smith,
         [](QPainter& p) {
             Circle(p);
             p.drawEllipse(QRectF(6, 4.5, 7, 7));
             p.drawArc(QRectF(8, -5, 13, 13), 180 * 16, 90 * 16);
         }},
        {ToolPicture::Polar,
         [](QPainter& p) {
             Circle(p);
             p.drawLine(QPointF(8, 1.5), QPointF(8, 14.5));
         }},
        {ToolPicture::Real, Text(QStringLiteral("Re"), kNetwork)},
        {ToolPicture::Imaginary, Text(QStringLiteral("Im"), kNetwork)},
        {ToolPicture::Swr, StandingWave},
        {ToolPicture::Autoscale,
         [](QPainter& p) {
             p.setPen(Pen(kInk, 1));
             p.setBrush(Qt::NoBrush);
             p.drawRect(QRectF(1.5, 1.5, 13, 13));
             p.setPen(Pen(QColor(200, 40, 40), 1.4));
             DoubleArrow(p, QPointF(8, 3), QPointF(8, 13));
         }},
        {ToolPicture::VerticalScale,
         [](QPainter& p) {
             p.setPen(Pen(kInk, 1.2));
             p.drawLine(QPointF(4, 2), QPointF(4, 14));
             p.drawLine(QPointF(4, 14), QPointF(14, 14));
             p.setPen(Pen(QColor(200, 40, 40), 1.4));
             DoubleArrow(p, QPointF(9, 2.5), QPointF(9, 11.5));
         }},
        {ToolPicture::HorizontalScale,
         [](QPainter& p) {
             p.setPen(Pen(kInk, 1.2));
             p.drawLine(QPointF(2, 2), QPointF(2, 12));
             p.drawLine(QPointF(2, 12), QPointF(14, 12));
             p.setPen(Pen(QColor(200, 40, 40), 1.4));
             DoubleArrow(p, QPointF(4.5, 7), QPointF(13.5, 7));
         }},
        {ToolPicture::DataToMemory, Text(QStringLiteral("\u2192M"), kInk)},
        {ToolPicture::TraceMath, Text(QStringLiteral("\u00b1\u00d7"), kInk)},
        {ToolPicture::About,
         [](QPainter& p) {
             p.setPen(Pen(kDisk, 1.2));
             p.setBrush(QColor(225, 235, 250));
             p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
             Text(QStringLiteral("i"), kDisk)(p);
         }},
    };
    return pictures;
}

// The initials of the tip's words, at most three.
QString Initials(const QString& tip) {
    QString out;
    for (const QString& word : tip.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        if (out.size() < 3)
            out += word.front().toUpper();
    return out.isEmpty() ? QStringLiteral("?") : out;
}

QPixmap Render(const Draw& draw, int size) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.scale(size / 16.0, size / 16.0);
    draw(p);
    return pixmap;
}

} // namespace

QIcon ToolIcon(ToolPicture picture, const QString& tip) {
    const auto& pictures = Pictures();
    const auto found = pictures.find(picture);
    const Draw draw = found != pictures.end() ? found->second : Text(Initials(tip), kInk);
    QIcon icon;
    icon.addPixmap(Render(draw, kToolPictureSize));
    icon.addPixmap(Render(draw, 2 * kToolPictureSize));
    return icon;
}

} // namespace velloran::ui
