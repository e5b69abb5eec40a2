#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace velloran::ui {

// Command identifiers as the menus, tool bars and accelerators name them (menu commands from
// 32768 upward, the standard frame commands from 57344 upward).
using CommandId = std::uint32_t;

// The state an update handler gives one command before its menu item or button is shown.
// Nothing is set until a handler sets it; the router then applies its own default.
class CommandUi {
public:
    explicit CommandUi(CommandId id) : id_(id) {}

    CommandId Id() const { return id_; }

    void Enable(bool on = true) { enabled_ = on; }
    void SetCheck(bool on = true) { checked_ = on; }
    void SetText(std::string text) { text_ = std::move(text); }
    // What the item's tool tip and status prompt say (a recent file's full path, say); empty
    // puts back the command's own prompt.
    void SetTip(std::string tip) { tip_ = std::move(tip); }
    // Hides or shows the item (the unused slots of the recent-file list, say).
    void SetVisible(bool on) { visible_ = on; }

    // True when a handler decided; the value is meaningful only then.
    bool EnableSet() const { return enabled_.has_value(); }
    bool IsEnabled() const { return enabled_.value_or(false); }
    bool CheckSet() const { return checked_.has_value(); }
    bool IsChecked() const { return checked_.value_or(false); }
    const std::optional<std::string>& Text() const { return text_; }
    const std::optional<std::string>& Tip() const { return tip_; }
    bool VisibleSet() const { return visible_.has_value(); }
    bool IsVisible() const { return visible_.value_or(true); }

private:
    CommandId id_;
    std::optional<bool> enabled_;
    std::optional<bool> checked_;
    std::optional<std::string> text_;
    std::optional<std::string> tip_;
    std::optional<bool> visible_;
};

} // namespace velloran::ui
