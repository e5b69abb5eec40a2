#pragma once
// An edit field that takes only a decimal number as it is typed: digits, one decimal point,
// Backspace and, when allowed, one leading minus sign. Pasting is not filtered.

#include <QLineEdit>

class CNumericEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit CNumericEdit(bool allowMinus, QWidget* parent = nullptr);
    bool AllowsMinus() const { return m_allowMinus; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool m_allowMinus;
};
