/*
 * Orders two version texts by taking one component off the front of each per round until a pair
 * differs or both texts are used up. Components stay text and are never converted to integers, so
 * no length of number can overflow.
 */
#include "app/update/VersionOrder.h"

#include <cstddef>

namespace velloran::update {

namespace {
struct Component {
    std::string_view digits; // without leading zeros
    std::string_view rest;
};

// Cuts the first component off text: "010.2b" gives the digits "10" and an empty rest, and leaves
// "2b". A zero loses all its digits and so equals a missing component.
Component Take(std::string_view& text) {
    const std::size_t dot = text.find('.');
    std::string_view part = text.substr(0, dot);
    text = dot == std::string_view::npos ? std::string_view() : text.substr(dot + 1);
    std::size_t digits = 0;
    while (digits < part.size() && part[digits] >= '0' && part[digits] <= '9') {
        ++digits;
    }
    std::string_view number = part.substr(0, digits);
    while (!number.empty() && number.front() == '0') {
        number.remove_prefix(1);
    }
    return {number, part.substr(digits)};
}

// Numbers of any length: more digits is greater, equal lengths compare digit by digit.
int CompareNumbers(std::string_view a, std::string_view b) {
    // Holds only because Take removed leading zeros; otherwise "010" would beat "99".
    if (a.size() != b.size()) {
        return a.size() < b.size() ? -1 : 1;
    }
    const int order = a.compare(b);
    return order < 0 ? -1 : (order > 0 ? 1 : 0);
}
} // namespace

int CompareVersions(std::string_view a, std::string_view b) {
    // In 6.1.10 against 6.1.9 the first two rounds tie, and the third finds two digits against one
    // and returns 1.
    while (!a.empty() || !b.empty()) {
        const Component left = Take(a);
        const Component right = Take(b);
        if (const int order = CompareNumbers(left.digits, right.digits); order != 0) {
            return order;
        }
        if (const int order = left.rest.compare(right.rest); order != 0) {
            return order < 0 ? -1 : 1;
        }
    }
    return 0;
}

} // namespace velloran::update
