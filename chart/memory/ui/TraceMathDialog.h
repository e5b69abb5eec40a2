#pragma once
// CTraceMathDialog: "Trace Math". A regular equation of two operands (traces or memories of
// one data kind) or statistics over the active chart's traces, each shown as a new math
// trace in the active chart through the command history.

#include "chart/memory/ui/TraceMathChoice.h"

#include <QDialog>
#include <array>

class CCommandHistory;
class CNewView;
class QCheckBox;
class QListWidget;
class QPushButton;

class CTraceMathDialog : public QDialog {
    Q_OBJECT
public:
    CTraceMathDialog(CNewView* view, QWidget* parent);
    CTraceMathDialog(CNewView* view, QWidget* parent, CCommandHistory& history);
    ~CTraceMathDialog() override;

    // The widgets, for tests that drive the dialog as an operator would.
    QListWidget* LeftList() const { return left_; }
    QListWidget* OperatorList() const { return operators_; }
    QListWidget* RightList() const { return right_; }
    QPushButton* EquationButton() const { return equation_; }
    // 0 "Mean", 1 "Upper Std Dev", 2 "Lower Std Dev".
    QCheckBox* StatisticBox(int box) const { return boxes_.at(static_cast<std::size_t>(box)); }
    QPushButton* StatisticsButton() const { return statistics_; }

private:
    void Show();
    void OnEquation();
    void OnStatistics();
    bool HasActiveChart() const;

    CNewView* view_;
    CCommandHistory& history_;
    CTraceMathChoice choice_;
    QListWidget* left_ = nullptr;
    QListWidget* operators_ = nullptr;
    QListWidget* right_ = nullptr;
    QPushButton* equation_ = nullptr;
    std::array<QCheckBox*, 3> boxes_{};
    QPushButton* statistics_ = nullptr;
    bool filling_ = false;
};
