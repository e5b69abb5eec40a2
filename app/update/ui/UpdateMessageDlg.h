#pragma once

#include <QDialog>
#include <string>

class QLabel;
class QPushButton;

namespace velloran::update {

// "Software Update" message (dialog 131) for a message code: Yes ends with Accepted, No or
// OK with Rejected, "More Information" opens the downloads page and leaves it open.
class CUpdateMessageDlg : public QDialog {
public:
    CUpdateMessageDlg(int code, const std::string& version, std::string downloadsPage,
                      QWidget* parent = nullptr);

    QLabel* text = nullptr;      // 1296
    QPushButton* yes = nullptr;  // 1
    QPushButton* no = nullptr;   // 2
    QPushButton* more = nullptr; // 1115

private:
    std::string downloadsPage_;
};

} // namespace velloran::update
