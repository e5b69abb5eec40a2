#include "platform/ui/controls/InPlaceEdit.h"

#include "platform/operator/Operator.h"
#include "platform/ui/controls/ControlRules.h"

#include <QApplication>
#include <QClipboard>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMimeData>

namespace ui = velloran::ui;

CInPlaceEdit::CInPlaceEdit(QWidget* list) : QLineEdit(list), m_list(list) {
    setFrame(true);
    // The only paste is the filtered one of the keyboard.
    setContextMenuPolicy(Qt::NoContextMenu);
    hide();
}

void CInPlaceEdit::Start(int row, int column, const QString& text, const std::string& validChars) {
    m_row = row;
    m_column = column;
    m_cancelled = false;
    m_initial = text;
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
    if (ui::InPlaceEditAcceptsPaste(m_valid, text.toStdString()))
        insert(text);
}

void CInPlaceEdit::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        m_cancelled = true;
        m_list->setFocus(Qt::OtherFocusReason);
        Finish();
        return;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        m_list->setFocus(Qt::OtherFocusReason);
        Finish();
        return;
    }
    if (event->matches(QKeySequence::Paste)) {
        Paste();
        return;
    }
    if (event->matches(QKeySequence::Copy) || event->matches(QKeySequence::Cut) ||
        event->key() == Qt::Key_Backspace || event->text().isEmpty()) {
        QLineEdit::keyPressEvent(event);
        return;
    }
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
    if (m_row < 0)
        return;
    const int row = m_row;
    const int column = m_column;
    const QString result = m_cancelled ? m_initial : text();
    m_row = m_column = -1;
    hide();
    emit Finished(row, column, result);
}
