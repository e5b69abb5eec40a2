#pragma once
// A device pixel and a rectangle of device pixels, in window coordinates (y down). Right and
// bottom are one past the last pixel, as window rectangles are; all four -1 means "not placed".

#include <algorithm>

// A whole device pixel, as a trace's path goes through it.
struct DevicePoint {
    int x = 0;
    int y = 0;
    bool operator==(const DevicePoint&) const = default;
};

struct PixelRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    static constexpr PixelRect Hidden() { return {-1, -1, -1, -1}; }

    constexpr int Width() const { return right - left; }
    constexpr int Height() const { return bottom - top; }
    // Empty when it covers no pixel once its corners are put in order.
    constexpr bool IsEmpty() const {
        return Normalized().Width() <= 0 || Normalized().Height() <= 0;
    }
    constexpr bool IsAllZero() const { return left == 0 && top == 0 && right == 0 && bottom == 0; }
    constexpr bool IsHidden() const {
        return left == -1 && top == -1 && right == -1 && bottom == -1;
    }
    constexpr PixelRect Normalized() const {
        return {std::min(left, right), std::min(top, bottom), std::max(left, right),
                std::max(top, bottom)};
    }
    // Window rectangles hold their left and top edge but not their right and bottom one.
    constexpr bool Contains(int x, int y) const {
        return x >= left && x < right && y >= top && y < bottom;
    }
    constexpr bool operator==(const PixelRect&) const = default;
};

// A rectangle of the chart's inner coordinates: origin at the inner rectangle's lower left
// corner, x to the right, y upward, pixels.
struct InnerRect {
    int x1 = 0;
    int y1 = 0;
    int x2 = 0;
    int y2 = 0;

    constexpr int Width() const { return x2 - x1; }
    constexpr int Height() const { return y2 - y1; }
    constexpr bool operator==(const InnerRect&) const = default;
};
