#pragma once

#include <filesystem>
#include <string>

// One run of a solver program as its own process in folder, no arguments, no input.
struct ProgramRun {
    int status = -1; // exit status, -1 when it did not exit normally
    std::string out; // what it wrote to stdout
    std::string err; // what it wrote to stderr
};

ProgramRun runProgram(const std::string& program, const std::filesystem::path& folder);

// A fresh empty folder under the system's temporary folder, removed with the object.
class ScratchFolder {
public:
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    const std::filesystem::path& path() const { return path_; }
    void write(const std::string& name, const std::string& text) const;
    std::string read(const std::string& name) const;
    bool exists(const std::string& name) const;
    std::size_t entryCount() const;

private:
    std::filesystem::path path_;
};
