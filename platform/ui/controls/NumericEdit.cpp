#include "platform/ui/controls/NumericEdit.h"

#include "platform/ui/controls/ControlRules.h"

#include <QKeyEvent>

namespace ui = velloran::ui;

CNumericEdit::CNumericEdit(bool allowMinus, QWidget* parent)
    : QLineEdit(parent), m_allowMinus(allowMinus) {}

void CNumericEdit::keyPressEvent(QKeyEvent* event) {
    // The keyboard's copy, cut and paste arrive as the control characters they type.
    char32_t ch = 0;
    if (event->matches(QKeySequence::Copy))
        ch = ui::kCtrlC;
    else if (event->matches(QKeySequence::Paste))
        ch = ui::kCtrlV;
    else if (event->matches(QKeySequence::Cut))
        ch = ui::kCtrlX;
    else if (event->key() == Qt::Key_Backspace)
        ch = ui::kBackspace;
    else if (!event->text().isEmpty())
        ch = event->text().toUcs4().value(0);
    if (ch == 0) {
        QLineEdit::keyPressEvent(event); // moves and Delete type no character
        return;
    }
    const int caret = hasSelectedText() ? selectionStart() : cursorPosition();
    if (ui::NumericEditAccepts(text().toStdString(), caret, ch, m_allowMinus))
        QLineEdit::keyPressEvent(event);
}
