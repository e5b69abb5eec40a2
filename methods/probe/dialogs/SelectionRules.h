#pragma once
// The two selection dialogs' rules: the probe's analyzer port ("Select Port") and the
// channel's calibration module ("Select Vexa Module").

#include <functional>
#include <string>
#include <vector>

namespace velloran::probe {

// "Select Port": the combo box lists "1" .. port count; the chosen port is selection + 1.
class SelectProbeRules {
public:
    SelectProbeRules(int portCount, int currentPort)
        : portCount_(portCount), selection_(currentPort - 1) {}
    // A port beyond the analyzer's (a file of a larger analyzer) shows its last port.
    void Initialise();
    std::vector<std::string> Items() const;
    int Selection() const { return selection_; }
    void Choose(int index) { selection_ = index; }
    int ChosenPort() const { return selection_ + 1; }

private:
    int portCount_;
    int selection_;
};

// "Select Vexa Module": the texts of the modules counted now, the one equal to the text to
// select chosen (else the first).
class SelectVexaRules {
public:
    using Counter = std::function<int()>;
    using Namer = std::function<std::string(int index)>;

    SelectVexaRules(std::string current, Counter count, Namer name, std::function<int()> known)
        : current_(std::move(current)), count_(std::move(count)), name_(std::move(name)),
          known_(std::move(known)) {}
    // Fills the list; the shared count is renewed first when it is below 1.
    void Fill(const std::string& select);
    void Initialise() { Fill(current_); }
    // "&Detect Connected Vexas": counts again and keeps the chosen text chosen.
    void Detect();
    const std::vector<std::string>& Items() const { return items_; }
    int Selection() const { return selection_; }
    void Choose(int index) { selection_ = index; }
    // OK: the chosen module's index and its text; with an empty list 0 and "". A module
    // without a text is not listed, so the index is the module's, not the list position.
    int ChosenIndex() const;
    std::string ChosenText() const;

private:
    std::string current_;
    Counter count_;
    Namer name_;
    std::function<int()> known_; // the shared module count as it stands
    std::vector<std::string> items_;
    std::vector<int> indices_; // the module index of each list position
    int selection_ = -1;
};

} // namespace velloran::probe
