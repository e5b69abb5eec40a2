#pragma once

#include <filesystem>
#include <string>

namespace velloran::file {

// Whether `path` names a regular file (links followed). A FIFO, a device, a socket or a
// folder is no file to read as a document or an input: opening a FIFO that no one writes
// blocks for ever. False with `why` ("x.tst is a named pipe, not a file"); a path that does
// not exist is false with `missing` set.
bool isRegularFile(const std::filesystem::path& path, std::string& why, bool& missing);

} // namespace velloran::file
