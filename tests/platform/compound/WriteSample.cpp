// Writes a compound file with one "Contents" stream of a known pattern for the outside
// reader's check: WriteSample <file> <size>. The pattern is byte i = (i * 131 + i / 251) & 255.
// The file is written as it is made, in pieces, as the setup files are saved.
#include "platform/compound/CompoundFile.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>

namespace {

class StreamSink final : public velloran::compound::FileSink {
public:
    explicit StreamSink(std::fstream& out) : out_(out) {}
    bool writeAt(std::uint64_t offset, const void* data, std::size_t size) override {
        out_.seekp(static_cast<std::streamoff>(offset));
        out_.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
        return static_cast<bool>(out_);
    }

private:
    std::fstream& out_;
};

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: WriteSample <file> <size>\n";
        return 2;
    }
    const std::size_t size = std::strtoull(argv[2], nullptr, 10);
    std::string contents(size, '\0');
    for (std::size_t i = 0; i < size; ++i)
        contents[i] = static_cast<char>((i * 131 + i / 251) & 0xFF);
    std::fstream out(argv[1], std::ios::binary | std::ios::in | std::ios::out | std::ios::trunc);
    StreamSink sink(out);
    velloran::compound::writeSingleStream(
        "Contents",
        [&](const velloran::compound::StreamWrite& write) {
            for (std::size_t done = 0; done < size; done += 1000)
                write(contents.data() + done, std::min<std::size_t>(1000, size - done));
        },
        sink);
    out.close();
    return out ? 0 : 1;
}
