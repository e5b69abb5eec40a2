#include "platform/process/Usage.h"

#include <ostream>

namespace velloran::process {

int RefuseArgument(std::ostream& err, std::string_view program, std::string_view argument,
                   std::string_view usage) {
    err << program << ": does not take the argument '" << argument << "'\n" << usage;
    if (!usage.empty() && usage.back() != '\n')
        err << '\n';
    return kUsageStatus;
}

std::optional<int> AnswerHelpOrVersion(std::ostream& out, std::string_view program,
                                       std::string_view argument, std::string_view usage) {
    if (argument == "--help") {
        out << usage;
        if (!usage.empty() && usage.back() != '\n')
            out << '\n';
        out.flush();
        return 0;
    }
    if (argument == "--version") {
        out << program << ' ' << SuiteVersion() << '\n';
        out.flush();
        return 0;
    }
    return std::nullopt;
}

std::string_view SuiteVersion() {
    return VELLORAN_SUITE_VERSION;
}

} // namespace velloran::process
