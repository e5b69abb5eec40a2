#pragma once
// "Multiple Measurements" (dialog 112): the number of measurements, the pause before each, the
// total time, memory traces and data files per run, and the series' progress, followed by a
// 100 ms timer while the series runs on its worker.

#include "methods/probe/document/MultipleMeasurements.h"

#include <QDialog>

class CVovurDoc;
class QCheckBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QTimer;

namespace vovur {

class MultipleMeasurementsDialog : public QDialog {
public:
    static constexpr const char* kHint =
        "File path & name (name will be appended with measurement number)";

    MultipleMeasurementsDialog(CVovurDoc& document, QWidget* parent = nullptr);
    ~MultipleMeasurementsDialog() override;

    QSpinBox* Count() const { return count_; }
    QSpinBox* Interval() const { return interval_; }
    QCheckBox* Memories() const { return memories_; }
    QCheckBox* SaveFiles() const { return saveFiles_; }
    QLineEdit* Path() const { return path_; }
    QLabel* Status() const { return status_; }
    QLabel* Total() const { return total_; }
    QPushButton* StartButton() const { return start_; }
    QPushButton* StopButton() const { return stop_; }
    MultipleMeasurements& Series() { return run_; }
    // The chosen data-file path; empty without one.
    std::string FilePath() const { return filePath_; }
    void SetFilePath(const std::string& path);

    void OnStart();
    void OnStop();
    void reject() override;

private:
    void SetState(int state);
    void UpdateTotal();
    void OnTimer();
    void OnSaveFiles(bool checked);

    CVovurDoc& doc_;
    MultipleMeasurements run_;
    QSpinBox *count_, *interval_;
    QCheckBox *memories_, *saveFiles_;
    QLineEdit* path_;
    QProgressBar* progress_;
    QLabel *total_, *status_, *remaining_;
    QPushButton *start_, *stop_, *exit_;
    QTimer* timer_;
    std::string filePath_;
    int state_ = 0; // 0 idle, 1 running, 2 stopping
};

} // namespace vovur
