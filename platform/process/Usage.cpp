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

} // namespace velloran::process
