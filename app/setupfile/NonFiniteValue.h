#pragma once
// The walk every setup file's finite-settings check shares: the first of a channel's named
// values, then of its frequencies, that is not a finite number, and the channel holding it.

#include "model/data/FreqList.h"

#include <cmath>
#include <cstddef>
#include <iterator>
#include <stdexcept>
#include <string>

namespace setupfile {

// The name of the first of `values` (pairs of a name and a number) that is not finite, else
// "the frequency of point N" for the first such frequency; empty when every one is finite.
inline std::string FirstNonFiniteFrequency(const CFreqList& frequencies) {
    for (int i = 0; i < frequencies.GetSize(); ++i) {
        if (!std::isfinite(frequencies[i]))
            return "the frequency of point " + std::to_string(i + 1);
    }
    return {};
}

template <class NamedValues>
std::string FirstNonFinite(const NamedValues& values, const CFreqList& frequencies) {
    for (const auto& [name, value] : values) {
        if (!std::isfinite(value))
            return name;
    }
    return FirstNonFiniteFrequency(frequencies);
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

// Refuses a file whose channels hold a value that is no number (inChannels, as
// FirstNonFiniteChannel names it; empty when none) or whose result slots (each with its
// frequencies) hold a frequency that is none: the file is read whole or not at all.
template <class Slots> void RefuseNonFinite(std::string inChannels, const Slots& slots) {
    std::size_t k = 0;
    for (const auto& slot : slots) {
        ++k;
        if (!inChannels.empty())
            break;
        if (std::string at = FirstNonFiniteFrequency(slot.frequencies); !at.empty())
            inChannels = "result slot " + std::to_string(k) + ": " + at;
    }
    if (!inChannels.empty())
        throw std::runtime_error("it holds a value that is not a finite number (" + inChannels +
                                 ")");
}

} // namespace setupfile
