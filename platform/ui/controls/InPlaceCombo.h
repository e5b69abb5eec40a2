#pragma once
// The drop-down list a CComboListCtrl lays over a cell. Escape cancels, Enter or closing the
// list ends the edit by handing the focus back to the list; losing the focus ends it.

#include "platform/ui/controls/InPlaceSession.h"

#include <QComboBox>
#include <QStringList>

class CInPlaceCombo : public QComboBox {
    Q_OBJECT
public:
    explicit CInPlaceCombo(QWidget* list);

    // Holds the choices, selects the one equal to text, shows itself and takes the focus.
    void Start(int row, int column, const QStringList& choices, const QString& text);
    int Row() const { return m_session.Row(); }
    int Column() const { return m_session.Column(); }
    bool IsEditing() const { return m_session.IsEditing(); }
    const QStringList& Choices() const { return m_choices; }
    void hidePopup() override;

    // Ends the edit (idempotent): hides the editor and reports the text.
    void Finish();

signals:
    void Finished(int row, int column, const QString& text);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    CInPlaceSession m_session;
    QStringList m_choices;
};
