#pragma once

#include <optional>

// Numbers at the start of an analyzer reply, read the way the drivers always read them
// (leading blanks and a sign allowed, anything after the number ignored), independent of the
// process locale. nullopt when the reply does not start with a number.
std::optional<double> ReplyLeadingDouble(const char* reply);
std::optional<int> ReplyLeadingInteger(const char* reply);
