/*
 * Gives the values to place along an axis: the list itself when linear, its base-10 logarithms
 * when logarithmic, cached so that an unchanged list costs a comparison instead of new logarithms.
 */
#include "chart/view/geometry/AxisValues.h"

#include <cmath>
#include <cstring>

const std::vector<double>& CAxisValues::Of(const std::vector<double>& values, bool logarithmic) {
    if (!logarithmic)
        return values;
    // Compared bit for bit: a list holding NaN still counts as unchanged.
    const bool same = mapped_ && source_.size() == values.size() &&
                      (values.empty() ||
                       std::memcmp(source_.data(), values.data(), values.size() * sizeof(double)) == 0);
    if (!same) {
        source_ = values;
        axis_.resize(values.size());
        for (std::size_t i = 0; i < values.size(); ++i)
            axis_[i] = std::log10(values[i]);
        mapped_ = true;
    }
    // Refers to the cache, which the next changed list overwrites.
    return axis_;
}
