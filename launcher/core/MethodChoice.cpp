/*
 * Turns a list text, a method name or a table index into a program path, starts that program, and
 * decides whether the launcher can skip its dialog. A text is reduced to a name, the name to an
 * index and the index to a path. A failed match travels the same way: kNoMethod makes MethodAt
 * return null, which ends in an empty path. The profile is consulted at each call for the
 * remembered choice.
 */
#include "launcher/core/MethodChoice.h"

#include "launcher/core/MethodTable.h"
#include "platform/process/ChildProcess.h"
#include "platform/process/SuitePrograms.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace velloran::launcher {

namespace {
// The caller's title is read into a buffer of 200 characters: a longer one counts as none.
constexpr std::size_t kRunningBuffer = 200;
} // namespace

MethodChoice::MethodChoice(ui::Profile& profile, std::string folder)
    : profile_(profile), folder_(std::move(folder)) {}

std::string MethodChoice::GetOptionName(int index) {
    const Method* method = MethodAt(index);
    return method ? method->name : kNotSupported;
}

int MethodChoice::GetOptionIndex(const std::string& name) {
    for (int i = 0; i < kMethodCount; ++i) {
        if (name == MethodAt(i)->name) {
            return i;
        }
    }
    return kNoMethod;
}

// Looks for a name anywhere in the text, so a marked list entry such as "Resonant Cavity Method
// [Uninstalled]" still gives "Resonant Cavity Method". The first match in table order wins, so no
// method name should contain another.
std::string MethodChoice::GetOptionFromText(const std::string& text) {
    for (int i = 0; i < kMethodCount; ++i) {
        if (text.find(MethodAt(i)->name) != std::string::npos) {
            return MethodAt(i)->name;
        }
    }
    return {};
}

std::string MethodChoice::GetDescription(const std::string& name) {
    const Method* method = MethodAt(GetOptionIndex(name));
    return method ? method->description : "";
}

std::string MethodChoice::GetOptionPath(int index) const {
    const Method* method = MethodAt(index);
    if (method == nullptr) {
        return {};
    }
    return process::FindSuiteProgram(folder_, method->program);
}

bool MethodChoice::StartOption(const std::string& text) const {
    const std::string name = GetOptionFromText(text);
    if (name.empty()) {
        return false;
    }
    const std::string path = GetOptionPath(GetOptionIndex(name));
    if (path.empty()) {
        return false;
    }
    // The launcher does not wait for the method; its program outlives the launcher.
    const process::Started started = process::Start(path, {}, process::Group::Session);
    return started.ok();
}

std::string MethodChoice::GetDefaultOption() const {
    return profile_.GetString(kSettingsSection, kDefaultOptionEntry, "");
}

void MethodChoice::SetDefaultOption(const std::string& name) {
    profile_.WriteString(kSettingsSection, kDefaultOptionEntry, name);
}

bool MethodChoice::IsShowAtStartup() const {
    // Only the exact text "no" turns the dialog off; a missing entry or any other value shows it.
    return profile_.GetString(kSettingsSection, kShowAtStartupEntry, "yes") != "no";
}

void MethodChoice::SetShowAtStartup(bool show) {
    profile_.WriteString(kSettingsSection, kShowAtStartupEntry, show ? "yes" : "no");
}

const std::string& MethodChoice::GetRunningOption() {
    if (running_ == kNotSupported) {
        const char* value = std::getenv("TamrixOptionRunning");
        // The terminator needs one place in the buffer: 199 characters are accepted, 200 count as
        // none.
        running_ = value != nullptr && std::strlen(value) < kRunningBuffer ? value : "";
    }
    return running_;
}

bool MethodChoice::IsIgnoreDefault() {
    if (ignoreDefault_ < 0) {
        const char* value = std::getenv("TamrixIgnoreDefault");
        ignoreDefault_ = value != nullptr && std::strcmp(value, "YES") == 0 ? 1 : 0;
    }
    return ignoreDefault_ == 1;
}

std::vector<ListEntry> MethodChoice::ListEntries() {
    std::vector<ListEntry> entries;
    for (int i = 0; i < kMethodCount; ++i) {
        const std::string name = GetOptionName(i);
        // An empty running option equals no method name, so all the methods are then listed.
        if (name == GetRunningOption()) {
            continue;
        }
        if (!GetOptionPath(i).empty()) {
            entries.push_back({name, true});
        } else {
            entries.push_back({name + kUninstalledMark, false});
        }
    }
    return entries;
}

bool MethodChoice::AutoStart() {
    if (IsIgnoreDefault() || IsShowAtStartup()) {
        return false;
    }
    const std::string name = GetDefaultOption();
    // The remembered text must be an exact method name here, although StartOption would also find
    // a name inside a longer text.
    const std::string path = GetOptionPath(GetOptionIndex(name));
    if (path.empty() || !StartOption(name)) {
        return false;
    }
    SetDefaultOption(name);
    return true;
}

} // namespace velloran::launcher
