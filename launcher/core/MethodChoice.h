#pragma once

#include "platform/ui/core/Profile.h"

#include <string>
#include <vector>

namespace velloran::launcher {

// Profile section and entries of the launcher ("Software\Corvane\Velloran\Hubrane").
inline constexpr const char* kProgramKey = "Hubrane";
inline constexpr const char* kSettingsSection = "Settings";
inline constexpr const char* kDefaultOptionEntry = "DefaultOption";
inline constexpr const char* kShowAtStartupEntry = "ShowAtStartup";
inline constexpr const char* kUninstalledMark = " [Uninstalled]";

// Exit codes of the launcher.
inline constexpr int kExitStarted = 1;
inline constexpr int kExitAutoStarted = 0;
inline constexpr int kExitClosed = 2;

struct ListEntry {
    std::string text;
    bool installed; // drawn in the window-text colour; else grey and marked " [Uninstalled]"
};

// What the launcher's dialog knows: the method table, the programs beside the launcher, the
// remembered choice and the caller's two variables (each read once and then kept).
class MethodChoice {
public:
    // folder: where the methods' programs are looked for, with a trailing slash.
    MethodChoice(ui::Profile& profile, std::string folder);

    static std::string GetOptionName(int index);
    static int GetOptionIndex(const std::string& name);
    static std::string GetOptionFromText(const std::string& text);
    static std::string GetDescription(const std::string& name);
    // Empty for no method or a program that is not there.
    std::string GetOptionPath(int index) const;
    // Starts the method the text names, without waiting for it; true when it runs.
    bool StartOption(const std::string& text) const;

    std::string GetDefaultOption() const;
    void SetDefaultOption(const std::string& name);
    bool IsShowAtStartup() const;
    void SetShowAtStartup(bool show);
    const std::string& GetRunningOption();
    bool IsIgnoreDefault();

    // The method list in table order, without the method that started the launcher.
    std::vector<ListEntry> ListEntries();
    // The remembered method, when the dialog is turned off and nobody asked for it: true when
    // it was started (the choice is written again and the launcher ends with 0).
    bool AutoStart();

private:
    ui::Profile& profile_;
    std::string folder_;
    std::string running_ = "Not Supported"; // not read yet
    int ignoreDefault_ = -1;                // not read yet
};

} // namespace velloran::launcher
