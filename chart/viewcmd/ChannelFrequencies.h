#pragma once
// What the trace commands need of the application's channels: a channel's sweep. The
// channel manager implements it; the commands never see the channels themselves.

#include <vector>

class IChannelFrequencies {
public:
    virtual ~IChannelFrequencies() = default;
    // The channel's sweep frequencies in hertz; false for a number that names no channel.
    virtual bool GetChannelFrequencies(int channel, std::vector<double>& hertz) const = 0;

protected:
    IChannelFrequencies() = default;
    IChannelFrequencies(const IChannelFrequencies&) = default;
    IChannelFrequencies& operator=(const IChannelFrequencies&) = default;
};
