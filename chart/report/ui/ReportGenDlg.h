#pragma once
// CReportGenDlg: the "Measurement Report" options dialog. It edits the report options and the
// channels' report records in place; exec() answers Accepted when "Generate" was chosen.

#include "chart/report/ReportOptions.h"

#include <QDialog>
#include <array>
#include <memory>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

class CReportGenDlg : public QDialog {
    Q_OBJECT
public:
    CReportGenDlg(const std::string& title, CReportSettings* settings,
                  std::vector<CChannelReportData*>* records, QWidget* parent = nullptr);
    ~CReportGenDlg() override;

    // The dialog's fields into the settings and the comment boxes into the records.
    void StoreInputs();

    // The widgets, for tests that drive the dialog as an operator would.
    QLineEdit* TitleEdit() const { return title_; }
    QRadioButton* ByChannel() const { return byChannel_; }
    QRadioButton* ByPlot() const { return byPlot_; }
    QCheckBox* ColumnBox(int k) const { return columns_[static_cast<std::size_t>(k)]; }
    QListWidget* CommentList() const { return commentList_; }
    QCheckBox* CommonComments() const { return common_; }
    QPlainTextEdit* CommentBox(int k) const { return boxes_[static_cast<std::size_t>(k)]; }
    QPushButton* BrowseReport() const { return browseReport_; }
    QPushButton* BrowseLogo() const { return browseLogo_; }
    QLineEdit* ReportPath() const { return path_; }
    QLineEdit* LogoEdit() const { return logo_; }
    QComboBox* UnitList() const { return units_; }
    QPushButton* GenerateButton() const { return generate_; }
    QLabel* Note() const { return note_; }

    // The three boxes' texts and the lines they show, wrapped at their width.
    velloran::report::CommentBoxes Boxes() const;

    void reject() override;

private:
    void ShowOrganisation();
    void ShowComments();
    void OnGenerate();

    CReportSettings& settings_;
    std::vector<CChannelReportData*>& records_;
    std::unique_ptr<velloran::report::ReportOptions> rules_;
    QLineEdit* title_ = nullptr;
    QLineEdit* company_ = nullptr;
    QLineEdit* user_ = nullptr;
    std::array<QLineEdit*, 3> address_{};
    QLineEdit* phone_ = nullptr;
    QRadioButton* byChannel_ = nullptr;
    QRadioButton* byPlot_ = nullptr;
    QLabel* columnsLabel_ = nullptr;
    std::array<QCheckBox*, 4> columns_{};
    QLabel* note_ = nullptr;
    QListWidget* commentList_ = nullptr;
    QCheckBox* common_ = nullptr;
    std::array<QPlainTextEdit*, 3> boxes_{};
    QLineEdit* path_ = nullptr;
    QPushButton* browseReport_ = nullptr;
    QComboBox* units_ = nullptr;
    QLineEdit* logo_ = nullptr;
    QPushButton* browseLogo_ = nullptr;
    QPushButton* generate_ = nullptr;
    bool filling_ = false;
};
