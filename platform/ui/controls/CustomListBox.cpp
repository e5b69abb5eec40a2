/*
 * Draws list items through a delegate that asks the list for the colour of the row being painted.
 * Measuring and painting must wrap the text at the same width, or lines would be cut off or leave
 * gaps. Colours live in a map beside the items, so the list repaints itself when one changes.
 */
#include "platform/ui/controls/CustomListBox.h"

#include <QPainter>
#include <QStyledItemDelegate>

namespace {

constexpr int kTextIndent = 5;

// The lowest byte is red: 0x000000FF gives pure red, 0x00FF0000 pure blue.
QColor FromColourRef(std::int32_t c) {
    return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

class ColouredItemDelegate : public QStyledItemDelegate {
public:
    explicit ColouredItemDelegate(CCustomListBox* list) : QStyledItemDelegate(list), m_list(list) {}

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        // Paint starts the text after the indent, so the wrapping width is the viewport's less
        // that indent: 205 pixels leave 200 for text. The max keeps it positive in a very narrow
        // list.
        const int width = std::max(1, m_list->viewport()->width() - kTextIndent);
        // The huge height leaves the measured text unbounded downwards, so the result is its full
        // wrapped height.
        const QRect r = option.fontMetrics.boundingRect(QRect(0, 0, width, 1 << 20),
                                                        Qt::TextWordWrap, index.data().toString());
        return {width + kTextIndent, r.height()};
    }

    void paint(QPainter* p, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        // The painter is shared with the other items; save and restore keep this pen and font from
        // reaching them.
        p->save();
        const bool selected = (option.state & QStyle::State_Selected) != 0;
        p->fillRect(option.rect, selected ? QColor(51, 153, 255) : option.palette.base().color());
        p->setPen(FromColourRef(m_list->GetItemColour(index.row())));
        p->setFont(option.font);
        p->drawText(option.rect.adjusted(kTextIndent, 0, 0, 0), Qt::TextWordWrap,
                    index.data().toString());
        p->restore();
    }

private:
    CCustomListBox* m_list;
};

} // namespace

CCustomListBox::CCustomListBox(QWidget* parent) : QListWidget(parent) {
    setItemDelegate(new ColouredItemDelegate(this));
    setWordWrap(true);
    // Lays the items out again on a resize, as their wrapped heights depend on the viewport's
    // width.
    setResizeMode(QListView::Adjust);
}

void CCustomListBox::SetItemColour(int item, std::int32_t colour) {
    // The key is the row number, not the item.
    m_colours[item] = colour;
    viewport()->update();
}

std::int32_t CCustomListBox::GetItemColour(int item) const {
    const auto it = m_colours.find(item);
    return it != m_colours.end() ? it->second : 0;
}
