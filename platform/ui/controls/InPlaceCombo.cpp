#include "platform/ui/controls/InPlaceCombo.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QTimer>

CInPlaceCombo::CInPlaceCombo(QWidget* list) : QComboBox(list), m_list(list) {
    setEditable(false);
    hide();
}

void CInPlaceCombo::Start(int row, int column, const QStringList& choices, const QString& text) {
    m_row = row;
    m_column = column;
    m_cancelled = false;
    m_initial = text;
    m_choices = choices;
    clear();
    addItems(choices);
    setCurrentIndex(static_cast<int>(choices.indexOf(text)));
    show();
    raise();
    setFocus(Qt::OtherFocusReason);
}

void CInPlaceCombo::hidePopup() {
    QComboBox::hidePopup();
    // The choice clicked in the list is made current only after the list closed.
    QTimer::singleShot(0, this, [this] {
        if (m_row < 0)
            return;
        m_list->setFocus(Qt::OtherFocusReason);
        Finish();
    });
}

void CInPlaceCombo::keyPressEvent(QKeyEvent* event) {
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
    QComboBox::keyPressEvent(event);
}

void CInPlaceCombo::focusOutEvent(QFocusEvent* event) {
    QComboBox::focusOutEvent(event);
    if (event->reason() != Qt::PopupFocusReason)
        Finish();
}

void CInPlaceCombo::Finish() {
    if (m_row < 0)
        return;
    const int row = m_row;
    const int column = m_column;
    const QString result = m_cancelled ? m_initial : currentText();
    m_row = m_column = -1;
    hide();
    emit Finished(row, column, result);
}
