#pragma once
// The walk every setup file's finite-settings check shares: the first of a channel's named
// values, then of its frequencies, that is not a finite number, and the channel holding it.

#include "model/data/FreqList.h"

#include <cmath>
#include <string>

namespace setupfile {

// The name of the first of `values` (pairs of a name and a number) that is not finite, else
// "the frequency of point N" for the first such frequency; empty when every one is finite.
template <class NamedValues>
std::string FirstNonFinite(const NamedValues& values, const CFreqList& frequencies) {
    for (const auto& [name, value] : values) {
        if (!std::isfinite(value))
            return name;
    }
    for (int i = 0; i < frequencies.GetSize(); ++i) {
        if (!std::isfinite(frequencies[i]))
            return "the frequency of point " + std::to_string(i + 1);
    }
    return {};
}

// "channel N: what" for the first of `channels` in which `firstOf` names a value; empty when
// it names none.
template <class Manager, class FirstOf>
std::string FirstNonFiniteChannel(Manager& channels, FirstOf firstOf) {
    channels.ResetIterator();
    while (channels.MoveNext()) {
        const int number = channels.GetCurrentNumber();
        if (const auto* channel = channels.GetChannel(number)) {
            if (std::string what = firstOf(*channel); !what.empty())
                return "channel " + std::to_string(number) + ": " + what;
        }
    }
    return {};
}

} // namespace setupfile
