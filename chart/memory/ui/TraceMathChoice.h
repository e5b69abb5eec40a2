#pragma once
// What the "Trace Math" dialog lists and allows, without a dialog: the left operands, the
// operators, the right operands that fit the left one, the statistics boxes, and when each
// "Display On Screen" may act. Refills keep the selected row numbers as the memory dialog's
// lists do.

#include "chart/plot/TraceMathRows.h"

#include <array>
#include <string>
#include <vector>

class CDataMemoryMgr;
class CScreenTraceMgr;

class CTraceMathChoice {
public:
    // The operator list's texts; the operation code is the row plus 1.
    static const std::array<const char*, 4>& Operators();

    void Refill(CScreenTraceMgr& traces, const CDataMemoryMgr& memories);
    // A left row (-1 for none); the right list follows it.
    void SelectLeft(int row);
    void SelectOperator(int row);
    void SelectRight(int row);
    // Statistics boxes: 0 "Mean", 1 "Upper Std Dev", 2 "Lower Std Dev".
    void SetStatistic(int box, bool on);

    const std::vector<TraceMathRow>& LeftRows() const { return left_; }
    const std::vector<TraceMathRow>& RightRows() const { return right_; }
    int LeftSelection() const { return leftRow_; }
    int OperatorSelection() const { return operatorRow_; }
    int RightSelection() const { return rightRow_; }
    const TraceMathRow* SelectedLeft() const;
    const TraceMathRow* SelectedRight() const;
    // 1 "+" to 4 "/"; 0 without a selection.
    int Operation() const { return operatorRow_ >= 0 ? operatorRow_ + 1 : 0; }
    // The equation the regular math trace will be given; empty while incomplete.
    std::string EquationText() const;
    // The checked statistics as operation codes, in the order mean, upper, lower.
    std::vector<int> Statistics() const;

    bool CanDisplayEquation(bool hasActiveChart) const;
    bool CanDisplayStatistics(bool hasActiveChart) const;

private:
    void FollowLeft();

    std::vector<TraceMathRow> left_;
    std::vector<TraceMathRow> right_;
    int leftRow_ = -1;
    int operatorRow_ = -1;
    int rightRow_ = -1;
    std::array<bool, 3> statistics_{};
};
