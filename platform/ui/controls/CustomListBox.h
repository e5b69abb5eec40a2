#pragma once
// A list box whose items each have their own text colour, drawn word-wrapped 5 pixels from
// the left; a selected item is filled with RGB 51, 153, 255.

#include <QListWidget>
#include <cstdint>
#include <unordered_map>

class CCustomListBox : public QListWidget {
    Q_OBJECT
public:
    explicit CCustomListBox(QWidget* parent = nullptr);

    // Colours are 0x00BBGGRR.
    void SetItemColour(int item, std::int32_t colour);
    // Black (0) for an item without a colour of its own.
    std::int32_t GetItemColour(int item) const;

private:
    std::unordered_map<int, std::int32_t> m_colours;
};
