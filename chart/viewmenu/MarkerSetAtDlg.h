#pragma once
// "Set Marker At...": one position in megahertz, whole and selected on opening.

#include <QDialog>

class QLineEdit;

class CMarkerSetAtDlg : public QDialog {
public:
    explicit CMarkerSetAtDlg(QWidget* parent = nullptr);
    void SetValue(double megahertz);
    // False when the edit does not hold a number.
    bool GetValue(double& megahertz) const;
    QLineEdit* Edit() const { return edit; }

    // Modal; true after OK with a number in megahertz.
    static bool Ask(double& megahertz, QWidget* parent);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void OnOk();

    QLineEdit* edit;
};
