#pragma once
// A .docx file as its parts in memory: read whole, changed, and written back whole.

#include <filesystem>
#include <map>
#include <string>

namespace velloran::docx {

class DocxPackage {
public:
    // False, with `error` set, when the file is not a readable zip package.
    bool Read(const std::filesystem::path& path, std::string& error);
    // Through a temporary file renamed over path: the old file stays until the new one is whole.
    bool Write(const std::filesystem::path& path, std::string& error) const;

    bool Has(const std::string& name) const { return parts_.count(name) != 0; }
    std::string& Part(const std::string& name) { return parts_[name]; }
    const std::map<std::string, std::string>& Parts() const { return parts_; }

private:
    std::map<std::string, std::string> parts_;
};

} // namespace velloran::docx
