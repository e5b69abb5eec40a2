/*
 * Splits incoming bytes at newlines and carries the unfinished message and the discard state over
 * to the next call.
 */
#include "sim/vna/LineFramer.h"

#include <utility>

namespace velloran::sim {

std::vector<LineFramer::Piece> LineFramer::feed(std::string_view bytes) {
    std::vector<Piece> out;
    while (!bytes.empty()) {
        const std::size_t newline = bytes.find('\n');
        const std::string_view part = bytes.substr(0, newline);
        // partial_ never grows past limit_, so the subtraction below cannot wrap: with a limit of
        // 4 and "abc" held, one more byte fits.
        if (discarding_) {
        } else if (part.size() > limit_ - partial_.size()) {
            std::string().swap(partial_); // give the memory back, not just the length
            discarding_ = true;
            out.push_back({true, {}});
        } else {
            partial_.append(part);
        }
        if (newline == std::string_view::npos)
            break;
        if (!discarding_)
            out.push_back({false, std::exchange(partial_, {})});
        discarding_ = false;
        bytes.remove_prefix(newline + 1);
    }
    return out;
}

} // namespace velloran::sim
