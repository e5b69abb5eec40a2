/*
 * Decides the format version from the opening lines: both entry points wrap their source in a
 * TouchstoneLines and share Detect, which stops at the first line of data.
 */
#include "model/touchstone/TouchstoneVersion.h"

#include "model/touchstone/TouchstoneLines.h"
#include "platform/text/Strings.h"

namespace {

TouchstoneVersion Detect(TouchstoneLines& lines) {
    bool option = false;
    std::string_view line;
    while (lines.Next(line)) {
        line = velloran::text::Trim(line.substr(0, line.find('!')));
        if (line.empty())
            continue;
        if (line.front() == '#') {
            // Not decisive yet: a "[Version]" line may still follow, and it wins over the option
            // line.
            option = true;
            continue;
        }
        if (line.front() != '[')
            break; // data: the keywords of a version 2 file come before it
        // "[VERSION]" is nine characters long. Other keywords are passed over, and the number
        // after this one is not read.
        if (velloran::text::ToUpperAscii(line.substr(0, 9)) == "[VERSION]")
            return TouchstoneVersion::kTwo;
    }
    return option ? TouchstoneVersion::kOne : TouchstoneVersion::kUnknown;
}

} // namespace

TouchstoneVersion DetectTouchstoneVersion(std::string_view text) {
    TouchstoneLines lines(text);
    return Detect(lines);
}

TouchstoneVersion DetectTouchstoneVersion(const std::filesystem::path& path) {
    TouchstoneLines lines(path);
    return Detect(lines);
}
