/*
 * Shows one channel's measurements as a tree of check boxes and applies the ticks on OK or Apply.
 * The nodes in nodes_ are the model and the tree items mirror them; each item carries the index
 * path that leads back to its node. A click goes through ItemChanged to the model, and SyncChecks
 * then copies the model back to the items. While the code itself changes the widgets, syncing_ is
 * set so that their signals are ignored. The constructor leaves the channel list and the tree
 * empty, so Initialise has to run before there is anything to choose.
 */
#include "app/frame/ui/MeasurementsTreeDialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <utility>

namespace frame {

namespace {
constexpr int kPathRole = Qt::UserRole + 1;
const QColor kUnavailable(160, 160, 160);

// The path holds one child index for each level: {2, 0} is the first child of the third top-level
// item. PathOf reads it back.
QList<QVariant> PathValue(const std::vector<int>& path) {
    QList<QVariant> out;
    for (int i : path) {
        out.push_back(i);
    }
    return out;
}

std::vector<int> PathOf(const QTreeWidgetItem* item) {
    std::vector<int> path;
    for (const QVariant& v : item->data(0, kPathRole).toList()) {
        path.push_back(v.toInt());
    }
    return path;
}
} // namespace

MeasurementsTreeDialog::MeasurementsTreeDialog(const tree::MeasurementsSource& source,
                                               ShowOperation show, QWidget* parent)
    : QDialog(parent), source_(source), show_(std::move(show)) {
    setWindowTitle(QStringLiteral("Measurements"));
    setModal(false);
    tree_ = new QTreeWidget(this);
    tree_->setHeaderHidden(true);
    tree_->setRootIsDecorated(true);
    channels_ = new QComboBox(this);
    auto* buttons = new QDialogButtonBox(
        QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Apply, this);
    auto* chooser = new QHBoxLayout;
    chooser->addWidget(new QLabel(QStringLiteral("Please Select"), this));
    chooser->addWidget(channels_, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(chooser);
    layout->addWidget(tree_, 1);
    layout->addWidget(buttons);
    resize(360, 480);

    connect(tree_, &QTreeWidget::itemChanged, this,
            [this](QTreeWidgetItem* item, int) { ItemChanged(item); });
    connect(channels_, &QComboBox::currentTextChanged, this, [this](const QString& text) {
        if (syncing_) {
            return;
        }
        // An entry that yields no positive channel number leaves the tree as it is.
        if (const int channel = tree::ChannelOfEntry(text.toStdString()); channel > 0) {
            FillTree(channel);
        }
    });
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        // The window is hidden before the operations run; Apply runs them with it still open.
        hide();
        ApplyTicks();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::hide);
    connect(buttons->button(QDialogButtonBox::Apply), &QPushButton::clicked, this,
            [this] { ApplyTicks(); });
}

void MeasurementsTreeDialog::Initialise() {
    const int active = source_.ActiveChannel();
    // The first entry added to an empty combo box becomes current and signals a change. Unguarded,
    // that would fill the tree for the first channel before the active one.
    syncing_ = true;
    channels_->clear();
    for (const int channel : source_.ChannelNumbers()) {
        channels_->addItem(QString::fromStdString(tree::ChannelEntry(channel)));
    }
    channels_->setCurrentText(QString::fromStdString(tree::ChannelEntry(active)));
    syncing_ = false;
    FillTree(active);
}

void MeasurementsTreeDialog::FillTree(int channel) {
    // The whole model is replaced, so ticks not yet applied go with the old nodes.
    nodes_ = source_.Fill(channel);
    // Setting the text, check state or data of an item already in the tree emits itemChanged,
    // which must not be taken for a click.
    syncing_ = true;
    tree_->clear();
    std::vector<int> path;
    AddItems(nodes_, nullptr, path);
    syncing_ = false;
}

void MeasurementsTreeDialog::AddItems(const std::vector<tree::Node>& nodes, QTreeWidgetItem* parent,
                                      std::vector<int>& path) {
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        const tree::Node& n = nodes[i];
        auto* item = parent != nullptr ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(tree_);
        item->setText(0, QString::fromStdString(n.label));
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
        item->setCheckState(0, n.checked ? Qt::Checked : Qt::Unchecked);
        // Only the colour differs; the item keeps its flags and can still be ticked.
        if (!n.available) {
            item->setForeground(0, kUnavailable);
        }
        // One vector serves the whole recursion, so each push needs its pop. Under {2}, the item
        // at i = 1 stores {2, 1}, and the path is {2} again before the next sibling.
        path.push_back(static_cast<int>(i));
        item->setData(0, kPathRole, PathValue(path));
        AddItems(n.children, item, path);
        path.pop_back();
    }
}

// Follows the path from the top level down. An index out of range gives null, and so does an empty
// path.
QTreeWidgetItem* MeasurementsTreeDialog::Item(const std::vector<int>& path) const {
    QTreeWidgetItem* item = nullptr;
    for (int i : path) {
        const int count = item != nullptr ? item->childCount() : tree_->topLevelItemCount();
        if (i < 0 || i >= count) {
            return nullptr;
        }
        item = item != nullptr ? item->child(i) : tree_->topLevelItem(i);
    }
    return item;
}

void MeasurementsTreeDialog::ItemChanged(QTreeWidgetItem* item) {
    if (syncing_) {
        return;
    }
    tree::Node* node = tree::Find(nodes_, PathOf(item));
    if (node == nullptr) {
        return;
    }
    // The tick goes into the model first; the sync then shows whatever it changed in other nodes
    // as well.
    tree::Tick(*node, item->checkState(0) == Qt::Checked);
    SyncChecks();
}

void MeasurementsTreeDialog::SyncChecks() {
    syncing_ = true;
    // A std::function, because the lambda has to call itself by name.
    std::function<void(const std::vector<tree::Node>&, std::vector<int>&)> walk =
        [&](const std::vector<tree::Node>& nodes, std::vector<int>& path) {
            for (std::size_t i = 0; i < nodes.size(); ++i) {
                path.push_back(static_cast<int>(i));
                if (QTreeWidgetItem* item = Item(path)) {
                    // Would come back into ItemChanged for each changed box if syncing_ were not
                    // set.
                    item->setCheckState(0, nodes[i].checked ? Qt::Checked : Qt::Unchecked);
                }
                walk(nodes[i].children, path);
                path.pop_back();
            }
        };
    std::vector<int> path;
    walk(nodes_, path);
    syncing_ = false;
}

// Hands over the whole model of the channel shown, not only the boxes changed since the last time.
void MeasurementsTreeDialog::ApplyTicks() {
    tree::Apply(nodes_, show_);
}

} // namespace frame
