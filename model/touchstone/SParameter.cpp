/*
 * Builds S-parameter names from ports and mode prefix and takes them apart again, so that a name
 * can serve as a lookup key. GetReciprocalName runs ParseName and then MakeName with the ports
 * exchanged.
 */
#include "model/touchstone/SParameter.h"

#include "platform/text/Numbers.h"
#include "platform/text/Printf.h"
#include "platform/text/Strings.h"

using velloran::text::ParseIntPrefix;
using velloran::text::Sprintf;
using velloran::text::ToUpperAscii;

std::string CSParameter::MakeName(int i, int j, const std::string& prefix) {
    // Without the underscore S112 could mean ports 1 and 12 or 11 and 2; it is written S1_12 or
    // S11_2.
    return Sprintf(i > 9 || j > 9 ? "S%s%d_%d" : "S%s%d%d", prefix, i, j);
}

bool CSParameter::IsMixedModeName(const std::string& text) {
    const std::string u = ToUpperAscii(text);
    for (const char* mode : {"DD", "DC", "CD", "CC", "DS", "SD", "CS", "SC", "SS"})
        if (u.find(mode) != std::string::npos)
            return true;
    return false;
}

bool CSParameter::ParseName(const std::string& name, int& i, int& j, std::string& prefix) {
    // substr(1) throws on an empty string, hence the test.
    std::string rest = name.empty() ? std::string() : name.substr(1);
    prefix.clear();
    if (IsMixedModeName(rest)) {
        prefix = ToUpperAscii(rest.substr(0, 2));
        // SDC12 leaves "12" here, read as one digit per port below.
        rest.erase(0, 2);
    }
    const std::size_t underscore = rest.find('_');
    if (underscore != std::string::npos) {
        i = ParseIntPrefix(rest.substr(0, underscore));
        j = ParseIntPrefix(rest.substr(underscore + 1));
    } else {
        i = rest.size() > 0 ? ParseIntPrefix(rest.substr(0, 1)) : 0;
        j = rest.size() > 1 ? ParseIntPrefix(rest.substr(1, 1)) : 0;
    }
    return true;
}

std::string CSParameter::GetReciprocalName(const std::string& name) {
    int i = 0, j = 0;
    std::string prefix;
    ParseName(name, i, j, prefix);
    if (prefix.size() == 2)
        prefix = Sprintf("%c%c", prefix[1], prefix[0]);
    return MakeName(j, i, prefix);
}
