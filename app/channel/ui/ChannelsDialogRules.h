#pragma once
// What the "Channels" dialog shows and does, without widgets: its rows, caption, which
// buttons are enabled, the selected row, and the actions, each run as an undoable channel
// command through the command history. The trigger scope and the channels' check boxes
// change the channel manager directly and are not undoable.

#include "app/channel/ui/ChannelSet.h"

#include <memory>
#include <string>
#include <vector>

class CChannelMgr;
class IChartDocumentSource;

namespace channelui {

struct ChannelRow {
    int channel = 0;         // number parsed back from the first column
    std::string id;          // "Ch %d"
    std::string description; // blanks trimmed at both ends
    bool checked = false;    // the channel's selected flag
    bool active = false;     // drawn green unless selected
};

class ChannelsDialogRules {
public:
    static constexpr const char* kDeleteQuestion =
        "Warning: All the data and traces under this channel will be deleted.\nWould you like to "
        "continue?";
    static constexpr const char* kSelectOne = "Please select at least one channel !";

    // view: the charts (the chart view or its document) the commands change (may be null).
    ChannelsDialogRules(IChannelSet& channels, IChartDocumentSource* view, bool operatorMode);
    // The transmission-line channels.
    ChannelsDialogRules(CChannelMgr& channels, IChartDocumentSource* view, bool operatorMode);

    // Opening: the rows, and the active channel's row selected.
    void Open();
    const std::vector<ChannelRow>& Rows() const { return rows; }
    int SelectedRow() const { return selectedRow; }
    // The row given the selected state; a row outside the list changes nothing.
    void SelectRow(int row);
    int SelectedChannel() const;
    std::string Caption() const;
    bool ActivateEnabled() const;
    bool DeleteEnabled() const;
    // New, Copy and Delete are offered at all (not in operator mode).
    bool EditsAllowed() const { return !operatorMode; }
    bool CheckBoxesShown() const;
    std::string SelectedDescription() const;

    // Actions; each refreshes the rows and selects the active channel's row.
    void New(bool newChart);
    void Copy(bool newChart);
    void Delete(); // after the operator confirmed kDeleteQuestion
    void Describe(const std::string& text);
    void Activate();
    // 0 "Active Channel", 1 "All Selected Channels".
    void SetTriggerScope(int scope);
    void SetChecked(int row, bool on);
    // Empty when the dialog may close; otherwise the message to show while it stays open.
    std::string CloseRefusal() const;
    // The dialog closes with "All Selected Channels" and no channel ticked (a trigger then
    // measures nothing).
    void AllowNoneSelected() { noneSelectedAllowed = true; }

private:
    void Fill();
    void SelectActiveRow();

    std::unique_ptr<IChannelSet> owned; // the transmission-line channels' set, when made here
    IChannelSet& channels;
    IChartDocumentSource* view;
    bool operatorMode;
    bool noneSelectedAllowed = false;
    std::vector<ChannelRow> rows;
    int selectedRow = 0;
};

} // namespace channelui
