#pragma once
// A folder of stand-in programs and what they reported.

#include <filesystem>
#include <map>
#include <string>
#include <vector>

class StubFolder {
public:
    StubFolder();
    ~StubFolder();
    const std::filesystem::path& Path() const { return path_; }
    // "<folder>/" as the launcher looks for programs.
    std::string Prefix() const { return path_.string() + "/"; }
    // Copies the stand-in in as `name` (or the given program).
    void Install(const std::string& name, const std::string& program = STUB_PROGRAM) const;
    std::filesystem::path ReportFile() const { return path_ / "report.txt"; }
    // Each run's "key=value" lines, in order of the runs.
    std::vector<std::map<std::string, std::string>> Runs() const;
    // Waits up to 5 s for `count` runs.
    bool WaitForRuns(std::size_t count) const;

private:
    std::filesystem::path path_;
};
