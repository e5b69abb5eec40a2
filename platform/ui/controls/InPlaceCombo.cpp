/*
 * Runs one drop-down edit at a time: Start opens a session, and a key, the closing list or a lost
 * focus leads to Finish. Several of these can follow one another for the same edit, and the
 * session lets just the first one report.
 */
#include "platform/ui/controls/InPlaceCombo.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QTimer>

CInPlaceCombo::CInPlaceCombo(QWidget* list) : QComboBox(list), m_session(list) {
    setEditable(false);
    hide();
}

void CInPlaceCombo::Start(int row, int column, const QStringList& choices, const QString& text) {
    m_session.Begin(row, column, text);
    m_choices = choices;
    clear();
    addItems(choices);
    // A text that is not among the choices gives -1, which selects nothing.
    setCurrentIndex(static_cast<int>(choices.indexOf(text)));
    show();
    raise();
    setFocus(Qt::OtherFocusReason);
}

void CInPlaceCombo::hidePopup() {
    QComboBox::hidePopup();
    // The choice clicked in the list is made current only after the list closed.
    QTimer::singleShot(0, this, [this] {
        // The edit may have ended between the closing of the list and this call.
        if (!m_session.IsEditing())
            return;
        m_session.ReturnFocus();
        Finish();
    });
}

void CInPlaceCombo::keyPressEvent(QKeyEvent* event) {
    if (m_session.EndingKey(*event)) {
        Finish();
        return;
    }
    QComboBox::keyPressEvent(event);
}

void CInPlaceCombo::focusOutEvent(QFocusEvent* event) {
    QComboBox::focusOutEvent(event);
    // Opening the drop-down's own list takes the focus with this reason and must not end the edit.
    if (event->reason() != Qt::PopupFocusReason)
        Finish();
}

void CInPlaceCombo::Finish() {
    const std::optional<CInPlaceSession::Ending> ending = m_session.End(currentText());
    if (!ending)
        return;
    hide();
    emit Finished(ending->row, ending->column, ending->text);
}
