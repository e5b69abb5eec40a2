#pragma once
// What the "Channels" dialog needs of a method's channels, whatever their type: the numbers,
// the active one, each channel's description and selected flag, the trigger scope, and the
// undoable commands it runs. ChannelSetOf answers it for a channel manager.

#include "app/channel/ActiveChannelCommandOf.h"
#include "app/channelcmd/ChannelDescCommand.h"
#include "app/channelcmd/DeleteChannelCommand.h"
#include "app/channelcmd/NewChannelCommand.h"

#include <string>
#include <vector>

class CQ7360RCommand;
class IChartDocumentSource;

namespace channelui {

class IChannelSet {
public:
    virtual ~IChannelSet() = default;
    virtual int ActiveChannel() const = 0;        // -1 without one
    virtual std::vector<int> Numbers() const = 0; // ascending
    virtual bool Has(int channel) const = 0;
    virtual std::string Description(int channel) const = 0; // empty without the channel
    virtual bool IsSelected(int channel) const = 0;
    virtual void SetSelected(int channel, bool on) = 0;
    virtual int TriggerScope() const = 0; // 0 active channel, 1 all selected channels
    virtual void SetTriggerScope(int scope) = 0;
    // The commands, for the command history to own. source -1: a new default channel.
    virtual CQ7360RCommand* NewChannel(IChartDocumentSource* view, int source, bool newChart) = 0;
    virtual CQ7360RCommand* DeleteChannel(IChartDocumentSource* view, int channel) = 0;
    virtual CQ7360RCommand* Describe(int channel, const std::string& text) = 0;
    virtual CQ7360RCommand* Activate(int channel) = 0;
};

// Manager: a CChannelMgrOf of Channel whose channel commands are instantiated (for the
// transmission line in app/channelcmd, for another method beside its channel manager).
template <class Manager, class Channel> class ChannelSetOf : public IChannelSet {
public:
    explicit ChannelSetOf(Manager& channels) : channels_(channels) {}

    int ActiveChannel() const override { return channels_.GetActiveChannelNumber(); }
    std::vector<int> Numbers() const override {
        std::vector<int> numbers;
        for (int n = 1; n <= channels_.GetSlotCount(); ++n)
            if (channels_.GetChannel(n) != nullptr)
                numbers.push_back(n);
        return numbers;
    }
    bool Has(int channel) const override { return channels_.GetChannel(channel) != nullptr; }
    std::string Description(int channel) const override {
        const Channel* c = channels_.GetChannel(channel);
        return c != nullptr ? c->GetDescription() : "";
    }
    bool IsSelected(int channel) const override {
        const Channel* c = channels_.GetChannel(channel);
        return c != nullptr && c->IsChannelSelected();
    }
    void SetSelected(int channel, bool on) override {
        if (Channel* c = channels_.GetChannel(channel))
            c->SetChannelSelected(on);
    }
    int TriggerScope() const override { return channels_.GetTriggerScope(); }
    void SetTriggerScope(int scope) override { channels_.SetTriggerScope(scope); }
    CQ7360RCommand* NewChannel(IChartDocumentSource* view, int source, bool newChart) override {
        return new CNewChannelCommandOf<Manager, Channel>(view, channels_, source, true, newChart,
                                                          true);
    }
    CQ7360RCommand* DeleteChannel(IChartDocumentSource* view, int channel) override {
        return new CDeleteChannelCommandOf<Manager, Channel>(view, channels_, channel);
    }
    CQ7360RCommand* Describe(int channel, const std::string& text) override {
        return new CChannelDescCommandOf<Manager>(channels_, channel, text);
    }
    CQ7360RCommand* Activate(int channel) override {
        return new CActiveChannelCommandOf<Manager>(channel, channels_);
    }

private:
    Manager& channels_;
};

} // namespace channelui
