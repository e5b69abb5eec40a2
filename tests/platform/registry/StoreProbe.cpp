// A second process for the store tests:
//   store-probe <file> set <key> <name> <dword>
//   store-probe <file> get <key> <name>          prints the DWORD or the status
//   store-probe <file> fill <key> <prefix> <n>   writes <prefix>0 .. <prefix>n-1 = index
#include "platform/registry/Store.h"

#include <cstdio>
#include <cstdlib>
#include <string>

using velloran::registry::Status;
using velloran::registry::Store;

int main(int argc, char** argv) {
    if (argc < 5)
        return 2;
    Store store(argv[1]);
    std::string op = argv[2];
    if (op == "set" && argc == 6) {
        auto value = static_cast<std::uint32_t>(std::strtoul(argv[5], nullptr, 10));
        return store.setDword(argv[3], argv[4], value) == Status::Ok ? 0 : 1;
    }
    if (op == "get" && argc == 5) {
        std::uint32_t value = 0;
        Status s = store.getDword(argv[3], argv[4], value);
        if (s == Status::Ok)
            std::printf("%u\n", value);
        else
            std::printf("%s\n", velloran::registry::toString(s));
        return 0;
    }
    if (op == "fill" && argc == 6) {
        int n = std::atoi(argv[5]);
        for (int i = 0; i < n; ++i)
            if (store.setDword(argv[3], std::string(argv[4]) + std::to_string(i),
                               static_cast<std::uint32_t>(i)) != Status::Ok)
                return 1;
        return 0;
    }
    return 2;
}
