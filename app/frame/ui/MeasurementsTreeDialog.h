#pragma once
// The "Measurements" window (dialog 113): the tree of one channel's data sets with check
// boxes, the channel chooser after "Please Select", OK, Cancel and Apply. Modeless; made
// once and kept, its tree rebuilt each time it is shown. Grey items hold no data for the
// channel's present ports and cannot be ticked. The application fills the tree and says what
// showing a ticked leaf does.

#include "app/frame/MeasurementsTree.h"

#include <QDialog>
#include <functional>

class QComboBox;
class QTreeWidget;
class QTreeWidgetItem;

namespace frame {

class MeasurementsTreeDialog : public QDialog {
public:
    using ShowOperation = std::function<void(const tree::Node& leaf)>;

    // show: what Apply and OK do with each ticked leaf. source outlives the window.
    MeasurementsTreeDialog(const tree::MeasurementsSource& source, ShowOperation show,
                           QWidget* parent = nullptr);

    // The active channel's tree and the channel list with its entry selected.
    void Initialise();
    // Rebuilds the tree for a channel; every tick cleared.
    void FillTree(int channel);
    void ApplyTicks();

    QTreeWidget* Tree() const { return tree_; }
    QComboBox* Channels() const { return channels_; }
    const std::vector<tree::Node>& Nodes() const { return nodes_; }
    // The item of a path of child indices; null for a bad path.
    QTreeWidgetItem* Item(const std::vector<int>& path) const;

private:
    void AddItems(const std::vector<tree::Node>& nodes, QTreeWidgetItem* parent,
                  std::vector<int>& path);
    void SyncChecks();
    void ItemChanged(QTreeWidgetItem* item);

    const tree::MeasurementsSource& source_;
    ShowOperation show_;
    std::vector<tree::Node> nodes_;
    QTreeWidget* tree_;
    QComboBox* channels_;
    bool syncing_ = false;
};

} // namespace frame
