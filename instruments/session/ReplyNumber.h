#pragma once

#include <optional>
#include <string>

// Numbers at the start of an analyzer reply, read the way the drivers always read them
// (leading blanks and a sign allowed, anything after the number ignored), independent of the
// process locale. nullopt when the reply does not start with a number.
std::optional<double> ReplyLeadingDouble(const char* reply);
std::optional<int> ReplyLeadingInteger(const char* reply);

// A reply that answers a measurement or a setting: one finite number with nothing but
// blanks and line ends around it. nullopt for trailing characters ("1.0E+3x@@"), NaN,
// infinity, a value beyond the double range or a reply without a number.
std::optional<double> ReplyDouble(const char* reply);

// The failure text of a reply to `command` that is refused as a value.
std::string RefusedReply(const std::string& command, const char* reply);
// The failure text of a value `value` outside the limits [low, high] the analyzer reported.
std::string OutOfRangeReply(const std::string& command, double value, double low, double high);
