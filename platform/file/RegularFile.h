#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <sys/types.h>

namespace velloran::file {

// What a file that is no regular one is, for a message: "a named pipe", "a folder", "a socket",
// "a device", else "of another kind".
const char* fileKind(mode_t mode);
// "x is a named pipe, not a file".
std::string notAFile(const std::filesystem::path& path, mode_t mode);

// Whether `path` names a regular file (links followed). A FIFO, a device, a socket or a
// folder is no file to read as a document or an input: opening a FIFO that no one writes
// blocks for ever. False with `why` ("x.tst is a named pipe, not a file"); a path that does
// not exist is false with `missing` set.
bool isRegularFile(const std::filesystem::path& path, std::string& why, bool& missing);

// Opens a regular file for reading: the descriptor (close-on-exec, blocking reads), or -1 with
// `reason` ("a folder, not a file", "No such file or directory"). Opened without blocking and
// checked as opened, so a FIFO put in its place is refused at once instead of holding the open.
int openRegularFile(const std::filesystem::path& path, std::string& reason);

// Reads the whole of a regular file that holds at most `maxBytes`. The file is opened without
// blocking and checked as opened, so a FIFO put in its place never holds the reader; a longer
// file is refused, as one no format of that size limit could have written, before more than
// `maxBytes` + 1 bytes are read (/dev/zero or a growing file included). False with `why`
// naming the file; `text` is only set on success.
bool readRegularFile(const std::filesystem::path& path, std::size_t maxBytes, std::string& text,
                     std::string& why);

} // namespace velloran::file
