#include "platform/process/Usage.h"

#include <ostream>
#include <string>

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

std::optional<int> AnswerHelpOrVersionEarly(std::ostream& out, int argc, const char* const* argv,
                                            std::string_view usage) {
    if (argc != 2 || !argv[0] || !argv[1])
        return std::nullopt;
    std::string_view program = argv[0];
    if (const auto slash = program.rfind('/'); slash != std::string_view::npos)
        program.remove_prefix(slash + 1);
    std::string text(usage);
    if (const auto mark = text.find("%s"); mark != std::string::npos)
        text.replace(mark, 2, program);
    return AnswerHelpOrVersion(out, program, argv[1], text);
}

std::string_view SuiteVersion() {
    return VELLORAN_SUITE_VERSION;
}

} // namespace velloran::process
