#pragma once
// What the in-place editors of a CComboListCtrl share: the cell being edited, the text it
// started with, and how Escape and Enter end the edit by handing the focus back to the list.

#include <QKeyEvent>
#include <QString>
#include <QWidget>

#include <optional>

class CInPlaceSession {
public:
    explicit CInPlaceSession(QWidget* list) : m_list(list) {}

    void Begin(int row, int column, const QString& initial) {
        m_row = row;
        m_column = column;
        m_cancelled = false;
        m_initial = initial;
    }
    int Row() const { return m_row; }
    int Column() const { return m_column; }
    bool IsEditing() const { return m_row >= 0; }

    // Escape (cancelling) or Enter: the focus goes back to the list and the edit is to end.
    bool EndingKey(const QKeyEvent& event) {
        const bool escape = event.key() == Qt::Key_Escape;
        if (!escape && event.key() != Qt::Key_Return && event.key() != Qt::Key_Enter)
            return false;
        m_cancelled = m_cancelled || escape;
        ReturnFocus();
        return true;
    }
    void ReturnFocus() { m_list->setFocus(Qt::OtherFocusReason); }

    struct Ending {
        int row;
        int column;
        QString text; // the editor's, or the initial one when cancelled
    };
    // Ends the edit once: nothing when none is going on.
    std::optional<Ending> End(const QString& current) {
        if (m_row < 0)
            return std::nullopt;
        Ending ending{m_row, m_column, m_cancelled ? m_initial : current};
        m_row = m_column = -1;
        return ending;
    }

private:
    QWidget* m_list;
    int m_row = -1;
    int m_column = -1;
    bool m_cancelled = false;
    QString m_initial;
};
