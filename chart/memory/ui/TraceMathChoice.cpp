/*
 * Holds the rows and selections behind the equation and statistics controls. The left selection
 * drives the right list, so a refill or a new left row rebuilds the right rows before the right
 * selection is settled against them. A selected row that fits no entry is stored as -1, which the
 * display checks treat as incomplete.
 */
#include "chart/memory/ui/TraceMathChoice.h"

#include "chart/math/TraceMathInfo.h"

const std::array<const char*, 4>& CTraceMathChoice::Operators() {
    static const std::array<const char*, 4> kTexts{"+", "-", "*", "/"};
    return kTexts;
}

void CTraceMathChoice::Refill(CScreenTraceMgr& traces, const CDataMemoryMgr& memories) {
    left_ = BuildLeftOperandRows(traces, memories);
    leftRow_ = KeepSelection(leftRow_, RowCount(left_));
    FollowLeft();
}

void CTraceMathChoice::SelectLeft(int row) {
    leftRow_ = HasRow(left_, row) ? row : -1;
    FollowLeft();
}

void CTraceMathChoice::FollowLeft() {
    // Reads leftRow_, so callers settle the left selection first.
    right_ = BuildRightOperandRows(left_, leftRow_);
    rightRow_ = KeepSelection(rightRow_, RowCount(right_));
}

void CTraceMathChoice::SelectOperator(int row) {
    // Row 3 is kept and gives operation 4; row 4 is past the end, becomes -1 and gives operation
    // 0.
    operatorRow_ = row >= 0 && row < static_cast<int>(Operators().size()) ? row : -1;
}

void CTraceMathChoice::SelectRight(int row) {
    rightRow_ = HasRow(right_, row) ? row : -1;
}

void CTraceMathChoice::SetStatistic(int box, bool on) {
    if (box >= 0 && box < static_cast<int>(statistics_.size()))
        statistics_[static_cast<std::size_t>(box)] = on;
}

const TraceMathRow* CTraceMathChoice::SelectedLeft() const {
    // The pointer leads into left_, so the next Refill() makes it stale.
    return HasRow(left_, leftRow_) ? &left_[static_cast<std::size_t>(leftRow_)] : nullptr;
}

const TraceMathRow* CTraceMathChoice::SelectedRight() const {
    return HasRow(right_, rightRow_) ? &right_[static_cast<std::size_t>(rightRow_)] : nullptr;
}

std::string CTraceMathChoice::EquationText() const {
    if (SelectedLeft() == nullptr || SelectedRight() == nullptr || Operation() == 0)
        return {};
    return EquationName(*SelectedLeft(), Operation(), *SelectedRight());
}

std::vector<int> CTraceMathChoice::Statistics() const {
    // Codes stand in box order: with boxes 0 and 2 checked the result is kMean, then kLowerStdDev.
    static const int kCodes[] = {CTraceMathInfo::kMean, CTraceMathInfo::kUpperStdDev,
                                 CTraceMathInfo::kLowerStdDev};
    std::vector<int> out;
    for (std::size_t i = 0; i < statistics_.size(); ++i)
        if (statistics_[i])
            out.push_back(kCodes[i]);
    return out;
}

bool CTraceMathChoice::CanDisplayEquation(bool hasActiveChart) const {
    return hasActiveChart && SelectedLeft() != nullptr && SelectedRight() != nullptr &&
           Operation() != 0;
}

bool CTraceMathChoice::CanDisplayStatistics(bool hasActiveChart) const {
    return hasActiveChart && !Statistics().empty();
}
