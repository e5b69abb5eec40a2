#pragma once

#include <optional>
#include <string>
#include <vector>

namespace velloran::setup {

// What the installer front end asks of the system; the real one below, scripted ones in tests.
class SetupSystem {
public:
    virtual ~SetupSystem() = default;
    // The folder the instrument I/O library is looked for in, without a trailing slash.
    virtual std::string LibraryFolder() const = 0;
    virtual bool FileExists(const std::string& path) const = 0;
    // The current folder, absolute, without a trailing slash: the installer inherits it.
    virtual std::string CurrentFolder() const = 0;
    virtual bool IsRoot() const = 0;
    // True when programs can be started with rights through pkexec.
    virtual bool HasPkexec() const = 0;
    // Runs the program and waits for it without time-out: its exit code, nothing when it
    // could not be started.
    virtual std::optional<int> Run(const std::string& program,
                                   const std::vector<std::string>& arguments) = 0;
};

class RealSetupSystem : public SetupSystem {
public:
    std::string LibraryFolder() const override;
    bool FileExists(const std::string& path) const override;
    std::string CurrentFolder() const override;
    bool IsRoot() const override;
    bool HasPkexec() const override;
    std::optional<int> Run(const std::string& program,
                           const std::vector<std::string>& arguments) override;
};

} // namespace velloran::setup
