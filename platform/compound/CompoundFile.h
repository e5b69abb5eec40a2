#pragma once
// Compound files in the published structured-storage format (OLE compound file binary
// format), reduced to what the setup files need: one named stream at the root. Everything
// works on bytes in memory; the callers read and replace the files themselves.

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace velloran::compound {

// True when bytes begin with the compound-file signature D0 CF 11 E0 A1 B1 1A E1.
bool isCompoundFile(std::string_view bytes);

struct StreamRead {
    std::optional<std::string> bytes; // the stream's contents; empty on failure
    std::string error;                // why it failed, for the operator
};

// The stream streamName at the root of the compound file held in file. Fails (without
// throwing) when file is no well-formed compound file, lacks the stream, or promises a
// stream longer than the file itself could hold.
StreamRead readRootStream(std::string_view file, std::string_view streamName);

// The same stream without a copy where its sectors lie in one run inside file (as in a file
// written in one go); otherwise its bytes are copied and held here. bytes is valid while file
// and this object live (moving the object keeps it valid).
struct StreamView {
    std::optional<std::string_view> bytes; // empty on failure
    std::string error;                     // why it failed, for the operator
    std::unique_ptr<char[]> held;          // the copy bytes points into, if one was needed
};
StreamView viewRootStream(std::string_view file, std::string_view streamName);

// A compound file holding one root stream streamName with contents. Throws
// std::runtime_error when the library fails.
std::string writeSingleStream(std::string_view streamName, std::string_view contents);

// The same without holding the contents or the file twice: produce writes the stream's bytes
// through the function it is given (any number of calls), then consume receives the whole
// file, valid only during the call. Exceptions of produce and consume pass through.
using StreamWrite = std::function<void(const void* data, std::size_t size)>;
void writeSingleStream(std::string_view streamName,
                       const std::function<void(const StreamWrite&)>& produce,
                       const std::function<void(std::string_view file)>& consume);

} // namespace velloran::compound
