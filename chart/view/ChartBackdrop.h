#pragma once
// What lies under a chart's traces, its grid and the texts around it, drawn into an image of
// its own and copied under each redraw of the traces for as long as everything it was drawn
// from stays the same: the texts and the grid cost more to draw than a short trace does.

#include "chart/view/geometry/PixelRect.h"

#include <QFont>
#include <QImage>
#include <QRect>
#include <QString>
#include <vector>

class QPainter;

// One text of the chart, as QPainter::drawText(rect, flags, text) draws it in black.
struct ChartText {
    QFont font;
    QRect rect;
    int flags = 0;
    QString text;
    bool operator==(const ChartText&) const = default;
};

// The size of an image that holds wanted: current while it is large enough, wanted itself for
// a first image, otherwise wanted and an eighth more on each side that grows.
QSize GrownImageSize(const QSize& current, const QSize& wanted);

// Draws texts in black, as each one says.
void DrawChartTexts(QPainter& p, const std::vector<ChartText>& texts);

// Everything the backdrop's picture is drawn from.
struct BackdropKey {
    PixelRect chart;
    PixelRect grid;
    double xFactor = 0;
    double yFactor = 0;
    // Of each shown trace its format, scale ends and logarithmic axes (the chart's own without
    // traces): what the grid follows.
    std::vector<double> scales;
    std::vector<ChartText> texts;
    // A value that is not a number never equals itself: such a key is always drawn anew.
    bool operator==(const BackdropKey&) const = default;
};

class CChartBackdrop {
public:
    // Whether the image holds the picture of key.
    bool Holds(const BackdropKey& key) const { return held && key == this->key; }
    // An image whose top left part of key's chart size is transparent, to draw key's picture
    // into, held from then on. The image may be larger than the chart: it is kept while it is
    // large enough and grows by steps, so that resizing a window does not make one each step.
    QImage& Renew(BackdropKey key);
    const QImage& Image() const { return image; }
    const BackdropKey& Key() const { return key; }

private:
    BackdropKey key;
    QImage image;
    bool held = false;
};
