#pragma once
// A menu entry whose text would make its menu wider than the width it may take (a recent file
// of a very long name would push the File menu off the screen): the middle of the text gives
// way to an ellipsis, so that its start and its extension stay readable. A leading "&1 "
// numbering stays the entry's mnemonic and "&&" a literal '&' (another mnemonic mark of a text
// that must give way is dropped); a text that fits is returned as it is.

#include <QString>

class QFontMetrics;

namespace velloran::ui {

// label: a menu text as Qt reads it ('&' marks a mnemonic, "&&" a literal '&'), without a
// tab part. width: pixels in metrics' font.
QString FitMenuEntry(const QString& label, const QFontMetrics& metrics, int width);

} // namespace velloran::ui
