/*
 * Caches elided texts and text widths in one small list searched from the front, measuring only
 * when no entry matches.
 */
#include "chart/view/ElidedTexts.h"

#include <QFontMetrics>
#include <utility>

namespace {
// A chart's axis texts are a few; a change of them all makes a new set.
constexpr std::size_t kMostKept = 32;
} // namespace

CElidedTexts::Entry& CElidedTexts::Find(const QFont& font, const QString& text, int width,
                                        bool advance) {
    const QFontMetrics m(font);
    const int height = m.height();
    // The advanceOnly flag keeps a width entry, stored with width 0, from answering a request to
    // elide to width 0.
    for (Entry& e : entries)
        if (e.advanceOnly == advance && e.width == width && e.height == height && e.text == text &&
            e.font == font)
            return e;
    // Drops the whole set before adding a 33rd entry. This ends any reference returned earlier, so
    // callers copy the field they need at once.
    if (entries.size() >= kMostKept)
        entries.clear();
    Entry e{font, height, text, width, advance, {}, 0};
    if (advance)
        e.advance = m.horizontalAdvance(text);
    else
        e.elided = m.elidedText(text, Qt::ElideRight, width);
    entries.push_back(std::move(e));
    return entries.back();
}

QString CElidedTexts::Elided(const QFont& font, const QString& text, int width) {
    return Find(font, text, width, false).elided;
}

int CElidedTexts::Advance(const QFont& font, const QString& text) {
    return Find(font, text, 0, true).advance;
}
