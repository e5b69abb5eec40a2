#include "platform/process/Usage.h"

#include <algorithm>
#include <cctype>
#include <ostream>
#include <span>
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

std::string ProgramName(const char* argv0) {
    std::string_view program = argv0 ? argv0 : "";
    if (const auto slash = program.rfind('/'); slash != std::string_view::npos)
        program.remove_prefix(slash + 1);
    return std::string(program);
}

std::string TrimmedArgument(std::string_view argument) {
    const auto first = argument.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos)
        return {};
    return std::string(argument.substr(first, argument.find_last_not_of(" \t\r\n") - first + 1));
}

std::string SwitchName(std::string_view trimmed) {
    if (trimmed.size() < 2 || (trimmed.front() != '-' && trimmed.front() != '/'))
        return {};
    std::string name(trimmed.substr(1));
    for (char& c : name)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return name;
}

namespace {

// Qt's application options: those followed by a value, and those that stand alone.
constexpr std::string_view kToolkitValued[] = {
    "platform", "platformpluginpath", "platformtheme", "plugin", "qwindowgeometry",
    "qwindowicon", "qwindowtitle", "session", "display", "geometry", "style", "stylesheet"};
constexpr std::string_view kToolkitFlags[] = {"reverse", "widgetcount", "nograb", "dograb", "sync"};
// Those that take their value after "=" as well.
constexpr std::string_view kToolkitJoined[] = {"style", "stylesheet", "qmljsdebugger"};

bool Listed(std::string_view name, std::span<const std::string_view> names) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

} // namespace

std::vector<std::string> OwnArguments(int argc, const char* const* argv) {
    std::vector<std::string> own;
    for (int i = 1; i < argc && argv[i]; ++i) {
        std::string_view a = argv[i];
        std::string_view name = a;
        if (name.starts_with("--"))
            name.remove_prefix(2);
        else if (name.starts_with("-"))
            name.remove_prefix(1);
        else {
            own.emplace_back(a);
            continue;
        }
        const auto equals = name.find('=');
        if (equals == std::string_view::npos) {
            if (Listed(name, kToolkitValued)) {
                ++i; // and its value
                continue;
            }
            if (Listed(name, kToolkitFlags))
                continue;
        } else if (Listed(name.substr(0, equals), kToolkitJoined)) {
            continue;
        }
        own.emplace_back(a);
    }
    return own;
}

std::string_view SuiteVersion() {
    return VELLORAN_SUITE_VERSION;
}

} // namespace velloran::process
