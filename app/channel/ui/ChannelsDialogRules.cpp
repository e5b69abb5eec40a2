/*
 * Keeps a copy of the channels as rows, with the index of the selected one, and decides which
 * actions are allowed. Open must run before the rows are used. Commands go through the command
 * history and the rows are read again afterwards: New, Copy and Delete then select the active
 * channel, while Describe and Activate keep the selected row. The trigger scope and the ticks are
 * written straight to the channel set, so they are not undoable steps.
 */
#include "app/channel/ui/ChannelsDialogRules.h"

#include "app/channel/ChannelMgr.h"
#include "chart/document/ChartDocumentSource.h"
#include "model/command/CommandHistory.h"

#include <cstdio>

namespace channelui {

namespace {

// Strips spaces only, not tabs: in "  a b " the first other character is at 2 and the last at 4,
// so three characters, "a b", remain.
std::string Trim(const std::string& text) {
    const auto first = text.find_first_not_of(' ');
    if (first == std::string::npos)
        return "";
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

} // namespace

ChannelsDialogRules::ChannelsDialogRules(IChannelSet& set, IChartDocumentSource* v,
                                         bool operatorOnly)
    : channels(set), view(v), operatorMode(operatorOnly) {}

// Members are initialised in the order of their declaration, so owned has to be declared before
// channels, which refers to the object it holds.
ChannelsDialogRules::ChannelsDialogRules(CChannelMgr& mgr, IChartDocumentSource* v,
                                         bool operatorOnly)
    : owned(std::make_unique<ChannelSetOf<CChannelMgr, CLine>>(mgr)), channels(*owned), view(v),
      operatorMode(operatorOnly) {}

void ChannelsDialogRules::Open() {
    Fill();
    SelectActiveRow();
}

// Emptied slots give no row, so a row index is not the channel number less one: channels 1 and 3
// become rows 0 and 1.
void ChannelsDialogRules::Fill() {
    rows.clear();
    const int active = channels.ActiveChannel();
    for (const int number : channels.Numbers()) {
        ChannelRow row;
        row.channel = number;
        char id[32];
        std::snprintf(id, sizeof id, "Ch %d", number);
        row.id = id;
        row.description = Trim(channels.Description(number));
        row.checked = channels.IsSelected(number);
        row.active = number == active;
        rows.push_back(row);
    }
    // Keeps the selection inside a list that became shorter: index 2 with two rows left becomes 1,
    // and with no rows it becomes -1.
    if (selectedRow >= static_cast<int>(rows.size()))
        selectedRow = static_cast<int>(rows.size()) - 1;
}

// Leaves the selection as it is when no row is active.
void ChannelsDialogRules::SelectActiveRow() {
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (rows[i].active)
            selectedRow = static_cast<int>(i);
    }
}

void ChannelsDialogRules::SelectRow(int row) {
    if (row >= 0 && row < static_cast<int>(rows.size()))
        selectedRow = row;
}

// The -1 for no selection names no channel, so it can be passed on to Has or Description.
int ChannelsDialogRules::SelectedChannel() const {
    if (selectedRow < 0 || selectedRow >= static_cast<int>(rows.size()))
        return -1;
    return rows[static_cast<std::size_t>(selectedRow)].channel;
}

std::string ChannelsDialogRules::Caption() const {
    char text[64];
    std::snprintf(text, sizeof text, "Channels - Active Channel %d", channels.ActiveChannel());
    return text;
}

bool ChannelsDialogRules::ActivateEnabled() const {
    const int channel = SelectedChannel();
    return channel > 0 && channel != channels.ActiveChannel();
}

// Matches the channel manager, which refuses to remove its only channel.
bool ChannelsDialogRules::DeleteEnabled() const {
    return rows.size() > 1;
}

bool ChannelsDialogRules::CheckBoxesShown() const {
    return channels.TriggerScope() != 0;
}

std::string ChannelsDialogRules::SelectedDescription() const {
    return channels.Description(SelectedChannel());
}

void ChannelsDialogRules::New(bool newChart) {
    if (operatorMode)
        return;
    GetCommandHistory().Execute(channels.NewChannel(view, -1, newChart));
    Open();
}

// With no row selected the source is -1, which asks for a default channel instead of a copy.
void ChannelsDialogRules::Copy(bool newChart) {
    if (operatorMode)
        return;
    GetCommandHistory().Execute(channels.NewChannel(view, SelectedChannel(), newChart));
    Open();
}

void ChannelsDialogRules::Delete() {
    if (operatorMode || !DeleteEnabled())
        return;
    GetCommandHistory().Execute(channels.DeleteChannel(view, SelectedChannel()));
    Open();
}

// Passes the text on as typed; trimming affects only the row. Unlike New, Copy and Delete, this is
// open in operator mode too, as is Activate.
void ChannelsDialogRules::Describe(const std::string& text) {
    if (channels.Has(SelectedChannel()))
        GetCommandHistory().Execute(channels.Describe(SelectedChannel(), text));
    Fill();
}

void ChannelsDialogRules::Activate() {
    if (!ActivateEnabled())
        return;
    GetCommandHistory().Execute(channels.Activate(SelectedChannel()));
    Fill();
}

void ChannelsDialogRules::SetTriggerScope(int scope) {
    channels.SetTriggerScope(scope);
    Fill();
}

// Updates the row along with the channel, because CloseRefusal reads the ticks from the rows and
// no Fill follows.
void ChannelsDialogRules::SetChecked(int row, bool on) {
    if (row < 0 || row >= static_cast<int>(rows.size()))
        return;
    channels.SetSelected(rows[static_cast<std::size_t>(row)].channel, on);
    rows[static_cast<std::size_t>(row)].checked = on;
}

// An empty result means the dialog may close. With scope 1 and channels 1 and 2 both unticked the
// message is returned; one tick is enough to avoid it.
std::string ChannelsDialogRules::CloseRefusal() const {
    if (channels.TriggerScope() == 0 || noneSelectedAllowed)
        return "";
    for (const ChannelRow& row : rows) {
        if (row.checked)
            return "";
    }
    return kSelectOne;
}

} // namespace channelui
