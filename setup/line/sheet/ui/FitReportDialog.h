#pragma once
// "Measurement Statistics": the polynomial and HT fits' report of how well the S-parameters
// of the fitted material match the measured ones, shown modally.

#include <QDialog>
#include <string>

class QLabel;

class FitReportDialog : public QDialog {
public:
    FitReportDialog(const std::string& report, QWidget* parent = nullptr);
    QLabel* Text() const { return text_; }
    // The two fixed texts, above and below the report.
    QLabel* Heading() const { return heading_; }
    QLabel* TransferNote() const { return transferNote_; }

private:
    QLabel* heading_ = nullptr;
    QLabel* text_ = nullptr;
    QLabel* transferNote_ = nullptr;
};

// Runs the report dialog; returns its result (1 after OK).
int ShowFitReport(QWidget* parent, const std::string& report);
