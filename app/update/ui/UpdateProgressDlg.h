#pragma once

#include "app/update/SoftwareUpdater.h"

#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;

namespace velloran::update {

// "Software Update" progress (dialog 127): mode 0 checking, 1 downloading. It polls the
// updater once a second and closes only when the mode's thread has ended; neither Escape
// nor the close box end it earlier, so the updater outlives its threads. "Stop" ends the
// check as it ends the download.
class CUpdateProgressDlg : public QDialog {
public:
    CUpdateProgressDlg(int mode, CSoftwareUpdater& updater, QWidget* parent = nullptr);

    // One timer tick (public for the dialog's tests).
    void Tick();
    void OnStop();

    QLabel* text = nullptr;           // 1296
    QProgressBar* progress = nullptr; // 1295
    QPushButton* stop = nullptr;      // 1115

protected:
    void reject() override;
    void closeEvent(QCloseEvent* event) override;

private:
    bool ThreadEnded(int& result) const;

    int mode_;
    CSoftwareUpdater& updater_;
    QTimer* timer_ = nullptr;
    bool done_ = false;
};

} // namespace velloran::update
