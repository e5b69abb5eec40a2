#pragma once
// The text editor a CComboListCtrl lays over a cell. Escape cancels and Enter ends the edit,
// both by handing the focus back to the list; losing the focus ends it and hides the editor.

#include "platform/ui/controls/InPlaceSession.h"

#include <QLineEdit>
#include <string>

class CInPlaceEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit CInPlaceEdit(QWidget* list);

    // Shows the editor over the cell with its text fully selected and takes the focus.
    void Start(int row, int column, const QString& text, const std::string& validChars);
    int Row() const { return m_session.Row(); }
    int Column() const { return m_session.Column(); }
    bool IsEditing() const { return m_session.IsEditing(); }
    // Refused characters beep; pastes only when every character is valid.
    void Paste();

    // Ends the edit (idempotent): hides the editor and reports the text.
    void Finish();

signals:
    // The edit ended: the current text, or the initial one when cancelled.
    void Finished(int row, int column, const QString& text);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    CInPlaceSession m_session;
    std::string m_valid;
};
