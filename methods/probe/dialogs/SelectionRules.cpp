/*
 * Holds the choice logic behind two selection dialogs, free of widgets. Module texts and module
 * indices sit in parallel lists, so a list position leads back to its module. Detect saves the
 * chosen text, recounts and refills.
 */
#include "methods/probe/dialogs/SelectionRules.h"

namespace velloran::probe {

void SelectProbeRules::Initialise() {
    // Port 6 on a 4-port analyzer arrives as 5 and becomes 3; with no ports the selection ends at
    // -1.
    if (portCount_ < selection_ + 1)
        selection_ = portCount_ - 1;
}

std::vector<std::string> SelectProbeRules::Items() const {
    std::vector<std::string> items;
    for (int i = 1; i <= portCount_; ++i)
        items.push_back(std::to_string(i));
    return items;
}

void SelectVexaRules::Fill(const std::string& select) {
    items_.clear();
    indices_.clear();
    selection_ = -1;
    int count = known_();
    if (count < 1)
        count = count_();
    for (int i = 0; i < count; ++i) {
        const std::string text = name_(i);
        if (text.empty())
            continue;
        items_.push_back(text);
        indices_.push_back(i);
        // The loop goes on after a match, so among equal texts the last one is selected.
        if (text == select)
            selection_ = static_cast<int>(items_.size()) - 1;
    }
    if (!items_.empty() && selection_ < 0)
        selection_ = 0;
}

void SelectVexaRules::Detect() {
    // Read before Fill, which clears the list the text comes from.
    const std::string remembered = ChosenText();
    count_();
    Fill(remembered);
}

int SelectVexaRules::ChosenIndex() const {
    if (selection_ < 0 || selection_ >= static_cast<int>(indices_.size()))
        return 0;
    return indices_[static_cast<std::size_t>(selection_)];
}

std::string SelectVexaRules::ChosenText() const {
    if (selection_ < 0 || selection_ >= static_cast<int>(items_.size()))
        return {};
    return items_[static_cast<std::size_t>(selection_)];
}

} // namespace velloran::probe
