#include "platform/file/TemporaryName.h"

#include <charconv>
#include <string_view>

namespace velloran::file {
namespace {

std::string prefixOf(const std::filesystem::path& target) {
    return target.filename().string() + ".tmp-";
}

// A run of decimal digits at the front of `text`, without sign or leading zero.
bool takeNumber(std::string_view& text, long& out) {
    if (text.empty() || text.front() < '1' || text.front() > '9')
        return false;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    if (ec != std::errc{})
        return false;
    text.remove_prefix(static_cast<std::size_t>(end - text.data()));
    return true;
}

} // namespace

std::filesystem::path temporaryName(const std::filesystem::path& target, long pid, unsigned n) {
    std::filesystem::path temp = target;
    temp += ".tmp-" + std::to_string(pid) + "-" + std::to_string(n);
    return temp;
}

std::optional<long> temporaryWriter(const std::filesystem::path& target,
                                    const std::string& candidate) {
    const std::string prefix = prefixOf(target);
    if (candidate.size() <= prefix.size() || candidate.compare(0, prefix.size(), prefix) != 0)
        return std::nullopt;
    std::string_view rest(candidate);
    rest.remove_prefix(prefix.size());
    long pid = 0, n = 0;
    if (!takeNumber(rest, pid) || rest.empty() || rest.front() != '-')
        return std::nullopt;
    rest.remove_prefix(1);
    if (rest == "0")
        return pid;
    if (!takeNumber(rest, n) || !rest.empty())
        return std::nullopt;
    return pid;
}

} // namespace velloran::file
