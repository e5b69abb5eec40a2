#pragma once
// The modal "Channels" dialog over ChannelsDialogRules: the list of channels, the buttons
// that run the channel commands, the trigger scope and "Create in a New Chart". Messages go
// through the operator seam.

#include "app/channel/ui/ChannelsDialogRules.h"

#include <QDialog>
#include <functional>

class CNewView;
class QCheckBox;
class QPushButton;
class QRadioButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace channelui {

class ChannelsDialog : public QDialog {
public:
    // Active-channel rows are drawn in this colour unless selected.
    static inline const QColor kActiveText{0, 128, 38};

    ChannelsDialog(IChannelSet& channels, CNewView* view, bool operatorMode,
                   QWidget* parent = nullptr);
    // The transmission-line channels.
    ChannelsDialog(CChannelMgr& channels, CNewView* view, bool operatorMode,
                   QWidget* parent = nullptr);
    // Called after a command changed the active channel or the channel set (status panes).
    void SetChannelsChangedHandler(std::function<void()> handler) { changed = std::move(handler); }
    // Closing with "All Selected Channels" and no channel ticked is allowed.
    void AllowNoneSelected() { rules.AllowNoneSelected(); }

    void accept() override;

private:
    void Build();
    void Refresh();
    void OnRowClicked(QTreeWidgetItem* item);
    void OnItemChanged(QTreeWidgetItem* item);
    void OnNew();
    void OnCopy();
    void OnDelete();
    void OnDescription();
    void OnActivate();
    void SetControlsEnabled(bool on);
    void Changed();

    ChannelsDialogRules rules;
    QTreeWidget* list;
    QPushButton* newButton;
    QPushButton* copyButton;
    QPushButton* deleteButton;
    QPushButton* descriptionButton;
    QPushButton* activateButton;
    QRadioButton* activeScope;
    QRadioButton* selectedScope;
    QCheckBox* newChart;
    bool filling = false;
    std::function<void()> changed;
};

} // namespace channelui
