#include "chart/view/geometry/ColumnDecimator.h"

void CColumnDecimator::Add(DevicePoint p) {
    if (!run.empty() && p.x == run.front().x) {
        run.push_back(p);
        return;
    }
    CloseRun();
    run.push_back(p);
}

void CColumnDecimator::CloseRun() {
    const std::size_t n = run.size();
    // The stroker decides the pixels at a junction from the direction of the segments next
    // to it: the head up to the first point that differs from the first, and the tail from
    // the last point that differs from the last, stay as they are; between them only the
    // lowest and the highest point remain, in the order the path reached them.
    std::size_t head = 1;
    while (head + 1 < n && run[head] == run[0])
        ++head;
    std::size_t tail = n >= 2 ? n - 2 : 0;
    while (tail > 0 && run[tail] == run[n - 1])
        --tail;
    if (n <= 6 || head + 2 >= tail) {
        out.insert(out.end(), run.begin(), run.end());
        run.clear();
        return;
    }
    std::size_t low = head + 1, high = head + 1;
    for (std::size_t i = head + 1; i < tail; ++i) {
        if (run[i].y < run[low].y)
            low = i;
        if (run[i].y > run[high].y)
            high = i;
    }
    out.insert(out.end(), run.begin(), run.begin() + static_cast<long>(head) + 1);
    out.push_back(run[std::min(low, high)]);
    if (low != high)
        out.push_back(run[std::max(low, high)]);
    out.insert(out.end(), run.begin() + static_cast<long>(tail), run.end());
    run.clear();
}

std::vector<DevicePoint> CColumnDecimator::Take() {
    CloseRun();
    std::vector<DevicePoint> result;
    result.swap(out);
    return result;
}
