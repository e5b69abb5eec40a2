// Writes a compound file with one "Contents" stream of a known pattern for the outside
// reader's check: WriteSample <file> <size>. The pattern is byte i = (i * 131 + i / 251) & 255.
#include "platform/compound/CompoundFile.h"

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: WriteSample <file> <size>\n";
        return 2;
    }
    const std::size_t size = std::strtoull(argv[2], nullptr, 10);
    std::string contents(size, '\0');
    for (std::size_t i = 0; i < size; ++i)
        contents[i] = static_cast<char>((i * 131 + i / 251) & 0xFF);
    const std::string file = velloran::compound::writeSingleStream("Contents", contents);
    std::ofstream out(argv[1], std::ios::binary);
    out.write(file.data(), static_cast<std::streamsize>(file.size()));
    return out ? 0 : 1;
}
