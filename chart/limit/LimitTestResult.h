#pragma once
// The outcome of one limit test over a trace's points.

#include <utility>
#include <vector>

struct LimitTestResult {
    enum Result { kPass = 0, kFail = 1, kNotTested = 2 };

    int result = kNotTested;
    std::vector<std::pair<int, int>> failRuns; // first and last index of each failing run
    std::vector<int> pointResults;             // 0 pass, 1 fail, 2 not tested; one per x
    std::vector<double> upperBounds;           // one per x; +largest double when unbounded
    std::vector<double> lowerBounds;           // one per x; -largest double when unbounded
};

// 2 when either is 2, else 1 when either is 1, else 0.
int CombineLimitResults(int a, int b);
