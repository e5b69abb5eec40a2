#pragma once
// Texts elided to a width in a font, and their widths, kept from one call to the next: a
// chart builds its axis texts for every redraw of its traces, to tell whether its backdrop still
// shows them, and they seldom change; eliding shapes the whole text each time.

#include <QFont>
#include <QString>
#include <vector>

class CElidedTexts {
public:
    // QFontMetrics(font).elidedText(text, Qt::ElideRight, width).
    QString Elided(const QFont& font, const QString& text, int width);
    // QFontMetrics(font).horizontalAdvance(text).
    int Advance(const QFont& font, const QString& text);

private:
    struct Entry {
        QFont font;
        int height = 0; // the font's line height when measured: another screen's changes it
        QString text;
        int width = 0;
        bool advanceOnly = false;
        QString elided;
        int advance = 0;
    };
    Entry& Find(const QFont& font, const QString& text, int width, bool advance);
    std::vector<Entry> entries;
};
