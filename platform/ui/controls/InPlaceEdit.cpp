/*
 * Runs one text edit at a time, filtering typed and pasted text by the valid characters given to
 * Start. Keys are tried in a fixed order: ending keys, paste, keys that need no filter, then the
 * filter itself. Every ending goes through Finish, which reports once.
 */
#include "platform/ui/controls/InPlaceEdit.h"

#include "platform/operator/Operator.h"
#include "platform/ui/controls/ControlRules.h"

#include <QApplication>
#include <QClipboard>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMimeData>

namespace ui = velloran::ui;

CInPlaceEdit::CInPlaceEdit(QWidget* list) : QLineEdit(list), m_session(list) {
    setFrame(true);
    // The only paste is the filtered one of the keyboard.
    setContextMenuPolicy(Qt::NoContextMenu);
    hide();
}

void CInPlaceEdit::Start(int row, int column, const QString& text, const std::string& validChars) {
    m_session.Begin(row, column, text);
    m_valid = validChars;
    setText(text);
    show();
    raise();
    selectAll();
    setFocus(Qt::OtherFocusReason);
}

void CInPlaceEdit::Paste() {
    const QMimeData* data = QApplication::clipboard()->mimeData();
    if (data == nullptr || !data->hasText())
        return;
    const QString text = data->text();
    // All or nothing: one character outside the set drops the whole paste, without a beep.
    if (ui::InPlaceEditAcceptsPaste(m_valid, text.toStdString()))
        insert(text);
}

void CInPlaceEdit::keyPressEvent(QKeyEvent* event) {
    if (m_session.EndingKey(*event)) {
        Finish();
        return;
    }
    // Caught before the base class, whose own paste would insert the text unfiltered.
    if (event->matches(QKeySequence::Paste)) {
        Paste();
        return;
    }
    // Keys without text, such as the arrows, have nothing to filter and go straight to the base
    // class.
    if (event->matches(QKeySequence::Copy) || event->matches(QKeySequence::Cut) ||
        event->key() == Qt::Key_Backspace || event->text().isEmpty()) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    // Works on code points, so a surrogate pair is judged as one character.
    for (const char32_t ch : event->text().toUcs4()) {
        if (!ui::InPlaceEditAccepts(m_valid, ch)) {
            velloran::op::Current().Beep();
            return;
        }
    }
    QLineEdit::keyPressEvent(event);
}

void CInPlaceEdit::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    if (event->reason() != Qt::PopupFocusReason)
        Finish();
}

void CInPlaceEdit::Finish() {
    // The session is closed before hide(), because hiding a focused editor takes its focus away
    // and calls Finish again; that second call then finds nothing to end.
    const std::optional<CInPlaceSession::Ending> ending = m_session.End(text());
    if (!ending)
        return;
    hide();
    emit Finished(ending->row, ending->column, ending->text);
}
