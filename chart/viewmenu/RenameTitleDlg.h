#pragma once
// The rename dialog of chart titles, subtitles and trace names: the prompt is the window's
// caption, one edit holds the text, whole and selected on opening.

#include <QDialog>
#include <string>

class QLineEdit;

class CRenameTitleDlg : public QDialog {
public:
    CRenameTitleDlg(const std::string& prompt, QWidget* parent = nullptr);
    void SetText(const std::string& text);
    std::string GetText() const;
    QLineEdit* Edit() const { return edit; }

    // Modal; true after OK, text then holds the new text.
    static bool Ask(const std::string& prompt, std::string& text, QWidget* parent);

protected:
    void showEvent(QShowEvent* event) override;

private:
    QLineEdit* edit;
};
